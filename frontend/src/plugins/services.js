// Element Plus's dialog, notification and loading services, with their styles.
// Loaded on first use: the login page shows none of them.
import { ElLoading, ElMessageBox, ElNotification } from 'element-plus'

export { ElLoading, ElMessageBox, ElNotification }

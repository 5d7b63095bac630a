import { provideGlobalConfig } from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn'

// Element Plus's Chinese locale and the global component size, for its
// components and its services alike. Nothing of it is registered here: every
// screen imports what it uses when it is built (vite/elementPlus.js).
export default {
  install(app, { size } = {}) {
    provideGlobalConfig({ locale: zhCn, size }, app, true)
  }
}

import { ElMessage, ElMessageBox, ElNotification, ElLoading } from 'element-plus'

const title = '系统提示'
let loadingInstance = null

export default {
  msg: (content) => ElMessage.info(content),
  msgError: (content) => ElMessage.error(content),
  msgSuccess: (content) => ElMessage.success(content),
  msgWarning: (content) => ElMessage.warning(content),
  alert: (content) => ElMessageBox.alert(content, title),
  alertError: (content) => ElMessageBox.alert(content, title, { type: 'error' }),
  alertSuccess: (content) => ElMessageBox.alert(content, title, { type: 'success' }),
  alertWarning: (content) => ElMessageBox.alert(content, title, { type: 'warning' }),
  notify: (content) => ElNotification.info(content),
  notifyError: (content) => ElNotification.error(content),
  notifySuccess: (content) => ElNotification.success(content),
  notifyWarning: (content) => ElNotification.warning(content),
  confirm: (content) =>
    ElMessageBox.confirm(content, title, { confirmButtonText: '确定', cancelButtonText: '取消', type: 'warning' }),
  prompt: (content) =>
    ElMessageBox.prompt(content, title, { confirmButtonText: '确定', cancelButtonText: '取消', type: 'warning' })
      .then(({ value }) => value),
  loading(content) {
    loadingInstance = ElLoading.service({ lock: true, text: content, background: 'rgba(0, 0, 0, 0.7)' })
  },
  closeLoading() {
    if (loadingInstance) loadingInstance.close()
    loadingInstance = null
  }
}

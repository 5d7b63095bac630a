import { ElMessage } from 'element-plus'

const title = '系统提示'
const services = () => import('./services')
// The open loading mask, as a promise: it may be closed before its service has loaded.
let loadingInstance = null

// (no El* names of their own here: those would be imported at once with their styles)
const box = (open) => services().then((s) => open(s.ElMessageBox))
const notify = (type, content) => services().then((s) => s.ElNotification[type](content))

export default {
  msg: (content) => ElMessage.info(content),
  msgError: (content) => ElMessage.error(content),
  msgSuccess: (content) => ElMessage.success(content),
  msgWarning: (content) => ElMessage.warning(content),
  alert: (content) => box((b) => b.alert(content, title)),
  alertError: (content) => box((b) => b.alert(content, title, { type: 'error' })),
  alertSuccess: (content) => box((b) => b.alert(content, title, { type: 'success' })),
  alertWarning: (content) => box((b) => b.alert(content, title, { type: 'warning' })),
  notify: (content) => notify('info', content),
  notifyError: (content) => notify('error', content),
  notifySuccess: (content) => notify('success', content),
  notifyWarning: (content) => notify('warning', content),
  confirm: (content) =>
    box((b) => b.confirm(content, title, { confirmButtonText: '确定', cancelButtonText: '取消', type: 'warning' })),
  prompt: (content) =>
    box((b) => b.prompt(content, title, { confirmButtonText: '确定', cancelButtonText: '取消', type: 'warning' }))
      .then(({ value }) => value),
  loading(content) {
    loadingInstance = services().then((s) =>
      s.ElLoading.service({ lock: true, text: content, background: 'rgba(0, 0, 0, 0.7)' })
    )
  },
  closeLoading() {
    if (loadingInstance) loadingInstance.then((mask) => mask.close())
    loadingInstance = null
  }
}

import { ElMessage } from 'element-plus'
import { apiCall, hasBridge } from '@/bridge'
import { parseAnswer } from '@/utils/request'

const xlsxType = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'

// Screens pass export urls of the old web build ("/api/..."); the bridge wants the bare path.
export function exportPath(url) {
  return String(url || '').replace(/^\/api(?=\/|$)/, '')
}

export function xlsxFileName(name) {
  const text = String(name ?? '')
  const dot = text.lastIndexOf('.')
  return dot < 0 ? text : text.slice(0, dot) + '.xlsx'
}

export function base64ToBytes(base64) {
  const binary = atob(base64)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

// Never rejects: every outcome ends in exactly one message.
export default async function download(url, params, filename) {
  try {
    if (!hasBridge()) throw new Error('bridge not ready: window.corvexBridge is missing')
    const body = params ? JSON.stringify(params) : ''
    const answer = parseAnswer(await apiCall('GET:' + exportPath(url), body))
    if (answer.code !== 200) {
      ElMessage.error(answer.msg || '导出失败')
      return
    }
    if (!answer.data) {
      ElMessage.warning('没有可导出的数据')
      return
    }
    const blob = new Blob([base64ToBytes(answer.data)], { type: xlsxType })
    // loaded with the first export, not with the login page
    const { saveAs } = await import('file-saver')
    saveAs(blob, xlsxFileName(filename))
    ElMessage.success('导出成功')
  } catch (e) {
    console.error('download error:', e)
    ElMessage.error('导出失败')
  }
}

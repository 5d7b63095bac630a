import { ElMessage } from 'element-plus'
import { apiCall, hasBridge } from '@/bridge'

// Fixed texts win over the answer's own message for these codes.
export const codeTexts = {
  401: '认证失败，无法访问系统资源',
  403: '当前操作没有权限',
  404: '访问资源不存在'
}
export const unknownErrorText = '系统未知错误，请反馈给管理员'
export const initialisingText = '应用正在初始化，请稍候...'
export const sessionExpiredText = '无效的会话，或者会话已过期，请重新登录。'

export function routeText(method, url) {
  return (method || 'GET').toUpperCase() + ':' + (url || '')
}

// GET parameters travel as a JSON body too; params win over data.
export function bodyText(params, data) {
  if (params !== undefined && params !== null) return JSON.stringify(params)
  if (typeof data === 'string') return data
  if (data !== undefined && data !== null) return JSON.stringify(data)
  return ''
}

export function answerMessage(answer, code) {
  return codeTexts[code] || answer.msg || unknownErrorText
}

// Reads an answer text; anything but a JSON object is an unreadable answer.
export function parseAnswer(text) {
  const answer = JSON.parse(text)
  if (answer === null || typeof answer !== 'object' || Array.isArray(answer)) {
    throw new Error('answer is not a JSON object')
  }
  return answer
}

export default async function bridgeRequest(config = {}) {
  if (!hasBridge()) {
    console.error('bridge not ready: window.corvexBridge is missing')
    ElMessage({ message: initialisingText, type: 'warning' })
    throw new Error(initialisingText)
  }
  let answer
  try {
    const text = await apiCall(routeText(config.method, config.url), bodyText(config.params, config.data))
    answer = parseAnswer(text)
  } catch (e) {
    console.error('ApiCall error:', e)
    ElMessage({ message: '接口调用异常', type: 'error', duration: 5 * 1000 })
    throw e
  }
  const code = answer.code || 200
  if (code === 200) return answer
  if (code === 401) {
    ElMessage({ message: '登录状态已过期，请重新登录', type: 'error' })
    window.location.href = '#/login'
    throw new Error(sessionExpiredText)
  }
  const msg = answerMessage(answer, code)
  ElMessage({ message: msg, type: 'error' })
  throw new Error(msg)
}

import bridgeRequest from '@/utils/request'

export const operlogExportUrl = '/api/system/operlog/export'

export function listOperlog(query) {
  return bridgeRequest({ url: '/system/operlog/list', method: 'get', params: query })
}

export function delOperlog(ids) {
  const list = Array.isArray(ids) ? ids.join(',') : ids
  return bridgeRequest({ url: '/system/operlog/' + list, method: 'delete' })
}

export function cleanOperlog() {
  return bridgeRequest({ url: '/system/operlog/clean', method: 'delete' })
}

export function cleanOperlogHistory(days) {
  return bridgeRequest({ url: '/system/operlog/cleanHistory', method: 'delete', data: { days: String(days) } })
}

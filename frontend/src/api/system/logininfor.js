import bridgeRequest from '@/utils/request'

export const logininforExportUrl = '/api/system/logininfor/export'

export function listLogininfor(query) {
  return bridgeRequest({ url: '/system/logininfor/list', method: 'get', params: query })
}

export function delLogininfor(ids) {
  const list = Array.isArray(ids) ? ids.join(',') : ids
  return bridgeRequest({ url: '/system/logininfor/' + list, method: 'delete' })
}

export function cleanLogininfor() {
  return bridgeRequest({ url: '/system/logininfor/clean', method: 'delete' })
}

export function cleanLogininforHistory(days) {
  return bridgeRequest({ url: '/system/logininfor/cleanHistory', method: 'delete', data: { days: String(days) } })
}

import bridgeRequest from '@/utils/request'

export function listCustom(tName) {
  return bridgeRequest({ url: '/system/custom/list', method: 'get', params: { tName } })
}

// What the list screens read to draw their own columns.
export function listCustomNoPermission(tName) {
  return bridgeRequest({ url: '/system/custom/listCustomNoPermission', method: 'get', params: { tName } })
}

export function getCustom(id) {
  return bridgeRequest({ url: '/system/custom/' + id, method: 'get' })
}

export function updateCustom(data) {
  return bridgeRequest({ url: '/system/custom', method: 'put', data })
}

// id 0 restores every caption of the personnel list.
export function restoreCustomField(id) {
  return bridgeRequest({ url: '/system/custom/resotreCustomField', method: 'put', data: { id } })
}

export function updateFieldIndex(data) {
  return bridgeRequest({ url: '/system/custom/updateFieldIndex', method: 'put', data })
}

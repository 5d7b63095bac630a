import bridgeRequest from '@/utils/request'

export function listRole(query) {
  return bridgeRequest({ url: '/system/role/list', method: 'get', params: query })
}

export function getRole(roleId) {
  return bridgeRequest({ url: '/system/role/' + roleId, method: 'get' })
}

export function addRole(data) {
  return bridgeRequest({ url: '/system/role', method: 'post', data })
}

export function updateRole(data) {
  return bridgeRequest({ url: '/system/role', method: 'put', data })
}

export function changeRoleStatus(roleId, status) {
  return bridgeRequest({ url: '/system/role/changeStatus', method: 'put', data: { roleId, status } })
}

export function delRole(ids) {
  const list = Array.isArray(ids) ? ids.join(',') : ids
  return bridgeRequest({ url: '/system/role/' + list, method: 'delete' })
}

export function allocatedUserList(query) {
  return bridgeRequest({ url: '/system/role/authUser/allocatedList', method: 'get', params: query })
}

export function unallocatedUserList(query) {
  return bridgeRequest({ url: '/system/role/authUser/unallocatedList', method: 'get', params: query })
}

export function authUserCancel(data) {
  return bridgeRequest({ url: '/system/role/authUser/cancel', method: 'put', data })
}

export function authUserCancelAll(data) {
  return bridgeRequest({ url: '/system/role/authUser/cancelAll', method: 'put', data })
}

export function authUserSelectAll(data) {
  return bridgeRequest({ url: '/system/role/authUser/selectAll', method: 'put', data })
}

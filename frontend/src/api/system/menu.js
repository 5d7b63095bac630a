import bridgeRequest from '@/utils/request'

export function listMenu(query) {
  return bridgeRequest({ url: '/system/menu/list', method: 'get', params: query })
}

export function getMenu(menuId) {
  return bridgeRequest({ url: '/system/menu/' + menuId, method: 'get' })
}

export function treeselect() {
  return bridgeRequest({ url: '/system/menu/treeselect', method: 'get' })
}

export function roleMenuTreeselect(roleId) {
  return bridgeRequest({ url: '/system/menu/roleMenuTreeselect/' + roleId, method: 'get' })
}

export function addMenu(data) {
  return bridgeRequest({ url: '/system/menu', method: 'post', data })
}

export function updateMenu(data) {
  return bridgeRequest({ url: '/system/menu', method: 'put', data })
}

export function delMenu(menuId) {
  return bridgeRequest({ url: '/system/menu/' + menuId, method: 'delete' })
}

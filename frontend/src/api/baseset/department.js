import bridgeRequest from '@/utils/request'

export function listDept(query) {
  return bridgeRequest({ url: '/baseset/department/list', method: 'get', params: query })
}

// The parent choices of the edit dialog; the program answers the full list.
export function listDeptExcludeChild(deptId) {
  return bridgeRequest({ url: `/baseset/department/list/exclude/${deptId}`, method: 'get' })
}

export function getDept(deptId) {
  return bridgeRequest({ url: `/baseset/department/${deptId}`, method: 'get' })
}

export function addDept(data) {
  return bridgeRequest({ url: '/baseset/department', method: 'post', data })
}

export function updateDept(data) {
  return bridgeRequest({ url: '/baseset/department', method: 'put', data })
}

export function delDept(deptId) {
  return bridgeRequest({ url: `/baseset/department/${deptId}`, method: 'delete' })
}

export function cleanDept() {
  return bridgeRequest({ url: '/baseset/department/clean', method: 'delete' })
}

// The department picker reads the personnel module's tree: {id, label, children}.
export function getDeptTree() {
  return bridgeRequest({ url: '/rsda/baseinfo/deptTree', method: 'get' })
}

export const cleanPermission = 'baseset:department:clean'

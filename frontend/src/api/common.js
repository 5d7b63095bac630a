import bridgeRequest from '@/utils/request'

export function getMenuRoleByUserId(params) {
  return bridgeRequest({ url: '/common/getMenuRoleByUserId', method: 'get', params })
}

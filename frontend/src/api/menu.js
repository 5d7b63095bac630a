import bridgeRequest from '@/utils/request'

export function getRouters() {
  return bridgeRequest({ url: '/getRouters', method: 'get' })
}

import bridgeRequest from '@/utils/request'

export function fileExit(params) {
  return bridgeRequest({ url: '/common/fileExit', method: 'get', params })
}

export function fileDelete(params) {
  return bridgeRequest({ url: '/common/fileDelete', method: 'delete', params })
}

import bridgeRequest from '@/utils/request'

export function getSettingInfo() {
  return bridgeRequest({ url: '/system/setting/info', method: 'get' })
}

export function uploadBackground(data) {
  return bridgeRequest({ url: '/system/setting/uploadBackground', method: 'post', data })
}

export function clearBackground() {
  return bridgeRequest({ url: '/system/setting/clearBackground', method: 'post' })
}

export function saveSetting(data) {
  return bridgeRequest({ url: '/system/setting/save', method: 'post', data })
}

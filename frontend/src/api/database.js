import bridgeRequest from '@/utils/request'

// the settings row; the personnel screen reads its tree width from it
export function getBaseSet() {
  return bridgeRequest({ url: '/database/backup/getBaseSet', method: 'get' })
}

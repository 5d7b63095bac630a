import bridgeRequest from '@/utils/request'

// The settings row as the maintenance module answers it (the personnel list
// takes its tree pane's width from it).
export function getBaseSet() {
  return bridgeRequest({ url: '/database/backup/getBaseSet', method: 'get' })
}

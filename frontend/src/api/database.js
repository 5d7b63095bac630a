import bridgeRequest from '@/utils/request'

export function getLastBackupDateTime() {
  return bridgeRequest({ url: '/database/backup/getLastBackupDateTime', method: 'get' })
}

export function startBackup() {
  return bridgeRequest({ url: '/database/backup/startBackup', method: 'post' })
}

export function getBackFiles() {
  return bridgeRequest({ url: '/database/backup/getBackFiles', method: 'get' })
}

export function getAutoBackupParameters() {
  return bridgeRequest({ url: '/database/backup/getAutoBackupParameters', method: 'get' })
}

// the settings row; the personnel screen reads its tree width from it
export function getBaseSet() {
  return bridgeRequest({ url: '/database/backup/getBaseSet', method: 'get' })
}

export function saveAutoBackupParameters(data) {
  return bridgeRequest({ url: '/database/backup/saveAutoBackupParameters', method: 'post', data })
}

export function databaseRestore(data) {
  return bridgeRequest({ url: '/database/restore/databaseRestore', method: 'put', data })
}

export function clearData(data) {
  return bridgeRequest({ url: '/database/clear/clearData', method: 'post', data })
}

export function clearDataByDate(data) {
  return bridgeRequest({ url: '/database/clear/clearDataByDate', method: 'post', data })
}

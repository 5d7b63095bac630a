import bridgeRequest from '@/utils/request'

// The personnel records' routes, used by every personnel, dashboard, reminder
// and record screen. Exports go through `download`, the import straight over
// the bridge (`importRoute`).

export function listBaseInfo(query) {
  return bridgeRequest({ url: '/rsda/baseinfo/list', method: 'get', params: query })
}

// The person picker's list: people in service only.
export function listBaseInfoNoPermission(query) {
  return bridgeRequest({ url: '/rsda/baseinfo/listBaseInfoNoPermission', method: 'get', params: query })
}

// The department picker reads the same tree.
export { getDeptTree } from '@/api/baseset/department'

// `Isadd` false on opening the edit dialog, true from its number button.
export function getBidAutoSet(params) {
  return bridgeRequest({ url: '/rsda/baseinfo/getBidAutoSet', method: 'get', params })
}

export function getPeapleByBid(bid) {
  return bridgeRequest({ url: '/rsda/baseinfo/getPeapleByBid', method: 'get', params: { bid } })
}

export function getTree() {
  return bridgeRequest({ url: '/rsda/baseinfo/getTree', method: 'get' })
}

export function addBaseInfo(data) {
  return bridgeRequest({ url: '/rsda/baseinfo/addBaseInfo', method: 'post', data })
}

export function uploadInfoAvatar(data) {
  return bridgeRequest({ url: '/rsda/baseinfo/infoAvatar', method: 'post', data })
}

export function getBaseInfo(id) {
  return bridgeRequest({ url: '/rsda/baseinfo/' + id, method: 'get' })
}

export function emptyAvatar(bId) {
  return bridgeRequest({ url: '/rsda/baseinfo/emptyAvatar', method: 'put', data: { bId } })
}

// The record with `oldBID`, its number before the edit.
export function updateBaseInfo(data) {
  return bridgeRequest({ url: '/rsda/baseinfo/updateBaseInfo', method: 'put', data })
}

export function delBaseInfo(ids) {
  return bridgeRequest({ url: '/rsda/baseinfo/' + [].concat(ids).join(','), method: 'delete' })
}

export function batchUpdateGongling() {
  return bridgeRequest({ url: '/rsda/baseinfo/batchUpdateGongling', method: 'put' })
}

export function batchUpdateBaseInfo(data, field, value) {
  return bridgeRequest({ url: '/rsda/baseinfo/batchUpdateBaseInfo', method: 'put', data: { data, field, value } })
}

export function transfer(data) {
  return bridgeRequest({ url: '/rsda/baseinfo/transfer', method: 'post', data })
}

export function batchTransfer(transferList) {
  return bridgeRequest({ url: '/rsda/baseinfo/batchTransfer', method: 'post', data: { transferList } })
}

export function listTransferInfo(query) {
  return bridgeRequest({ url: '/rsda/baseinfo/listTransferInfo', method: 'get', params: query })
}

export function delTransferInfo(ids) {
  return bridgeRequest({ url: '/rsda/baseinfo/transfer/' + [].concat(ids).join(','), method: 'delete' })
}

export function resign(data) {
  return bridgeRequest({ url: '/rsda/baseinfo/resign', method: 'post', data })
}

export function batchResign(resignList) {
  return bridgeRequest({ url: '/rsda/baseinfo/batchResign', method: 'post', data: { resignList } })
}

export function listResignInfo(query) {
  return bridgeRequest({ url: '/rsda/baseinfo/listResignInfo', method: 'get', params: query })
}

export function delResignInfo(ids) {
  return bridgeRequest({ url: '/rsda/baseinfo/resign/' + [].concat(ids).join(','), method: 'delete' })
}

export function getChartDataByType(type) {
  return bridgeRequest({ url: '/rsda/baseinfo/getChartDataByType', method: 'get', params: { type } })
}

export function getDashboardStats() {
  return bridgeRequest({ url: '/rsda/baseinfo/dashboardStats', method: 'get' })
}

export function getDashboardReminders() {
  return bridgeRequest({ url: '/rsda/baseinfo/dashboardReminders', method: 'get' })
}

// kind: "birthday", "labor", "review" or "leave"; query {pageNum, pageSize, startDay, endDay}
export function listReminders(kind, query) {
  return bridgeRequest({ url: `/rsda/baseinfo/${kind}RemindersList`, method: 'get', params: query })
}

export function setReminderDays(type, days) {
  return bridgeRequest({ url: '/rsda/baseinfo/setReminderDays', method: 'post', data: { type, days } })
}

export function getReminderDays(type) {
  return bridgeRequest({ url: '/rsda/baseinfo/getReminderDays', method: 'get', params: { type } })
}

// The weather panel's settings: {enabled, ipLocationUrl, geocodingHost, forecastHost, apiHost}.
export function getWeatherConfig() {
  return bridgeRequest({ url: '/rsda/baseinfo/weatherConfig', method: 'get' })
}

// A new token for one weather request, "" when the program has none to sign.
export function getWeatherToken() {
  return bridgeRequest({ url: '/rsda/baseinfo/weatherToken', method: 'get' })
}

// Addresses for `download`, which drops the "/api" itself.
export const exportUrls = {
  baseinfo: '/api/rsda/baseinfo/export',
  transfer: '/api/rsda/baseinfo/exportTransfer',
  resign: '/api/rsda/baseinfo/exportResign'
}

export function reminderExportUrl(kind) {
  return `/api/rsda/baseinfo/export${kind[0].toUpperCase()}${kind.slice(1)}Reminders`
}

export const importRoute = 'POST:/rsda/baseinfo/importData'

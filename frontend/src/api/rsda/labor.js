import bridgeRequest from '@/utils/request'

// The labour-contract routes. Exports go through `download`; the two imports
// and the attachment upload go straight over the bridge with these route texts.

const base = '/rsda/labor'

// ---- contracts ----

export function listLabors(query) {
  return bridgeRequest({ url: base + '/list', method: 'get', params: query })
}

// The contract with its `fileList` of the files uploaded since the dialog opened.
export function addLabors(data) {
  return bridgeRequest({ url: base + '/addLabors', method: 'post', data })
}

export function getLabors(id) {
  return bridgeRequest({ url: base + '/' + id, method: 'get' })
}

export function updateLabors(data) {
  return bridgeRequest({ url: base + '/updateLabors', method: 'put', data })
}

export function delLabors(ids) {
  return bridgeRequest({ url: base + '/' + [].concat(ids).join(','), method: 'delete' })
}

export function listLaborsAttachments(contractId) {
  return bridgeRequest({ url: base + '/attachments/' + contractId, method: 'get' })
}

export function delLaborsAttachment(attachmentId) {
  return bridgeRequest({ url: base + '/attachments/' + attachmentId, method: 'delete' })
}

export function updateLaborsStatus() {
  return bridgeRequest({ url: base + '/updateLaborsStatus', method: 'post', data: {} })
}

// ---- renewals ----

export function listLaborsRenewal(query) {
  return bridgeRequest({ url: base + '/listLaborsRenewal', method: 'get', params: query })
}

export function addLaborsRenewal(data) {
  return bridgeRequest({ url: base + '/addLaborsRenewal', method: 'post', data })
}

export function addBatchLaborsRenewal(list) {
  return bridgeRequest({ url: base + '/addBatchLaborsRenewal', method: 'post', data: list })
}

export function updateLaborsRenewal(data) {
  return bridgeRequest({ url: base + '/updateLaborsRenewal', method: 'put', data })
}

export function approvalLaborsRenewal(data) {
  return bridgeRequest({ url: base + '/approvalLaborsRenewal', method: 'post', data })
}

export function batchApprovalLaborsRenewal(data) {
  return bridgeRequest({ url: base + '/batchApprovalLaborsRenewal', method: 'post', data })
}

// The contract's renewal request, `data` null when it has none.
export function getLaborsRenewal(laborsId) {
  return bridgeRequest({ url: base + '/getLaborsRenewal', method: 'get', params: { laborsId } })
}

// ---- terminations ----

export function listLaborsTermination(query) {
  return bridgeRequest({ url: base + '/listLaborsTermination', method: 'get', params: query })
}

export function addLaborsTermination(data) {
  return bridgeRequest({ url: base + '/addLaborsTermination', method: 'post', data })
}

export function updateLaborsTermination(data) {
  return bridgeRequest({ url: base + '/updateLaborsTermination', method: 'put', data })
}

// The contract's termination request, `data` null when it has none.
export function getLaborsTermination(laborsId) {
  return bridgeRequest({ url: base + '/getLaborsTermination', method: 'get', params: { laborsId } })
}

export function approveLaborsTermination(data) {
  return bridgeRequest({ url: base + '/approveLaborsTermination', method: 'post', data })
}

export function rejectLaborsTermination(data) {
  return bridgeRequest({ url: base + '/rejectLaborsTermination', method: 'post', data })
}

// ---- the direct calls ----

// Addresses for `download`, which drops the "/api" itself.
export const exportUrls = {
  contracts: '/api' + base + '/export',
  renewal: '/api' + base + '/exportRenewal',
  termination: '/api' + base + '/exportTermination'
}

export const importRoutes = {
  contracts: 'POST:' + base + '/importData',
  termination: 'POST:' + base + '/importDataTerminations'
}

export const uploadAttachmentRoute = 'POST:' + base + '/uploadAttachment'

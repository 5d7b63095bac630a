// Pure pieces of the labour-contract screen, kept apart so they can be tested alone.

// ---- status tags ----

// Tag types by value; any value not listed is "info".
const tagTypes = {
  contract: { 履行中: 'success', 已到期: 'danger', 已续签: 'warning' },
  renewal: { 通过: 'success', 不通过: 'danger', 待审核: 'warning' },
  termination: { 待审批: 'warning', 已批准: 'success', 已拒绝: 'danger' }
}

// `list` is "contract" (the contract table and the termination dialog's
// chooser), "renewal" (the renewal result) or "termination".
export function statusTagType(list, value) {
  return tagTypes[list][value] || 'info'
}

export function daysLeftTagType(days) {
  if (days <= 7) return 'danger'
  if (days <= 30) return 'warning'
  return 'success'
}

export const contractTypes = ['固定期限', '无固定期限', '完成特定任务']
export const contractStatuses = ['履行中', '已到期', '已续签', '已终止']
export const renewalResults = ['通过', '不通过', '协商中', '待审核']
export const terminationTypes = ['协商解除', '违纪解除', '合同到期', '裁员', '个人辞职', '其他']
export const terminationReasons = ['双方协商一致', '严重违反公司制度', '不能胜任工作', '经济性裁员', '个人原因离职', '其他']
export const terminationStatuses = ['待审批', '已批准', '已拒绝']

export const timeRanges = [
  { label: '全部', value: 'all' },
  { label: '即将到期(30天内)', value: 'expiring-soon' },
  { label: '即将到期(31-90天)', value: 'expiring-medium' },
  { label: '已过期', value: 'expired' }
]
export const statusFilters = [
  { label: '全部', value: 'all' },
  { label: '待审批', value: 'awaiting-approval' },
  { label: '已批准', value: 'approved' },
  { label: '已拒绝', value: 'rejected' }
]

// ---- queries ----

export function defaultContractQuery() {
  return { pageNum: 1, pageSize: 10, seachModle: 1 }
}

export function defaultRenewalQuery(filterTimeRange = 'all') {
  return { pageNum: 1, pageSize: 10, seachModle: 1, filterTimeRange }
}

export function defaultTerminationQuery(filterStatus = 'all') {
  return { pageNum: 1, pageSize: 10, seachModle: 1, filterStatus }
}

const rangeEnds = (range) => (Array.isArray(range) && range.length === 2 ? [range[0] || '', range[1] || ''] : ['', ''])

// The contract search merged into the list query: the dialog's keys replace
// the query's, a text filter not touched this time stays, the six ranges are
// always set ("" when empty) and a salary bound is left out when empty or 0.
export function contractSearchQuery(current, parts) {
  const [{ queryParams }, ...ranges] = parts
  const query = { ...current, ...queryParams, seachModle: queryParams.seachModle ?? 1 }
  const keys = ['employDate', 'signDate', 'effectiveDate', 'expiryDate', 'probationPeriodStart', 'probationPeriodEnd']
  keys.forEach((key, i) => {
    ;[query[key + 'Begin'], query[key + 'End']] = rangeEnds(Object.values(ranges[i])[0])
  })
  for (const key of ['salaryBegin', 'salaryEnd']) {
    const value = queryParams[key]
    if (value === undefined || value === null || value === '' || Number(value) === 0) delete query[key]
    else query[key] = Number(value)
  }
  query.pageNum = 1
  return query
}

// The renewal search merged into the renewal query, on every time range.
export function renewalSearchQuery(current, parts) {
  const [{ queryParams }, ...ranges] = parts
  const query = { ...current, ...queryParams, filterTimeRange: 'all' }
  const keys = ['signDate', 'expiryDate', 'startDate', 'endDate', 'renewalDate']
  keys.forEach((key, i) => {
    ;[query[key + 'Start'], query[key + 'End']] = rangeEnds(Object.values(ranges[i])[0])
  })
  for (const key of ['salaryBegin', 'salaryEnd', 'newSalaryBegin', 'newSalaryEnd']) {
    const value = queryParams[key]
    query[key] = value === undefined || value === null ? '' : String(value)
  }
  query.pageNum = 1
  return query
}

// The status select's value for a searched status.
export function filterStatusOf(status) {
  if (!status) return 'all'
  if (status === '待审批') return 'awaiting-approval'
  if (status === '已批准') return 'approved'
  return 'rejected'
}

// The termination query from its search alone: the filled texts, the ranges
// with both ends, and the status select following the searched status.
export function terminationSearchQuery(parts) {
  const [{ queryParams }, ...ranges] = parts
  const query = { pageNum: 1, pageSize: queryParams.pageSize || 10, seachModle: queryParams.seachModle ?? 1 }
  for (const key of ['bid', 'name', 'contractNumber', 'terminationType', 'reason', 'status', 'approvedBy', 'remarks']) {
    if (queryParams[key]) query[key] = queryParams[key]
  }
  ;['terminationDate', 'approvedDate', 'applicationDate'].forEach((key, i) => {
    const range = Object.values(ranges[i])[0]
    if (Array.isArray(range) && range[0] && range[1]) [query[key + 'Start'], query[key + 'End']] = range
  })
  query.filterStatus = filterStatusOf(queryParams.status)
  return query
}

// ---- the contract tab ----

const editable = ['履行中', '已到期']

// The refusal of an edit by the contract's status, from the row or, once
// read, from the stored contract; "" when it may be edited.
export function contractEditRefusal(status, contractNumber) {
  if (editable.includes(status)) return ''
  const subject = contractNumber === undefined ? '该合同' : '合同编号 ' + contractNumber + ' '
  return subject + '的状态为"' + status + '"，不允许修改！'
}

export function contractDeleteQuestion(rowOrRows) {
  if (Array.isArray(rowOrRows)) return '确认删除选中的劳动合同记录吗？共 ' + rowOrRows.length + ' 条。'
  return '确认要删除这条请劳动合同记录 (合同编号：' + rowOrRows.contractNumber + '，签订日期：' + (rowOrRows.signDate || '') + ') 吗？'
}

// The first failed check of the contract dialog's save: {message, focus}.
export function contractSaveCheck(form) {
  if (!String(form.bid ?? '').trim()) return { message: '请填写编号！', focus: 'bid' }
  if (!form.name) return { message: '没有基础人员资料，无法保存劳动合同资料！', focus: 'bid' }
  if (!form.contractNumber) return { message: '请填写合同编号！', focus: 'contractNumber' }
  if (!form.signDate) return { message: '请填写签订日期！', focus: 'signDate' }
  if (!form.effectiveDate) return { message: '请填写生效日期！', focus: 'effectiveDate' }
  if (!form.expiryDate) return { message: '请填写到期日期！', focus: 'expiryDate' }
  if (form.effectiveDate < form.signDate) return { message: '生效日期不能早于签订日期！', focus: 'effectiveDate' }
  if (form.expiryDate < form.effectiveDate) return { message: '到期日期必须晚于生效日期！', focus: 'expiryDate' }
  return null
}

// ---- attachments ----

export const attachmentTypes = [
  'image/jpeg',
  'image/jpg',
  'image/png',
  'image/bmp',
  'image/gif',
  'application/pdf',
  'text/plain',
  'text/markdown',
  'application/msword',
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  'application/vnd.ms-excel',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'
]
// The same kinds by extension: a browser whose MIME database names one of
// them otherwise (text/x-markdown) or not at all still gets it through.
export const attachmentExtensions = ['jpg', 'jpeg', 'png', 'bmp', 'gif', 'pdf', 'txt', 'md', 'doc', 'docx', 'xls', 'xlsx']

export function extensionOf(name) {
  const text = String(name ?? '')
  const dot = text.lastIndexOf('.')
  return dot < 0 ? '' : text.slice(dot + 1).toLowerCase()
}

export function attachmentAllowed({ type, name }) {
  return attachmentTypes.includes(type) || attachmentExtensions.includes(extensionOf(name))
}

const imageExtensions = ['png', 'jpg', 'jpeg', 'gif', 'bmp', 'webp', 'svg']
const textExtensions = ['txt', 'md']

// How an entry is previewed: "image", "text", or "open" with the desktop's program.
export function previewKind(name) {
  const ext = extensionOf(name)
  if (imageExtensions.includes(ext)) return 'image'
  if (textExtensions.includes(ext)) return 'text'
  return 'open'
}

// The list entry of a stored attachment row.
export function storedAttachmentEntry(row) {
  const path = String(row.FilePath ?? '')
  return { name: path.split('/').pop() || '未知文件', url: path, uid: row.ID, attachmentId: row.ID }
}

// What a save sends: the entries uploaded in this dialog, stored ones left out.
export function newUploads(entries) {
  return entries
    .filter((e) => !e.attachmentId)
    .map((e) => ({ name: e.name, url: (e.response && e.response.url) || '', uid: e.uid }))
}

// A stored text file's content as UTF-8.
export function decodeBase64Text(base64) {
  const binary = atob(base64 || '')
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0))
  return new TextDecoder('utf-8').decode(bytes)
}

// ---- the renewal tab ----

// Which links a renewal row offers.
export function renewalRowLinks(row) {
  return {
    apply: !row.result && row.status !== '已终止',
    change: !!row.result && row.result !== '通过'
  }
}

// A message to show: {kind: "error" | "warning", text}.
const warn = (text) => ({ kind: 'warning', text })
const fail = (text) => ({ kind: 'error', text })

// The toolbar's apply, before the look-ups: the rows left after dropping the
// terminated ones, and what to say.
export function renewalApplyPlan(rows) {
  if (!rows.length) return { rows: [], messages: [warn('请先选择要续签的合同记录！')] }
  const open = rows.filter((r) => r.status !== '已终止')
  if (!open.length) return { rows: [], messages: [fail('选中的记录均为已终止状态，不能进行续签申请！')] }
  const dropped = rows.length - open.length
  return { rows: open, messages: dropped ? [warn('已自动排除 ' + dropped + ' 条已终止记录')] : [] }
}

// Several rows after the look-ups: `applied` holds the contract ids that
// already have a renewal request.
export function renewalApplySplit(rows, applied) {
  const done = rows.filter((r) => applied.has(r.contractId))
  const messages = done.length
    ? [warn('以下合同编号已申请过续签：' + done.map((r) => r.contractNumber).join(', ') + '，无需再次申请')]
    : []
  return { rows: rows.filter((r) => !applied.has(r.contractId)), messages }
}

export function renewalReviewPlan(rows) {
  if (!rows.length) return { rows: [], messages: [warn('请先选择要审核的合同记录！')] }
  const kept = rows.filter((r) => r.result && r.result !== '通过')
  if (!kept.length) return { rows: [], messages: [fail('续签结果为\'通过\'或者还没有续签申请的合同不能进行审核！')] }
  const messages = kept.length < rows.length ? [warn('已过滤其它非可审核的记录，将审核 ' + kept.length + ' 条记录')] : []
  return { rows: kept, messages }
}

// The refusal of a renewal edit by its row; "" when it may go on.
export function renewalEditRefusal(row) {
  if (!row || !row.contractId) return '无效的合同ID！'
  if (!row.bid && !row.contractNumber) return '无效的合同数据！'
  if (!row.result) return '无法修改，该合同还未申请续签，请先进行续签申请！'
  if (row.result === '通过') return '该合同的续签结果为 \'通过\'，不允许再修改！'
  return ''
}

// The list row overlaid with its stored request (which travels under its
// field names), keeping the row's contract id and the request's own id.
export function renewalEditRecord(row, renewal) {
  const overlay = {}
  for (const [key, value] of Object.entries(renewal)) overlay[key === 'ID' ? 'id' : key[0].toLowerCase() + key.slice(1)] = value
  return { ...row, ...overlay, contractId: row.contractId, id: renewal.ID }
}

// What a renewal request sends: the contract and person of `owner`, the
// four fields of the form.
export function renewalRequest(owner, form) {
  return {
    contractId: owner.contractId,
    bid: owner.bid,
    startDate: form.startDate,
    endDate: form.endDate,
    newSalary: Number(form.newSalary) || 0,
    comments: form.comments || ''
  }
}

// The first failed check of a renewal request.
export function renewalRequestCheck(form) {
  if (!form.startDate) return '请填写新起始日期！'
  if (!form.endDate) return '请填写新结束日期！'
  if (form.endDate < form.startDate) return '新结束日期必须晚于新起始日期！'
  return ''
}

// The first failed check of a review; the batch has no new number but needs rows.
export function renewalReviewCheck(form, batchRows) {
  if (!form.renewalDate) return '请填写续签日期！'
  if (!form.approvedBy) return '请填写审核人！'
  if (!batchRows && !form.newNumber) return '请填写新合同编号！'
  if (!form.result) return '请选择审核结果！'
  if (batchRows && !batchRows.length) return '请选择要审核的合同！'
  return ''
}

// ---- the termination tab ----

export function terminationRowLinks(row) {
  const open = row.status === '待审批' || row.status === '已拒绝'
  return { change: open, approve: open, reject: row.status === '待审批' }
}

export function terminationEditPlan(rows) {
  if (!rows.length) return { rows: [], messages: [warn('请先选择要修改的记录')] }
  if (rows.length > 1) return { rows: [], messages: [warn('一次只能修改一条记录，请只选择一条记录')] }
  if (rows[0].status === '已批准') return { rows: [], messages: [fail('已批准的记录不能被修改！')] }
  return { rows, messages: [] }
}

export function terminationApprovePlan(rows) {
  if (!rows.length) return { rows: [], messages: [warn('请先选择要审批的记录')] }
  const kept = rows.filter((r) => r.status !== '已批准')
  return kept.length ? { rows: kept, messages: [] } : { rows: [], messages: [fail('已批准的记录不能再操作！')] }
}

export function terminationRejectPlan(rows) {
  if (!rows.length) return { rows: [], messages: [warn('请先选择要拒绝的记录')] }
  const kept = rows.filter((r) => r.status !== '已批准' && r.status !== '已拒绝')
  return kept.length ? { rows: kept, messages: [] } : { rows: [], messages: [fail('已批准或者已拒绝的记录不能再操作！')] }
}

// The first failed check of a termination request.
export function terminationRequestCheck(form, contract) {
  if (!contract) return '请先选择要终止的合同！'
  if (!form.terminationType) return '请选择或填写终止类型！'
  if (!form.reason) return '请选择或填写终止原因！'
  if (!form.applicationDate) return '请选择申请日期！'
  if (!form.terminationDate) return '请选择终止生效日期！'
  return ''
}

// The first failed check of an approval, or of a rejection with its reason.
export function terminationDecisionCheck(form, reject) {
  if (!form.approvedBy) return '请填写审批人！'
  if (!form.approvedDate) return '请选择审批日期！'
  if (reject && !form.remarks) return '请填写拒绝理由！'
  return ''
}

// What a batch of decisions says, and whether the dialog closes: only when
// at least one call went through.
export function batchApprovalOutcome(ok, failed) {
  if (!ok) return { kind: 'error', text: '合同终止申请批量审批失败', close: false }
  if (failed) return { kind: 'warning', text: '成功审批 ' + ok + ' 条记录，失败 ' + failed + ' 条', close: true }
  return { kind: 'success', text: '合同终止申请批量审批成功', close: true }
}

export function batchRejectionOutcome(ok, failed) {
  const text = '批量拒绝完成！成功：' + ok + ' 条，失败：' + failed + ' 条'
  if (!ok) return { kind: 'error', text, close: false }
  return { kind: failed ? 'warning' : 'success', text, close: true }
}

// ---- Excel menus ----

// Each tab's Excel menu: its entries by command ("0" the template, "1" the
// import, "2" the current page, "3" all or the chosen rows), what they call
// and what they say. The renewal tab exports only.
export const excelMenus = {
  contracts: {
    labels: { 0: '查看Excel导入模板文件', 1: '导入Excel劳动合同信息资料', 2: '导出当前页劳动合同信息资料', 3: '导出所有或选中劳动合同信息资料' },
    template: '劳动合同资料导入模板.xlsx',
    importPerm: 'files:labor:import',
    importTitle: '劳动合同资料Excel导入',
    empty: '表格内没有可导出的劳动合同资料数据！',
    exportPerm: 'files:labor:export',
    filePrefix: 'contract_'
  },
  renewal: {
    labels: { 2: '导出当前页合同续签资料', 3: '导出所有或选中合同续签资料' },
    empty: '表格内没有可导出的合同续签资料数据！',
    exportPerm: 'files:renewal:export',
    filePrefix: 'renewal_'
  },
  termination: {
    labels: { 0: '查看Excel导入模板文件', 1: '导入Excel合同终止申请资料', 2: '导出当前页合同终止资料', 3: '导出所有或选中合同终止资料' },
    template: '合同终止申请资料导入模板.xlsx',
    importPerm: 'files:termination:import',
    importTitle: '合同终止申请资料Excel导入',
    empty: '表格内没有可导出的合同终止资料数据！',
    exportPerm: 'files:termination:export',
    filePrefix: 'termination_'
  }
}

// ---- report prints ----

// [field, caption, width, alignment]: the table's columns and the report's defaults.
const printColumns = (list) => list.map(([fieldName, fName, fWidth, align = 'center']) => ({ fieldName, fName, fWidth, isShow: true, align }))

export const renewalColumns = printColumns([
  ['bid', '编号', 90],
  ['name', '姓名', 90],
  ['contractNumber', '合同编号', 100],
  ['signDate', '签订日期', 86],
  ['expiryDate', '到期日期', 86],
  ['daysLeft', '剩余天数', 70],
  ['salary', '原基本工资', 86],
  ['startDate', '新起始日期', 86],
  ['endDate', '新到期日期', 86],
  ['newSalary', '新基本工资', 86],
  ['comments', '续签意见', 120],
  ['result', '续签结果', 80],
  ['renewalDate', '续签日期', 80],
  ['approvedBy', '审核人', 80],
  ['approvedComments', '审核意见', 110]
])

export const terminationColumns = printColumns([
  ['bid', '编号', 90],
  ['name', '姓名', 90],
  ['contractNumber', '合同编号', 100],
  ['terminationType', '终止类型', 100],
  ['reason', '终止原因', 120, 'left'],
  ['applicationDate', '申请日期', 90],
  ['terminationDate', '终止生效日期', 96],
  ['status', '状态', 80],
  ['approvedBy', '审批人', 90],
  ['approvedDate', '审批日期', 90],
  ['remarks', '备注', 120, 'left']
])

// Each tab's report: title and its two storage keys.
export const reports = {
  contracts: { title: '劳动合同报表', keys: { settings: 'labor-print-settings', columns: 'labor-print-col-settings' } },
  renewal: {
    title: '劳动合同续签报表',
    keys: { settings: 'labor-print-settings-renewal', columns: 'labor-print-col-settings-renewal' }
  },
  termination: {
    title: '劳动合同终止报表',
    keys: { settings: 'labor-print-settings-termination', columns: 'labor-print-col-settings-termination' }
  }
}

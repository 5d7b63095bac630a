import { describe, it, expect } from 'vitest'
import {
  attachmentAllowed,
  batchApprovalOutcome,
  batchRejectionOutcome,
  contractEditRefusal,
  contractSaveCheck,
  contractSearchQuery,
  daysLeftTagType,
  decodeBase64Text,
  filterStatusOf,
  newUploads,
  previewKind,
  renewalApplyPlan,
  renewalApplySplit,
  renewalEditRecord,
  renewalEditRefusal,
  renewalReviewCheck,
  renewalReviewPlan,
  renewalRowLinks,
  renewalSearchQuery,
  statusTagType,
  storedAttachmentEntry,
  terminationApprovePlan,
  terminationEditPlan,
  terminationRejectPlan,
  terminationRowLinks,
  terminationSearchQuery
} from '@/views/files/labor/labor'
import { exportQuery } from '@/utils/listMenus'
import { openReportSettings, reportStorageKeys, saveReportSettings } from '@/utils/printSettings'

const texts = (plan) => plan.messages.map((m) => [m.kind, m.text])

describe('status tags', () => {
  it.each([
    ['contract', '履行中', 'success'],
    ['contract', '已到期', 'danger'],
    ['contract', '已续签', 'warning'],
    ['contract', '已终止', 'info'],
    ['contract', '', 'info'],
    ['renewal', '通过', 'success'],
    ['renewal', '不通过', 'danger'],
    ['renewal', '待审核', 'warning'],
    ['renewal', '协商中', 'info'],
    ['renewal', '其它', 'info'],
    ['termination', '待审批', 'warning'],
    ['termination', '已批准', 'success'],
    ['termination', '已拒绝', 'danger'],
    ['termination', 'approved', 'info']
  ])('%s %s is %s', (list, value, type) => {
    expect(statusTagType(list, value)).toBe(type)
  })

  it.each([
    [-3, 'danger'],
    [0, 'danger'],
    [7, 'danger'],
    [8, 'warning'],
    [30, 'warning'],
    [31, 'success'],
    [400, 'success']
  ])('%i days left is %s', (days, type) => {
    expect(daysLeftTagType(days)).toBe(type)
  })
})

describe('the contract search merged into the list query', () => {
  const ranges = (employ = [], sign = [], effective = [], expiry = [], probStart = [], probEnd = []) => [
    { employDateRange: employ },
    { signDateRange: sign },
    { effectiveDateRange: effective },
    { expiryDateRange: expiry },
    { probationPeriodStartRange: probStart },
    { probationPeriodEndRange: probEnd }
  ]

  it('keeps an earlier filter the user did not touch, replaces what was touched, sets every range and page 1', () => {
    const first = contractSearchQuery({ pageNum: 3, pageSize: 10, seachModle: 1 }, [{ queryParams: { pageNum: 1, pageSize: 10, seachModle: 2, name: '张' } }, ...ranges()])
    expect(first).toMatchObject({ name: '张', seachModle: 2, pageNum: 1, employDateBegin: '', probationPeriodEndEnd: '' })
    const second = contractSearchQuery({ ...first, pageNum: 2 }, [
      { queryParams: { pageNum: 1, pageSize: 10, department: '办公室' } },
      ...ranges([], ['2024-01-01', '2024-12-31'])
    ])
    expect(second).toMatchObject({ name: '张', department: '办公室', seachModle: 1, pageNum: 1, signDateBegin: '2024-01-01', signDateEnd: '2024-12-31', expiryDateBegin: '' })
    // a field cleared in the dialog sends "" and so drops the earlier filter
    expect(contractSearchQuery(second, [{ queryParams: { name: '' } }, ...ranges()]).name).toBe('')
  })

  it.each([
    [{ salaryBegin: 3000, salaryEnd: 6000 }, { salaryBegin: 3000, salaryEnd: 6000 }],
    [{ salaryBegin: 0, salaryEnd: null }, {}],
    [{ salaryBegin: '', salaryEnd: 5000 }, { salaryEnd: 5000 }]
  ])('salary bounds %o are sent as %o', (sent, kept) => {
    const query = contractSearchQuery({ salaryBegin: 100, salaryEnd: 200 }, [{ queryParams: sent }, ...ranges()])
    expect({ salaryBegin: query.salaryBegin, salaryEnd: query.salaryEnd }).toEqual({ salaryBegin: undefined, salaryEnd: undefined, ...kept })
  })
})

describe('the renewal and termination searches', () => {
  const renewalRanges = (sign = [], expiry = [], start = [], end = [], renewal = []) => [
    { signDateRange: sign },
    { expiryDateRange: expiry },
    { startDateRange: start },
    { endDateRange: end },
    { renewalDateRange: renewal }
  ]

  it('the renewal search keeps untouched filters, widens to every time range and sends the salary bounds as texts', () => {
    const current = { pageNum: 4, pageSize: 20, seachModle: 1, filterTimeRange: 'expired', bid: 'K01' }
    const query = renewalSearchQuery(current, [
      { queryParams: { pageNum: 1, pageSize: 10, seachModle: 2, result: '协商中', salaryBegin: 3000, newSalaryEnd: 0 } },
      ...renewalRanges([], ['2025-01-01', '2025-06-30'])
    ])
    expect(query).toMatchObject({
      bid: 'K01',
      result: '协商中',
      seachModle: 2,
      pageSize: 10,
      pageNum: 1,
      filterTimeRange: 'all',
      expiryDateStart: '2025-01-01',
      expiryDateEnd: '2025-06-30',
      signDateStart: '',
      renewalDateEnd: '',
      salaryBegin: '3000',
      salaryEnd: '',
      newSalaryBegin: '',
      newSalaryEnd: '0'
    })
  })

  it.each([
    ['待审批', 'awaiting-approval'],
    ['已批准', 'approved'],
    ['已拒绝', 'rejected'],
    ['拒绝', 'rejected'],
    ['', 'all'],
    [undefined, 'all']
  ])('the searched status %s selects %s', (status, filter) => {
    expect(filterStatusOf(status)).toBe(filter)
  })

  it('the termination search builds its query alone: filled texts only, ranges with both ends', () => {
    const query = terminationSearchQuery([
      { queryParams: { pageNum: 1, pageSize: 10, seachModle: 2, bid: 'K01', name: '', status: '已批准', remarks: '<b>' } },
      { terminationDateRange: ['2025-01-01', '2025-01-31'] },
      { approvedDateRange: ['2025-02-01', ''] },
      { applicationDateRange: [] }
    ])
    expect(query).toEqual({
      pageNum: 1,
      pageSize: 10,
      seachModle: 2,
      bid: 'K01',
      status: '已批准',
      remarks: '<b>',
      terminationDateStart: '2025-01-01',
      terminationDateEnd: '2025-01-31',
      filterStatus: 'approved'
    })
  })

  it.each([
    [false, [], undefined],
    [true, [], 'all'],
    [true, [4, 9], '4,9']
  ])('an export of all=%s with ids %o sends selections %s', (all, ids, selections) => {
    const params = exportQuery({ pageNum: 2, pageSize: 10, selections: 'stale' }, all, ids)
    expect(params.selections).toBe(selections)
    expect(params).toMatchObject({ pageNum: 2, isTemplate: false })
  })
})

describe('the contract tab and dialog', () => {
  it.each([
    ['履行中', 'HT1', ''],
    ['已到期', 'HT1', ''],
    ['已续签', 'HT1', '合同编号 HT1 的状态为"已续签"，不允许修改！'],
    ['已终止', undefined, '该合同的状态为"已终止"，不允许修改！']
  ])('editing a %s contract: %s', (status, number, refusal) => {
    expect(contractEditRefusal(status, number)).toBe(refusal)
  })

  const filled = { bid: ' K01 ', name: '张一', contractNumber: 'HT1', signDate: '2025-01-01', effectiveDate: '2025-01-01', expiryDate: '2025-01-01' }
  it.each([
    [{ bid: '  ' }, '请填写编号！', 'bid'],
    [{ name: '' }, '没有基础人员资料，无法保存劳动合同资料！', 'bid'],
    [{ contractNumber: '' }, '请填写合同编号！', 'contractNumber'],
    [{ signDate: '' }, '请填写签订日期！', 'signDate'],
    [{ effectiveDate: '' }, '请填写生效日期！', 'effectiveDate'],
    [{ expiryDate: '' }, '请填写到期日期！', 'expiryDate'],
    [{ effectiveDate: '2024-12-31' }, '生效日期不能早于签订日期！', 'effectiveDate'],
    [{ expiryDate: '2024-12-31' }, '到期日期必须晚于生效日期！', 'expiryDate']
  ])('a save with %o stops at %s', (change, message, focus) => {
    expect(contractSaveCheck({ ...filled, ...change })).toEqual({ message, focus })
  })

  it('equal dates pass the save checks', () => {
    expect(contractSaveCheck(filled)).toBeNull()
  })

  it.each([
    ['a.jpg', 'image/jpeg', true],
    ['scan.JPEG', 'image/jpeg', true],
    ['说明.md', 'text/markdown', true],
    ['说明.md', 'text/x-markdown', true],
    ['notes.md', '', true],
    ['合同.docx', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', true],
    ['表.XLS', '', true],
    ['photo', 'image/png', true],
    ['setup.exe', 'application/x-ms-dos-executable', false],
    ['run.sh', 'application/x-shellscript', false],
    ['page.html', 'text/html', false],
    ['noextension', '', false]
  ])('an attachment %s reported as "%s" is allowed: %s', (name, type, allowed) => {
    expect(attachmentAllowed({ name, type })).toBe(allowed)
  })

  it.each([
    ['a.PNG', 'image'],
    ['a.svg', 'image'],
    ['a.webp', 'image'],
    ['a.md', 'text'],
    ['a.txt', 'text'],
    ['a.docx', 'open'],
    ['a.pdf', 'open'],
    ['a', 'open']
  ])('%s previews as %s', (name, kind) => {
    expect(previewKind(name)).toBe(kind)
  })

  it('stored entries are listed by file name and only new uploads are sent', () => {
    const stored = storedAttachmentEntry({ ID: 7, ContractId: 3, FilePath: '/upFiles/labor/合同_20250101.pdf' })
    expect(stored).toEqual({ name: '合同_20250101.pdf', url: '/upFiles/labor/合同_20250101.pdf', uid: 7, attachmentId: 7 })
    expect(storedAttachmentEntry({ ID: 8, FilePath: '' }).name).toBe('未知文件')
    const uploaded = { name: 'a.png', uid: 11, url: '/upFiles/labor/a_1.png', response: { url: '/upFiles/labor/a_1.png' } }
    const failed = { name: 'b.png', uid: 12, status: 'fail' }
    expect(newUploads([stored, uploaded, failed])).toEqual([
      { name: 'a.png', url: '/upFiles/labor/a_1.png', uid: 11 },
      { name: 'b.png', url: '', uid: 12 }
    ])
  })

  it('a text attachment decodes as UTF-8', () => {
    const base64 = Buffer.from('# 标题\n<b>粗</b>', 'utf8').toString('base64')
    expect(decodeBase64Text(base64)).toBe('# 标题\n<b>粗</b>')
  })
})

describe('the renewal toolbar and links', () => {
  const row = (contractId, status, result = '', contractNumber = 'HT' + contractId) => ({ contractId, bid: 'K' + contractId, contractNumber, status, result })

  it.each([
    [row(1, '履行中'), { apply: true, change: false }],
    [row(2, '已终止'), { apply: false, change: false }],
    [row(3, '履行中', '不通过'), { apply: false, change: true }],
    [row(4, '已续签', '协商中'), { apply: false, change: true }],
    [row(5, '已续签', '通过'), { apply: false, change: false }]
  ])('links of %o', (r, links) => {
    expect(renewalRowLinks(r)).toEqual(links)
  })

  it.each([
    [[], [], [['warning', '请先选择要续签的合同记录！']]],
    [[row(1, '已终止'), row(2, '已终止')], [], [['error', '选中的记录均为已终止状态，不能进行续签申请！']]],
    [[row(1, '已终止'), row(2, '履行中'), row(3, '已到期')], [2, 3], [['warning', '已自动排除 1 条已终止记录']]],
    [[row(2, '履行中')], [2], []]
  ])('apply with %o keeps %o', (rows, kept, messages) => {
    const plan = renewalApplyPlan(rows)
    expect(plan.rows.map((r) => r.contractId)).toEqual(kept)
    expect(texts(plan)).toEqual(messages)
  })

  it('several rows drop those already applied for, naming their numbers', () => {
    const rows = [row(1, '履行中'), row(2, '履行中', '', 'HT-二'), row(3, '已到期', '', 'HT-三')]
    const split = renewalApplySplit(rows, new Set([2, 3]))
    expect(split.rows.map((r) => r.contractId)).toEqual([1])
    expect(texts(split)).toEqual([['warning', '以下合同编号已申请过续签：HT-二, HT-三，无需再次申请']])
    expect(texts(renewalApplySplit(rows, new Set()))).toEqual([])
  })

  it.each([
    [[], [], [['warning', '请先选择要审核的合同记录！']]],
    [[row(1, '履行中'), row(2, '履行中', '通过')], [], [['error', "续签结果为'通过'或者还没有续签申请的合同不能进行审核！"]]],
    [[row(1, '履行中', '待审核'), row(2, '履行中', '通过'), row(3, '履行中', '协商中')], [1, 3], [['warning', '已过滤其它非可审核的记录，将审核 2 条记录']]],
    [[row(1, '履行中', '不通过')], [1], []]
  ])('review with %o keeps %o', (rows, kept, messages) => {
    const plan = renewalReviewPlan(rows)
    expect(plan.rows.map((r) => r.contractId)).toEqual(kept)
    expect(texts(plan)).toEqual(messages)
  })

  it.each([
    [undefined, '无效的合同ID！'],
    [{ contractId: 3 }, '无效的合同数据！'],
    [row(3, '履行中'), '无法修改，该合同还未申请续签，请先进行续签申请！'],
    [row(3, '已续签', '通过'), "该合同的续签结果为 '通过'，不允许再修改！"],
    [row(3, '履行中', '待审核'), '']
  ])('editing %o: %s', (r, refusal) => {
    expect(renewalEditRefusal(r)).toBe(refusal)
  })

  it('an edit overlays the row with its stored request, keeping the row’s contract and the request’s id', () => {
    const record = renewalEditRecord({ ...row(3, '履行中', '待审核'), startDate: '', comments: 'old' }, { ID: 12, ContractId: 99, StartDate: '2025-06-01', Comments: '新' })
    expect(record).toMatchObject({ contractId: 3, id: 12, startDate: '2025-06-01', comments: '新', bid: 'K3' })
  })

  it.each([
    [{ renewalDate: '', approvedBy: 'a', newNumber: 'n', result: '通过' }, null, '请填写续签日期！'],
    [{ renewalDate: 'd', approvedBy: '', newNumber: 'n', result: '通过' }, null, '请填写审核人！'],
    [{ renewalDate: 'd', approvedBy: 'a', newNumber: '', result: '不通过' }, null, '请填写新合同编号！'],
    [{ renewalDate: 'd', approvedBy: 'a', newNumber: 'n', result: '' }, null, '请选择审核结果！'],
    [{ renewalDate: 'd', approvedBy: 'a', result: '通过' }, [], '请选择要审核的合同！'],
    [{ renewalDate: 'd', approvedBy: 'a', result: '通过' }, [{}], '']
  ])('a review %o of rows %o: %s', (form, rows, message) => {
    expect(renewalReviewCheck(form, rows || undefined)).toBe(message)
  })
})

describe('the termination toolbar and links', () => {
  const row = (contractId, status) => ({ contractId, status })

  it.each([
    ['待审批', { change: true, approve: true, reject: true }],
    ['已拒绝', { change: true, approve: true, reject: false }],
    ['已批准', { change: false, approve: false, reject: false }]
  ])('links of a %s request', (status, links) => {
    expect(terminationRowLinks(row(1, status))).toEqual(links)
  })

  it.each([
    [terminationEditPlan, [], [], [['warning', '请先选择要修改的记录']]],
    [terminationEditPlan, [row(1, '已批准')], [], [['error', '已批准的记录不能被修改！']]],
    [terminationEditPlan, [row(1, '待审批'), row(2, '已拒绝')], [], [['warning', '一次只能修改一条记录，请只选择一条记录']]],
    [terminationEditPlan, [row(2, '已拒绝')], [2], []],
    [terminationApprovePlan, [], [], [['warning', '请先选择要审批的记录']]],
    [terminationApprovePlan, [row(1, '已批准')], [], [['error', '已批准的记录不能再操作！']]],
    [terminationApprovePlan, [row(1, '已批准'), row(2, '已拒绝'), row(3, '待审批')], [2, 3], []],
    [terminationRejectPlan, [], [], [['warning', '请先选择要拒绝的记录']]],
    [terminationRejectPlan, [row(1, '已批准'), row(2, '已拒绝')], [], [['error', '已批准或者已拒绝的记录不能再操作！']]],
    [terminationRejectPlan, [row(1, '已批准'), row(3, '待审批')], [3], []]
  ])('%o with %o keeps %o', (plan, rows, kept, messages) => {
    const result = plan(rows)
    expect(result.rows.map((r) => r.contractId)).toEqual(kept)
    expect(texts(result)).toEqual(messages)
  })

  it.each([
    [batchRejectionOutcome, 3, 0, { kind: 'success', text: '批量拒绝完成！成功：3 条，失败：0 条', close: true }],
    [batchRejectionOutcome, 2, 1, { kind: 'warning', text: '批量拒绝完成！成功：2 条，失败：1 条', close: true }],
    [batchRejectionOutcome, 0, 3, { kind: 'error', text: '批量拒绝完成！成功：0 条，失败：3 条', close: false }],
    [batchApprovalOutcome, 3, 0, { kind: 'success', text: '合同终止申请批量审批成功', close: true }],
    [batchApprovalOutcome, 2, 1, { kind: 'warning', text: '成功审批 2 条记录，失败 1 条', close: true }],
    [batchApprovalOutcome, 0, 2, { kind: 'error', text: '合同终止申请批量审批失败', close: false }]
  ])('%o of %i done and %i failed', (outcome, ok, failed, expected) => {
    expect(outcome(ok, failed)).toEqual(expected)
  })
})

describe('the report print’s storage', () => {
  it('takes a prefix or both keys whole', () => {
    expect(reportStorageKeys('transfer')).toEqual({ settings: 'transfer-print-settings', columns: 'transfer-print-col-settings' })
    const keys = { settings: 'labor-print-settings-renewal', columns: 'labor-print-col-settings-renewal' }
    expect(reportStorageKeys(keys)).toEqual(keys)
  })

  it('settings saved under whole keys come back under them and nowhere else', () => {
    localStorage.clear()
    const keys = { settings: 'labor-print-settings-renewal', columns: 'labor-print-col-settings-renewal' }
    const screen = [{ fieldName: 'bid', fName: '编号', isShow: true, fWidth: 90 }]
    const opened = openReportSettings(keys, screen)
    expect(opened.columns).toEqual([{ fieldName: 'bid', fName: '编号', isShow: true, width: 90, align: 'center' }])
    saveReportSettings(keys, { ...opened.settings, orientation: 'landscape', titleFontSize: 20 }, [{ ...opened.columns[0], width: 120 }])
    expect(Object.keys(localStorage).sort()).toEqual(['labor-print-col-settings-renewal', 'labor-print-settings-renewal'])
    const again = openReportSettings(keys, screen)
    expect(again.settings).toMatchObject({ orientation: 'landscape', titleFontSize: 20, useDefault: false })
    expect(again.columns[0].width).toBe(120)
  })
})

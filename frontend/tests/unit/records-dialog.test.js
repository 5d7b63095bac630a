import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'
import { mount } from '@vue/test-utils'
import { installBridge, removeBridge } from './fakeBridge'
import { global, settle, button, click, type, visibleDialog, parsedCalls } from './baseset-screen-support'
import injury from '@/views/files/occupationInjury/occupationInjury'
import leave from '@/views/files/leave/leave'
import certificate from '@/views/files/certificate/certificate'
import partyFee from '@/views/files/partyFee/partyFee'
import training from '@/views/files/training/training'
import positionDetails from '@/views/files/positionDetails/positionDetails'

const ui = vi.hoisted(() => ({ shown: [] }))
vi.mock('@/plugins/modal', () => ({
  default: {
    msgSuccess: (t) => ui.shown.push(['success', t]),
    msgError: (t) => ui.shown.push(['error', t]),
    msgWarning: (t) => ui.shown.push(['warning', t]),
    confirm: async () => {},
    loading: () => {},
    closeLoading: () => {}
  }
}))

const { default: RecordDialog } = await import('@/views/files/records/recordDialog.vue')

// the first dialog of the file renders Element Plus for the first time, slowly on a busy machine
vi.setConfig({ testTimeout: 20000 })

const person = { id: 3, bid: '001', name: '张三', sex: '男', employDate: '2020-01-01', department: '办公室', position: '', professional: '', jobtitle: '文员', avatar: '' }

// The program's answers the dialogs ask for.
function answers(extra = {}) {
  return (route) => {
    if (route in extra) return extra[route]
    if (route.startsWith('GET:/rsda/baseinfo/getPeapleByBid')) return { code: 200, msg: '成功', data: person }
    if (route === 'GET:/rsda/partyFee/getPaymentInfoByBid') return { code: 200, msg: '成功', data: { lastPaymentDate: '2026-01-05', totalCount: 2 } }
    return { code: 200, msg: '成功', data: [], rows: [], total: 0 }
  }
}

let wrapper
beforeEach(() => {
  ui.shown.length = 0
  document.body.innerHTML = ''
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeBridge()
})

async function open(kind, call, title) {
  wrapper = mount(RecordDialog, { props: { kind }, global, attachTo: document.body })
  await call(wrapper.vm)
  await settle()
  return visibleDialog(title)
}

describe('an edit sends back the whole record as read, with its changes', () => {
  // One stored record of each kind, every key of its save record set.
  const records = [
    [injury, 'PUT:/rsda/occupationInjury/updateOccupationInjury', { injuryDate: '2026-04-12 13:55:37', injuryPlace: '一厂区', injuryLocation: '脚踝', accidentSummary: '扭伤', injurySeverity: '轻伤', hospitalAttended: '厂医院', diagnosis: '扭伤', startDate: '2026-04-10', endDate: '2026-04-17', injuryNumber: 'N1', injuryFilingStatus: '已上报', recoveryStatus: '已康复', returnDate: '2026-04-18', remarks: '备' }, {}],
    [leave, 'PUT:/rsda/leave/updateLeave', { leaveType: '病假', leaveStartDate: '2026-04-10', leaveEndDate: '2026-04-17', calculatedDays: 8, leaveReason: '流感', approvingLeader: '王主任', currentStatus: '已销假', actualReturnDate: '2026-04-18' }, {}],
    [certificate, 'PUT:/rsda/certificate/updateCertificate', { cName: '驾驶证', cNumber: 'C1', cType: '驾驶证', cLssuingDepart: '交管局', startDate: '2020-01-01', endDate: '2030-01-01', currentStatus: '有效', remarks: '' }, { certificateReviews: [{ id: 9, cId: 7, plannedReviewDate: '2026-05-01', reviewDate: null, newEndDate: null, result: '', remarks: '' }] }],
    [partyFee, 'PUT:/rsda/partyFee/updatePartyFee', { feeStartDate: '2026-01-01', feeEndDate: '2026-12-31', amountPaid: 12.5, paymentDate: '2026-02-01', lastPaymentDate: '2025-02-01', totalPaymentCount: 3, remarks: '' }, {}],
    [training, 'PUT:/rsda/training/updateTraining', { trainingId: 'T1', trainingName: '入党培训', trainingLocation: '北京', trainingTopic: '主题', trainingAttendees: '全体', startTime: '2026-04-27', endTime: '2026-04-30', lecturer: '李四', trainingScore: '合格', trainingContent: '内容' }, { oldTrainingId: 'T1' }],
    [positionDetails, 'PUT:/rsda/positionDetails/updatePositionDetails', { positionName: '技术总监', positionCategory: '技术类', positionDescription: '说明', changeType: '晋升', positionStartTime: '2020-04-27', positionEndTime: null, changeReason: '', remarks: '', isCurrent: true }, {}]
  ]

  it.each(records)('$listKey', async (kind, route, fields, extra) => {
    const stored = { id: 7, ...(kind.dialog.person ? { bid: '001', name: '张三', department: '办公室' } : {}), ...fields }
    const reviews = extra.certificateReviews ? { 'GET:/rsda/certificateReview/list/7': { code: 200, msg: '成功', data: extra.certificateReviews } } : {}
    const { calls } = installBridge(answers(reviews))
    const dialog = await open(kind, (d) => d.editModal(stored), kind.dialog.titles[1])
    expect(dialog).toBeTruthy()
    await click(button(dialog, '确 定'))
    const [sent] = parsedCalls(calls, route)
    expect(sent, 'no ' + route).toBeTruthy()
    for (const key of kind.dialog.saveKeys) expect(sent.body[key], key).toEqual(stored[key])
    expect(sent.body).toMatchObject(extra)
    if (kind.dialog.pictures) expect(sent.body.fileList).toEqual([])
    expect(ui.shown).toContainEqual(['success', kind.dialog.saved[1]])
    expect(wrapper.emitted('handleOk')).toHaveLength(1)
    expect(visibleDialog(kind.dialog.titles[1])).toBeFalsy()
  })
})

describe('adding', () => {
  it('a leave starts as 已批准, and after its save the dialog stays open, cleared for the next one', async () => {
    const { calls } = installBridge(answers())
    const dialog = await open(leave, (d) => d.showModal(), '请销假情况信息录入')
    const status = () => dialog.querySelector('.field-currentStatus .el-select__placeholder').textContent.trim()
    expect(status()).toBe('已批准')
    const bid = dialog.querySelector('.field-bid input')
    await type(bid, ' 001 ')
    bid.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }))
    await settle()
    expect(dialog.querySelector('.field-name input').value).toBe('张三')
    await type(dialog.querySelector('.field-leaveReason input'), '  流感 ')
    wrapper.vm.$.setupState.form.leaveStartDate = '2026-04-10'
    wrapper.vm.$.setupState.form.leaveEndDate = '2026-04-16'
    wrapper.vm.$.setupState.form.calculatedDays = 7
    await click(button(dialog, '确 定'))
    const [sent] = parsedCalls(calls, 'POST:/rsda/leave/addLeave')
    expect(sent.body).toMatchObject({ id: 0, bid: '001', leaveReason: '流感', calculatedDays: 7, currentStatus: '已批准', actualReturnDate: '', fileList: [] })
    expect(ui.shown).toContainEqual(['success', '请销假情况信息新增成功'])
    expect(visibleDialog('请销假情况信息录入')).toBeTruthy()
    expect(dialog.querySelector('.field-bid input').value).toBe('')
    expect(status()).toBe('已批准')
  })

  it('a party fee proposes the person\'s previous payment and count', async () => {
    const { calls } = installBridge(answers())
    const dialog = await open(partyFee, (d) => d.showModal(), '党费信息录入')
    expect(dialog.querySelector('.field-totalPaymentCount input').value).toBe('0')
    const bid = dialog.querySelector('.field-bid input')
    await type(bid, '001')
    bid.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }))
    await settle()
    expect(parsedCalls(calls, 'GET:/rsda/partyFee/getPaymentInfoByBid')[0].body).toEqual({ bid: '001' })
    expect(dialog.querySelector('.field-lastPaymentDate input').value).toBe('2026-01-05')
    expect(dialog.querySelector('.field-totalPaymentCount input').value).toBe('2')
  })

  it('a refused save keeps the dialog and what was entered', async () => {
    installBridge(answers({ 'POST:/rsda/training/addTraining': { code: 500, msg: '培训编号：T1已经存在！' } }))
    const dialog = await open(training, (d) => d.showModal(), '新增日常培训资料')
    await type(dialog.querySelector('.field-trainingId input'), 'T1')
    await type(dialog.querySelector('.field-trainingName input'), '入党培训')
    await click(button(dialog, '确 定'))
    expect(ui.shown.filter(([kind]) => kind === 'success')).toEqual([])
    expect(visibleDialog('新增日常培训资料')).toBeTruthy()
    expect(dialog.querySelector('.field-trainingId input').value).toBe('T1')
    expect(wrapper.emitted('handleOk')).toBeUndefined()
  })
})

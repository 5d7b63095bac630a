import { describe, it, expect, beforeEach } from 'vitest'
import {
  leaveDayCount,
  pageSummary,
  passesChecks,
  pictureReference,
  picturesToSend,
  reviewCheck,
  reviewDateText,
  saveBody,
  searchQuery,
  startQuery,
  storedPictureEntry
} from '@/views/files/records/records'
import injury from '@/views/files/occupationInjury/occupationInjury'
import leave, { dayCountAfterChange, storedDays } from '@/views/files/leave/leave'
import certificate, { certificateExtras } from '@/views/files/certificate/certificate'
import partyFee, { proposedPayment } from '@/views/files/partyFee/partyFee'
import training from '@/views/files/training/training'
import positionDetails from '@/views/files/positionDetails/positionDetails'
import { openReportSettings, saveReportSettings } from '@/utils/printSettings'
import { buildReportHtml } from '@/utils/reportPrint'

// What a save's checks do with a form: the refusal shown, the question put, or "saved".
async function outcome(checks, form, answer = true) {
  const seen = []
  const passed = await passesChecks(checks, form, {
    refuse: ({ message, focus }) => seen.push(['refused', message, focus]),
    ask: async (question) => {
      seen.push(['asked', question])
      return answer
    }
  })
  return passed ? [...seen, 'saved'] : seen
}

const person = { bid: '001', name: '张三' }

describe('the save checks of each screen, in their order', () => {
  const cases = [
    // [kind, a form that saves, [change, the refusal and where the focus goes]]
    [
      injury,
      { ...person, injuryDate: '2026-04-12 13:55:37', injuryPlace: '一厂区', accidentSummary: '扭伤', startDate: '', endDate: '' },
      [
        [{ bid: '  ' }, '请填写编号！', 'bid'],
        [{ name: '' }, '没有基础人员资料，无法保存工伤情况资料！', 'bid'],
        [{ injuryDate: null }, '请填写受伤时间！', 'injuryDate'],
        [{ injuryPlace: ' ' }, '请填写受伤地点！', 'injuryPlace'],
        [{ accidentSummary: '' }, '请填写事故简述！', 'accidentSummary'],
        [{ startDate: '2026-04-10', endDate: '2026-04-09' }, '停工留薪结束日期不能小于停工留薪起始日期！', 'endDate'],
        [{ startDate: '2026-04-10', endDate: '2026-04-10' }, null],
        [{ startDate: '', endDate: '2026-04-09' }, null]
      ]
    ],
    [
      leave,
      { ...person, leaveReason: '流感', leaveStartDate: '2026-04-10', leaveEndDate: '2026-04-17', calculatedDays: 8 },
      [
        [{ bid: '' }, '请填写编号！', 'bid'],
        [{ name: '' }, '没有基础人员资料，无法保存请销假情况资料！', 'bid'],
        [{ leaveReason: ' ' }, '请填写请假原因！', 'leaveReason'],
        [{ leaveStartDate: null }, '请填写请假起始时间！', 'leaveStartDate'],
        [{ leaveEndDate: '' }, '请填写请假结束时间！', 'leaveEndDate'],
        [{ leaveEndDate: '2026-04-09' }, '请假结束时间不能早于起始时间！', 'leaveEndDate'],
        [{ calculatedDays: null }, '请填写请假天数！', 'calculatedDays'],
        [{ calculatedDays: 0 }, 'question'],
        [{ leaveEndDate: '2026-04-10', calculatedDays: 1 }, null]
      ]
    ],
    [
      certificate,
      { ...person, cName: '驾驶证', startDate: '2020-01-01', endDate: '2030-01-01' },
      [
        [{ bid: '' }, '请填写编号！', 'bid'],
        [{ name: '' }, '没有基础人员资料，无法保存证件信息资料！', 'bid'],
        [{ cName: '  ' }, '请填写证件名称！', 'cName'],
        [{ endDate: '2019-12-31' }, '证件有效期截止日期不能小于证件的发证日期！', 'endDate'],
        [{ endDate: null }, null]
      ]
    ],
    [
      partyFee,
      { ...person, feeStartDate: '2026-01-01', feeEndDate: '2026-12-31', paymentDate: '2026-02-01', amountPaid: 0 },
      [
        [{ bid: '' }, '请填写编号！', 'bid'],
        [{ name: '' }, '没有基础人员资料，无法保存党费信息资料！', 'bid'],
        [{ feeStartDate: '' }, '请填写缴费起始日期！', 'feeStartDate'],
        [{ feeEndDate: null }, '请填写缴费截止日期！', 'feeEndDate'],
        [{ paymentDate: '' }, '请填写缴费日期！', 'paymentDate'],
        [{ amountPaid: null }, '请填写缴费金额！', 'amountPaid'],
        [{ feeEndDate: '2025-12-31' }, '缴费截止日期不能小于缴费起始日期！', 'feeEndDate'],
        [{ feeEndDate: '2026-01-01' }, null]
      ]
    ],
    [
      training,
      { trainingId: 'T1', trainingName: '入党培训' },
      [
        [{ trainingId: ' ' }, '请填写培训编号！', 'trainingId'],
        [{ trainingName: '' }, '请填写培训名称！', 'trainingName']
      ]
    ],
    [
      positionDetails,
      { ...person, positionName: '技术总监', positionStartTime: '2020-04-27', positionEndTime: '' },
      [
        [{ bid: '' }, '请填写编号！', 'bid'],
        [{ name: '' }, '没有基础人员资料，无法保存岗位情况信息资料！', 'bid'],
        [{ positionName: ' ' }, '请填写岗位名称！', 'positionName'],
        [{ positionStartTime: null }, '请填写岗位起始时间！', 'positionStartTime'],
        [{ positionEndTime: '2020-04-26' }, '岗位结束时间不能小于岗位起始时间！', 'positionEndTime'],
        [{ positionEndTime: '2020-04-27' }, null]
      ]
    ]
  ]

  it.each(cases)('$listKey', async (kind, good, changes) => {
    expect(await outcome(kind.dialog.checks, good)).toEqual(['saved'])
    for (const [change, message, focus] of changes) {
      const got = await outcome(kind.dialog.checks, { ...good, ...change })
      if (message === null) expect(got, JSON.stringify(change)).toEqual(['saved'])
      else if (message === 'question') expect(got[0][0], JSON.stringify(change)).toBe('asked')
      else expect(got, JSON.stringify(change)).toEqual([['refused', message, focus]])
    }
  })

  it('a day count that differs from the dates asks, and saves only when confirmed', async () => {
    const form = { ...person, leaveReason: '流感', leaveStartDate: '2026-04-10', leaveEndDate: '2026-04-16', calculatedDays: 5 }
    const question = ['asked', '您修改过“请假天数”，确认天数正确吗？']
    expect(await outcome(leave.dialog.checks, form, true)).toEqual([question, 'saved'])
    expect(await outcome(leave.dialog.checks, form, false)).toEqual([question])
    expect(await outcome(leave.dialog.checks, { ...form, calculatedDays: 7 })).toEqual(['saved'])
  })
})

describe('the search', () => {
  const ranges = (pairs) => pairs.map(([key, range]) => ({ [key + 'Range']: range }))

  it('copies each range with both ends into its two keys, the party fees\' doubled "Date" kept', () => {
    const fields = partyFee.search.fields
    const keys = fields.filter((f) => f.kind === 'range').map((f) => f.key)
    expect(keys).toEqual(['paymentDate', 'employDate', 'lastPaymentDate', 'feeStartDate', 'feeEndDate'])
    const query = searchQuery(fields, [
      { queryParams: { pageNum: 3, pageSize: 10, seachModle: 2, bid: '00', amountPaidBegin: null } },
      ...ranges([
        ['paymentDate', ['2026-04-01', '2026-04-30']],
        ['employDate', []],
        ['lastPaymentDate', ['2026-01-01', null]],
        ['feeStartDate', ['2026-01-01', '2026-01-31']],
        ['feeEndDate', null]
      ])
    ])
    expect(query).toEqual({
      pageNum: 1,
      pageSize: 10,
      seachModle: 2,
      bid: '00',
      amountPaidBegin: null,
      paymentDateBegin: '2026-04-01',
      paymentDateEnd: '2026-04-30',
      feeStartDateBegin: '2026-01-01',
      feeStartDateDateEnd: '2026-01-31'
    })
  })

  it.each([
    [injury, ['employDate', 'startDate', 'injuryDate', 'endDate', 'returnDate']],
    [leave, ['leaveStartDate', 'leaveEndDate', 'actualReturnDate']],
    [certificate, ['startDate', 'endDate', 'plannedDate', 'reviewDate']],
    [training, ['startTime', 'endTime']],
    [positionDetails, ['employDate', 'positionStartTime', 'positionEndTime']]
  ])('$listKey fills <range>Begin and <range>End', (kind, keys) => {
    const fields = kind.search.fields
    expect(fields.filter((f) => f.kind === 'range').map((f) => f.key)).toEqual(keys)
    const query = searchQuery(fields, [{ queryParams: { seachModle: 1 } }, ...ranges(keys.map((k) => [k, ['2026-01-01', '2026-12-31']]))])
    for (const k of keys) expect([query[k + 'Begin'], query[k + 'End']]).toEqual(['2026-01-01', '2026-12-31'])
  })

  it('sends the mode as a number, for training as a text; the list starts on the number 1', () => {
    for (const kind of [injury, leave, certificate, partyFee, positionDetails]) expect(kind.search.modes).toBeUndefined()
    expect(training.search.modes).toEqual(['1', '2'])
    expect(startQuery()).toEqual({ pageNum: 1, pageSize: 10, isCurrent: true, seachModle: 1 })
  })
})

describe('the leave day count', () => {
  it.each([
    ['2026-04-10', '2026-04-17', 8],
    ['2026-04-10', '2026-04-10', 1],
    ['2026-02-27', '2026-03-02', 4],
    ['2026-03-28', '2026-03-30', 3],
    ['2026-04-10', '2026-04-09', 'before'],
    ['2026-04-10', '', null],
    [null, '2026-04-10', null]
  ])('%s to %s: %s', (start, end, days) => {
    expect(leaveDayCount(start, end)).toBe(days)
  })

  it('a changed date clears the count and, with both dates, counts them again', () => {
    expect(dayCountAfterChange({ leaveStartDate: '2026-04-10', leaveEndDate: '2026-04-16' })).toEqual({ days: 7, message: '' })
    expect(dayCountAfterChange({ leaveStartDate: '2026-04-10', leaveEndDate: null })).toEqual({ days: null, message: '' })
    expect(dayCountAfterChange({ leaveStartDate: '2026-04-10', leaveEndDate: '2026-04-01' })).toEqual({ days: null, message: '请假结束时间不能早于起始时间！' })
  })

  it('a stored count opens as a number, or empty when it is none', () => {
    expect([storedDays(5), storedDays('2.5'), storedDays('x'), storedDays(null), storedDays('')]).toEqual([5, 2.5, null, null, null])
  })
})

describe('the party fees', () => {
  it('sums the page\'s amounts with two decimals under the amount, 本页合计 after the running number', () => {
    const props = [undefined, undefined, 'bid', 'name', 'amountPaid', 'remarks', undefined]
    const rows = [{ amountPaid: 100 }, { amountPaid: 50.5 }, { amountPaid: null }]
    expect(pageSummary(props, rows, partyFee.summary)).toEqual(['', '', '本页合计', '', '150.50', '', ''])
    expect(pageSummary(props, [], partyFee.summary)[4]).toBe('0.00')
  })

  it('proposes the previous payment and the count so far', () => {
    expect(proposedPayment({ lastPaymentDate: '2026-01-05', totalCount: 2 })).toEqual({ lastPaymentDate: '2026-01-05', totalPaymentCount: 2 })
    expect(proposedPayment({ lastPaymentDate: '', totalCount: 0 })).toEqual({ lastPaymentDate: '', totalPaymentCount: 0 })
    expect(proposedPayment(undefined)).toEqual({ lastPaymentDate: '', totalPaymentCount: 0 })
  })
})

describe('the save body', () => {
  // Every key of each kind's save record, as the program answers it.
  const stored = {
    occupationInjury: { injuryDate: '2026-04-12 13:55:37', returnDate: null, injurySeverity: '轻伤' },
    leave: { actualReturnDate: '2026-04-18', currentStatus: '已销假', calculatedDays: 8 },
    certificate: { cName: '驾驶证', endDate: '2030-01-01', currentStatus: '有效' },
    partyFee: { totalPaymentCount: 3, lastPaymentDate: '2026-01-05', amountPaid: 12.5 },
    training: { trainingId: 'T1', trainingContent: '内容' },
    positionDetails: { positionName: '技术总监', isCurrent: true }
  }

  it.each([injury, leave, certificate, partyFee, training, positionDetails])('$listKey sends back every key of its save record', (kind) => {
    const record = { id: 7, ...Object.fromEntries(kind.dialog.saveKeys.map((k) => [k, 'v-' + k])), ...stored[kind.listKey], name: '张三' }
    const body = saveBody(kind.dialog.saveKeys, record)
    expect(Object.keys(body).sort()).toEqual([...kind.dialog.saveKeys].sort())
    for (const key of kind.dialog.saveKeys) expect(body[key]).toEqual(record[key])
  })

  it('an absent key goes as null; the kind\'s own values win', () => {
    expect(saveBody(['id', 'bid', 'remarks'], { id: 1, bid: '001' }, { remarks: 'x' })).toEqual({ id: 1, bid: '001', remarks: 'x' })
    expect(saveBody(['id', 'endDate'], { id: 1 })).toEqual({ id: 1, endDate: null })
  })

  it('a new certificate with an unsaved review starts as 待复审; an edit keeps the status it has', () => {
    const reviews = [{ id: 5 }, { id: -1767225600000 }]
    expect(certificateExtras(reviews, false)).toEqual({ certificateReviews: reviews, currentStatus: '待复审' })
    expect(certificateExtras([{ id: 5 }], false)).toEqual({ certificateReviews: [{ id: 5 }] })
    expect(certificateExtras(reviews, true)).toEqual({ certificateReviews: reviews })
  })

  it('training remembers the number it opened with; a position is current only on 是; a count goes as a number', () => {
    expect(training.dialog.extras({ form: { trainingId: 'T2' }, record: { trainingId: 'T1' }, isEdit: true })).toEqual({ oldTrainingId: 'T1' })
    expect(training.dialog.extras({ form: {}, record: {}, isEdit: false })).toEqual({})
    expect(['是', '否', ''].map((v) => positionDetails.dialog.extras({ form: { isCurrent: v } }).isCurrent)).toEqual([true, false, false])
    expect(positionDetails.dialog.fromRecord({ isCurrent: true })).toEqual({ isCurrent: '是' })
    expect(positionDetails.dialog.fromRecord({ isCurrent: false })).toEqual({ isCurrent: '' })
    expect(partyFee.dialog.extras({ form: { totalPaymentCount: '3' } })).toEqual({ totalPaymentCount: 3 })
  })
})

describe('pictures', () => {
  it('a stored row becomes an entry under its row id', () => {
    expect(storedPictureEntry({ ID: 4, PicUrl: '/upFiles/leave/scan_20260412135537.jpg' }, 'data:image/jpeg;base64,AA')).toEqual({
      name: 'scan_20260412135537.jpg',
      url: 'data:image/jpeg;base64,AA',
      uid: 4,
      status: 'success',
      response: { url: '/upFiles/leave/scan_20260412135537.jpg' }
    })
  })

  it.each([
    [{ response: { url: '/upFiles/injury/a.png' }, url: 'data:image/png;base64,AA' }, '/upFiles/injury/a.png'],
    [{ url: '/upFiles/injury/b.png' }, '/upFiles/injury/b.png'],
    [{ url: 'http://127.0.0.1:4000/upFiles/injury/c%20d.png' }, '/upFiles/injury/c d.png'],
    [{ url: 'blob:http://127.0.0.1/1234' }, ''],
    [{ url: 'data:image/png;base64,AA' }, ''],
    [{}, '']
  ])('%j names %j', (entry, reference) => {
    expect(pictureReference(entry)).toBe(reference)
  })

  it('a save sends the entries not stored yet, by their references', () => {
    const entries = [
      { name: 'a.png', uid: 4, url: 'data:x', response: { url: '/upFiles/injury/a.png' } },
      { name: 'b.png', uid: 1767225600001, url: 'data:y', response: { url: '/upFiles/injury/b_1.png' } }
    ]
    expect(picturesToSend(entries, [4])).toEqual([{ name: 'b.png', url: '/upFiles/injury/b_1.png', uid: 1767225600001, response: { url: '/upFiles/injury/b_1.png' } }])
    expect(picturesToSend(entries, [])).toHaveLength(2)
  })
})

describe('certificate reviews', () => {
  it.each([
    [{ plannedReviewDate: '' }, '请填写计划复审日期！'],
    [{ plannedReviewDate: '2026-05-01', reviewDate: '2026-05-02', newEndDate: '' }, '请填写新有效期至！'],
    [{ plannedReviewDate: '2026-05-01', reviewDate: '2026-05-02', newEndDate: '2026-05-02' }, '新有效期至必须大于实际复审日期！'],
    [{ plannedReviewDate: '2026-05-01', reviewDate: '2026-05-02', newEndDate: '2031-05-02' }, ''],
    [{ plannedReviewDate: '2026-05-01', reviewDate: '', newEndDate: '' }, '']
  ])('%j: %j', (form, message) => {
    expect(reviewCheck(form)).toBe(message)
  })

  it('shows a date before any "T", "-" when there is none', () => {
    expect([reviewDateText('2026-05-01T00:00:00Z'), reviewDateText('2026-05-01'), reviewDateText(null), reviewDateText('')]).toEqual(['2026-05-01', '2026-05-01', '-', '-'])
  })
})

describe('the report print\'s two options', () => {
  beforeEach(() => localStorage.clear())
  const ticked = () => ({ orientation: 'landscape', titleFontSize: 20, contentFontSize: 9, showPrintTime: true, showRecordCount: true, useDefault: true })

  it('a save with the defaults ticked drops the time and the count only when asked to', () => {
    const plain = saveReportSettings('leave', ticked(), [])
    expect(plain).toEqual({ orientation: 'portrait', titleFontSize: 16, contentFontSize: 11, showPrintTime: true, showRecordCount: true, useDefault: true })
    const without = saveReportSettings('partyfee', ticked(), [], { defaultsWithoutExtras: true })
    expect(without).toMatchObject({ orientation: 'portrait', showPrintTime: false, showRecordCount: false, useDefault: true })
    expect(JSON.parse(localStorage.getItem('partyfee-print-settings'))).toEqual(without)
    const unticked = saveReportSettings('certificate', { ...ticked(), useDefault: false }, [], { defaultsWithoutExtras: true })
    expect(unticked).toMatchObject({ orientation: 'landscape', showPrintTime: true, showRecordCount: true })
    expect(openReportSettings('certificate', []).settings.showPrintTime).toBe(true)
  })

  it('prints 0 as nothing only when asked to', () => {
    const columns = [
      { fieldName: 'amountPaid', fName: '缴费金额', isShow: true, width: 90 },
      { fieldName: 'totalPaymentCount', fName: '当前缴费次数', isShow: true, width: 90 }
    ]
    const settings = { orientation: 'portrait', titleFontSize: 16, contentFontSize: 11 }
    const cells = (zeroAsEmpty) => {
      const html = buildReportHtml({ title: '党费信息报表', rows: [{ amountPaid: 0, totalPaymentCount: 1 }, { amountPaid: 12.5, totalPaymentCount: 0 }], columns, settings, zeroAsEmpty })
      const doc = new DOMParser().parseFromString(html, 'text/html')
      return [...doc.querySelectorAll('tbody tr')].map((tr) => [...tr.children].map((td) => td.textContent))
    }
    expect(cells(true)).toEqual([['', '1'], ['12.5', '']])
    expect(cells(false)).toEqual([['0', '1'], ['12.5', '0']])
  })
})

import { describe, it, expect } from 'vitest'
import { dueText, reminderEntries } from '@/views/home/dashboard'
import {
  clampDays,
  daysOfAnswer,
  exportFileName,
  rangeQuery,
  reminderKinds,
  reminderPrintHtml,
  reminderRange,
  savedMessage
} from '@/views/home/reminderKinds'

const kind = (type) => reminderKinds.find((k) => k.type === type)

// For each kind and daysUntil: the card's time text (the cards hold no past
// events), the dialog's tag (text and type) and the printed text.
describe.each([
  ['birthday', [
    [0, '今天', '今天', 'danger', '今天'],
    [1, '明天', '明天', 'warning', '明天'],
    [3, '3天后', '3天后', 'warning', '3天后'],
    [4, '4天后', '4天后', undefined, '4天后']
  ]],
  ['labor', [
    [-3, null, '已过期3天', 'danger', '已过期3天'],
    [0, '今天', '今天到期', 'danger', '已过期0天'],
    [1, '明天', '明天到期', 'warning', '1天后'],
    [7, '7天后', '7天后', 'warning', '7天后'],
    [8, '8天后', '8天后', undefined, '8天后']
  ]],
  ['review', [
    [-1, null, '已过期1天', 'danger', '已过期1天'],
    [0, '今天', '今天复审', 'danger', '已过期0天'],
    [1, '明天', '明天复审', 'warning', '1天后'],
    [7, '7天后', '7天后', 'warning', '7天后'],
    [30, '30天后', '30天后', undefined, '30天后']
  ]],
  ['leave', [
    [-2, null, '已超期应销假', 'danger', '已超期应销假'],
    [0, '今天应销假', '已超期应销假', 'danger', '已超期应销假'],
    [1, '明天应销假', '明天应销假', 'warning', '1天后应销假'],
    [3, '3天后应销假', '3天后应销假', 'warning', '3天后应销假'],
    [4, '4天后应销假', '4天后应销假', undefined, '4天后应销假']
  ]]
])('due texts of %s', (type, cases) => {
  it.each(cases)('%i days: card %s, tag %s (%s), print %s', (d, card, tag, tagType, printed) => {
    if (card !== null) expect(reminderEntries([{ name: 'x', desc: '', days: d }], type === 'leave')[0].time).toBe(card)
    expect(kind(type).tag(d)).toEqual({ text: tag, type: tagType })
    expect(kind(type).printDue(d).text).toBe(printed)
  })
})

it('colours the printed birthday texts by nearness', () => {
  const styles = [0, 1, 2, 3, 4].map((d) => kind('birthday').printDue(d).style)
  expect(styles).toEqual([
    'color: #F56C6C; font-weight: bold',
    'color: #F56C6C; font-weight: bold',
    'color: #E6A23C; font-weight: bold',
    'color: #E6A23C; font-weight: bold',
    'color: #606266'
  ])
  expect(dueText(2)).toBe('2天后')
})

describe('window input', () => {
  it.each([
    [7, 7, ''],
    [365, 365, ''],
    [1, 1, ''],
    [12.7, 12, ''],
    ['20', 20, ''],
    [0, 1, '提醒天数不能小于1天'],
    [-5, 1, '提醒天数不能小于1天'],
    [400, 365, '提醒天数不能大于365天'],
    [null, 30, '请输入有效的天数（1-365的整数）'],
    [undefined, 30, '请输入有效的天数（1-365的整数）'],
    ['abc', 30, '请输入有效的天数（1-365的整数）'],
    [NaN, 30, '请输入有效的天数（1-365的整数）']
  ])('%j becomes %i', (value, days, warning) => {
    expect(clampDays(value, 30)).toEqual({ days, warning })
  })

  it('reads the window from data first, then from the top of the answer', () => {
    expect(daysOfAnswer({ code: 200, type: 'labor', days: 0 })).toBe(0)
    expect(daysOfAnswer({ code: 200, data: { days: 12 }, days: 3 })).toBe(12)
    expect(daysOfAnswer({ code: 200 })).toBeNull()
    expect(daysOfAnswer({ code: 500, days: 9 })).toBeNull()
    expect(daysOfAnswer(null)).toBeNull()
  })

  it.each(reminderKinds.map((k) => [k.type, k.savedWord]))('tells what %s saved', (type, word) => {
    expect(savedMessage(kind(type), 15)).toBe('已设置' + word + '提前提醒天数为 15 天')
  })
})

describe('range', () => {
  it.each([
    ['over the year end', new Date(2026, 11, 28, 9, 30), 7, { startDay: '12-28', endDay: '01-04' }],
    ['a window of 0 is today alone', new Date(2026, 4, 15, 23, 59), 0, { startDay: '05-15', endDay: '05-15' }],
    ['through a leap day', new Date(2028, 1, 27, 8), 3, { startDay: '02-27', endDay: '03-01' }]
  ])('%s', (_, now, days, range) => {
    expect(reminderRange(days, now)).toEqual(range)
  })

  it('leaves empty bounds out of the body', () => {
    expect(rangeQuery({ startDay: '12-28', endDay: '' }, { pageNum: 3, pageSize: 10 })).toEqual({ pageNum: 3, pageSize: 10, startDay: '12-28' })
    expect(rangeQuery({ startDay: null, endDay: '01-04' })).toEqual({ endDay: '01-04' })
  })

  it('names the workbook by kind and time', () => {
    expect(reminderKinds.map((k) => exportFileName(k, 1700000000000))).toEqual([
      '生日提醒_1700000000000.xlsx',
      '合同到期提醒_1700000000000.xlsx',
      '证件复审提醒_1700000000000.xlsx',
      '请销假提醒_1700000000000.xlsx'
    ])
  })
})

describe('print document', () => {
  const now = new Date(2026, 4, 15, 9, 5, 7)
  const parse = (html) => new DOMParser().parseFromString(html, 'text/html')
  const cells = (doc, selector) => [...doc.querySelectorAll(selector)].map((c) => c.textContent)

  it('prints a person named with markup as that text', () => {
    const row = { bid: 'A1', name: '<b>x</b>', sex: '男', birthDate: '1990-05-15', department: '人事&"部\'', daysUntil: 0 }
    const doc = parse(reminderPrintHtml(kind('birthday'), [row], now))
    expect(doc.title).toBe('生日提醒打印')
    expect(doc.querySelector('h2').textContent).toBe('生日提醒详情 - 打印时间：2026-05-15 09:05:07')
    expect(cells(doc, 'th')).toEqual(['编号', '姓名', '性别', '出生日期', '部门', '距离生日'])
    expect(cells(doc, 'td')).toEqual(['A1', '<b>x</b>', '男', '1990-05-15', '人事&"部\'', '今天'])
    expect(doc.querySelector('b')).toBeNull()
    expect(doc.querySelectorAll('td')[5].getAttribute('style')).toBe('color: #F56C6C; font-weight: bold')
  })

  it.each([
    ['labor', { bid: 'B1', name: '乙', department: '部', contractNumber: 'HT1', contractType: '固定', signDate: '2024-05-15', expiryDate: '2026-05-15', daysUntil: 0 },
      ['编号', '姓名', '部门', '合同编号', '合同类型', '签订日期', '到期日期', '距离到期'], ['B1', '乙', '部', 'HT1', '固定', '2024-05-15', '2026-05-15', '已过期0天']],
    ['review', { bid: 'C1', name: '丙', cName: '电工证', cNumber: 'Z1', cType: '特种', endDate: '2027-01-01', plannedReviewDate: '2026-05-20', daysUntil: 5 },
      ['编号', '姓名', '证件名称', '证件编号', '证件类型', '发证日期', '有效期至', '计划复审日期', '距离复审'], ['C1', '丙', '电工证', 'Z1', '特种', '', '2027-01-01', '2026-05-20', '5天后']],
    ['leave', { bid: 'D1', name: '丁', department: '部', leaveType: '病假', leaveStartDate: '2026-05-10', leaveEndDate: '2026-05-15', daysUntil: -1 },
      ['编号', '姓名', '部门', '假期类型', '请假开始日期', '请假结束日期', '请假天数', '应销假剩余'], ['D1', '丁', '部', '病假', '2026-05-10', '2026-05-15', '0天', '已超期应销假']]
  ])('prints the %s columns', (type, row, headers, values) => {
    const doc = parse(reminderPrintHtml(kind(type), [row], now))
    expect(doc.title).toBe(kind(type).printTitle)
    expect(doc.querySelector('h2').textContent).toBe(kind(type).title + ' - 2026-05-15 09:05:07')
    expect(cells(doc, 'th')).toEqual(headers)
    expect(cells(doc, 'td')).toEqual(values)
  })

  it('prints the leave days as they are', () => {
    const doc = parse(reminderPrintHtml(kind('leave'), [{ leaveDays: 2, daysUntil: 3 }], now))
    expect(cells(doc, 'td').slice(-2)).toEqual(['2天', '3天后应销假'])
  })
})

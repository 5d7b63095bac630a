// The four reminder detail dialogs, one table of their differences: texts,
// columns, due tags, the workbook's name and the printed page.
import { escapeHtml } from '@/utils/html'
import { parseTime } from '@/utils/common'

const overdue = (d) => '已过期' + -d + '天'

// The tag of a row's daysUntil: {text, type} ("danger" red, "warning" orange, undefined plain).
function contractLikeTag(today, tomorrow) {
  return (d) => {
    if (d === 0) return { text: today, type: 'danger' }
    if (d === 1) return { text: tomorrow, type: 'warning' }
    if (d < 0) return { text: overdue(d), type: 'danger' }
    return { text: d + '天后', type: d <= 7 ? 'warning' : undefined }
  }
}

// Printed: due today counts as overdue by 0 days.
const contractLikePrint = (d) => ({ text: d <= 0 ? overdue(d) : d + '天后' })

const col = (prop, label, width, center = false) => ({ prop, label, width, center })

export const reminderKinds = [
  {
    type: 'birthday',
    title: '生日提醒详情',
    width: '800px',
    rangeLabel: '生日范围：',
    defaultDays: 7,
    prompt: '设置生日提前提醒天数：',
    savedWord: '生日',
    filePrefix: '生日提醒_',
    printTitle: '生日提醒打印',
    columns: [
      col('bid', '编号', 100),
      col('name', '姓名', 100),
      col('sex', '性别', 70, true),
      col('birthDate', '出生日期', 120, true),
      { prop: 'department', label: '部门', minWidth: 150 }
    ],
    dueLabel: '距离生日',
    dueWidth: 110,
    tag: (d) => {
      if (d === 0) return { text: '今天', type: 'danger' }
      if (d === 1) return { text: '明天', type: 'warning' }
      return { text: d + '天后', type: d <= 3 ? 'warning' : undefined }
    },
    printHeading: (time) => '生日提醒详情 - 打印时间：' + time,
    printDue: (d) => {
      const text = d === 0 ? '今天' : d === 1 ? '明天' : d + '天后'
      if (d <= 1) return { text, style: 'color: #F56C6C; font-weight: bold' }
      if (d <= 3) return { text, style: 'color: #E6A23C; font-weight: bold' }
      return { text, style: 'color: #606266' }
    }
  },
  {
    type: 'labor',
    title: '合同到期提醒详情',
    width: '900px',
    rangeLabel: '到期范围：',
    defaultDays: 30,
    prompt: '设置合同提前提醒天数：',
    savedWord: '合同',
    filePrefix: '合同到期提醒_',
    printTitle: '合同到期提醒打印',
    columns: [
      col('bid', '编号', 90),
      col('name', '姓名', 80),
      col('department', '部门', 150),
      col('contractNumber', '合同编号', 120),
      col('contractType', '合同类型', 100),
      col('signDate', '签订日期', 110, true),
      col('expiryDate', '到期日期', 110, true)
    ],
    dueLabel: '距离到期',
    dueWidth: 110,
    tag: contractLikeTag('今天到期', '明天到期'),
    printDue: contractLikePrint
  },
  {
    type: 'review',
    title: '证件复审提醒详情',
    width: '950px',
    rangeLabel: '复审范围：',
    defaultDays: 30,
    prompt: '设置复审提前提醒天数：',
    savedWord: '复审',
    filePrefix: '证件复审提醒_',
    printTitle: '证件复审提醒打印',
    columns: [
      col('bid', '编号', 90),
      col('name', '姓名', 80),
      col('cName', '证件名称', 120),
      col('cNumber', '证件编号', 130),
      col('cType', '证件类型', 90),
      col('issueDate', '发证日期', 110, true),
      col('endDate', '有效期至', 110, true),
      col('plannedReviewDate', '计划复审日期', 100, true)
    ],
    dueLabel: '距离复审',
    dueWidth: 110,
    tag: contractLikeTag('今天复审', '明天复审'),
    printDue: contractLikePrint
  },
  {
    type: 'leave',
    title: '请销假提醒详情',
    width: '850px',
    rangeLabel: '销假范围：',
    defaultDays: 7,
    prompt: '设置销假提前提醒天数：',
    savedWord: '销假',
    filePrefix: '请销假提醒_',
    printTitle: '请销假提醒打印',
    columns: [
      col('bid', '编号', 90),
      col('name', '姓名', 80),
      col('department', '部门', 140),
      col('leaveType', '假期类型', 100),
      col('leaveStartDate', '请假开始日期', 100, true),
      col('leaveEndDate', '请假结束日期', 100, true),
      col('leaveDays', '请假天数', 90, true)
    ],
    dueLabel: '应销假剩余',
    dueWidth: 120,
    tag: (d) => {
      if (d <= 0) return { text: '已超期应销假', type: 'danger' }
      if (d === 1) return { text: '明天应销假', type: 'warning' }
      return { text: d + '天后应销假', type: d <= 3 ? 'warning' : undefined }
    },
    printDue: (d) => ({ text: d <= 0 ? '已超期应销假' : d + '天后应销假' }),
    printCell: { leaveDays: (row) => (row.leaveDays || 0) + '天' }
  }
]

export function savedMessage(kind, days) {
  return '已设置' + kind.savedWord + '提前提醒天数为 ' + days + ' 天'
}

export function exportFileName(kind, now = Date.now()) {
  return kind.filePrefix + now + '.xlsx'
}

const monthDay = (date) => String(date.getMonth() + 1).padStart(2, '0') + '-' + String(date.getDate()).padStart(2, '0')

// From today to the day N × 24 hours ahead, as month-day texts.
export function reminderRange(days, now = new Date()) {
  return { startDay: monthDay(now), endDay: monthDay(new Date(now.getTime() + days * 24 * 3600 * 1000)) }
}

// The list or export body: empty or cleared bounds are left out.
export function rangeQuery(range, paging = {}) {
  const query = { ...paging }
  if (range.startDay) query.startDay = range.startDay
  if (range.endDay) query.endDay = range.endDay
  return query
}

// The window N as the input holds it: quietly on each change, with a warning
// when the input is left.
export function clampDays(value, fallback) {
  const n = typeof value === 'number' ? value : Number.parseFloat(value)
  if (value === null || value === undefined || value === '' || !Number.isFinite(n)) {
    return { days: fallback, warning: '请输入有效的天数（1-365的整数）' }
  }
  if (n < 1) return { days: 1, warning: '提醒天数不能小于1天' }
  if (n > 365) return { days: 365, warning: '提醒天数不能大于365天' }
  return { days: Math.trunc(n), warning: '' }
}

// The window a getReminderDays answer carries, or null.
export function daysOfAnswer(answer) {
  if (!answer || answer.code !== 200) return null
  const days = answer.data && typeof answer.data.days === 'number' ? answer.data.days : answer.days
  return typeof days === 'number' ? days : null
}

const printStyle =
  'body { font-family: "Microsoft YaHei", sans-serif; margin: 20px; }' +
  'h2 { text-align: center; }' +
  'table { width: 100%; border-collapse: collapse; font-size: 13px; }' +
  'th, td { border: 1px solid #ddd; padding: 6px 12px; text-align: left; }' +
  'th { background: #f5f7fa; font-weight: 600; text-align: center; }'

// The print document of one page of rows; every text of a row is escaped.
export function reminderPrintHtml(kind, rows, now = new Date()) {
  const time = parseTime(now)
  const heading = kind.printHeading ? kind.printHeading(time) : kind.title + ' - ' + time
  const headers = kind.columns.map((c) => c.label).concat(kind.dueLabel)
  const body = rows
    .map((row) => {
      const cells = kind.columns.map((c) => {
        const cell = kind.printCell && kind.printCell[c.prop]
        return '<td>' + escapeHtml(cell ? cell(row) : row[c.prop]) + '</td>'
      })
      const due = kind.printDue(row.daysUntil)
      cells.push('<td' + (due.style ? ' style="' + due.style + '"' : '') + '>' + escapeHtml(due.text) + '</td>')
      return '<tr>' + cells.join('') + '</tr>'
    })
    .join('')
  return (
    '<!DOCTYPE html><html><head><meta charset="utf-8"><title>' +
    escapeHtml(kind.printTitle) +
    '</title><style>' +
    printStyle +
    '</style></head><body><h2>' +
    escapeHtml(heading) +
    '</h2><table><thead><tr>' +
    headers.map((h) => '<th>' + escapeHtml(h) + '</th>').join('') +
    '</tr></thead><tbody>' +
    body +
    '</tbody></table></body></html>'
  )
}

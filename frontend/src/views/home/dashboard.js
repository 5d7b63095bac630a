// What the dashboard shows, worked out from the program's answers and the
// clock: the welcome line and date block, the stat and reminder cards, the
// recent operations, and the routes its links lead to.
import { lunarText } from './lunar'

const weekdays = ['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六']

const two = (n) => String(n).padStart(2, '0')

export function partOfDay(hour) {
  if (hour >= 5 && hour < 12) return '上午'
  if (hour >= 12 && hour < 14) return '中午'
  if (hour >= 14 && hour < 19) return '下午'
  return '晚上'
}

export function greetingText(now) {
  const time = [now.getHours(), now.getMinutes(), now.getSeconds()].map(two).join(':')
  return partOfDay(now.getHours()) + ' ' + time + ' ，祝您工作愉快！'
}

export function dateBlock(now) {
  return {
    day: two(now.getDate()),
    yearMonthWeek: now.getFullYear() + '.' + two(now.getMonth() + 1) + ' ' + weekdays[now.getDay()],
    lunar: lunarText(now)
  }
}

export const statCardKinds = [
  { key: 'staffTotal', label: '在职人员总数', icon: 'User', colours: ['#409EFF', '#66b1ff'], fallback: '较上月' },
  { key: 'laborContract', label: '有效劳动合同', icon: 'Document', colours: ['#67C23A', '#85ce61'], fallback: '较上月' },
  { key: 'trainingCount', label: '累计培训场次', icon: 'Reading', colours: ['#E6A23C', '#ebb563'], fallback: '较上月' },
  { key: 'certExpiryCount', label: '本月证件到期数', icon: 'Postcard', colours: ['#F56C6C', '#f78989'], fallback: '需尽快处理' }
]

export function placeholderStatCards() {
  return statCardKinds.map((kind) => ({ ...kind, value: '-', trend: 0, trendText: '加载中...' }))
}

// The cards of a dashboardStats answer's data; the placeholders without data.
export function statCards(data) {
  if (!data) return placeholderStatCards()
  return statCardKinds.map((kind) => {
    const item = data[kind.key] || {}
    return {
      ...kind,
      value: item.value === undefined || item.value === null ? '-' : String(item.value),
      trend: item.trend || 0,
      trendText: item.trendText || kind.fallback
    }
  })
}

export const reminderCardKinds = [
  { key: 'birthdayReminders', title: '生日提醒', icon: 'Present', colour: '#E6A23C', badge: 'warning' },
  { key: 'laborReminders', title: '合同到期提醒', icon: 'Document', colour: '#F56C6C', badge: 'danger' },
  { key: 'reviewReminders', title: '证件复审提醒', icon: 'Postcard', colour: '#409EFF', badge: 'info' },
  { key: 'leaveReminders', title: '请销假提醒', icon: 'Calendar', colour: '#67C23A', badge: 'success' }
]

export function dueText(days) {
  if (days === 0) return '今天'
  if (days === 1) return '明天'
  return days + '天后'
}

// One card's entries, nearest first (ties in the answer's order).
export function reminderEntries(list, isLeave) {
  return (Array.isArray(list) ? list : [])
    .map((item) => ({
      name: item.name,
      desc: item.desc,
      time: dueText(item.days) + (isLeave ? '应销假' : ''),
      urgent: item.days <= 3,
      days: item.days
    }))
    .sort((a, b) => a.days - b.days)
}

export function reminderCards(data) {
  return reminderCardKinds.map((kind, index) => {
    const entries = reminderEntries(data ? data[kind.key] : null, index === 3)
    return { ...kind, count: entries.length, entries }
  })
}

export const operationColours = ['#409EFF', '#67C23A', '#E6A23C', '#909399', '#F56C6C']

export function operationItems(rows) {
  return (Array.isArray(rows) ? rows : []).map((row, index) => ({
    content: row.operName + ' ' + row.title,
    timestamp: String(row.operTime || '').replace(/T/g, ' ').slice(0, 19),
    colour: operationColours[index % operationColours.length]
  }))
}

export const quickLinks = [
  { label: '基础档案', icon: 'UserFilled', key: 'baseinfo', colours: ['#409EFF', '#66b1ff'] },
  { label: '劳动合同', icon: 'Document', key: 'labor', colours: ['#67C23A', '#85ce61'] },
  { label: '日常培训', icon: 'Reading', key: 'training', colours: ['#E6A23C', '#ebb563'] },
  { label: '证件管理', icon: 'Postcard', key: 'certificate', colours: ['#F56C6C', '#f78989'] },
  { label: '岗位情况', icon: 'Briefcase', key: 'positionDetails', colours: ['#909399', '#a6a9ad'] },
  { label: '工伤情况', icon: 'FirstAidKit', key: 'occupationInjury', colours: ['#e06c75', '#ec8a92'] },
  { label: '请销假管理', icon: 'Calendar', key: 'leave', colours: ['#56b882', '#7bc9a1'] },
  { label: '党费管理', icon: 'Flag', key: 'partyFee', colours: ['#c23531', '#d45a57'] }
]

function isHome(route) {
  return route.path === '/index' || route.path === '/' || route.name === 'Index'
}

function titleOf(route) {
  return (route.meta && route.meta.title) || ''
}

// The route's own name and its screen's, once the screen has been loaded.
function componentNames(route) {
  const screen = route.components && route.components.default
  const names = [typeof route.name === 'string' ? route.name : '']
  if (screen && typeof screen === 'object') names.push(screen.name || '', screen.__name || '')
  return names.filter(Boolean).map((n) => n.toLowerCase())
}

// The first of the user's routes that a quick link leads to.
export function quickLinkTarget(routes, link) {
  const key = link.key.toLowerCase()
  return routes.find(
    (route) =>
      !isHome(route) &&
      (route.path.endsWith('/' + link.key) ||
        route.path === '/' + link.key ||
        titleOf(route).includes(link.label) ||
        componentNames(route).some((name) => name.includes(key)))
  )
}

// "查看更多" of the recent operations: the operation-log screen.
export function operlogPath(routes) {
  const found = routes.find(
    (route) => route.path !== '/index' && route.name !== 'Index' && (route.path.includes('operlog') || titleOf(route).includes('操作日志'))
  )
  return found ? found.path : '/system/operlog'
}

// The first route whose path holds the text, for "前去处理".
export function logScreenPath(routes, text) {
  const found = routes.find((route) => route.path !== '/index' && route.path.includes(text))
  return found ? found.path : null
}

// The log-size warnings a settings answer's data asks for, in order.
export function logWarnings(data) {
  const warnings = []
  if (data.isReminderLoginfo && data.logininforCount > data.loginfoNumber) {
    warnings.push({ text: '当前登陆日志超过' + data.loginfoNumber + '条！', screen: 'logininfor' })
  }
  if (data.isReminderOperinfo && data.operlogCount > data.operNumber) {
    warnings.push({ text: '当前操作日志超过' + data.operNumber + '条！', screen: 'operlog' })
  }
  return warnings
}

// The 135° gradient of the icon squares and the quick links.
export function gradient([from, to]) {
  return `linear-gradient(135deg, ${from}, ${to})`
}

import { describe, it, expect } from 'vitest'
import { lunarText } from '@/views/home/lunar'
import {
  dateBlock,
  greetingText,
  logScreenPath,
  logWarnings,
  operationItems,
  operlogPath,
  partOfDay,
  quickLinkTarget,
  quickLinks,
  reminderCards,
  statCards
} from '@/views/home/dashboard'
import { chartTitles, fieldChoices, countChartOption, shareChartOption } from '@/views/chart/statistics'
import { departmentChartOption, educationChartOption, sexChartOption } from '@/views/home/charts'

const day = (text, time = '10:00:00') => {
  const [y, m, d] = text.split('-').map(Number)
  const [h, mi, s] = time.split(':').map(Number)
  return new Date(y, m - 1, d, h, mi, s)
}

describe('lunar date', () => {
  it.each([
    ['2025-01-29', '农历 正月初一'],
    ['2025-01-28', '农历 腊月廿九'],
    ['2023-03-22', '农历 闰二月初一'],
    ['2023-04-20', '农历 三月初一'],
    ['2025-07-25', '农历 闰六月初一'],
    ['2024-09-17', '农历 八月十五'],
    ['2024-02-19', '农历 正月初十'],
    ['2024-02-29', '农历 正月二十'],
    ['2024-04-08', '农历 二月三十'],
    ['2024-12-31', '农历 腊月初一'],
    ['2024-12-01', '农历 冬月初一'],
    ['1900-01-31', '农历 正月初一'],
    ['2049-12-31', '农历 腊月初七'],
    ['2050-01-22', '农历 腊月廿九'],
    ['2050-01-23', ''],
    ['1900-01-30', '']
  ])('%s is %j', (date, text) => {
    expect(lunarText(day(date))).toBe(text)
  })

  it('counts calendar days whatever the hour', () => {
    expect(lunarText(day('2025-01-29', '00:00:01'))).toBe('农历 正月初一')
    expect(lunarText(day('2025-01-28', '23:59:59'))).toBe('农历 腊月廿九')
  })
})

describe('welcome line', () => {
  it.each([
    ['00:00:00', '晚上'],
    ['04:59:59', '晚上'],
    ['05:00:00', '上午'],
    ['11:59:59', '上午'],
    ['12:00:00', '中午'],
    ['13:59:59', '中午'],
    ['14:00:00', '下午'],
    ['18:59:59', '下午'],
    ['19:00:00', '晚上'],
    ['23:59:59', '晚上']
  ])('%s is %s', (time, part) => {
    const now = day('2026-05-15', time)
    expect(partOfDay(now.getHours())).toBe(part)
    expect(greetingText(now)).toBe(part + ' ' + time + ' ，祝您工作愉快！')
  })

  it('dates the block with the weekday and the lunar day', () => {
    expect(dateBlock(day('2025-01-05'))).toEqual({ day: '05', yearMonthWeek: '2025.01 星期日', lunar: '农历 腊月初六' })
    expect(dateBlock(day('2050-02-01')).lunar).toBe('')
  })
})

describe('stat cards', () => {
  it('start as placeholders and keep them without data', () => {
    for (const cards of [statCards(null), statCards(undefined)]) {
      expect(cards.map((c) => [c.label, c.value, c.trend, c.trendText])).toEqual([
        ['在职人员总数', '-', 0, '加载中...'],
        ['有效劳动合同', '-', 0, '加载中...'],
        ['累计培训场次', '-', 0, '加载中...'],
        ['本月证件到期数', '-', 0, '加载中...']
      ])
    }
  })

  it('take value, trend and text, with the fallback text when it is empty', () => {
    const cards = statCards({
      staffTotal: { value: 12, trend: -2, trendText: '本月新增3，上月新增5' },
      laborContract: { value: 0, trend: 0, trendText: '' },
      trainingCount: {},
      certExpiryCount: { value: 2, trend: 0, trendText: '' }
    })
    expect(cards.map((c) => [c.value, c.trend, c.trendText])).toEqual([
      ['12', -2, '本月新增3，上月新增5'],
      ['0', 0, '较上月'],
      ['-', 0, '较上月'],
      ['2', 0, '需尽快处理']
    ])
  })
})

describe('reminder cards', () => {
  const data = {
    birthdayReminders: [
      { name: '丙', desc: '人事部', days: 5 },
      { name: '甲', desc: '人事部', days: 0 },
      { name: '乙', desc: '财务部', days: 3 },
      { name: '丁', desc: '财务部', days: 3 }
    ],
    laborReminders: null,
    reviewReminders: [{ name: '', desc: '电工证', days: 4 }],
    leaveReminders: [
      { name: '戊', desc: '病假', days: 1 },
      { name: '己', desc: '事假', days: 0 }
    ]
  }

  it('sort by days keeping ties in order, with time texts and the urgent mark', () => {
    const [birthday, labor, review, leave] = reminderCards(data)
    expect(birthday.count).toBe(4)
    expect(birthday.entries.map((e) => [e.name, e.time, e.urgent])).toEqual([
      ['甲', '今天', true],
      ['乙', '3天后', true],
      ['丁', '3天后', true],
      ['丙', '5天后', false]
    ])
    expect(labor).toMatchObject({ title: '合同到期提醒', count: 0, entries: [], badge: 'danger' })
    expect(review.entries[0]).toMatchObject({ desc: '电工证', time: '4天后', urgent: false })
    expect(leave.entries.map((e) => e.time)).toEqual(['今天应销假', '明天应销假'])
  })

  it('hold nothing without data', () => {
    expect(reminderCards(null).map((c) => [c.title, c.count])).toEqual([
      ['生日提醒', 0],
      ['合同到期提醒', 0],
      ['证件复审提醒', 0],
      ['请销假提醒', 0]
    ])
  })
})

describe('recent operations', () => {
  it('show operator and title, a blank for the T, 19 characters, colours in turn', () => {
    const rows = Array.from({ length: 6 }, (_, i) => ({ operName: 'admin', title: '操作' + i, operTime: '2026-05-15T10:00:0' + i + '+08:00' }))
    const items = operationItems(rows)
    expect(items[0]).toEqual({ content: 'admin 操作0', timestamp: '2026-05-15 10:00:00', colour: '#409EFF' })
    expect(items.map((i) => i.colour)).toEqual(['#409EFF', '#67C23A', '#E6A23C', '#909399', '#F56C6C', '#409EFF'])
    expect(operationItems(null)).toEqual([])
  })
})

describe('route searches', () => {
  const menu = (path, title, name) => ({ path, name, meta: { title } })
  const routes = [
    menu('/index', '首页', 'Index'),
    menu('/', '', undefined),
    menu('/files', '人事档案', 'Files'),
    menu('/files/baseinfo', '基础档案', 'Baseinfo'),
    menu('/files/labor', '劳动合同', 'Labor'),
    menu('/hr/course', '日常培训', 'Course'),
    menu('/files/cert', '证件', 'CertificateScreen'),
    menu('/system/log/operlog', '操作日志', 'Operlog'),
    menu('/system/log/logininfor', '登录日志', 'Logininfor')
  ]
  const target = (key) => {
    const found = quickLinkTarget(routes, quickLinks.find((l) => l.key === key))
    return found ? found.path : null
  }

  it.each([
    ['baseinfo', '/files/baseinfo', 'by the end of its path'],
    ['labor', '/files/labor', 'by the end of its path'],
    ['training', '/hr/course', 'by its title'],
    ['certificate', '/files/cert', 'by its name, ignoring case'],
    ['partyFee', null, 'none: the link does nothing']
  ])('a quick link to %s finds %s (%s)', (key, path) => {
    expect(target(key)).toBe(path)
  })

  it('never leads to the home page', () => {
    const home = [menu('/index', '基础档案', 'Index'), menu('/', '基础档案'), { path: '/other', name: 'Index', meta: { title: '基础档案' } }]
    expect(quickLinkTarget(home, quickLinks[0])).toBeUndefined()
  })

  it('finds the operation log for "查看更多", by path or title, else its usual path', () => {
    expect(operlogPath(routes)).toBe('/system/log/operlog')
    expect(operlogPath([menu('/journal', '操作日志', 'Journal')])).toBe('/journal')
    expect(operlogPath([menu('/index', '操作日志', 'Index')])).toBe('/system/operlog')
  })

  it('finds the log screens of the warnings', () => {
    expect(logScreenPath(routes, 'logininfor')).toBe('/system/log/logininfor')
    expect(logScreenPath(routes, 'nothing')).toBeNull()
  })
})

describe('log warnings', () => {
  const base = { isReminderLoginfo: true, logininforCount: 51, loginfoNumber: 50, isReminderOperinfo: true, operlogCount: 50, operNumber: 50 }
  it.each([
    ['only the login log over its limit', base, ['当前登陆日志超过50条！']],
    ['both over', { ...base, operlogCount: 80, operNumber: 20 }, ['当前登陆日志超过50条！', '当前操作日志超过20条！']],
    ['warnings off', { ...base, isReminderLoginfo: false, operlogCount: 99, isReminderOperinfo: false }, []],
    ['at the limit', { ...base, logininforCount: 50 }, []]
  ])('%s', (_, data, texts) => {
    expect(logWarnings(data).map((w) => w.text)).toEqual(texts)
  })
})

describe('dashboard charts', () => {
  it('draw one empty slice and one nameless bar without buckets', () => {
    for (const buckets of [null, []]) {
      expect(sexChartOption(buckets).series[0].data).toEqual([{ name: '暂无数据', value: 0 }])
      expect(educationChartOption(buckets).series[0].data).toEqual([{ name: '暂无数据', value: 0 }])
      const bars = departmentChartOption(buckets)
      expect(bars.xAxis.data).toEqual([''])
      expect(bars.series[0].data).toEqual([0])
    }
  })

  it('turn the bar labels past six bars', () => {
    const six = Array.from({ length: 6 }, (_, i) => ({ name: '部' + i, count: i }))
    expect(departmentChartOption(six).xAxis.axisLabel.rotate).toBe(0)
    expect(departmentChartOption([...six, { name: '七', count: 1 }]).xAxis.axisLabel.rotate).toBe(20)
  })
})

describe('statistics screen', () => {
  it('offers the chartable column rows in chart order, then age', () => {
    const rows = [
      { fieldName: 'name', fName: '姓名' },
      { fieldName: 'gl', fName: '工龄' },
      { fieldName: 'department', fName: '部门' },
      { fieldName: 'sex', fName: '性别' },
      { fieldName: 'birthDate', fName: '出生日期' }
    ]
    expect(fieldChoices(rows)).toEqual([
      { label: '按 性别', type: 'sex' },
      { label: '按 部门', type: 'department' },
      { label: '按 工龄', type: 'gl' },
      { label: '按 年龄', type: 'nl' }
    ])
    expect(fieldChoices(null)).toEqual([{ label: '按 年龄', type: 'nl' }])
    expect(chartTitles('按 性别')).toEqual(['按 性别 统计人数', '按 性别 统计所占百分比'])
  })

  it('escape the bucket names in their HTML tooltips', () => {
    const buckets = [{ name: '<b>x</b>&"\'', count: 1, percentage: 33.333333 }]
    const count = countChartOption('t', buckets)
    const share = shareChartOption('t', buckets)
    expect(count.series[0].data).toEqual([{ name: buckets[0].name, value: 1 }])
    expect(share.series[0].data).toEqual([{ name: buckets[0].name, value: 33.333333 }])
    const params = { name: buckets[0].name, percent: 100 }
    expect(count.tooltip.formatter({ ...params, seriesName: '人数', value: 1 })).toBe(
      '&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;<br/>人数: 1人<br/>占比: 100%'
    )
    expect(share.tooltip.formatter({ ...params, seriesName: '所占百分比', value: 33.333333 })).toBe(
      '&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;<br/>所占百分比: 33.33%'
    )
  })
})

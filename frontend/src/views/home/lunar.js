// The Chinese lunisolar date of a day, from the published month table of the
// lunar years 1900 to 2049. Per year: bits 15 to 4 are months 1 to 12 (set:
// 30 days, clear: 29), bits 3 to 0 the leap month (0: none), bit 16 the leap
// month's length.
const lunarInfo = [
  0x04bd8, 0x04ae0, 0x0a570, 0x054d5, 0x0d260, 0x0d950, 0x16554, 0x056a0, 0x09ad0, 0x055d2, // 1900
  0x04ae0, 0x0a5b6, 0x0a4d0, 0x0d250, 0x1d255, 0x0b540, 0x0d6a0, 0x0ada2, 0x095b0, 0x14977, // 1910
  0x04970, 0x0a4b0, 0x0b4b5, 0x06a50, 0x06d40, 0x1ab54, 0x02b60, 0x09570, 0x052f2, 0x04970, // 1920
  0x06566, 0x0d4a0, 0x0ea50, 0x16a95, 0x05ad0, 0x02b60, 0x186e3, 0x092e0, 0x1c8d7, 0x0c950, // 1930
  0x0d4a0, 0x1d8a6, 0x0b550, 0x056a0, 0x1a5b4, 0x025d0, 0x092d0, 0x0d2b2, 0x0a950, 0x0b557, // 1940
  0x06ca0, 0x0b550, 0x15355, 0x04da0, 0x0a5b0, 0x14573, 0x052b0, 0x0a9a8, 0x0e950, 0x06aa0, // 1950
  0x0aea6, 0x0ab50, 0x04b60, 0x0aae4, 0x0a570, 0x05260, 0x0f263, 0x0d950, 0x05b57, 0x056a0, // 1960
  0x096d0, 0x04dd5, 0x04ad0, 0x0a4d0, 0x0d4d4, 0x0d250, 0x0d558, 0x0b540, 0x0b6a0, 0x195a6, // 1970
  0x095b0, 0x049b0, 0x0a974, 0x0a4b0, 0x0b27a, 0x06a50, 0x06d40, 0x0af46, 0x0ab60, 0x09570, // 1980
  0x04af5, 0x04970, 0x064b0, 0x074a3, 0x0ea50, 0x06b58, 0x05ac0, 0x0ab60, 0x096d5, 0x092e0, // 1990
  0x0c960, 0x0d954, 0x0d4a0, 0x0da50, 0x07552, 0x056a0, 0x0abb7, 0x025d0, 0x092d0, 0x0cab5, // 2000
  0x0a950, 0x0b4a0, 0x0baa4, 0x0ad50, 0x055d9, 0x04ba0, 0x0a5b0, 0x15176, 0x052b0, 0x0a930, // 2010
  0x07954, 0x06aa0, 0x0ad50, 0x05b52, 0x04b60, 0x0a6e6, 0x0a4e0, 0x0d260, 0x0ea65, 0x0d530, // 2020
  0x05aa0, 0x076a3, 0x096d0, 0x04afb, 0x04ad0, 0x0a4d0, 0x1d0b6, 0x0d250, 0x0d520, 0x0dd45, // 2030
  0x0b5a0, 0x056d0, 0x055b2, 0x049b0, 0x0a577, 0x0a4b0, 0x0aa50, 0x1b255, 0x06d20, 0x0ada0 // 2040
]

const monthNames = ['正', '二', '三', '四', '五', '六', '七', '八', '九', '十', '冬', '腊']
const dayTens = ['初', '十', '廿', '三']
const dayOnes = ['一', '二', '三', '四', '五', '六', '七', '八', '九', '十']

function leapMonth(info) {
  return info & 0xf
}

function leapDays(info) {
  return leapMonth(info) ? (info & 0x10000 ? 30 : 29) : 0
}

function monthDays(info, month) {
  return info & (0x10000 >> month) ? 30 : 29
}

function yearDays(info) {
  let days = 348
  for (let bit = 0x8000; bit > 0x8; bit >>= 1) if (info & bit) days++
  return days + leapDays(info)
}

export function lunarDayName(day) {
  if (day === 10) return '初十'
  if (day === 20) return '二十'
  if (day === 30) return '三十'
  return dayTens[Math.floor(day / 10)] + dayOnes[(day - 1) % 10]
}

// Whole calendar days from 31 January 1900 to the date's local day.
function daysSinceLunarEpoch(date) {
  return Math.round((Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) - Date.UTC(1900, 0, 31)) / 86400000)
}

// {year, month, day, leap} of the local day, or null outside the table.
export function lunarDate(date) {
  let offset = daysSinceLunarEpoch(date)
  if (offset < 0) return null
  let index = 0
  while (index < lunarInfo.length && offset >= yearDays(lunarInfo[index])) {
    offset -= yearDays(lunarInfo[index])
    index++
  }
  if (index === lunarInfo.length) return null
  const info = lunarInfo[index]
  const leap = leapMonth(info)
  for (let month = 1; month <= 12; month++) {
    const ordinary = monthDays(info, month)
    if (offset < ordinary) return { year: 1900 + index, month, day: offset + 1, leap: false }
    offset -= ordinary
    if (month === leap) {
      if (offset < leapDays(info)) return { year: 1900 + index, month, day: offset + 1, leap: true }
      offset -= leapDays(info)
    }
  }
  return null
}

// "农历 闰二月初一"; "" outside 31 January 1900 to the end of lunar 2049.
export function lunarText(date) {
  const d = lunarDate(date)
  if (!d) return ''
  return '农历 ' + (d.leap ? '闰' : '') + monthNames[d.month - 1] + '月' + lunarDayName(d.day)
}

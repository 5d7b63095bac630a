// The automatic-backup settings dialog's choices and its form.

// Every five minutes of a day; 24:00 is no time the clock ever shows.
export const backupTimeRange = { start: '00:00', end: '23:55', step: '00:05' }

export const weekdayOptions = [
  { label: '周一', value: '2' },
  { label: '周二', value: '3' },
  { label: '周三', value: '4' },
  { label: '周四', value: '5' },
  { label: '周五', value: '6' },
  { label: '周六', value: '7' },
  { label: '周日', value: '1' }
]

export function scheduleFromParameters(data = {}) {
  return {
    everyDay: !!data.IsAutoBackEveryDay,
    everyWeek: !!data.IsAutoBackEveryWeek,
    dayTime: data.TimeOfEveryDayBackup || '',
    weekday: data.WeekOfEveryWeekBackup || '',
    weekTime: data.TimeOfEveryWeekBackup || ''
  }
}

// The first missing choice of a ticked kind: its warning and the field to focus.
export function scheduleProblem(form) {
  if (form.everyDay && !form.dayTime) return { message: '请选择每日备份的时间！', field: 'dayTime' }
  if (form.everyWeek && !form.weekday) return { message: '请选择周一、周二或周三 ......！', field: 'weekday' }
  if (form.everyWeek && !form.weekTime) return { message: '请选择每周备份的时间！', field: 'weekTime' }
  return null
}

export function scheduleRequest(form) {
  return {
    isBackupEveryday: form.everyDay,
    isBackupEveryWeek: form.everyWeek,
    value1: form.everyDay ? form.dayTime : null,
    weekSelect: form.weekday,
    value2: form.everyWeek ? form.weekTime : null
  }
}

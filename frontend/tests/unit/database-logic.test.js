import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import elementPlus from '@/plugins/elementPlus'
import BackupFileTable from '@/views/database/BackupFileTable.vue'
import { installBridge, removeBridge } from './fakeBridge'
import { isBackupFileName, useBackupFileList } from '@/views/database/backupFiles'
import { scheduleFromParameters, scheduleProblem, scheduleRequest } from '@/views/database/databackup/backupSchedule'
import { defaultRange, kindOptions, personnelDependents, rangeProblem, tieDependents } from '@/views/database/dataclear/clearOptions'

describe('the backup schedule form', () => {
  const form = (over) => ({ everyDay: false, everyWeek: false, dayTime: '', weekday: '', weekTime: '', ...over })

  it.each([
    ['daily without a time', form({ everyDay: true }), 'dayTime', '请选择每日备份的时间！'],
    ['weekly without a day', form({ everyWeek: true, weekTime: '22:00' }), 'weekday', '请选择周一、周二或周三 ......！'],
    ['weekly without a time', form({ everyWeek: true, weekday: '1' }), 'weekTime', '请选择每周备份的时间！'],
    ['neither kind needs nothing', form({ dayTime: '' }), null, null]
  ])('%s', (_, f, field, message) => {
    const problem = scheduleProblem(f)
    expect(problem && problem.field).toBe(field)
    expect(problem && problem.message).toBe(message)
  })

  it('sends a kind that is off without its time, the weekday as it is', () => {
    expect(scheduleRequest(form({ everyWeek: true, dayTime: '08:30', weekday: '3', weekTime: '20:00' }))).toEqual({
      isBackupEveryday: false,
      isBackupEveryWeek: true,
      value1: null,
      weekSelect: '3',
      value2: '20:00'
    })
  })

  it('reads the stored schedule, a time outside the choices as it is', () => {
    expect(scheduleFromParameters({ IsAutoBackEveryDay: true, TimeOfEveryDayBackup: '24:00', WeekOfEveryWeekBackup: null })).toEqual(
      form({ everyDay: true, dayTime: '24:00' })
    )
  })
})

describe('the backup file lists', () => {
  afterEach(removeBridge)

  it.each([
    ['2025-03-07_091505.db', true],
    ['a.b.db', true],
    ['notes.txt', false],
    ['db', false],
    ['x.DB', false],
    ['x.db.bak', false]
  ])('%s is a backup: %s', (name, ok) => expect(isBackupFileName(name)).toBe(ok))

  it('shows five a page numbered across pages, a null list as empty, and stays on a page that still exists', async () => {
    let data = Array.from({ length: 12 }, (_, i) => ({ id: String(i), filename: `f${i}.db` }))
    installBridge(() => ({ code: 200, msg: '成功', data }))
    const list = useBackupFileList()
    await list.load()
    expect(list.rows.value.map((r) => r.filename)).toEqual(['f0.db', 'f1.db', 'f2.db', 'f3.db', 'f4.db'])
    list.page.value = 3
    expect(list.rows.value.map((r) => r.filename)).toEqual(['f10.db', 'f11.db'])
    expect(list.rowNumber(1)).toBe(12)
    data = data.slice(0, 7)
    await list.load()
    expect(list.page.value).toBe(2)
    data = null
    await list.load()
    expect(list.files.value).toEqual([])
    expect(list.page.value).toBe(1)
  })

  it('draws its pages with no warning of the library', async () => {
    installBridge(() => ({ code: 200, msg: '成功', data: Array.from({ length: 7 }, (_, i) => ({ id: String(i), filename: `f${i}.db` })) }))
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const w = mount(BackupFileTable, { global: { plugins: [elementPlus] } })
    await flushPromises()
    expect(w.find('.backup-pages.el-pagination--small').exists()).toBe(true)
    expect(warn.mock.calls.map((c) => String(c[0]))).toEqual([])
    warn.mockRestore()
    w.unmount()
  })
})

describe('the clearing choices', () => {
  it('are the 26 kinds of the request, the ten dependent ones among them', () => {
    expect(kindOptions).toHaveLength(26)
    expect(new Set(kindOptions.map((o) => o.key)).size).toBe(26)
    const keys = kindOptions.map((o) => o.key)
    expect(keys.slice(keys.indexOf('isLabor'), keys.indexOf('isResignHistory') + 1)).toEqual(personnelDependents)
  })

  it('tick the ten dependent kinds only while the personnel records are ticked', () => {
    const flags = { isBaseInfo: false, isPartyFee: false, isUsers: false }
    tieDependents(flags)
    expect(flags.isPartyFee).toBe(false)
    flags.isBaseInfo = true
    tieDependents(flags)
    expect(personnelDependents.every((k) => flags[k])).toBe(true)
    expect(flags.isUsers).toBe(false)
  })

  it.each([
    [new Date(2025, 2, 15), ['2025-02-13', '2025-03-15']],
    [new Date(2024, 2, 1), ['2024-01-31', '2024-03-01']],
    [new Date(2025, 0, 10), ['2024-12-11', '2025-01-10']]
  ])('start thirty days before today %#', (today, range) => expect(defaultRange(today)).toEqual(range))

  it.each([
    ['', '2025-01-01', '请选择完整的时间范围（开始日期和结束日期）'],
    ['2025-01-01', null, '请选择完整的时间范围（开始日期和结束日期）'],
    ['2025-02-01', '2025-01-31', '开始日期不能晚于结束日期'],
    ['2025-01-31', '2025-01-31', '']
  ])('check the range %s to %s', (start, end, problem) => expect(rangeProblem(start, end)).toBe(problem))
})

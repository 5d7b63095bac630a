// The dashboard's reminder detail dialogs on the small office of 15 May 2026:
// ranges, paging, the workbook export, the print preview and the window.
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { begin, dialog, readWorkbook, tableRows, waitMessage, workDir } from './session.mjs'
import { office, reminderCard } from './dashboard-support.mjs'

const listCalls = (calls, kind) => calls.filter((c) => c.route === `GET:/rsda/baseinfo/${kind}RemindersList`).map((c) => JSON.parse(c.body))

async function openDialog(t, cardKey, title) {
  await t.page.locator(`.reminder-${cardKey} .reminder-more`).click()
  const box = dialog(t, title)
  await box.waitFor()
  await box.locator('.el-loading-mask').waitFor({ state: 'hidden' })
  return box
}

async function dueTags(box) {
  return box.locator('.due-tag').evaluateAll((tags) =>
    tags.map((tag) => [tag.textContent.trim(), ['danger', 'warning'].find((k) => tag.classList.contains('el-tag--' + k)) || 'plain'])
  )
}

async function exported(t, box, expectedName) {
  const [file] = await Promise.all([t.page.waitForEvent('download'), box.locator('.reminder-export').click()])
  assert.match(file.suggestedFilename(), expectedName)
  const path = join(workDir, 'reminder-' + Date.now() + '.xlsx')
  await file.saveAs(path)
  await waitMessage(t, '导出成功')
  return readWorkbook(path)
}

// The print window's document: its title and its table's cells.
async function printed(t, box) {
  const [popup] = await Promise.all([t.context.waitForEvent('page'), box.locator('.reminder-print').click()])
  await popup.waitForLoadState()
  await popup.locator('table').waitFor()
  const shown = await popup.evaluate(() => ({
    title: document.title,
    heading: document.querySelector('h2').textContent,
    headers: [...document.querySelectorAll('th')].map((c) => c.textContent),
    rows: [...document.querySelectorAll('tbody tr')].map((r) => [...r.children].map((c) => c.textContent)),
    bold: document.querySelectorAll('td b').length
  }))
  await popup.close()
  return shown
}

async function clearPicker(box, selector) {
  const picker = box.locator(selector)
  await picker.hover()
  await picker.locator('.clear-icon').click()
}

export const tests = [
  [
    'reminders: the birthday dialog lists its range page by page, exports, prints and saves its window',
    office(),
    async (t) => {
      const calls = await begin(t)
      const page = t.page
      await page.locator('.reminder-birthdayReminders .reminder-more').waitFor()
      calls.length = 0
      const box = await openDialog(t, 'birthdayReminders', '生日提醒详情')
      assert.deepEqual(calls.slice(0, 2).map((c) => [c.route, JSON.parse(c.body)]), [
        ['GET:/rsda/baseinfo/getReminderDays', { type: 'birthday' }],
        ['GET:/rsda/baseinfo/birthdayRemindersList', { pageNum: 1, pageSize: 10, startDay: '05-15', endDay: '05-22' }]
      ])
      assert.equal(await box.locator('.range-start input').inputValue(), '05月15日')
      assert.equal(await box.locator('.range-end input').inputValue(), '05月22日')
      const first = await tableRows(box)
      assert.equal(first.length, 10)
      assert.deepEqual(first.slice(0, 3), [
        ['D001', '张三', '男', '1990-05-15', '人事部', '今天'],
        ['D002', '李四', '女', '1985-05-16', '人事部/招聘组', '明天'],
        ['D003', '<b>x</b>', '女', '1992-05-17', '财务部', '2天后']
      ])
      assert.deepEqual((await dueTags(box)).slice(0, 4), [['今天', 'danger'], ['明天', 'warning'], ['2天后', 'warning'], ['4天后', 'plain']])
      await box.locator('.el-pagination__total', { hasText: '共 12 条' }).waitFor()
      await t.screenshot('reminder-birthday')

      // page 2, then no range: the program's own window, on the same page
      await box.locator('.el-pager li', { hasText: '2' }).click()
      await box.locator('.reminder-table .el-table__row').nth(1).waitFor()
      await page.waitForFunction(() => document.querySelectorAll('.reminder-dialog-birthday .el-table__row').length === 2)
      await clearPicker(box, '.range-start')
      await clearPicker(box, '.range-end')
      await box.locator('.reminder-query').click()
      await page.waitForFunction(() => document.querySelectorAll('.reminder-dialog-birthday .el-table__row').length === 2)
      await box.locator('.reminder-refresh').click()
      await page.waitForFunction(() => document.querySelectorAll('.reminder-dialog-birthday .el-table__row').length === 10)
      assert.deepEqual(listCalls(calls, 'birthday').slice(1), [
        { pageNum: 2, pageSize: 10, startDay: '05-15', endDay: '05-22' },
        { pageNum: 2, pageSize: 10 },
        { pageNum: 1, pageSize: 10, startDay: '05-15', endDay: '05-22' }
      ])

      // every row of the range in the workbook, the due days as words
      const book = await exported(t, box, /^生日提醒_\d{13}\.xlsx$/)
      assert.deepEqual(book.sheets, ['生日提醒'])
      assert.deepEqual(book.rows[0], ['编号', '姓名', '性别', '出生日期', '部门', '距离生日(天)'])
      assert.equal(book.rows.length, 13)
      assert.deepEqual(book.rows.slice(1, 4).map((r) => [r[0], r[5]]), [['D001', '今天'], ['D002', '明天'], ['D003', '2天后']])
      assert.deepEqual(JSON.parse(calls.find((c) => c.route === 'GET:/rsda/baseinfo/exportBirthdayReminders').body), { startDay: '05-15', endDay: '05-22' })

      // the page printed, the name with markup as its text
      const sheet = await printed(t, box)
      assert.equal(sheet.title, '生日提醒打印')
      assert.match(sheet.heading, /^生日提醒详情 - 打印时间：2026-05-15 10:\d\d:\d\d$/)
      assert.deepEqual(sheet.headers, ['编号', '姓名', '性别', '出生日期', '部门', '距离生日'])
      assert.equal(sheet.rows.length, 10)
      assert.deepEqual(sheet.rows[2], ['D003', '<b>x</b>', '女', '1992-05-17', '财务部', '2天后'])
      assert.equal(sheet.bold, 0)

      // the window: out-of-range input ends at the bounds; saving reloads list and cards
      await box.locator('.reminder-days').click()
      const input = page.locator('.days-input input')
      await input.waitFor()
      for (const [typed, kept] of [['0', '1'], ['400', '365'], ['2.6', '3'], ['2', '2']]) {
        await input.fill(typed)
        await input.press('Tab')
        assert.equal(await input.inputValue(), kept, typed)
      }
      calls.length = 0
      await page.locator('.days-save').click()
      await waitMessage(t, '已设置生日提前提醒天数为 2 天')
      await page.waitForFunction(() => !document.querySelector('.days-input') || !document.querySelector('.days-input').offsetParent)
      const saved = calls.find((c) => c.route === 'POST:/rsda/baseinfo/setReminderDays')
      assert.deepEqual(JSON.parse(saved.body), { type: 'birthday', days: 2 })
      await page.waitForFunction(() => document.querySelectorAll('.reminder-birthdayReminders .reminder-more').length === 0)
      assert.deepEqual(listCalls(calls, 'birthday'), [{ pageNum: 1, pageSize: 10, startDay: '05-15', endDay: '05-22' }])
      assert.ok(calls.some((c) => c.route === 'GET:/rsda/baseinfo/dashboardReminders'))

      await box.locator('.reminder-close').click()
      await box.waitFor({ state: 'hidden' })
      const card = await reminderCard(t, 'birthdayReminders')
      assert.deepEqual([card.count, card.more, card.entries.length], ['3', 0, 3])
    }
  ],
  [
    'reminders: the contract, review and leave dialogs with their tags; an empty range exports and prints nothing',
    office(),
    async (t) => {
      const calls = await begin(t)
      const page = t.page
      await page.locator('.reminder-laborReminders .reminder-more').waitFor()

      const labor = await openDialog(t, 'laborReminders', '合同到期提醒详情')
      assert.deepEqual(listCalls(calls, 'labor').at(-1), { pageNum: 1, pageSize: 10, startDay: '05-15', endDay: '06-14' })
      assert.deepEqual((await tableRows(labor))[0], ['D001', '张三', '人事部', 'HT-001', '固定期限', '2024-05-15', '2026-05-15', '今天到期'])
      assert.deepEqual(await dueTags(labor), [['今天到期', 'danger'], ['10天后', 'plain'], ['26天后', 'plain'], ['29天后', 'plain']])
      const book = await exported(t, labor, /^合同到期提醒_\d{13}\.xlsx$/)
      assert.deepEqual(book.rows.slice(1).map((r) => r[7]), ['今天', '10天后', '26天后', '29天后'])
      const sheet = await printed(t, labor)
      assert.equal(sheet.title, '合同到期提醒打印')
      assert.match(sheet.heading, /^合同到期提醒详情 - 2026-05-15 10:\d\d:\d\d$/)
      assert.deepEqual(sheet.rows.map((r) => r[7]), ['已过期0天', '10天后', '26天后', '29天后'])
      await labor.locator('.reminder-close').click()

      const review = await openDialog(t, 'reviewReminders', '证件复审提醒详情')
      assert.deepEqual(listCalls(calls, 'review').at(-1), { pageNum: 1, pageSize: 10, startDay: '05-15', endDay: '06-14' })
      assert.deepEqual((await tableRows(review)).at(-1), ['D007', '孙八', '会计证', 'Z-04', '职业资格', '2019-06-14', '2029-06-14', '2026-06-14', '30天后'])
      assert.deepEqual(await dueTags(review), [['3天后', 'warning'], ['8天后', 'plain'], ['20天后', 'plain'], ['30天后', 'plain']])
      await review.locator('.reminder-close').click()

      const leave = await openDialog(t, 'leaveReminders', '请销假提醒详情')
      assert.deepEqual(listCalls(calls, 'leave').at(-1), { pageNum: 1, pageSize: 10, startDay: '05-15', endDay: '05-22' })
      assert.deepEqual((await tableRows(leave)).map((r) => [r[0], r[6], r[7]]), [
        ['D003', '5', '已超期应销假'],
        ['D008', '3', '明天应销假'],
        ['D009', '8', '4天后应销假'],
        ['D010', '14', '6天后应销假']
      ])
      assert.deepEqual((await dueTags(leave)).map((tag) => tag[1]), ['danger', 'warning', 'plain', 'plain'])
      await t.screenshot('reminder-leave')

      // a range that holds nothing: neither export nor print asks the program
      for (const [selector, text] of [['.range-start', '12月01日'], ['.range-end', '12月02日']]) {
        const field = leave.locator(selector + ' input')
        await field.fill(text)
        await field.press('Enter')
      }
      await leave.locator('.reminder-query').click()
      await leave.locator('.el-table__empty-block').waitFor()
      assert.deepEqual(listCalls(calls, 'leave').at(-1), { pageNum: 1, pageSize: 10, startDay: '12-01', endDay: '12-02' })
      const before = calls.length
      await leave.locator('.reminder-export').click()
      await waitMessage(t, '暂无数据可导出')
      await leave.locator('.reminder-print').click()
      await waitMessage(t, '暂无数据可打印')
      assert.equal(calls.length, before)
    }
  ]
]

// Database maintenance as a user meets it: the backup page with its two
// dialogs, the restore page, the clearing page, and a user without the right.
// Each flow runs on a test host of its own over a copy of the shipped
// database, since restores and clearings change everything the other flows see.
import assert from 'node:assert/strict'
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { startTestHost } from './harness.mjs'
import { begin, call, switchUser, confirmBox, dialog, waitMessage, tableRows } from './baseset-support.mjs'
import { openFromMenu } from './session.mjs'

const adminPassword = process.env.CORVEX_ADMIN_PASSWORD || 'Corvex#Test2026'
const host = { testhostOnly: true }
const clerk = { userName: 'dbclerk', nickName: '维护员', password: 'Clerk#2026' }

// Runs a flow on its own test host; the page's t.goto then goes there.
function onOwnHost(body) {
  return async (t) => {
    const dir = mkdtempSync(join(tmpdir(), 'corvex-database-e2e-'))
    copyFileSync(join(dirname(process.env.TESTHOST_BIN), 'corvexarc.db'), join(dir, 'corvexarc.db'))
    const own = await startTestHost(process.env.TESTHOST_BIN, dir)
    t.goto = (hash = '') => t.page.goto(own.url + hash)
    try {
      await body(t, { dir, backups: join(dir, 'upFiles', 'backup') })
    } finally {
      await own.stop()
      rmSync(dir, { recursive: true, force: true })
    }
  }
}

async function openScreen(t, title) {
  await openFromMenu(t, '数据维护', title)
}

// A role opening the given menus and an account holding it, made as the administrator.
async function addClerk(t, menuIds) {
  const role = await call(t, 'POST:/system/role', { roleName: '维护', roleSort: 5, status: '0', menuIds, menuCheckStrictly: true })
  assert.equal(role.code, 200, JSON.stringify(role))
  const roleId = (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName: '维护' })).rows[0].roleId
  const user = await call(t, 'POST:/system/user', { ...clerk, status: '0', roleIds: [roleId] })
  assert.equal(user.code, 200, JSON.stringify(user))
}

function putFiles(folder, names) {
  mkdirSync(folder, { recursive: true })
  for (const name of names) writeFileSync(join(folder, name), 'not a database')
}

const routes = (calls, prefix) => calls.filter((c) => c.route.startsWith(prefix))

// What a choice shows: its value, or its placeholder when empty.
const shown = async (choice) => (await choice.locator('.el-select__placeholder').textContent()).trim()

// Picks an entry of the open drop-down list.
async function pick(t, text) {
  await t.page.locator('.el-select-dropdown:visible .el-select-dropdown__item').filter({ hasText: new RegExp(`^\\s*${text}\\s*$`) }).click()
}

export const tests = [
  [
    'database: backing up, the list of backups five a page with single and multiple deletes, and the schedule',
    host,
    onOwnHost(async (t, { backups }) => {
      const calls = await begin(t)
      await openScreen(t, '数据备份')
      const screen = t.page.locator('.app-main')
      await screen.locator('.last-backup:text-is("暂时还未备份过数据")').waitFor()
      await screen.locator('button:has-text("开始备份")').click()
      assert.equal(await confirmBox(t, '取消'), '确定要备份数据吗？')
      assert.equal(routes(calls, 'POST:/database/backup/startBackup').length, 0)
      await screen.locator('button:has-text("开始备份")').click()
      await confirmBox(t)
      await waitMessage(t, '数据库备份成功')
      await t.page.waitForFunction(() => /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(document.querySelector('.last-backup').textContent))
      const made = readdirSync(backups).filter((n) => n.endsWith('.db'))
      assert.equal(made.length, 1)
      await t.screenshot('database-backup-page')

      // six more files, one of them not a backup: two pages
      putFiles(backups, ['2020-01-01_000001.db', '2020-01-01_000002.db', '2020-01-01_000003.db', '2020-01-01_000004.db', '2020-01-01_000005.db', 'notes.txt'])
      await screen.locator('button:has-text("查看备份文件")').click()
      const files = dialog(t, '查看备份数据文件')
      await files.locator('.el-table__row').first().waitFor()
      assert.equal(await files.locator('.el-pagination__total').textContent(), '共 7 条')
      let rows = await tableRows(files)
      assert.equal(rows.length, 5)
      assert.deepEqual(rows.map((r) => r[1]), ['1', '2', '3', '4', '5'])
      assert.equal(await files.locator('button:has-text("删除选中")').count(), 0)
      await files.locator('.el-pager li:text-is("2")').click()
      rows = await tableRows(files)
      assert.deepEqual(rows.map((r) => r[1]), ['6', '7'])
      await t.screenshot('database-backup-files-page-2')

      // one delete: the file goes from the disk
      const victim = rows[0][2]
      await files.locator(`tr.el-table__row:has-text("${victim}") button:has-text("删除")`).click()
      assert.equal(await confirmBox(t), `确定要删除 "${victim}" 这个备份文件吗？`)
      await waitMessage(t, '备份文件删除成功！')
      assert.equal(existsSync(join(backups, victim)), false)
      assert.equal(await files.locator('.el-pagination__total').textContent(), '共 6 条')

      // two chosen by clicking their rows, deleted together
      await files.locator('.el-pager li:text-is("1")').click()
      await files.locator('tr.el-table__row').nth(1).click()
      await files.locator('tr.el-table__row').nth(2).click()
      assert.equal(await files.locator('.selected-count').textContent(), '2')
      const chosen = (await tableRows(files)).slice(1, 3).map((r) => r[2])
      await files.locator('button:has-text("删除选中")').click()
      assert.equal(await confirmBox(t), '确实要删除选中的这些备份数据文件吗？ 共 2 个')
      await waitMessage(t, '成功删除 2 个备份文件！')
      for (const name of chosen) assert.equal(existsSync(join(backups, name)), false, name)
      assert.equal(await files.locator('.el-pagination__total').textContent(), '共 4 条')
      assert.equal(await files.locator('.selected-count').textContent(), '0')
      await files.locator('.el-dialog__headerbtn').click()

      // the schedule: the boxes exclude each other, the choices end at 23:55
      await screen.locator('button:has-text("自动备份设置")').click()
      const settings = dialog(t, '自动备份设置')
      await settings.waitFor()
      await settings.locator('.every-day').click()
      await settings.locator('.day-time input').click()
      const times = t.page.locator('.el-select-dropdown:visible .el-select-dropdown__item')
      await times.last().waitFor()
      assert.equal(await times.count(), 288)
      assert.equal(await times.first().textContent(), '00:00')
      assert.equal(await times.last().textContent(), '23:55')
      await pick(t, '08:30')
      await settings.locator('.every-week').click()
      assert.equal(await settings.locator('.every-day input').isChecked(), false)
      assert.equal(await shown(settings.locator('.day-time')), '选择备份时间')
      await settings.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请选择周一、周二或周三 ......！')
      await settings.locator('.weekday').click()
      await pick(t, '周日')
      await settings.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请选择每周备份的时间！')
      await settings.locator('.week-time input').click()
      await pick(t, '22:00')
      await t.screenshot('database-backup-schedule')
      await settings.locator('button:has-text("确 定")').click()
      await waitMessage(t, '数据自动备份设置成功！')
      await settings.waitFor({ state: 'hidden' })
      const saved = routes(calls, 'POST:/database/backup/saveAutoBackupParameters').map((c) => JSON.parse(c.body))
      assert.deepEqual(saved, [{ isBackupEveryday: false, isBackupEveryWeek: true, value1: null, weekSelect: '1', value2: '22:00' }])

      // a time stored outside the choices shows as stored
      assert.equal((await call(t, 'POST:/database/backup/saveAutoBackupParameters', { isBackupEveryday: true, value1: '24:00' })).code, 200)
      await screen.locator('button:has-text("自动备份设置")').click()
      await settings.locator('.day-time .el-select__placeholder').filter({ hasText: /^24:00$/ }).waitFor()
      assert.equal(await settings.locator('.every-day input').isChecked(), true)
      assert.equal(await settings.locator('.week-time input').isDisabled(), true)
      await t.screenshot('database-backup-schedule-stored-2400')
    })
  ],
  [
    'database: restoring refuses a text file and a broken backup, and brings back the data of a good one',
    host,
    onOwnHost(async (t, { backups }) => {
      await begin(t)
      const made = await call(t, 'POST:/database/backup/startBackup')
      assert.equal(made.code, 200)
      assert.equal((await call(t, 'POST:/baseset/nation/addNation', { nation: '恢复后不见' })).code, 200)
      putFiles(backups, ['notes.txt', 'broken.db'])
      await openScreen(t, '数据恢复')
      const screen = t.page.locator('.app-main')
      await screen.locator('button:has-text("开始恢复")').click()
      await waitMessage(t, '请先选择要恢复的备份数据文件！')

      const chooseFile = async (name) => {
        await screen.locator('button:has-text("选择备份文件")').click()
        const chooser = dialog(t, '选择备份数据文件')
        await chooser.locator(`tr.el-table__row:has-text("${name}")`).waitFor()
        await chooser.locator(`tr.el-table__row:has-text("${name}") button:has-text("选择")`).click()
        return chooser
      }
      const chooser = await chooseFile('notes.txt')
      await waitMessage(t, '选择的文件不合法，不是本系统备份的数据文件！')
      assert.ok(await chooser.isVisible(), 'the dialog stays')
      await t.screenshot('database-restore-choose')
      await chooser.locator('tr.el-table__row:has-text("broken.db") button:has-text("选择")').click()
      await chooser.waitFor({ state: 'hidden' })
      await waitMessage(t, '已选择了备份文件：broken.db，现在可以点击：开始恢复 按钮操作！')
      assert.equal(await screen.locator('.chosen-file').textContent(), 'broken.db')
      await screen.locator('button:has-text("开始恢复")').click()
      assert.equal(await confirmBox(t), '恢复数据将导致现在的数据文件被覆盖，确认吗？')
      await waitMessage(t, '备份文件校验失败：file is not a database')
      await screen.locator('button.start-restore:has-text("开始恢复")').waitFor()

      await chooseFile(made.fileName)
      await screen.locator('button:has-text("开始恢复")').click()
      await confirmBox(t)
      await waitMessage(t, '数据恢复成功！')
      await t.screenshot('database-restore-done')
      // the dictionary screen shows the restored data: the entry made after the backup is gone
      await t.page.locator('.sidebar-container .el-sub-menu__title:has-text("基础设置")').click()
      await t.page.locator('.sidebar-container .el-menu-item:has-text("民族类型")').click()
      await t.page.locator('.app-main .el-table__empty-text').waitFor()
      assert.equal(await t.page.locator('.app-main td:has-text("恢复后不见")').count(), 0)
    })
  ],
  [
    'database: clearing ties the ten personnel kinds, toggles all, checks the dates first, and a clerk clearing the accounts lands on the login page',
    host,
    onOwnHost(async (t) => {
      const calls = await begin(t)
      await addClerk(t, [4, 402])
      await openScreen(t, '数据清理')
      const screen = t.page.locator('.app-main')
      const box = (key) => screen.locator(`.kind-${key} input`)
      await screen.locator('button.clear-kinds').click()
      await waitMessage(t, '请至少选择一项要清除的数据')
      assert.equal(await t.page.locator('.el-message-box').count(), 0)

      await screen.locator('.kind-isBaseInfo').click()
      for (const key of ['isLabor', 'isTraining', 'isCertificate', 'isPositionDetail', 'isOccupationInjury', 'isLeave', 'isPartyFee', 'isTransfer', 'isResign', 'isResignHistory'])
        assert.equal(await box(key).isChecked(), true, key)
      assert.equal(await box('isNation').isChecked(), false)
      await screen.locator('.kind-isPartyFee').click()
      assert.equal(await box('isPartyFee').isChecked(), true, 'ticked again at once')
      await t.screenshot('database-clear-tied')
      await screen.locator('button.toggle-kinds:has-text("全部选择")').click()
      assert.equal(await screen.locator('.kind-grid input:checked').count(), 26)
      await screen.locator('button.toggle-kinds:has-text("全部取消")').click()
      assert.equal(await screen.locator('.kind-grid input:checked').count(), 0)

      await screen.locator('.kind-isNation').click()
      await screen.locator('button.clear-kinds').click()
      assert.equal(await confirmBox(t), '此操作将永久清除所选数据，是否继续？')
      await waitMessage(t, '数据清除成功')
      const sent = JSON.parse(routes(calls, 'POST:/database/clear/clearData')[0].body)
      assert.equal(Object.keys(sent).length, 26)
      assert.deepEqual(Object.keys(sent).filter((k) => sent[k]), ['isNation'])
      assert.equal(await screen.locator('.kind-grid input:checked').count(), 0)

      // the dates are checked before anything is asked or sent
      await screen.locator('.el-tabs__item:has-text("按时间段清除数据")').click()
      const start = screen.locator('.start-date input')
      assert.match(await start.inputValue(), /^\d{4}-\d\d-\d\d$/)
      await screen.locator('.kind-isLaborByDate').click()
      await start.fill('')
      await start.press('Enter')
      await screen.locator('button.clear-dated').click()
      await waitMessage(t, '请选择完整的时间范围（开始日期和结束日期）')
      await start.fill('2099-01-01')
      await start.press('Enter')
      await screen.locator('button.clear-dated').click()
      await waitMessage(t, '开始日期不能晚于结束日期')
      assert.equal(routes(calls, 'POST:/database/clear/clearDataByDate').length, 0)
      assert.equal(await t.page.locator('.el-message-box').count(), 0)
      await start.fill('2000-01-01')
      await start.press('Enter')
      await screen.locator('button.clear-dated').click()
      assert.equal(await confirmBox(t), '此操作将永久清除所选时间范围内的数据，是否继续？')
      await waitMessage(t, '按时间段数据清除成功')
      assert.equal(JSON.parse(routes(calls, 'POST:/database/clear/clearDataByDate')[0].body).startDate, '2000-01-01')
      await t.screenshot('database-clear-by-date')

      // a clerk who clears the accounts clears their own: the page goes to the login
      await switchUser(t, clerk.userName, clerk.password)
      await openScreen(t, '数据清理')
      await screen.locator('.kind-isUsers').click()
      await screen.locator('button.clear-kinds').click()
      await confirmBox(t)
      await t.page.waitForFunction(() => location.hash.startsWith('#/login'))
      await t.page.locator('.login-form, form').first().waitFor()
      await t.screenshot('database-clear-accounts-login')
    })
  ],
  [
    'database: a list screen already open drops the rows of a kind cleared since, and the personnel tree the cleared dictionary, when shown again',
    host,
    onOwnHost(async (t) => {
      await begin(t)
      const ok = async (route, body) => assert.equal((await call(t, route, body)).code, 200, route)
      await ok('POST:/baseset/nation/addNation', { nation: 'C族' })
      await ok('POST:/rsda/baseinfo/addBaseInfo', { bid: 'C01', name: '清一', sex: '男', nation: 'C族', createTime: '2025-01-02', hksfgk: false, sflz: false })
      await ok('POST:/rsda/occupationInjury/addOccupationInjury', { bid: 'C01', injuryDate: '2026-04-11 09:00:00', injuryPlace: 'C车间', accidentSummary: '扭伤', fileList: [] })
      await ok('POST:/rsda/labor/addLabors', { bid: 'C01', contractNumber: 'C-1', signDate: '2024-01-01', effectiveDate: '2024-01-01', expiryDate: '2099-01-01', fileList: [] })
      await t.page.evaluate(() => (window.__samePage = true))
      const main = t.page.locator('.app-main')
      const treeNode = (label) => main.locator('.category-tree .el-tree-node__content', { has: t.page.locator(`.tree-node span:text-is("${label}")`) })

      await openFromMenu(t, '人事档案', '工伤情况')
      await main.locator('.record-table td:has-text("C车间")').waitFor()
      await openFromMenu(t, '人事档案', '劳动合同')
      await main.locator('.contract-table td:has-text("C-1")').waitFor()
      await openFromMenu(t, '人事档案', '基础档案')
      await treeNode('民族').locator('.el-tree-node__expand-icon').click()
      await treeNode('C族').waitFor()

      await openScreen(t, '数据清理')
      await main.locator('.kind-isOccupationInjury').click()
      await main.locator('.kind-isLabor').click()
      await main.locator('.kind-isNation').click()
      await main.locator('button.clear-kinds').click()
      await confirmBox(t)
      await waitMessage(t, '数据清除成功')

      await t.page.locator('.tags-view-item:has-text("工伤情况")').click()
      await main.locator('.record-table .el-table__empty-text').waitFor()
      assert.equal(await main.locator('.record-table td:has-text("C车间")').count(), 0)
      await t.screenshot('database-cleared-list-shown-again')
      await t.page.locator('.tags-view-item:has-text("劳动合同")').click()
      await main.locator('.contract-table .el-table__empty-text').waitFor()
      await t.page.locator('.tags-view-item:has-text("基础档案")').click()
      await main.locator('.baseinfo-table td:has-text("C01")').waitFor()
      await treeNode('C族').waitFor({ state: 'detached' })
      // the category has no entries left
      await treeNode('民族').locator('.el-tree-node__expand-icon.is-leaf').waitFor({ state: 'attached' })
      assert.equal(await t.page.evaluate(() => window.__samePage), true, 'no reload of the page')
    })
  ],
  [
    'database: a user with the backup screen but neither button is refused the dialogs, and other screens\' routes',
    host,
    onOwnHost(async (t) => {
      await begin(t)
      await addClerk(t, [4, 400])
      await switchUser(t, clerk.userName, clerk.password)
      await openScreen(t, '数据备份')
      const screen = t.page.locator('.app-main')
      for (const button of ['查看备份文件', '自动备份设置']) {
        await screen.locator(`button:has-text("${button}")`).click()
        await waitMessage(t, '您没有权限操作该功能！请联系管理员进行授权。')
        assert.equal(await t.page.locator('.el-dialog:visible').count(), 0, button)
      }
      await t.screenshot('database-backup-refused')
      assert.deepEqual(await call(t, 'PUT:/database/restore/databaseRestore', { filename: 'x.db' }), { code: 403, msg: '当前操作没有权限' })
      assert.deepEqual(await call(t, 'POST:/database/clear/clearData', {}), { code: 403, msg: '当前操作没有权限' })
      assert.deepEqual(await call(t, 'GET:/database/backup/getAutoBackupParameters'), { code: 403, msg: '当前操作没有权限' })
      assert.equal((await call(t, 'POST:/database/backup/startBackup')).code, 200)
      await call(t, 'POST:/login', { username: 'admin', password: adminPassword })
    })
  ]
]

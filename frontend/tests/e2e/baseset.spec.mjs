// Browser tests of the base-settings screens: a dictionary screen (list, add,
// edit, delete, export, import) and the department tree.
import assert from 'node:assert/strict'
import { join } from 'node:path'
import {
  basesetOptions,
  viewer,
  viewerOptions,
  ensureViewer,
  removeViewer,
  switchUser,
  begin,
  call,
  addEntries,
  addDepartments,
  openMenu,
  dialog,
  confirmBox,
  messages,
  waitMessage,
  tableRows,
  writeWorkbook,
  writeFile,
  readWorkbook,
  workDir
} from './baseset-support.mjs'

const names = (rows) => rows.map((r) => r[2])
const deletes = (calls) => calls.filter((c) => c.route.startsWith('DELETE:')).map((c) => c.route)

async function settled(t) {
  await t.page.waitForFunction(() => !document.querySelector('.el-loading-mask:not([style*="display: none"])'))
}

// Run as a user whose role opens the screen but grants no clearing.
async function refusedClean(t, calls) {
  calls.length = 0
  await openMenu(t, '部门设置')
  const screen = t.page.locator('.app-main')
  await screen.locator('td .cell:text-is("办公室")').waitFor()
  await screen.locator('button:has-text("清除全部")').click()
  await waitMessage(t, '您没有权限操作该功能！请联系管理员进行授权。')
  assert.equal(await t.page.locator('.el-message-box').count(), 0, 'no question is asked')
  assert.deepEqual(deletes(calls), [])
  await t.screenshot('baseset-department-clean-refused')
  // the program refuses the same clearing asked for directly
  assert.deepEqual(await call(t, 'DELETE:/baseset/department/clean'), { code: 403, msg: '当前操作没有权限' })
  await screen.locator('button:has-text("搜索")').click()
  await screen.locator('td .cell:text-is("办公室")').waitFor()
}

export const tests = [
  [
    'baseset: a dictionary screen lists, adds two entries in a row, refuses a blank and a taken name, renames and deletes',
    basesetOptions,
    async (t) => {
      const calls = await begin(t, { dictionaries: ['nation'] })
      await openMenu(t, '民族类型')
      const screen = t.page.locator('.app-main')
      await screen.locator('.el-table__empty-text').waitFor()
      assert.equal(await screen.locator('.pagination-container').isVisible(), false)

      await screen.locator('button:has-text("新增")').click()
      const add = dialog(t, '添加民族类型')
      await add.waitFor()
      const field = add.locator('input[placeholder="请输入民族类型"]')
      await t.page.waitForFunction(() => document.activeElement?.placeholder === '请输入民族类型')
      await field.fill('   ')
      await add.locator('button:has-text("确 定")').click()
      await add.locator('.el-form-item__error:has-text("民族类型不能为空")').waitFor()
      await field.fill(' 汉族 ')
      await add.locator('button:has-text("确 定")').click()
      await waitMessage(t, '民族类型新增成功')
      assert.equal(await field.inputValue(), '')
      await field.fill('回族')
      await field.press('Enter')
      await screen.locator('td:has-text("回族")').waitFor()
      assert.ok(await add.isVisible(), 'the add dialog stays open for the next entry')
      await field.fill('汉族')
      await add.locator('button:has-text("确 定")').click()
      await waitMessage(t, '新增民族类型汉族失败，该类型已经存在！')
      await t.screenshot('baseset-dictionary-add')
      await add.locator('button:has-text("取 消")').click()
      await add.waitFor({ state: 'hidden' })
      await settled(t)
      assert.deepEqual(await tableRows(screen), [
        ['', '1', '汉族', '修改删除'],
        ['', '2', '回族', '修改删除']
      ])
      const adds = calls.filter((c) => c.route === 'POST:/baseset/nation/addNation').map((c) => JSON.parse(c.body).nation)
      assert.deepEqual(adds, ['汉族', '回族', '汉族'])

      await screen.locator('tr.el-table__row:has-text("回族") button:has-text("修改")').click()
      const edit = dialog(t, '修改民族类型')
      await edit.waitFor()
      assert.equal(await edit.locator('input').inputValue(), '回族')
      await edit.locator('input').fill('汉族')
      await edit.locator('button:has-text("确 定")').click()
      await waitMessage(t, '修改民族类型汉族失败，该类型名称已存在！')
      await edit.locator('input').fill('回族（回回）')
      await edit.locator('button:has-text("确 定")').click()
      await waitMessage(t, '民族类型修改成功')
      await edit.waitFor({ state: 'hidden' })
      await screen.locator('td:has-text("回族（回回）")').waitFor()

      await screen.locator('tr.el-table__row:has-text("汉族") button:has-text("删除")').click()
      assert.equal(await confirmBox(t, '取消'), '确认删除民族类型为 "汉族" 的数据项？')
      assert.deepEqual(deletes(calls), [])
      await screen.locator('tr.el-table__row:has-text("汉族") button:has-text("删除")').click()
      await confirmBox(t)
      await waitMessage(t, '民族类型删除成功')
      await settled(t)
      assert.deepEqual(names(await tableRows(screen)), ['回族（回回）'])
      assert.equal(deletes(calls).length, 1)
      assert.match(deletes(calls)[0], /^DELETE:\/baseset\/nation\/\d+$/)
      await t.screenshot('baseset-dictionary-list')
    }
  ],
  [
    'baseset: rows chosen on two pages are deleted together; exports of the page, of all and of the chosen rows',
    basesetOptions,
    async (t) => {
      const calls = await begin(t, { dictionaries: ['major'] })
      await addEntries(t, 'major', Array.from({ length: 12 }, (_, i) => `专业${String(i + 1).padStart(2, '0')}`))
      await openMenu(t, '所学专业')
      const screen = t.page.locator('.app-main')
      await screen.locator('td:has-text("专业01")').waitFor()
      assert.equal((await screen.locator('.el-pagination__total').textContent()).trim(), '共 12 条')

      async function exportTo(entry) {
        await screen.locator('button:has-text("导出")').click()
        const [download] = await Promise.all([
          t.page.waitForEvent('download'),
          t.page.locator(`.el-dropdown-menu__item:visible:has-text("${entry}")`).click()
        ])
        assert.match(download.suggestedFilename(), /^major_\d{13}\.xlsx$/)
        const path = join(workDir, download.suggestedFilename())
        await download.saveAs(path)
        await waitMessage(t, '导出成功')
        return readWorkbook(path)
      }

      const page1 = await exportTo('导出当前页所学专业')
      assert.deepEqual(page1.sheets, ['Sheet1'])
      assert.deepEqual(page1.columnA, ['所学专业', ...Array.from({ length: 10 }, (_, i) => `专业${String(i + 1).padStart(2, '0')}`)])
      assert.equal(page1.maxColumn, 1)
      // the writer adds Excel's padding to the width it is given
      assert.equal(Math.floor(page1.width), 30)
      assert.equal(page1.headerBold, true)
      assert.equal(page1.headerFill, 'FFE7E7ED')
      assert.ok(page1.types.every((type) => type === 's'), 'names are text cells')
      assert.equal((await exportTo('导出所有或选中所学专业')).columnA.length, 13)

      await screen.locator('tr.el-table__row:has-text("专业02") .el-checkbox').click()
      await screen.locator('.el-pager li:text-is("2")').click()
      await screen.locator('td:has-text("专业12")').waitFor()
      await screen.locator('tr.el-table__row:has-text("专业12") .el-checkbox').click()
      assert.deepEqual((await exportTo('导出所有或选中所学专业')).columnA, ['所学专业', '专业02', '专业12'])
      const exports = calls.filter((c) => c.route === 'GET:/baseset/major/export').map((c) => JSON.parse(c.body).selections)
      assert.equal(exports[0], undefined)
      assert.equal(exports[1], 'all')
      assert.match(exports[2], /^\d+,\d+$/)

      await screen.locator('button:has-text("批量删除")').click()
      assert.equal(await confirmBox(t), '确认删除选中的所学专业吗？共 2 项。')
      await waitMessage(t, '所学专业删除成功')
      assert.deepEqual(deletes(calls), ['DELETE:/baseset/major/' + exports[2]])
      await screen.locator('.el-pagination__total:has-text("共 10 条")').waitFor()
      assert.equal(await screen.locator('button:has-text("批量删除")').isDisabled(), true)
      await t.screenshot('baseset-dictionary-pages')
    }
  ],
  [
    'baseset: an empty dictionary exports nothing; one chosen row goes as a single id',
    basesetOptions,
    async (t) => {
      const calls = await begin(t, { dictionaries: ['political'] })
      await openMenu(t, '政治面貌')
      const screen = t.page.locator('.app-main')
      await screen.locator('.el-table__empty-text').waitFor()
      for (const entry of ['导出当前页政治面貌', '导出所有或选中政治面貌']) {
        await screen.locator('button:has-text("导出")').click()
        await t.page.locator(`.el-dropdown-menu__item:visible:has-text("${entry}")`).click()
        await waitMessage(t, '表格内没有可导出的政治面貌数据！')
      }
      assert.equal(calls.filter((c) => c.route.endsWith('/export')).length, 0)
      await addEntries(t, 'political', ['中共党员', '群众'])
      await screen.locator('button:has-text("搜索")').click()
      await screen.locator('td:has-text("群众")').waitFor()
      await screen.locator('tr.el-table__row:has-text("群众") .el-checkbox').click()
      await screen.locator('button:has-text("批量删除")').click()
      assert.equal(await confirmBox(t), '确认删除选中的政治面貌吗？共 1 项。')
      await waitMessage(t, '政治面貌删除成功')
      assert.match(deletes(calls)[0], /^DELETE:\/baseset\/political\/\d+$/)
    }
  ],
  [
    'baseset: an import with errors lists them numbered, one a line and as plain text; a clean one adds its rows',
    basesetOptions,
    async (t) => {
      await begin(t, { dictionaries: ['nation'] })
      await addEntries(t, 'nation', ['汉族', '<i>壮族</i>'])
      await openMenu(t, '民族类型')
      const screen = t.page.locator('.app-main')
      await screen.locator('td:has-text("汉族")').waitFor()
      const importDialog = dialog(t, '外部Excel数据导入')

      await screen.locator('button:has-text("导入")').click()
      await importDialog.waitFor()
      await importDialog.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请选择后缀为 “xls”或“xlsx”的文件。')
      await importDialog.locator('input[type=file]').setInputFiles(writeFile('nation.csv', '民族类型\n苗族\n'))
      await importDialog.locator('button:has-text("确 定")').click()
      assert.equal((await messages(t)).filter((m) => m === '请选择后缀为 “xls”或“xlsx”的文件。').length, 2)
      await importDialog.locator('.el-upload-list__item').hover()
      await importDialog.locator('.el-upload-list__item .el-icon--close').click()
      await importDialog.locator('.el-upload-list__item').waitFor({ state: 'detached' })

      const bad = writeWorkbook('nation-bad.XLSX', [['民族类型'], [null], ['汉族'], ['苗族'], ['<i>壮族</i>']])
      await importDialog.locator('input[type=file]').setInputFiles(bad)
      await importDialog.locator('.el-upload-list__item:has-text("nation-bad.XLSX")').waitFor()
      await importDialog.locator('button:has-text("确 定")').click()
      const result = t.page.locator('.el-message-box:has(.el-message-box__title:has-text("导入结果"))')
      await result.waitFor()
      await importDialog.waitFor({ state: 'hidden' })
      const box = result.locator('.import-result')
      assert.deepEqual(await box.evaluate((el) => el.innerText.split('\n')), [
        '导入失败，共 3 条数据错误，错误如下：',
        '1、错误：第 2 行的 民族类型 列数据为空！',
        '2、错误：第 3 行的民族类型 汉族 已存在',
        '3、错误：第 5 行的民族类型 <i>壮族</i> 已存在'
      ])
      assert.equal(await box.locator('i').count(), 0, 'cell texts never become markup')
      assert.equal(await box.evaluate((el) => getComputedStyle(el).color), 'rgb(255, 0, 0)')
      await t.screenshot('baseset-import-errors')
      await result.locator('button:has-text("确定")').click()
      await settled(t)
      assert.deepEqual(names(await tableRows(screen)), ['汉族', '<i>壮族</i>'])

      await screen.locator('button:has-text("导入")').click()
      await importDialog.waitFor()
      assert.equal(await importDialog.locator('.el-upload-list__item').count(), 0)
      await importDialog.locator('input[type=file]').setInputFiles(writeWorkbook('nation-good.xlsx', [[' 民族类型 '], [' 苗族 '], ['瑶族']]))
      await importDialog.locator('button:has-text("确 定")').click()
      await result.waitFor()
      assert.equal((await result.locator('.import-result').innerText()).trim(), '成功导入2条数据')
      assert.notEqual(await result.locator('.import-result').evaluate((el) => getComputedStyle(el).color), 'rgb(255, 0, 0)')
      await t.screenshot('baseset-import-success')
      await result.locator('button:has-text("确定")').click()
      await screen.locator('td:has-text("瑶族")').waitFor()
      assert.deepEqual(names(await tableRows(screen)), ['汉族', '<i>壮族</i>', '苗族', '瑶族'])
    }
  ],
  [
    'baseset: the department tree adds, edits, moves and deletes; the root offers only 新增; 清除全部 leaves the root',
    basesetOptions,
    async (t) => {
      const calls = await begin(t, { departments: true })
      await openMenu(t, '部门设置')
      const screen = t.page.locator('.app-main')
      const row = (name) => screen.locator('tr.el-table__row').filter({ has: t.page.locator(`td:first-child .cell:text-is("${name}")`) })
      await row('部门列表').waitFor()
      assert.deepEqual(await row('部门列表').locator('button.el-button').allTextContents(), ['新增'])

      await row('部门列表').locator('button:has-text("新增")').click()
      const add = dialog(t, '添加部门')
      await add.waitFor()
      await add.locator('.el-form-item:has-text("上级部门") .el-select__selected-item:has-text("部门列表")').waitFor()
      const name = add.locator('input[placeholder="请输入部门名称"]')
      await name.fill('办公室')
      await add.locator('input[placeholder="请输入负责人"]').fill('张三')
      await add.locator('button:has-text("确 定")').click()
      await waitMessage(t, '新增成功')
      assert.equal(await name.inputValue(), '')
      assert.equal(await add.locator('.el-input-number input').inputValue(), '1')
      await name.fill('生产部')
      await add.locator('button:has-text("确 定")').click()
      await row('生产部').waitFor()
      await name.fill('生产部')
      await add.locator('button:has-text("确 定")').click()
      await waitMessage(t, '新增部门生产部失败，该部门名称已存在！')
      await add.locator('button:has-text("取 消")').click()
      await add.waitFor({ state: 'hidden' })
      const posted = calls.filter((c) => c.route === 'POST:/baseset/department').map((c) => JSON.parse(c.body))
      assert.deepEqual(posted.map((b) => [b.parentId, b.deptName, b.orderNum]), [[100, '办公室', 0], [100, '生产部', 1], [100, '生产部', 2]])

      await row('办公室').locator('button:has-text("新增")').click()
      await add.waitFor()
      await name.fill('文书组')
      await add.locator('button:has-text("确 定")').click()
      await waitMessage(t, '新增成功')
      await add.locator('button:has-text("取 消")').click()
      await row('文书组').waitFor({ state: 'visible' })
      assert.deepEqual((await tableRows(screen)).map((r) => r[0]), ['部门列表', '办公室', '文书组', '生产部'])

      // the department picked as its own parent is refused
      await row('文书组').locator('button:has-text("修改")').click()
      const edit = dialog(t, '修改部门')
      await edit.waitFor()
      assert.equal(await edit.locator('input[placeholder="请输入部门名称"]').inputValue(), '文书组')
      // opens the parent selector and walks down the names, opening what is closed
      async function pickParent(...path) {
        await edit.locator('.el-form-item:has-text("上级部门") .el-select__wrapper').click()
        const options = t.page.locator('.el-popper.el-tree-select__popper:visible')
        const node = (label) => options.locator('.el-tree-node__content').filter({ has: t.page.getByText(label, { exact: true }) })
        for (let i = 0; i + 1 < path.length; i++) {
          await node(path[i]).waitFor()
          if (!(await node(path[i + 1]).isVisible())) await node(path[i]).locator('.el-tree-node__expand-icon').click()
        }
        await node(path.at(-1)).click()
        await options.waitFor({ state: 'hidden' })
      }
      await pickParent('部门列表', '办公室', '文书组')
      await edit.locator('button:has-text("确 定")').click()
      await waitMessage(t, '上级部门不能选择自己！')
      await t.screenshot('baseset-department-edit')
      // moved under 生产部
      await pickParent('部门列表', '生产部')
      await edit.locator('button:has-text("确 定")').click()
      await waitMessage(t, '修改成功')
      await edit.waitFor({ state: 'hidden' })
      await settled(t)
      const expandIcon = (name) => row(name).locator('.el-table__expand-icon')
      await expandIcon('生产部').click()
      await row('文书组').waitFor({ state: 'visible' })
      assert.deepEqual((await tableRows(screen)).map((r) => r[0]), ['部门列表', '办公室', '生产部', '文书组'])

      // a department with a sub-department cannot move, nor be deleted
      await row('生产部').locator('button:has-text("删除")').click()
      assert.equal(await confirmBox(t), '是否确认删除部门名称为 "生产部" 的数据项吗?')
      await waitMessage(t, '准备删除的部门还存在下级部门，暂时不允许删除！')
      assert.ok(!(await messages(t)).includes('删除成功'))

      // renaming keeps the open rows open
      await row('办公室').locator('button:has-text("修改")').click()
      await edit.waitFor()
      await edit.locator('input[placeholder="请输入部门名称"]').fill('行政部')
      await edit.locator('button:has-text("确 定")').click()
      await waitMessage(t, '修改成功')
      await row('行政部').waitFor()
      await row('文书组').waitFor({ state: 'visible' })

      await row('文书组').locator('button:has-text("删除")').click()
      await confirmBox(t)
      await waitMessage(t, '删除成功')
      await row('文书组').waitFor({ state: 'detached' })
      await settled(t)
      assert.deepEqual((await tableRows(screen)).map((r) => r[0]), ['部门列表', '行政部', '生产部'])
      await t.screenshot('baseset-department-tree')

      await screen.locator('button:has-text("清除全部")').click()
      assert.equal(await confirmBox(t), '确认要清除所有的部门数据吗？')
      await waitMessage(t, '清除成功！')
      await row('行政部').waitFor({ state: 'detached' })
      assert.deepEqual((await tableRows(screen)).map((r) => r[0]), ['部门列表'])
      const asked = calls.filter((c) => c.route === 'GET:/common/getMenuRoleByUserId').map((c) => JSON.parse(c.body))
      assert.deepEqual(asked, [{ roleStr: 'baseset:department:clean' }])
      // the childless root still stays, whoever asks
      assert.deepEqual(await call(t, 'DELETE:/baseset/department/100'), { code: 500, msg: '【部门列表】为系统默认，不能被删除！' })
    }
  ],
  [
    'baseset: searching the department tree keeps the root in front',
    basesetOptions,
    async (t) => {
      await begin(t, { departments: true })
      await addDepartments(t, [['办公室', null], ['文书组', '办公室'], ['生产部', null]])
      await openMenu(t, '部门设置')
      const screen = t.page.locator('.app-main')
      await screen.locator('td .cell:text-is("生产部")').waitFor()
      await screen.locator('input[placeholder="请输入部门名称"]').fill('文书')
      await screen.locator('input[placeholder="请输入部门名称"]').press('Enter')
      await screen.locator('td .cell:text-is("生产部")').waitFor({ state: 'detached' })
      await settled(t)
      assert.deepEqual((await tableRows(screen)).map((r) => r[0]), ['部门列表', '文书组'])
      await screen.locator('button:has-text("重置")').click()
      await screen.locator('td .cell:text-is("生产部")').waitFor()
      assert.equal(await screen.locator('input[placeholder="请输入部门名称"]').inputValue(), '')
    }
  ],
  [
    'baseset: a user without baseset:department:clean is refused 清除全部 and the tree stays',
    viewerOptions,
    async (t) => {
      const calls = await begin(t, { departments: true, granted: false })
      await addDepartments(t, [['办公室', null]])
      await ensureViewer(t)
      try {
        await switchUser(t, viewer.userName, viewer.password)
        await refusedClean(t, calls)
      } finally {
        await removeViewer(t)
      }
    }
  ]
]

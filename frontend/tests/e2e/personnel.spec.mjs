// The personnel screens as an HR clerk uses them, against the test host on the
// run's copy of the shipped database. Each flow makes the people it needs under
// a number prefix of its own and removes them first.
import assert from 'node:assert/strict'
import { existsSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { adminPassword, begin, call, confirmBox, dialog, openFromMenu, png, switchUser, waitMessage, writeFile, writeWorkbook } from './session.mjs'
import { addDepartments } from './baseset-support.mjs'
import { addPeople, columnTexts, downloaded, grant, menuEntry, openPersonnel, person, personnel, removePeople, rowOf, settled } from './personnel-support.mjs'

const nbsp = (n) => '\u00a0'.repeat(n)

// The stored photos, as files of the test host's app folder.
const photoFolder = () => join(process.env.TESTHOST_APP_DIR, 'upFiles', 'person')
const storedPhotos = (prefix) => (existsSync(photoFolder()) ? readdirSync(photoFolder()).filter((f) => f.startsWith(prefix)).sort() : [])

async function withSettings(t, changes, body) {
  const saved = (await call(t, 'GET:/system/setting/info')).data
  assert.equal((await call(t, 'POST:/system/setting/save', { ...saved, ...changes })).code, 200)
  try {
    await body()
  } finally {
    await call(t, 'POST:/system/setting/save', saved)
  }
}

// Picks a picture in the edit dialog's cropper and submits it.
async function choosePhoto(t, editor, colour) {
  await editor.locator('.avatar-box').click()
  const cropper = dialog(t, '照片选择')
  await cropper.waitFor()
  await cropper.locator('input[type=file]').setInputFiles({ name: 'photo.png', mimeType: 'image/png', buffer: png(300, 340, colour) })
  await cropper.locator('.avatar-upload-preview img').waitFor()
  await t.page.waitForTimeout(300)
  await cropper.locator('.submit-picture').click()
  await waitMessage(t, '图像设置成功！保存后会生效。')
  await cropper.waitFor({ state: 'hidden' })
}

// A new photo chosen in the edit dialog, then 取 消: the upload goes, the
// stored photo stays. Answers the dialog.
async function cancelNewPhoto(t, screen, bid, colour, open = (row) => row.locator('.row-edit').click()) {
  await open(rowOf(screen, bid))
  const edit = dialog(t, '修改档案资料')
  await edit.locator('.avatar-box img').waitFor()
  const kept = storedPhotos(bid + '_')
  await choosePhoto(t, edit, colour)
  assert.equal(storedPhotos('avatar_').length, 1)
  await edit.locator('.el-dialog__footer button:has-text("取 消")').click()
  for (let i = 0; i < 50 && storedPhotos('avatar_').length; i++) await t.page.waitForTimeout(100)
  assert.deepEqual(storedPhotos('avatar_'), [])
  assert.deepEqual(storedPhotos(bid + '_'), kept)
  return edit
}

// 清除 in the edit dialog: the photo's file and the person's reference go.
async function clearPhoto(t, screen, bid) {
  await rowOf(screen, bid).locator('.row-edit').click()
  const edit = dialog(t, '修改档案资料')
  await edit.locator('.avatar-box img').waitFor()
  await edit.locator('button:has-text("清除")').click()
  assert.equal(await confirmBox(t), '确实要清除该照片吗？')
  await waitMessage(t, '照片文件清除成功！')
  assert.deepEqual(storedPhotos(bid + '_'), [])
  assert.equal((await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid })).rows[0].avatar, '')
  await edit.locator('.el-dialog__footer button:has-text("取 消")').click()
}

async function importFile(t, screen, path, { twice = false, shot = '' } = {}) {
  await menuEntry(t, screen, 'menu-excel', '导入Excel档案资料')
  const upload = dialog(t, '档案资料Excel导入')
  await upload.waitFor()
  await upload.locator('input[type=file]').setInputFiles(path)
  const ok = upload.locator('button:has-text("确 定")')
  if (twice) await ok.dblclick()
  else await ok.click()
  const result = t.page.locator('.el-message-box', { hasText: '导入结果' })
  await result.waitFor()
  const box = result.locator('.import-result')
  const shown = {
    lines: await box.evaluate((el) => el.innerText.split('\n')),
    elements: await box.evaluate((el) => [...el.querySelectorAll('*')].map((e) => e.tagName)),
    colour: await box.evaluate((el) => el.style.color)
  }
  if (shot) await t.screenshot(shot)
  await result.locator('button:has-text("确定")').click()
  await result.waitFor({ state: 'hidden' })
  return shown
}

// The print preview: its box, and the document inside it.
async function preview(t) {
  const box = t.page.locator('#vue-print-next-previewBox')
  await box.waitFor({ state: 'visible' })
  await box.locator('.corvex-preview-close').waitFor()
  const sheet = t.page.frameLocator('#vue-print-next-previewBox iframe')
  await sheet.locator('body').waitFor()
  return { box, sheet }
}

async function closePreview(t, box) {
  await box.locator('.corvex-preview-close').click()
  await box.waitFor({ state: 'hidden' })
}

async function searchList(t, screen, bid) {
  await screen.locator('input[placeholder="输入编号查询"]').fill(bid)
  await screen.locator('.quick-search button:has-text("搜索")').click()
  await settled(t)
}

async function ensureEntry(t, segment, name) {
  const rows = (await call(t, `GET:/baseset/${segment}/list`, { pageNum: 1, pageSize: 100 })).rows
  const add = `POST:/baseset/${segment}/add${segment[0].toUpperCase()}${segment.slice(1)}`
  if (!rows.some((r) => r[segment] === name)) assert.equal((await call(t, add, { [segment]: name })).code, 200)
}

// Picks a dictionary entry through the picker beside a field.
async function pick(t, scope, fieldClass, pickerTitle, entry) {
  await scope.locator(`.${fieldClass} .choice-button`).click()
  const picker = dialog(t, pickerTitle)
  await picker.waitFor()
  await rowOf(picker, entry).dblclick()
  await picker.waitFor({ state: 'hidden' })
}

// The local date of the page, as the dialogs' date fields show it.
const today = (t) => t.page.evaluate(() => new Date().toLocaleDateString('sv-SE'))

// Searches a history screen by number (its search dialog) and answers the numbers listed.
async function searchHistory(t, screen, bid) {
  await screen.locator('.toolbar button:has-text("查询")').click()
  const search = dialog(t, '高级查询')
  await search.waitFor()
  await search.locator('.field-bid input').fill(bid)
  await search.locator('button:has-text("查 询")').click()
  await settled(t)
  return columnTexts(screen, '编号')
}

async function reportPreview(t, screen, entry, title) {
  await menuEntry(t, screen, 'menu-print', entry)
  const settings = dialog(t, '打印设置')
  await settings.waitFor()
  await settings.locator('label:has-text("显示打印时间")').last().click()
  await settings.locator('label:has-text("显示共多少条记录")').click()
  await settings.locator('.el-tabs__item:has-text("打印的列设置")').click()
  await settings.locator('.column-line', { hasText: '登记人' }).locator('.el-checkbox').click()
  await settings.locator('button:has-text("确 定")').click()
  const { box, sheet } = await preview(t)
  assert.equal((await box.locator('.previewHeader > div').first().textContent()).trim(), title + '打印预览')
  assert.equal(await sheet.locator('.report-title').textContent(), title)
  const shown = { heads: await sheet.locator('th').allTextContents(), rows: await sheet.locator('tbody tr').count(), count: await sheet.locator('.record-count').textContent() }
  await t.screenshot(title === '人员调动信息报表' ? 'personnel-transfer-report' : 'personnel-resign-report')
  await closePreview(t, box)
  return shown
}

const field = (editor, key) => editor.locator('.field-' + key + ' input').first()

async function treeNode(screen, label) {
  return screen.locator('.category-tree .el-tree-node__content', { has: screen.page().locator(`.tree-node span:text-is("${label}")`) }).first()
}

export const tests = [
  [
    'personnel: the category tree, quick and advanced search, paging with the selection kept, column settings',
    personnel,
    async (t) => {
      await begin(t)
      await removePeople(t, 'L')
      await call(t, 'DELETE:/baseset/department/clean')
      await addDepartments(t, [
        ['技术部', null],
        ['开发组', '技术部'],
        ['一班', '开发组'],
        ['生产部', null]
      ])
      // a second 开发组/一班 pair below 生产部
      const depts = (await call(t, 'GET:/baseset/department/list', { deptName: '' })).rows
      const production = depts.find((d) => d.deptName === '生产部').deptId
      assert.equal((await call(t, 'POST:/baseset/department', { parentId: production, deptName: '开发组', orderNum: 1 })).code, 200)
      const group2 = (await call(t, 'GET:/baseset/department/list', { deptName: '' })).rows.find((d) => d.deptName === '开发组' && d.parentId === production).deptId
      assert.equal((await call(t, 'POST:/baseset/department', { parentId: group2, deptName: '一班', orderNum: 1 })).code, 200)
      const positions = (await call(t, 'GET:/baseset/position/list', { pageNum: 1, pageSize: 100 })).rows
      if (!positions.some((p) => p.position === '经理')) await call(t, 'POST:/baseset/position/addPosition', { position: '经理' })
      await addPeople(t, [
        person('L01', '甲一', { department: '技术部', position: '经理', mobile: '13800000001' }),
        person('L02', '甲二', { department: '技术部/开发组', position: '副经理' }),
        person('L03', '甲三', { department: '技术部/开发组/一班' }),
        person('L04', '甲四', { department: '生产部/开发组/一班', sex: '女' }),
        ...Array.from({ length: 8 }, (_, i) => person('L1' + i, '乙' + i, { department: '生产部' }))
      ])

      const screen = await openPersonnel(t)
      const list = async () => (await columnTexts(screen, '编号')).filter((b) => b.startsWith('L'))
      const click = async (label) => {
        await (await treeNode(screen, label)).click()
        await settled(t)
      }
      // a second-level department: its parent, a slash and its own name
      await (await treeNode(screen, '技术部')).locator('.el-tree-node__expand-icon').click()
      await click('开发组')
      assert.deepEqual(await list(), ['L02', 'L03'])
      // a third-level one finds the same pair below another first-level department
      await (await treeNode(screen, '开发组')).locator('.el-tree-node__expand-icon').click()
      await click('一班')
      assert.deepEqual(await list(), ['L03', 'L04'])
      await t.screenshot('personnel-tree-department')
      // a dictionary value matches every position that contains it
      for (const category of ['职务', '性别']) await (await treeNode(screen, category)).locator('.el-tree-node__expand-icon').click()
      await click('经理')
      assert.deepEqual(await list(), ['L01', 'L02'])
      await click('女')
      assert.deepEqual(await list(), ['L04'])
      // a category resets every filter
      await click('部门')
      assert.ok((await screen.locator('.el-pagination__total').textContent()).includes('12') || (await list()).length === 10)

      // quick search
      await screen.locator('input[placeholder="输入编号查询"]').fill('L0')
      await screen.locator('input[placeholder="输入手机号码查询"]').fill('138')
      await screen.locator('.quick-search button:has-text("搜索")').click()
      await settled(t)
      assert.deepEqual(await list(), ['L01'])
      const labels = await screen.locator('.quick-search .el-form-item__label').allTextContents()
      assert.deepEqual(labels.slice(0, 3), ['编' + nbsp(7) + '号', '姓' + nbsp(7) + '名', '手机号码'])
      await screen.locator('.quick-search button:has-text("重置")').click()
      await settled(t)
      assert.equal(await screen.locator('input[placeholder="输入编号查询"]').inputValue(), '')

      // the advanced search, exactly: only 甲二's name
      await screen.locator('.toolbar button:has-text("高级查询")').click()
      const search = dialog(t, '高级查询')
      await search.waitFor()
      await t.page.waitForFunction(() => document.activeElement && document.activeElement.closest('.field-bid'))
      await search.locator('.field-name input').fill('甲二')
      await search.locator('label:has-text("精确查询")').click()
      await t.screenshot('personnel-advanced-search')
      await search.locator('button:has-text("查 询")').click()
      await settled(t)
      assert.deepEqual(await list(), ['L02'])

      // paging keeps the chosen rows: one on each page
      await screen.locator('.toolbar button:has-text("刷新显示")').click()
      await screen.locator('input[placeholder="输入编号查询"]').fill('L')
      await screen.locator('.quick-search button:has-text("搜索")').click()
      await settled(t)
      await rowOf(screen, 'L01').locator('.el-checkbox').click()
      await screen.locator('.el-pager li:text-is("2")').click()
      await settled(t)
      await rowOf(screen, 'L17').locator('.el-checkbox').click()
      await screen.locator('.el-pager li:text-is("1")').click()
      await settled(t)
      assert.equal(await rowOf(screen, 'L01').locator('.el-checkbox.is-checked').count(), 1)
      assert.equal(await screen.locator('.toolbar button:has-text("修改")').isDisabled(), true)
      await screen.locator('.toolbar button:has-text("批量删除")').click()
      assert.equal(await confirmBox(t, '取消'), '确认删除选中的档案资料记录吗？共 2 项。')

      // column settings: hiding 曾用名 takes it off the table
      await screen.locator('.toolbar button:has-text("表格设置")').click()
      const editor = dialog(t, '设置表格列')
      await editor.waitFor()
      await rowOf(editor, '曾用名').locator('.column-edit').click()
      const column = dialog(t, '修改表格列显示信息')
      await column.locator('label:has-text("隐藏")').click()
      await column.locator('.column-submit').click()
      await column.waitFor({ state: 'hidden' })
      await editor.locator('.el-dialog__headerbtn').click()
      await t.page.waitForFunction(() => ![...document.querySelectorAll('.baseinfo-table th')].some((th) => th.textContent.trim() === '曾用名'))
      await t.screenshot('personnel-list')
      // back as shipped, for the other flows
      const cym = (await call(t, 'GET:/system/custom/listCustomNoPermission', { tName: 'baseinfo' })).data.find((c) => c.fieldName === 'cym')
      assert.equal((await call(t, 'PUT:/system/custom', { ...cym, isShow: true })).code, 200)
      await removePeople(t, 'L')
    }
  ],
  [
    'personnel: registering with the identity number and a photo, the next number prefilled; editing the photo, cancelled and saved; clearing it; deleting',
    personnel,
    async (t) => {
      await begin(t)
      await removePeople(t, '90')
      await addPeople(t, [person('9000', '起点')])
      await withSettings(t, { isadd: true, idLength: 4 }, async () => {
        const screen = await openPersonnel(t)
        await screen.locator('.toolbar button:has-text("档案登记")').click()
        const editor = dialog(t, '新增人事档案资料')
        await editor.waitFor()
        await t.page.waitForFunction(() => document.activeElement && document.activeElement.closest('.field-bid'))
        assert.equal(await field(editor, 'bid').inputValue(), '9001')
        // registered and joining today; the birth and first-work dates wait for the person's own
        const day = await today(t)
        const dates = async () => Promise.all(['createTime', 'employDate', 'birthDate', 'jobDate'].map((key) => field(editor, key).inputValue()))
        assert.deepEqual(await dates(), [day, day, '', ''])
        await field(editor, 'name').fill('张三')
        // Esc, like a click outside, keeps what was typed
        await t.page.keyboard.press('Escape')
        await t.page.waitForTimeout(600)
        assert.ok(await editor.isVisible(), 'Esc leaves the dialog open')
        assert.equal(await field(editor, 'name').inputValue(), '张三')
        await field(editor, 'codeId').fill('11010519491231002x')
        await field(editor, 'codeId').press('Tab')
        assert.equal(await field(editor, 'codeId').inputValue(), '11010519491231002X')
        assert.equal(await field(editor, 'birthDate').inputValue(), '1949-12-31')
        assert.equal((await editor.locator('.field-sex .el-select__wrapper').innerText()).trim(), '女')
        await choosePhoto(t, editor, [200, 40, 40])
        await t.screenshot('personnel-register')
        await editor.locator('.save-record').click()
        await waitMessage(t, '档案资料新增成功')
        // the dialog stays for the next person, with the next number
        await t.page.waitForFunction(() => document.querySelector('.field-bid input').value === '9002')
        assert.deepEqual(await dates(), [day, day, '', ''])
        await field(editor, 'name').fill('李四')
        await field(editor, 'codeId').fill('110105194912310021')
        await field(editor, 'codeId').press('Tab')
        await waitMessage(t, '请输入正确的身份证号码')
        await editor.locator('.save-record').click()
        await waitMessage(t, '档案资料新增成功')
        await editor.locator('.el-dialog__footer button:has-text("取 消")').click()

        const first = (await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: '9001' })).rows[0]
        assert.equal(first.birthDate, '1949-12-31')
        assert.equal(first.sex, '女')
        assert.equal(first.createTime, first.employDate)
        assert.match(first.avatar, /^\/upFiles\/person\/9001_\d{14}\.png$/)
        assert.deepEqual(storedPhotos(''), storedPhotos('').filter((f) => !f.startsWith('avatar_')), 'no upload is left behind')
        assert.ok(storedPhotos('9001_').length === 1)
        const second = (await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: '9002' })).rows[0]
        assert.equal(second.codeId, '110105194912310021')
        // a wrong identity number gives no birth date: saved without one, and without a first-work date
        assert.deepEqual([second.birthDate, second.jobDate, second.gl], [null, null, 0])
        assert.deepEqual([second.createTime, second.employDate], [day, day])

        // a new photo, then 取 消: the upload goes, the stored photo stays
        const edit = await cancelNewPhoto(t, screen, '9001', [40, 40, 200], (row) => row.dblclick())
        assert.deepEqual(storedPhotos('9001_'), [first.avatar.split('/').pop()])

        // a new photo, saved: the new one stays under the number, the old one goes
        await rowOf(screen, '9001').locator('.row-edit').click()
        await edit.locator('.avatar-box img').waitFor()
        await choosePhoto(t, edit, [40, 160, 40])
        await t.page.waitForTimeout(1100) // a new second for the stored name
        await edit.locator('.save-record').click()
        await waitMessage(t, '档案资料修改成功')
        await edit.waitFor({ state: 'hidden' })
        const edited = (await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: '9001' })).rows[0]
        assert.notEqual(edited.avatar, first.avatar)
        for (let i = 0; i < 50 && storedPhotos('9001_').length > 1; i++) await t.page.waitForTimeout(100)
        assert.deepEqual(storedPhotos('9001_'), [edited.avatar.split('/').pop()])
        assert.deepEqual(storedPhotos('avatar_'), [])
        // the list shows the server's date and user of the change
        assert.equal(edited.updateBy, 'admin')
        assert.ok(edited.updateTime, 'stamped')

        // clearing the photo removes its file and the person's reference
        await clearPhoto(t, screen, '9001')

        // deleting one row, then the selection
        await rowOf(screen, '9002').locator('.row-delete').click()
        assert.equal(await confirmBox(t), '确认要删除该档案资料记录 (编号：9002，姓名：李四) 吗？')
        await waitMessage(t, '删除成功！')
        await settled(t)
        await rowOf(screen, '9000').locator('.el-checkbox').click()
        await rowOf(screen, '9001').locator('.el-checkbox').click()
        await screen.locator('.toolbar button:has-text("批量删除")').click()
        assert.equal(await confirmBox(t), '确认删除选中的档案资料记录吗？共 2 项。')
        await waitMessage(t, '删除成功！')
        assert.equal((await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: '900' })).total, 0)
        assert.equal(await screen.locator('.toolbar button:has-text("批量删除")').isDisabled(), true)
      })
    }
  ],
  [
    'personnel: the batch update refuses a single row, a missing field and a wrong yes/no value, then asks and sets the field',
    personnel,
    async (t) => {
      await begin(t)
      await removePeople(t, 'B')
      await addPeople(t, [person('B01', '丙一'), person('B02', '丙二'), person('B03', '丙三')])
      const screen = await openPersonnel(t)
      await screen.locator('input[placeholder="输入编号查询"]').fill('B0')
      await screen.locator('.quick-search button:has-text("搜索")').click()
      await settled(t)
      await rowOf(screen, 'B01').locator('.el-checkbox').click()
      await menuEntry(t, screen, 'menu-other', '批量修改档案')
      await waitMessage(t, '请在表格内选取要批量修改的档案记录，至少在1人以上！')
      await rowOf(screen, 'B02').locator('.el-checkbox').click()
      await menuEntry(t, screen, 'menu-other', '批量修改档案')
      assert.equal(await confirmBox(t), '确认要批量修改表格中选中的这些档案吗？  (共计：2 人)')
      const batch = dialog(t, '档案资料批量修改')
      await batch.waitFor()
      assert.equal((await batch.locator('b').textContent()).trim(), '2')
      await batch.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请选择准备要修改的字段！')
      await batch.locator('.el-select').click()
      await t.page.locator('.el-select-dropdown__item:visible:has-text("户口是否挂靠")').click()
      const value = batch.locator('.el-form-item').nth(2)
      assert.equal((await value.locator('.el-form-item__label').textContent()).trim(), '修改“户口是否挂靠”的值为')
      assert.equal(await value.locator('input').inputValue(), '否')
      await value.locator('input').fill('有')
      await batch.locator('button:has-text("确 定")').click()
      await waitMessage(t, '户口是否挂靠 的值只能为 “是” 或者 “否”')
      await value.locator('input').fill('是')
      await t.screenshot('personnel-batch-update')
      await batch.locator('button:has-text("确 定")').click()
      assert.equal(await confirmBox(t), '确实要将选中的这 2 个档案的“户口是否挂靠”的值批量修改成：是 吗？')
      await waitMessage(t, '所选档案资料数据批量修改成功！')
      await batch.waitFor({ state: 'hidden' })
      await settled(t)
      assert.deepEqual(await columnTexts(screen, '户口是否挂靠'), ['是', '是', ''])
      assert.equal(await screen.locator('.baseinfo-table .el-checkbox.is-checked').count(), 0, 'the selection is cleared')
      await removePeople(t, 'B')
    }
  ],
  [
    'personnel: working years are recalculated on the program’s day after a confirmation',
    { ...personnel, clock: { now: '2025-06-15 07:30:00', timeZone: 'Asia/Shanghai' } },
    async (t) => {
      await begin(t)
      await removePeople(t, 'W')
      await addPeople(t, [person('W01', '丁一', { jobDate: '2015-06-16', employDate: '2015-06-15', gl: 3, bdwgl: 3 })])
      assert.equal(await t.page.evaluate(() => new Date().toLocaleDateString('zh-CN')), '2025/6/15')
      const screen = await openPersonnel(t)
      const total = (await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 1 })).total
      await menuEntry(t, screen, 'menu-other', '重新计算工龄')
      assert.equal(await confirmBox(t), `确认要重新计算所有人员的工龄吗？  (共计：${total} 人)`)
      await waitMessage(t, '工龄重新计算成功！')
      const row = (await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: 'W01' })).rows[0]
      assert.deepEqual([row.gl, row.bdwgl], [9, 10])
      await screen.locator('input[placeholder="输入编号查询"]').fill('W01')
      await screen.locator('.quick-search button:has-text("搜索")').click()
      await settled(t)
      assert.deepEqual([await columnTexts(screen, '工龄'), await columnTexts(screen, '本单位工龄')], [['9'], ['10']])
    }
  ],
  [
    'personnel: exports of the page and of all or the chosen, the import template, an import refused with its numbered messages as text, a clean one, and 确 定 twice importing once',
    personnel,
    async (t) => {
      const calls = await begin(t)
      await removePeople(t, 'E')
      await addPeople(t, [person('E01', '戊一', { hksfgk: true }), person('E02', '戊二'), person('E03', '戊三')])
      const screen = await openPersonnel(t)
      await screen.locator('input[placeholder="输入编号查询"]').fill('E0')
      await screen.locator('.quick-search button:has-text("搜索")').click()
      await settled(t)

      const page = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出当前页档案资料'), /^baseinfo_\d{13}\.xlsx$/)
      assert.deepEqual(page.sheets, ['Sheet1'])
      assert.deepEqual(page.rows[0].slice(0, 3), ['编号', '姓名', '曾用名'])
      assert.deepEqual(page.columnA, ['编号', 'E01', 'E02', 'E03'])
      const flag = page.rows[0].indexOf('户口是否挂靠')
      assert.deepEqual(page.rows.slice(1).map((r) => r[flag]), ['是', null, null])
      assert.ok(!page.rows[0].includes('登记人'), 'hidden columns stay out of a data export')
      await rowOf(screen, 'E02').locator('.el-checkbox').click()
      const chosen = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出所有或选中档案资料'), /^baseinfo_\d{13}\.xlsx$/)
      assert.deepEqual(chosen.columnA, ['编号', 'E02'])
      // with nothing chosen, every row the filters keep
      await rowOf(screen, 'E02').locator('.el-checkbox').click()
      const all = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出所有或选中档案资料'), /^baseinfo_\d{13}\.xlsx$/)
      assert.deepEqual(all.columnA, ['编号', 'E01', 'E02', 'E03'])
      const exports = calls.filter((c) => c.route === 'GET:/rsda/baseinfo/export').map((c) => JSON.parse(c.body))
      assert.equal(exports[0].selections, undefined)
      assert.match(exports[1].selections, /^\d+$/)
      assert.equal(exports[2].selections, 'all')

      const template = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '查看Excel导入模板文件'), /^档案资料导入模板\.xlsx$/)
      assert.deepEqual(template.columnA, ['编号', '001', '002'])
      assert.ok(template.rows[0].includes('登记人'), 'the template carries the hidden columns')
      assert.equal(template.headerColours[0], 'FFFF0000')
      assert.notEqual(template.headerColours[2], 'FFFF0000')

      // every error, numbered, as plain text
      const bad = writeWorkbook('personnel-bad.xlsx', [
        ['编号', '姓名', '性别'],
        ['<b>x</b>', '甲', '男'],
        ['<b>x</b>', '乙', '女'],
        ['E01', '重名', '男'],
        ['E70', null, '男']
      ])
      const refused = await importFile(t, screen, bad, { shot: 'personnel-import-refused' })
      assert.deepEqual(refused.lines, [
        '导入失败，共 3 条数据错误：',
        '1、第 3 行的编号 <b>x</b> 与第 2 行重复！',
        '2、第 4 行的编号 E01 已存在！',
        '3、第 5 行的编号或姓名为空！'
      ])
      assert.deepEqual(refused.elements, ['BR', 'BR', 'BR'])
      assert.equal(refused.colour, 'red')
      assert.equal((await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: '<b>' })).total, 0)

      const good = writeWorkbook('personnel-good.xlsx', [['编号', '姓名', '性别', '出生日期'], ['E50', '新人', '女', '1980/4/27']])
      const imported = await importFile(t, screen, good)
      assert.deepEqual(imported.lines, ['导入成功，共 1 条数据'])
      assert.equal(imported.colour, '')
      const added = (await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: 'E50' })).rows
      assert.deepEqual(added.map((r) => [r.name, r.sex, r.birthDate]), [['新人', '女', '1980-04-27']])

      // a second click while the import runs sends nothing more
      const logRows = async () => (await call(t, 'GET:/system/operlog/list', { pageNum: 1, pageSize: 100, title: '批量导入档案记录，共 1 条' })).total
      const logsBefore = await logRows()
      calls.length = 0
      const once = writeWorkbook('personnel-once.xlsx', [['编号', '姓名'], ['E60', '单次']])
      assert.deepEqual((await importFile(t, screen, once, { twice: true })).lines, ['导入成功，共 1 条数据'])
      assert.equal(calls.filter((c) => c.route === 'POST:/rsda/baseinfo/importData').length, 1)
      assert.equal((await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: 'E60' })).total, 1)
      for (let i = 0; i < 20 && (await logRows()) === logsBefore; i++) await t.page.waitForTimeout(100)
      assert.equal(await logRows(), logsBefore + 1)
      await removePeople(t, 'E')
    }
  ],
  [
    'personnel: per-person printing with its settings, a refused and an accepted template, escaped texts and the 暂无照片 box',
    personnel,
    async (t) => {
      await begin(t)
      await removePeople(t, 'P')
      const upload = await call(t, 'POST:/rsda/baseinfo/infoAvatar', { fileName: 'avatar.png', fileData: png(100, 133, [20, 120, 200]).toString('base64') })
      assert.equal(upload.code, 200)
      await addPeople(t, [person('P01', '<b>x</b>', { address: '南宁<script>', grjl: '第一行\n第二行' }), person('P02', '有照片', { avatar: upload.data.imgUrl })])
      const screen = await openPersonnel(t)
      await screen.locator('input[placeholder="输入编号查询"]').fill('P0')
      await screen.locator('.quick-search button:has-text("搜索")').click()
      await settled(t)

      await menuEntry(t, screen, 'menu-print', '打印选中的人员档案资料')
      await waitMessage(t, '还没有选择要打印的数据记录！请先选择。')
      await menuEntry(t, screen, 'menu-print', '打印当前页人员档案资料')
      const settings = dialog(t, '打印设置')
      await settings.waitFor()
      await settings.locator('input[placeholder="请输入打印标题"]').fill('花名册')
      const refused = writeFile('template-bad.json', JSON.stringify({ tableRows: [[{ field: 'bid' }], [{ field: 'name' }], [{ field: 'sex' }, { field: 'nation', colspan: 0 }]] }))
      await settings.locator('input[type=file]').setInputFiles(refused)
      await waitMessage(t, 'JSON模板验证失败：第 3 行第 2 个字段的 colspan 必须是大于0的整数')
      await settings.locator('.el-upload-list__item').waitFor({ state: 'detached' })
      const accepted = writeFile('template-good.json', JSON.stringify({
        tableRows: [[{ field: 'bid' }, { field: 'name' }], [{ label: '所在城市', value: '南宁市', colspan: 4 }], [{ field: 'address', colspan: 4 }]],
        sections: [{ field: 'grjl' }]
      }))
      await settings.locator('input[type=file]').setInputFiles(accepted)
      await waitMessage(t, 'JSON模板 "template-good.json" 加载成功')
      await t.screenshot('personnel-print-settings')
      await settings.locator('button:has-text("确 定")').click()

      const { box, sheet } = await preview(t)
      assert.equal((await box.locator('.previewHeader > div').first().textContent()).trim(), '人事档案信息表打印预览')
      assert.deepEqual(await sheet.locator('.title').allTextContents(), ['花名册', '花名册'])
      const first = sheet.locator('.sheet').first()
      assert.deepEqual(await first.locator('tr').first().locator('td').allTextContents(), ['编 号', 'P01', '姓 名', '<b>x</b>', '暂无照片'])
      assert.equal(await first.locator('b, script').count(), 0)
      assert.deepEqual(await first.locator('tr').nth(1).locator('td').allTextContents(), ['所在城市', '南宁市'])
      assert.equal(await first.locator('tr').nth(2).locator('td').nth(1).textContent(), '南宁<script>')
      assert.equal(await first.locator('.section-body br').count(), 1)
      assert.match(await sheet.locator('.sheet').nth(1).locator('img.photo').getAttribute('src'), /^data:image\/png;base64,/)
      await t.screenshot('personnel-print-preview')
      await closePreview(t, box)
      assert.equal(JSON.parse(await t.page.evaluate(() => localStorage.getItem('baseinfo-print-settings'))).printTitle, '花名册')

      // the next print starts without the template: the default layout
      await rowOf(screen, 'P01').locator('.el-checkbox').click()
      await menuEntry(t, screen, 'menu-print', '打印选中的人员档案资料')
      await settings.waitFor()
      await settings.locator('.el-upload-list__item').waitFor({ state: 'detached' })
      assert.equal(await settings.locator('input[placeholder="请输入打印标题"]').inputValue(), '花名册')
      await settings.locator('button:has-text("确 定")').click()
      const again = await preview(t)
      assert.equal(await again.sheet.locator('.sheet').count(), 1)
      assert.equal(await again.sheet.locator('tr').count(), 16)
      assert.equal(await again.sheet.locator('.no-photo').textContent(), '暂无照片')
      assert.equal(await again.sheet.locator('.section-title').count(), 5)
      await closePreview(t, again.box)
      await removePeople(t, 'P')
    }
  ],
  [
    'personnel: transferring one and several people; the transfer history searched, undone by a delete, exported and printed',
    personnel,
    async (t) => {
      await begin(t)
      await removePeople(t, 'T')
      await ensureEntry(t, 'trade', '正式工')
      await addPeople(t, [
        person('T01', '庚一', { department: '技术部', position: '经理', jobtitle: '文员' }),
        person('T02', '庚二', { department: '生产部', position: '主任', jobtitle: '会计' }),
        person('T03', '庚三', { department: '生产部', trade: '临时工' })
      ])
      const screen = await openPersonnel(t)
      await searchList(t, screen, 'T0')
      await menuEntry(t, screen, 'menu-other', '人员调动')
      await waitMessage(t, '请在表格内选取要调动的人员记录！')
      await rowOf(screen, 'T01').locator('.el-checkbox').click()
      await menuEntry(t, screen, 'menu-other', '人员调动')
      assert.equal(await confirmBox(t), '确认要调动选取人员吗？')
      const single = dialog(t, '人员调动')
      await single.waitFor()
      assert.ok((await single.locator('table.before').textContent()).includes('技术部'))
      assert.equal(await single.locator('.el-form-item:has-text("调动日期") input').inputValue(), await today(t))
      await t.page.waitForFunction(() => document.activeElement && document.activeElement.closest('.field-newDepartment'))
      // the after fields start as the person is, so what is not changed stays
      const after = (key) => single.locator(`.field-${key} .el-select__wrapper`).innerText()
      assert.deepEqual(await Promise.all(['newProfessional', 'newPosition', 'newJobtitle', 'newTrade'].map(after)), ['', '经理', '文员', ''])
      await single.locator('.field-newDepartment input').fill('财务部')
      await pick(t, single, 'field-newTrade', '选择工种类型  (可在表格内双击行选取)', '正式工')
      await t.screenshot('personnel-transfer')
      await single.locator('button:has-text("保 存")').click()
      await waitMessage(t, '人员调动保存成功！')
      await settled(t)
      assert.deepEqual(await columnTexts(screen, '部门'), ['财务部', '生产部', '生产部'])
      assert.deepEqual(await columnTexts(screen, '工种'), ['正式工', '', '临时工'])
      assert.deepEqual(await columnTexts(screen, '职务'), ['经理', '主任', ''])
      assert.deepEqual(await columnTexts(screen, '岗位'), ['文员', '会计', ''])

      await rowOf(screen, 'T02').locator('.el-checkbox').click()
      await rowOf(screen, 'T03').locator('.el-checkbox').click()
      await menuEntry(t, screen, 'menu-other', '人员调动')
      await confirmBox(t)
      const batch = dialog(t, '批量人员调动')
      await batch.waitFor()
      assert.deepEqual(await columnTexts(batch, '编号'), ['T02', 'T03'])
      // what the batch leaves empty stays each person's own; what it sets goes to both
      await batch.locator('.field-newDepartment input').fill('销售部')
      await pick(t, batch, 'field-newTrade', '选择工种类型  (可在表格内双击行选取)', '正式工')
      await batch.locator('button:has-text("保 存")').click()
      await waitMessage(t, '批量调动保存成功！')
      await settled(t)
      assert.deepEqual(await columnTexts(screen, '部门'), ['财务部', '销售部', '销售部'])
      assert.deepEqual(await columnTexts(screen, '工种'), ['正式工', '正式工', '正式工'])
      assert.deepEqual(await columnTexts(screen, '职务'), ['经理', '主任', ''])
      assert.deepEqual(await columnTexts(screen, '岗位'), ['文员', '会计', ''])

      await menuEntry(t, screen, 'menu-other', '人员调动查询')
      const history = dialog(t, '人员调动信息')
      await history.waitFor()
      assert.deepEqual(await searchHistory(t, history, 'T0'), ['T03', 'T02', 'T01'])
      assert.deepEqual(await columnTexts(history, '原部门'), ['生产部', '生产部', '技术部'])
      await t.screenshot('personnel-transfer-history')
      const workbook = await downloaded(t, () => menuEntry(t, history, 'menu-export', '导出当前页人员调动信息'), /^transfer_\d{13}\.xlsx$/)
      assert.deepEqual(workbook.columnA, ['编号', 'T03', 'T02', 'T01'])
      const report = await reportPreview(t, history, '打印当前页人员调动数据记录', '人员调动信息报表')
      assert.ok(report.heads.includes('原部门') && !report.heads.includes('登记人'))
      assert.deepEqual([report.rows, report.count], [3, '共 3 条记录'])
      assert.equal(JSON.parse(await t.page.evaluate(() => localStorage.getItem('transfer-print-settings'))).showRecordCount, true)

      // deleting T01's row puts its old department back
      await rowOf(history, 'T01').locator('.row-delete').click()
      assert.equal(await confirmBox(t), '确认要删除这条调动信息记录吗？删除后对应人员记录的调动信息将还原。')
      await waitMessage(t, '删除成功！')
      await settled(t)
      assert.deepEqual(await columnTexts(history, '编号'), ['T03', 'T02'])
      // closing the history shows the list as the undo left it, without 刷新显示
      await history.locator('.toolbar button:has-text("关闭")').click()
      await history.waitFor({ state: 'hidden' })
      await rowOf(screen, 'T01').filter({ hasText: '技术部' }).waitFor()
      await settled(t)
      assert.deepEqual(await columnTexts(screen, '部门'), ['技术部', '销售部', '销售部'])
      await removePeople(t, 'T')
    }
  ],
  [
    'personnel: resigning one and several people; the resignation history with its refused undo; the resigned people’s archive searched, printed, exported and deleted',
    personnel,
    async (t) => {
      await begin(t)
      await removePeople(t, 'Q')
      await ensureEntry(t, 'resignation', '个人原因')
      await addPeople(t, [person('Q01', '辛一', { department: '技术部' }), person('Q02', '辛二'), person('Q03', '辛三')])
      const screen = await openPersonnel(t)
      await searchList(t, screen, 'Q0')
      await rowOf(screen, 'Q01').locator('.el-checkbox').click()
      await menuEntry(t, screen, 'menu-other', '人员离职')
      assert.equal(await confirmBox(t), '确认要将选取的人员办理离职吗？')
      const single = dialog(t, '人员离职')
      await single.waitFor()
      assert.equal(await single.locator('.el-form-item:has-text("离职日期") input').inputValue(), await today(t))
      await single.locator('button:has-text("保 存")').click()
      await waitMessage(t, '请填写离职原因！')
      await pick(t, single, 'field-remark', '选择离职原因  (可在表格内双击行选取)', '个人原因')
      await single.locator('button:has-text("保 存")').click()
      await waitMessage(t, '人员离职保存成功！')
      await settled(t)
      assert.deepEqual(await columnTexts(screen, '编号'), ['Q02', 'Q03'])

      await rowOf(screen, 'Q02').locator('.el-checkbox').click()
      await rowOf(screen, 'Q03').locator('.el-checkbox').click()
      await menuEntry(t, screen, 'menu-other', '人员离职')
      await confirmBox(t)
      const batch = dialog(t, '批量人员离职')
      await batch.waitFor()
      await batch.locator('.field-remark input').fill('合同到期')
      await batch.locator('button:has-text("保 存")').click()
      await waitMessage(t, '批量离职保存成功！')
      await settled(t)
      assert.deepEqual(await columnTexts(screen, '编号'), [])

      await menuEntry(t, screen, 'menu-other', '人员离职查询')
      const history = dialog(t, '人员离职信息')
      await history.waitFor()
      assert.deepEqual(await searchHistory(t, history, 'Q0'), ['Q03', 'Q02', 'Q01'])
      assert.deepEqual(await columnTexts(history, '离职原因'), ['合同到期', '合同到期', '个人原因'])
      const workbook = await downloaded(t, () => menuEntry(t, history, 'menu-export', '导出所有或选中人员离职信息'), /^resign_\d{13}\.xlsx$/)
      assert.deepEqual(workbook.columnA.filter((b) => b !== '编号' && b.startsWith('Q')).sort(), ['Q01', 'Q02', 'Q03'])
      const report = await reportPreview(t, history, '打印当前页人员离职数据记录', '人员离职信息报表')
      assert.deepEqual([report.rows, report.count], [3, '共 3 条记录'])
      // Q02 cannot come back while another person bears the number in service
      await addPeople(t, [person('Q02', '新辛二')])
      await rowOf(history, 'Q02').locator('.row-delete').click()
      assert.equal(await confirmBox(t), '确认要删除这条离职信息记录吗？删除后对应人员记录将恢复成：在职！')
      await waitMessage(t, '恢复在职失败！该编号：Q02已有在职人员！')
      assert.deepEqual(await columnTexts(history, '编号'), ['Q03', 'Q02', 'Q01'])
      await rowOf(history, 'Q03').locator('.row-delete').click()
      await confirmBox(t)
      await waitMessage(t, '删除成功！')
      await settled(t)
      // the row of Q02 is listed once, with the person in service who bears the number now
      assert.deepEqual(await columnTexts(history, '编号'), ['Q02', 'Q01'])
      assert.deepEqual(await columnTexts(history, '姓名'), ['新辛二', '辛一'])
      // closing the history lists the person back in service, without 刷新显示
      await history.locator('.toolbar button:has-text("关闭")').click()
      await history.waitFor({ state: 'hidden' })
      await rowOf(screen, '辛三').waitFor()
      await settled(t)
      assert.deepEqual(await columnTexts(screen, '姓名'), ['辛三', '新辛二'])

      // the archive lists only resigned people, whatever the search
      await menuEntry(t, screen, 'menu-other', '离职人员历史档案')
      const archive = dialog(t, '离职人员历史档案信息')
      await archive.waitFor()
      await archive.locator('.toolbar button:has-text("查询")').click()
      const search = dialog(t, '高级查询')
      await search.waitFor()
      await search.locator('.field-bid input').fill('Q0')
      await search.locator('button:has-text("查 询")').click()
      await settled(t)
      assert.deepEqual(await columnTexts(archive, '编号'), ['Q01', 'Q02'])
      assert.deepEqual(await columnTexts(archive, '姓名'), ['辛一', '辛二'])
      const archived = await downloaded(t, () => menuEntry(t, archive, 'menu-export', '导出当前页离职人员历史档案信息'), /^resign_history_\d{13}\.xlsx$/)
      assert.deepEqual(archived.columnA, ['编号', 'Q01', 'Q02'])
      await menuEntry(t, archive, 'menu-print', '打印当前页离职人员历史档案资料')
      const printed = await preview(t)
      assert.equal((await printed.box.locator('.previewHeader > div').first().textContent()).trim(), '离职人员历史档案信息表打印预览')
      assert.equal(await printed.sheet.locator('.sheet').count(), 2)
      const sixth = await printed.sheet.locator('.sheet').first().locator('tr').nth(5).locator('td').allTextContents()
      assert.equal(sixth[2], '身份证号码')
      assert.equal(await printed.sheet.locator('.no-photo').count(), 2)
      await t.screenshot('personnel-archive-print')
      await closePreview(t, printed.box)

      // deleting the resigned Q02 keeps the history of the number Q02 in service bears
      await rowOf(archive, 'Q02').locator('.row-delete').click()
      assert.equal(await confirmBox(t), '确认要删除该离职历史信息记录 (编号：Q02，姓名：辛二) 吗？')
      await waitMessage(t, '删除成功！')
      await rowOf(archive, 'Q01').locator('.el-checkbox').click()
      await archive.locator('.toolbar button:has-text("批量删除")').click()
      assert.equal(await confirmBox(t), '确认删除选中的离职历史信息记录吗？共 1 项。')
      await waitMessage(t, '删除成功！')
      await settled(t)
      assert.deepEqual(await columnTexts(archive, '编号'), [])
      const left = (await call(t, 'GET:/rsda/baseinfo/listResignInfo', { pageNum: 1, pageSize: 10, bid: 'Q0' })).rows.map((r) => r.bid)
      assert.deepEqual(left, ['Q02'])
      await archive.locator('.toolbar button:has-text("关闭")').click()
      await removePeople(t, 'Q')
    }
  ],
  [
    'personnel: the open 基础档案 tab, shown again, has the tree, rows and headers of a department and a position renamed and a caption changed on other screens',
    // on a copy of the app folder: the captions and names change for every list
    { ...personnel, appFolder: () => {} },
    async (t) => {
      await begin(t)
      await addDepartments(t, [['R技术部', null]])
      await ensureEntry(t, 'position', 'R主管')
      await addPeople(t, [person('R01', '癸一', { department: 'R技术部', position: 'R主管' })])
      const screen = await openPersonnel(t)
      await searchList(t, screen, 'R01')
      assert.deepEqual([await columnTexts(screen, '部门'), await columnTexts(screen, '职务')], [['R技术部'], ['R主管']])
      // every screen below is reached through the menu and the tags, in the same page
      await t.page.evaluate(() => (window.__samePage = true))
      const sideMenu = async (group, title) => {
        await openFromMenu(t, group, title)
        await settled(t)
      }
      const main = t.page.locator('.app-main')

      // renames the entry of a row through its screen's edit dialog
      const rename = async (title, row, dialogTitle, input, name, done) => {
        await sideMenu('基础设置', title)
        await row.locator('button:has-text("修改")').click()
        const edit = dialog(t, dialogTitle)
        await edit.locator(input).fill(name)
        await edit.locator('button:has-text("确 定")').click()
        await waitMessage(t, done)
        await edit.waitFor({ state: 'hidden' })
      }
      const deptRow = main.locator('tr.el-table__row').filter({ has: t.page.locator('td:first-child .cell:text-is("R技术部")') })
      await rename('部门设置', deptRow, '修改部门', 'input[placeholder="请输入部门名称"]', 'R研发部', '修改成功')
      await rename('职务类型', main.locator('tr.el-table__row:has-text("R主管")'), '修改职务类型', 'input', 'R总监', '职务类型修改成功')

      await sideMenu('系统管理', '项目名称设置')
      await main.locator('.custom-table tr.el-table__row').filter({ has: t.page.locator('td .cell:text-is("职务")') }).locator('.row-edit').click()
      const caption = t.page.locator('.custom-dialog')
      await caption.locator('.field-newName input').waitFor()
      await caption.locator('.field-newName input').fill('现任职务')
      await caption.locator('.custom-submit').click()
      await waitMessage(t, '项目名称修改成功')

      await t.page.locator('.tags-view-item:has-text("基础档案")').click()
      await screen.locator('.baseinfo-table th', { hasText: '现任职务' }).waitFor()
      await settled(t)
      assert.equal(await t.page.evaluate(() => window.__samePage), true, 'no reload of the page')
      assert.deepEqual([await columnTexts(screen, '部门'), await columnTexts(screen, '现任职务')], [['R研发部'], ['R总监']])
      assert.equal(await screen.locator('.category-tree .tree-node span:text-is("R技术部")').count(), 0)
      await (await treeNode(screen, 'R研发部')).waitFor()
      await (await treeNode(screen, '现任职务')).locator('.el-tree-node__expand-icon').click()
      await (await treeNode(screen, 'R总监')).waitFor()
      await t.screenshot('personnel-shown-again')
    }
  ],
  [
    'personnel: a user whose role lacks a permission string is stopped with the refusal, on the page and by the program',
    personnel,
    async (t) => {
      const calls = await begin(t)
      await removePeople(t, 'U')
      await addPeople(t, [person('U01', '壬一')])
      const viewer = { userName: 'filesviewer', nickName: '档案查看员', password: 'Viewer#2026' }
      const roleName = '档案查看'
      const menus = (await call(t, 'GET:/system/menu/list')).data
      const byPerm = (perm) => menus.find((m) => m.perms === perm).menuId
      for (const r of (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows || []) await call(t, 'DELETE:/system/role/' + r.roleId)
      assert.equal((await call(t, 'POST:/system/role', { roleName, roleSort: 4, status: '0', menuIds: [1, 200, byPerm('files:baseinfo:export')], menuCheckStrictly: true })).code, 200)
      const role = (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows[0]
      for (const u of (await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: viewer.userName })).rows || []) await call(t, 'DELETE:/system/user/' + u.userId)
      assert.equal((await call(t, 'POST:/system/user', { ...viewer, status: '0', roleIds: [role.roleId] })).code, 200)
      try {
        await switchUser(t, viewer.userName, viewer.password)
        const screen = await openPersonnel(t)
        await searchList(t, screen, 'U01')
        calls.length = 0
        await screen.locator('.toolbar button:has-text("档案登记")').click()
        await waitMessage(t, '您没有权限操作该功能！请联系管理员进行授权。')
        await rowOf(screen, 'U01').locator('.row-delete').click()
        await t.page.locator('.el-message .el-message__content', { hasText: '您没有权限操作该功能！请联系管理员进行授权。' }).nth(1).waitFor()
        assert.equal(await t.page.locator('.el-dialog:visible, .el-message-box:visible').count(), 0, 'nothing opens')
        assert.deepEqual(calls.map((c) => c.route), ['GET:/common/getMenuRoleByUserId', 'GET:/common/getMenuRoleByUserId'])
        await t.screenshot('personnel-refused')
        // what the role holds still works
        const workbook = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出当前页档案资料'), /^baseinfo_\d{13}\.xlsx$/)
        assert.deepEqual(workbook.columnA, ['编号', 'U01'])
        // and the program refuses what it does not, whatever the page does
        assert.deepEqual(await call(t, 'POST:/rsda/baseinfo/addBaseInfo', person('U02', '越权')), { code: 500, msg: '当前操作没有权限' })
        assert.equal((await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: 'U02' })).total, 0)
      } finally {
        await call(t, 'POST:/login', { username: 'admin', password: adminPassword })
        for (const u of (await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: viewer.userName })).rows || []) await call(t, 'DELETE:/system/user/' + u.userId)
        await call(t, 'DELETE:/system/role/' + role.roleId)
        await removePeople(t, 'U')
      }
    }
  ],
  [
    'personnel: a user whose role grants only the edit right replaces a photo, cancelled, and clears it, its files going',
    personnel,
    async (t) => {
      await begin(t)
      await removePeople(t, 'V')
      const upload = await call(t, 'POST:/rsda/baseinfo/infoAvatar', { fileName: 'avatar.png', fileData: png(100, 133, [120, 20, 20]).toString('base64') })
      assert.equal(upload.code, 200)
      await addPeople(t, [person('V01', '癸一', { avatar: upload.data.imgUrl })])
      assert.equal(storedPhotos('V01_').length, 1)
      const editor = { userName: 'photoeditor', nickName: '档案修改员', password: 'Editor#2026' }
      const remove = await grant(t, editor, '档案修改', 'files/baseinfo/index', ['files:baseinfo:edit'])
      try {
        await switchUser(t, editor.userName, editor.password)
        const screen = await openPersonnel(t)
        await searchList(t, screen, 'V01')
        await cancelNewPhoto(t, screen, 'V01', [20, 120, 20])
        await clearPhoto(t, screen, 'V01')
      } finally {
        await call(t, 'POST:/login', { username: 'admin', password: adminPassword })
        await remove()
        await removePeople(t, 'V')
      }
    }
  ]
]

// The personnel screens as an HR clerk uses them, against the test host on the
// run's copy of the shipped database. Each flow makes the people it needs under
// a number prefix of its own and removes them first.
import assert from 'node:assert/strict'
import { existsSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { begin, call, confirmBox, dialog, png, readWorkbook, waitMessage, workDir, writeWorkbook } from './session.mjs'
import { addDepartments } from './baseset-support.mjs'
import { addPeople, columnTexts, menuEntry, openPersonnel, person, personnel, removePeople, rowOf, settled } from './personnel-support.mjs'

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

// Saves what a menu entry downloads and reads it back with openpyxl.
async function downloaded(t, start, expectedName) {
  const [file] = await Promise.all([t.page.waitForEvent('download'), start()])
  assert.match(file.suggestedFilename(), expectedName)
  const path = join(workDir, file.suggestedFilename())
  await file.saveAs(path)
  await waitMessage(t, '导出成功')
  return readWorkbook(path)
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
        await field(editor, 'name').fill('张三')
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

        // a new photo, then 取 消: the upload goes, the stored photo stays
        await rowOf(screen, '9001').dblclick()
        const edit = dialog(t, '修改档案资料')
        await edit.locator('.avatar-box img').waitFor()
        await choosePhoto(t, edit, [40, 40, 200])
        assert.equal(storedPhotos('avatar_').length, 1)
        await edit.locator('.el-dialog__footer button:has-text("取 消")').click()
        for (let i = 0; i < 50 && storedPhotos('avatar_').length; i++) await t.page.waitForTimeout(100)
        assert.deepEqual(storedPhotos('avatar_'), [])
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
        await rowOf(screen, '9001').locator('.row-edit').click()
        await edit.locator('.avatar-box img').waitFor()
        await edit.locator('button:has-text("清除")').click()
        assert.equal(await confirmBox(t), '确实要清除该照片吗？')
        await waitMessage(t, '照片文件清除成功！')
        assert.deepEqual(storedPhotos('9001_'), [])
        assert.equal((await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 10, bid: '9001' })).rows[0].avatar, '')
        await edit.locator('.el-dialog__footer button:has-text("取 消")').click()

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
      const exports = calls.filter((c) => c.route === 'GET:/rsda/baseinfo/export').map((c) => JSON.parse(c.body))
      assert.equal(exports[0].selections, undefined)
      assert.match(exports[1].selections, /^\d+$/)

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
  ]
]

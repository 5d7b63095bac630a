// The labour-contract screen as an HR clerk uses it, against the test host on
// the run's copy of the shipped database. Every flow works on people whose
// numbers start with "K" and removes them (and so their contracts) first, so
// the three lists hold only the flow's own contracts.
import assert from 'node:assert/strict'
import { existsSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { adminPassword, begin, call, confirmBox, dialog, png, switchUser, waitMessage, writeFile, writeWorkbook } from './session.mjs'
import {
  addPeople,
  columnTexts,
  downloaded,
  exactRow as rowOf,
  importFile,
  menuEntry,
  person,
  personnel as labor,
  pickOption,
  removePeople,
  setDate,
  settled
} from './personnel-support.mjs'

const nbsp = (n) => '\u00a0'.repeat(n)

// A local date n days from now, as the date fields write it.
const dayText = (n, now = Date.now()) => new Date(now + n * 86400000).toLocaleDateString('sv-SE')

const attachmentFolder = () => join(process.env.TESTHOST_APP_DIR, 'upFiles', 'labor')
const storedAttachments = (stem) => (existsSync(attachmentFolder()) ? readdirSync(attachmentFolder()).filter((f) => f.startsWith(stem)) : [])

async function fresh(t, people) {
  await removePeople(t, 'K')
  return addPeople(t, people.map(([bid, name, fields]) => person(bid, name, fields)))
}

// Adds contracts through the routes and answers their ids by number.
async function addContracts(t, contracts) {
  const ids = {}
  for (const [bid, contractNumber, expiryDate, fields = {}] of contracts) {
    const contract = { bid, contractNumber, signDate: '2024-01-01', effectiveDate: '2024-01-01', expiryDate, salary: 5000, fileList: [], ...fields }
    const answer = await call(t, 'POST:/rsda/labor/addLabors', contract)
    assert.equal(answer.code, 200, contractNumber + ': ' + JSON.stringify(answer))
    const rows = (await call(t, 'GET:/rsda/labor/list', { pageNum: 1, pageSize: 10, seachModle: 2, contractNumber })).rows
    ids[contractNumber] = rows[0].id
  }
  return ids
}

async function ok(t, route, body) {
  const answer = await call(t, route, body)
  assert.equal(answer.code, 200, route + ': ' + JSON.stringify(answer))
}

const applyRenewal = (t, contractId, bid, fields = {}) =>
  ok(t, 'POST:/rsda/labor/addLaborsRenewal', { contractId, bid, startDate: '2027-01-01', endDate: '2029-12-31', newSalary: 6000, comments: '续签', ...fields })
const reviewRenewal = (t, contractId, result, newNumber = '') =>
  ok(t, 'POST:/rsda/labor/approvalLaborsRenewal', { contractId, newNumber, renewalDate: dayText(0), approvedBy: '王审核', approvedComments: '', result })
const applyTermination = (t, contractId, fields = {}) =>
  ok(t, 'POST:/rsda/labor/addLaborsTermination', {
    contractId,
    terminationType: '协商解除',
    reason: '双方协商一致',
    applicationDate: dayText(0),
    terminationDate: dayText(30),
    remarks: '',
    status: '待审批',
    ...fields
  })

async function openLabor(t) {
  await t.goto('#/files/labor')
  const screen = t.page.locator('.labor-screen')
  await screen.locator('.contract-table').waitFor()
  await settled(t)
  return screen
}

async function openTab(t, screen, caption, tableClass) {
  await screen.locator(`.el-tabs__item:has-text("${caption}")`).click()
  const tab = screen.locator('.el-tab-pane:visible')
  await tab.locator('.' + tableClass + ' .el-table__body').waitFor()
  await settled(t)
  return tab
}

// What a select shows as chosen.
async function shownChoice(scope, cls) {
  return (await scope.locator(`.${cls} .el-select__placeholder`).first().textContent()).trim()
}

async function messageKind(t, text) {
  const message = t.page.locator('.el-message', { hasText: text }).first()
  await message.waitFor()
  const cls = await message.getAttribute('class')
  return ['success', 'warning', 'error', 'info'].find((k) => cls.includes('el-message--' + k))
}

async function select(scope, text) {
  await rowOf(scope, text).locator('.el-checkbox').first().click()
}

// The print preview of a tab's report: the texts of its table's cells and its elements.
async function printPreview(t, tab, entry = '打印当前页数据记录', settings = null) {
  await menuEntry(t, tab, 'menu-print', entry)
  const dlg = dialog(t, '打印设置')
  await dlg.waitFor()
  if (settings) await settings(dlg)
  await dlg.locator('button:has-text("确 定")').click()
  const box = t.page.locator('#vue-print-next-previewBox')
  await box.waitFor({ state: 'visible' })
  await box.locator('.corvex-preview-close').waitFor()
  const sheet = t.page.frameLocator('#vue-print-next-previewBox iframe')
  await sheet.locator('table').waitFor()
  const shown = {
    title: (await sheet.locator('.report-title').textContent()).trim(),
    heads: await sheet.locator('th').allTextContents(),
    cells: await sheet.locator('td').allTextContents(),
    bold: await sheet.locator('tbody b').count()
  }
  await box.locator('.corvex-preview-close').click()
  await box.waitFor({ state: 'hidden' })
  return shown
}

async function uploadAttachment(dlg, path) {
  const done = await dlg.locator('.el-upload-list__item.is-success').count()
  await dlg.locator('.contract-attachments input[type=file]').setInputFiles(path)
  await dlg.locator('.el-upload-list__item.is-success').nth(done).waitFor()
}

// The status of each contract number the visible table lists.
async function statuses(scope) {
  const numbers = await columnTexts(scope, '合同编号')
  const shown = await columnTexts(scope, '状态')
  return Object.fromEntries(numbers.map((n, i) => [n, shown[i]]).sort(([a], [b]) => (a < b ? -1 : 1)))
}

const entry = (dlg, name) => dlg.locator('.el-upload-list__item', { hasText: name })

export const tests = [
  [
    'labor: a contract with attachments is added, refused without a person or with an open one, edited, previewed and deleted',
    labor,
    async (t) => {
      // the desktop's opener stays out of the test
      const calls = await begin(t, { fake: (route) => (route === 'GET:/common/openFile' ? { code: 200, msg: '成功' } : undefined) })
      await fresh(t, [
        ['KA01', '张一', { department: '办公室', jobtitle: '文员' }],
        ['KA02', '李二'],
        ['KA03', '王三']
      ])
      const ids = await addContracts(t, [
        ['KA02', 'KA-2', dayText(-100)],
        ['KA03', 'KA-3', dayText(40)]
      ])
      await applyRenewal(t, ids['KA-3'], 'KA03')
      await reviewRenewal(t, ids['KA-3'], '通过', 'KA-3N')
      const screen = await openLabor(t)
      calls.length = 0
      assert.deepEqual(await statuses(screen), { 'KA-2': '已到期', 'KA-3': '已续签', 'KA-3N': '履行中' })

      await screen.locator('.toolbar button:has-text("新增")').click()
      const editor = dialog(t, '劳动合同信息录入')
      await editor.waitFor()
      await editor.locator('.field-employDate .el-form-item__label', { hasText: '入本单位时间' }).waitFor()
      const labels = await editor.locator('.record-person .el-form-item__label').allTextContents()
      assert.deepEqual(labels.slice(0, 3), ['编' + nbsp(5) + '号', '入本单位时间', '姓' + nbsp(5) + '名'])
      await t.page.waitForFunction(() => document.activeElement && document.activeElement.closest('.field-bid'))
      assert.ok(await editor.locator('.tip-person').isVisible(), 'no upload before a person is chosen')
      await editor.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请填写编号！')
      // a number typed without Enter loads nobody: refused even with every contract field filled
      await editor.locator('.field-bid input').fill('KA01')
      await editor.locator('.field-contractNumber input').fill('KA-1')
      for (const key of ['signDate', 'effectiveDate', 'expiryDate']) await setDate(editor, 'field-' + key, key === 'expiryDate' ? dayText(300) : dayText(-10))
      await editor.locator('button:has-text("确 定")').click()
      await waitMessage(t, '没有基础人员资料，无法保存劳动合同资料！')
      assert.ok(await t.page.evaluate(() => !!document.activeElement.closest('.field-bid')), 'the focus is back on the number')
      await editor.locator('.field-bid input').press('Enter')
      await t.page.waitForFunction(() => document.querySelector('.contract-edit-dialog .field-name input').value === '张一')
      // Esc, like a click outside, keeps what was typed
      await t.page.keyboard.press('Escape')
      await t.page.waitForTimeout(600)
      assert.ok(await editor.isVisible(), 'Esc leaves the dialog open')
      assert.equal(await editor.locator('.field-contractNumber input').inputValue(), 'KA-1')
      assert.equal(await editor.locator('.field-department input').inputValue(), '办公室')
      assert.equal(await editor.locator('.field-jobtitle input').inputValue(), '文员')

      // an executable is refused before it is sent; the allowed kinds go up at once
      await editor.locator('.contract-attachments input[type=file]').setInputFiles(writeFile('setup.exe', 'MZ'))
      await waitMessage(t, '不支持上传该类型的文件!')
      await t.page.waitForFunction(() => !document.querySelector('.contract-edit-dialog .el-upload-list__item'))
      const markup = '<b>加粗</b>\n第二行 <script>alert(1)</script>'
      const files = [writeFile('KA扫描件.png', png(20, 20, [200, 30, 30])), writeFile('KA照片.jpeg', png(10, 10, [0, 0, 200])), writeFile('KA说明.md', markup), writeFile('KA合同.docx', 'PK')]
      for (const file of files) await uploadAttachment(editor, file)
      await editor.locator('button:has-text("确 定")').click()
      await waitMessage(t, '劳动合同信息新增成功')
      // stays open and empty for the next contract
      await t.page.waitForFunction(
        () => document.querySelector('.contract-edit-dialog .field-contractNumber input').value === '' && !document.querySelector('.contract-edit-dialog .el-upload-list__item')
      )
      const added = calls.filter((c) => c.route === 'POST:/rsda/labor/addLabors').map((c) => JSON.parse(c.body))
      assert.equal(added.length, 1)
      assert.deepEqual(added[0].fileList.map((f) => f.name), ['KA扫描件.png', 'KA照片.jpeg', 'KA说明.md', 'KA合同.docx'])
      assert.ok(added[0].fileList.every((f) => f.url.startsWith('/upFiles/labor/KA')))

      // a second open contract of the same person is refused and the dialog keeps it
      await editor.locator('.field-bid input').fill('KA01')
      await editor.locator('.field-bid input').press('Enter')
      await t.page.waitForFunction(() => document.querySelector('.contract-edit-dialog .field-name input').value === '张一')
      await editor.locator('.field-contractNumber input').fill('KA-1B')
      for (const key of ['signDate', 'effectiveDate', 'expiryDate']) await setDate(editor, 'field-' + key, dayText(0))
      await editor.locator('button:has-text("确 定")').click()
      await waitMessage(t, '劳动合同列表里已经有编号为：KA01，状态为 “履行中” 或 “已到期” 的合同记录，保存失败！')
      assert.equal(await editor.locator('.field-contractNumber input').inputValue(), 'KA-1B')
      await t.screenshot('labor-open-contract-refused')
      await editor.locator('button:has-text("取 消")').click()
      await editor.waitFor({ state: 'hidden' })
      await settled(t)

      // the 修改 link only for contracts in force; a double-click edits an expired one
      assert.equal(await rowOf(screen, 'KA-1').locator('.row-edit').count(), 1)
      assert.equal(await rowOf(screen, 'KA-2').locator('.row-edit').count(), 0)
      await rowOf(screen, 'KA-2').dblclick()
      const edit = dialog(t, '修改劳动合同信息')
      await edit.waitFor()
      await t.page.waitForFunction(() => document.querySelector('.contract-edit-dialog .field-name input').value === '李二')
      assert.equal(await edit.locator('.field-bid input').getAttribute('readonly'), '')
      assert.ok(await edit.locator('.choose-person').isDisabled())
      await edit.locator('button:has-text("取 消")').click()
      await edit.waitFor({ state: 'hidden' })
      await rowOf(screen, 'KA-3').dblclick()
      await waitMessage(t, '合同编号 KA-3 的状态为"已续签"，不允许修改！')
      assert.equal(await t.page.locator('.el-dialog:visible').count(), 0)

      // the stored attachments: pictures and texts shown, a document opened, one removed
      await rowOf(screen, 'KA-1').locator('.row-edit').click()
      await edit.waitFor()
      await entry(edit, 'KA说明').waitFor()
      assert.equal(await edit.locator('.el-upload-list__item').count(), 4)
      await entry(edit, 'KA扫描件').locator('.el-upload-list__item-name').click()
      const picture = t.page.locator('.el-dialog:visible', { has: t.page.locator('.el-dialog__title', { hasText: 'KA扫描件' }) })
      await picture.waitFor()
      assert.match(await picture.locator('img').getAttribute('src'), /^data:image\/png;base64,iVBOR/)
      await picture.locator('.el-dialog__headerbtn').click()
      await entry(edit, 'KA照片').locator('.el-upload-list__item-name').click()
      const photo = t.page.locator('.el-dialog:visible', { has: t.page.locator('.el-dialog__title', { hasText: 'KA照片' }) })
      await photo.waitFor()
      assert.match(await photo.locator('img').getAttribute('src'), /^data:image\/jpeg;base64,/)
      await photo.locator('.el-dialog__headerbtn').click()
      await entry(edit, 'KA说明').locator('.el-upload-list__item-name').click()
      const text = t.page.locator('.attachment-text-dialog:visible')
      await text.waitFor()
      assert.equal(await text.locator('.attachment-text').textContent(), markup)
      assert.equal(await text.locator('.attachment-text *').count(), 0, 'markup stays text')
      await t.screenshot('labor-text-attachment')
      await text.locator('.el-dialog__headerbtn').click()
      calls.length = 0
      await entry(edit, 'KA合同').locator('.el-upload-list__item-name').click()
      await t.page.waitForFunction(() => ![...document.querySelectorAll('.el-loading-mask')].some((m) => m.offsetParent !== null))
      const opened = calls.filter((c) => c.route === 'GET:/common/openFile').map((c) => JSON.parse(c.body).filePath)
      assert.equal(opened.length, 1)
      assert.match(opened[0], /^\/upFiles\/labor\/KA合同_\d{14}\.docx$/)

      const photoFile = storedAttachments('KA照片')
      assert.equal(photoFile.length, 1)
      await entry(edit, 'KA照片').hover()
      await entry(edit, 'KA照片').locator('.el-icon--close').click()
      assert.equal(await confirmBox(t, '确定'), `确定要删除文件 "${photoFile[0]}" 吗？`)
      await waitMessage(t, '删除成功')
      await entry(edit, 'KA照片').waitFor({ state: 'detached' })
      assert.deepEqual(storedAttachments('KA照片'), [])
      await edit.locator('button:has-text("确 定")').click()
      await waitMessage(t, '劳动合同信息修改成功')
      await edit.waitFor({ state: 'hidden' })
      const stored = await call(t, 'GET:/rsda/labor/attachments/' + (await call(t, 'GET:/rsda/labor/list', { pageNum: 1, pageSize: 10, contractNumber: 'KA-1', seachModle: 2 })).rows[0].id)
      assert.equal(stored.data.length, 3)

      await rowOf(screen, 'KA-2').locator('.row-delete').click()
      assert.equal(await confirmBox(t), '确认要删除这条请劳动合同记录 (合同编号：KA-2，签订日期：2024-01-01) 吗？')
      await waitMessage(t, '删除成功！')
      await settled(t)
      assert.deepEqual(await statuses(screen), { 'KA-1': '履行中', 'KA-3': '已续签', 'KA-3N': '履行中' })
    }
  ],
  [
    'labor: the status refresh, a search merged into the query until 刷新, exports of the page, the chosen and all, the template, and imports',
    labor,
    async (t) => {
      const calls = await begin(t)
      const people = Array.from({ length: 11 }, (_, i) => {
        const n = String(i + 1).padStart(2, '0')
        return ['KB' + n, (i < 2 ? '赵' : '钱') + n, { department: i % 2 ? '车间' : '办公室' }]
      })
      // KB20 and KB21 hold no contract, for the imports
      await fresh(t, [...people, ['KB20', '孙20'], ['KB21', '孙21']])
      // listed in expiry order: KB01 to KB10 on the first page, KB11 on the second
      await addContracts(t, people.map(([bid], i) => [bid, 'KB-' + bid.slice(2), dayText(200 + i)]))
      const screen = (await openLabor(t)).locator('.contract-tab')
      assert.equal(await screen.locator('.el-pagination__total').textContent(), '共 11 条')

      await screen.locator('.toolbar button:has-text("更新合同状态")').click()
      const box = t.page.locator('.el-message-box').last()
      await box.waitFor()
      assert.equal((await box.locator('.el-message-box__title').textContent()).trim(), '提示')
      assert.equal(await confirmBox(t), '确定要更新所有合同的状态吗？（将自动检查到期日期并更新为"已到期"或"履行中"）')
      await waitMessage(t, '成功')
      await settled(t)

      const search = async (fill) => {
        await screen.locator('.toolbar button:has-text("查询")').click()
        const dlg = dialog(t, '劳动合同查询')
        await dlg.waitFor()
        await fill(dlg)
        await dlg.locator('button:has-text("查 询")').click()
        await dlg.waitFor({ state: 'hidden' })
        await settled(t)
      }
      await search((dlg) => dlg.locator('.field-name input').fill('赵'))
      assert.deepEqual((await columnTexts(screen, '编号')).sort(), ['KB01', 'KB02'])
      await search((dlg) => dlg.locator('.field-department input').fill('办公室'))
      assert.deepEqual(await columnTexts(screen, '编号'), ['KB01'])
      const sent = calls.filter((c) => c.route === 'GET:/rsda/labor/list').map((c) => JSON.parse(c.body)).at(-1)
      assert.deepEqual([sent.name, sent.department, sent.pageNum, sent.signDateBegin], ['赵', '办公室', 1, ''])
      await screen.locator('.toolbar button:has-text("刷新")').click()
      await settled(t)
      assert.equal(await screen.locator('.el-pagination__total').textContent(), '共 11 条')

      const page = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出当前页劳动合同信息资料'), /^contract_\d{13}\.xlsx$/)
      assert.deepEqual(page.rows[0], ['编号', '姓名', '合同编号', '合同类型', '签订日期', '生效日期', '到期日期', '基本工资', '特别条款', '状态'])
      assert.equal(page.columnA.length, 11, 'the header and the ten rows of the page')
      // two rows chosen on two pages
      await select(screen, 'KB-01')
      await screen.locator('.el-pager li:has-text("2")').click()
      await settled(t)
      await select(screen, 'KB-11')
      const chosen = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出所有或选中劳动合同信息资料'), /^contract_\d{13}\.xlsx$/)
      assert.deepEqual(chosen.columnA.slice(1).sort(), ['KB01', 'KB11'])
      await screen.locator('.toolbar button:has-text("刷新")').click()
      await settled(t)
      const all = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出所有或选中劳动合同信息资料'), /^contract_\d{13}\.xlsx$/)
      assert.equal(all.columnA.length, 12)
      const exports = calls.filter((c) => c.route === 'GET:/rsda/labor/export').map((c) => JSON.parse(c.body))
      assert.deepEqual(exports.map((e) => e.selections), [undefined, exports[1].selections, 'all'])
      assert.match(exports[1].selections, /^\d+,\d+$/)
      const template = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '查看Excel导入模板文件'), /^劳动合同资料导入模板\.xlsx$/)
      assert.equal(template.headerColours[0], 'FFFF0000')

      const head = ['编号', '合同编号', '签订日期', '生效日期', '到期日期']
      const refused = await importFile(
        t,
        screen,
        '导入Excel劳动合同信息资料',
        '劳动合同资料Excel导入',
        writeWorkbook('labor-bad.xlsx', [
          head,
          ['<b>K9</b>', 'N1', '2025-01-01', '2025-01-01', '2025-12-31'],
          [null, 'N2', '2025-01-01', '2025-01-01', '2025-12-31'],
          ['KB01', null, '2025-01-01', '2025-01-01', '2025-12-31'],
          ['KB03', 'N4', '2025-01-01', '2025-01-01', '2025-12-31'],
          ['KB20', 'N5', '2025-01-01', '2025-01-01', '2025-02-30']
        ])
      )
      assert.deepEqual(refused.lines, [
        '导入失败，共 5 条错误：',
        '1、第 2 行的编号在人员档案中不存在！',
        '2、第 3 行编号为空！',
        '3、第 4 行合同编号为空！',
        '4、第 5 行劳动合同列表里已经有编号为：KB03，状态为 “履行中” 或 “已到期” 的合同记录，保存失败！',
        '5、第 6 行的 到期日期 格式不正确！'
      ])
      assert.deepEqual(refused.elements, ['BR', 'BR', 'BR', 'BR', 'BR'])
      assert.equal(refused.colour, 'red')
      const twins = await importFile(
        t,
        screen,
        '导入Excel劳动合同信息资料',
        '劳动合同资料Excel导入',
        writeWorkbook('labor-twins.xlsx', [head, ['KB20', '<i>双</i>', '2025-01-01', '2025-01-01', '2025-12-31'], ['KB21', '<i>双</i>', '2025-01-01', '2025-01-01', '2025-12-31']])
      )
      assert.deepEqual(twins.lines, ['导入失败，合同编号重复：', "第 3 行的合同编号 '<i>双</i>' 在Excel中重复"])
      assert.deepEqual(twins.elements, ['BR'])
      const good = await importFile(t, screen, '导入Excel劳动合同信息资料', '劳动合同资料Excel导入', writeWorkbook('labor-good.xlsx', [head, ['KB20', 'KB-NEW', '2025-01-01', '2025-01-01', dayText(100)]]))
      assert.deepEqual(good.lines, ['导入成功，共 1 条数据'])
      assert.equal(good.colour, '')
      assert.ok((await columnTexts(screen, '合同编号')).includes('KB-NEW'), 'the list reloads')
    }
  ],
  [
    'labor: renewal requests for one and several contracts, an edit, reviews single and batch, and a refused 通过 of a renewed contract',
    labor,
    async (t) => {
      const calls = await begin(t)
      await fresh(t, [['KC01', '孙一'], ['KC02', '孙二'], ['KC03', '孙三'], ['KC04', '孙四'], ['KC05', '孙五']])
      const ids = await addContracts(t, [
        ['KC01', 'KC-1', dayText(10)],
        ['KC02', 'KC-2', dayText(20)],
        ['KC03', 'KC-3', dayText(60)],
        ['KC04', 'KC-4', dayText(15)],
        ['KC05', 'KC-5', dayText(25)]
      ])
      await applyRenewal(t, ids['KC-2'], 'KC02')
      await applyTermination(t, ids['KC-4'])
      await ok(t, 'POST:/rsda/labor/approveLaborsTermination', { contractId: ids['KC-4'], approvedBy: '王', approvedDate: dayText(0), status: 'approved' })
      // renewed, then its request put back to 协商中
      await applyRenewal(t, ids['KC-5'], 'KC05')
      await reviewRenewal(t, ids['KC-5'], '通过', 'KC-5N')
      await reviewRenewal(t, ids['KC-5'], '协商中')
      const screen = await openLabor(t)
      const tab = await openTab(t, screen, '劳动合同续签', 'renewal-table')
      assert.equal(await shownChoice(tab, 'time-range'), '即将到期(30天内)')
      assert.equal(JSON.parse(calls.filter((c) => c.route === 'GET:/rsda/labor/listLaborsRenewal').at(-1).body).filterTimeRange, 'expiring-soon')
      assert.ok(!(await columnTexts(tab, '合同编号')).includes('KC-3'), 'sixty days out is not soon')
      await pickOption(t, tab, 'toolbar', '全部')
      await settled(t)
      const links = async (number) => rowOf(tab, number).locator('.el-table__cell:last-child button').allTextContents()
      assert.deepEqual(await links('KC-1'), ['续签申请'])
      assert.ok(!(await columnTexts(tab, '合同编号')).includes('KC-4'), 'a terminated contract is not offered')
      assert.deepEqual(await links('KC-2'), ['修改', '审核'])
      assert.deepEqual(await links('KC-5'), ['修改', '审核'])
      const days = (await rowOf(tab, 'KC-1').locator('.el-tag').first().textContent()).trim()
      assert.match(days, /^(9|10|11) 天$/)
      assert.ok((await rowOf(tab, 'KC-1').locator('.el-tag').first().getAttribute('class')).includes('el-tag--warning'))

      // two chosen: the one applied for drops out, the other goes to the dialog for several
      for (const n of ['KC-2', 'KC-1']) await select(tab, n)
      await tab.locator('.toolbar button:has-text("合同续签申请")').click()
      await waitMessage(t, '以下合同编号已申请过续签：KC-2，无需再次申请')
      const several = dialog(t, '合同续签批量申请')
      await several.waitFor()
      assert.deepEqual(await columnTexts(several, '合同编号'), ['KC-1'])
      await several.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请填写新起始日期！')
      await setDate(several, 'field-startDate', '2027-02-01')
      await setDate(several, 'field-endDate', '2027-01-31')
      await several.locator('button:has-text("确 定")').click()
      await waitMessage(t, '新结束日期必须晚于新起始日期！')
      await setDate(several, 'field-endDate', '2027-02-01')
      await several.locator('button:has-text("确 定")').click()
      await waitMessage(t, '批量劳动合同续签申请提交成功')
      await several.waitFor({ state: 'hidden' })
      await settled(t)
      assert.equal(await tab.locator('.el-checkbox.is-checked').count(), 0, 'the selection is cleared')

      await rowOf(tab, 'KC-3').locator('.row-apply').click()
      const single = dialog(t, '合同续签申请')
      await single.waitFor()
      assert.match(await single.locator('.row-facts').textContent(), /KC03.*KC-3/s)
      await setDate(single, 'field-startDate', '2027-03-01')
      await setDate(single, 'field-endDate', '2030-02-28')
      await single.locator('.field-comments textarea').fill('同意续签')
      await single.locator('button:has-text("确 定")').click()
      await waitMessage(t, '劳动合同续签申请提交成功')
      await settled(t)
      await rowOf(tab, 'KC-3').locator('.row-edit').click()
      const change = dialog(t, '修改合同续签申请信息')
      await change.waitFor()
      assert.equal(await change.locator('.field-startDate input').inputValue(), '2027-03-01')
      await change.locator('.field-comments textarea').fill('改为三年')
      await change.locator('button:has-text("确 定")').click()
      await waitMessage(t, '劳动合同续签申请修改成功')
      await settled(t)
      assert.equal(await rowOf(tab, 'KC-3').locator('td').nth(12).textContent(), '改为三年')

      await rowOf(tab, 'KC-3').locator('.row-review').click()
      const review = dialog(t, '合同续签审核')
      await review.waitFor()
      assert.equal(await review.locator('.field-renewalDate input').inputValue(), dayText(0))
      await review.locator('.field-approvedBy input').fill('周经理')
      await review.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请填写新合同编号！')
      await review.locator('.field-newNumber input').fill('KC-3N')
      await review.locator('button:has-text("确 定")').click()
      await waitMessage(t, '合同续签审核成功')
      await settled(t)

      // a batch review renews both, each successor under the old number + "_New"
      await select(tab, 'KC-1')
      await select(tab, 'KC-2')
      await tab.locator('.toolbar button:has-text("审核")').click()
      const batch = dialog(t, '批量合同续签审核')
      await batch.waitFor()
      assert.equal(await batch.locator('.field-newNumber').count(), 0)
      await batch.locator('.field-approvedBy input').fill('周经理')
      await batch.locator('button:has-text("确 定")').click()
      await waitMessage(t, '批量合同续签审核成功')
      await settled(t)

      // a renewed contract whose request reads 协商中 cannot be passed again
      await rowOf(tab, 'KC-5').locator('.row-review').click()
      await review.waitFor()
      await review.locator('.field-approvedBy input').fill('周经理')
      await review.locator('.field-newNumber input').fill('KC-5X')
      await review.locator('button:has-text("确 定")').click()
      await waitMessage(t, '合同编号 KC-5 的状态为“已续签”，不能审核续签！')
      assert.ok(await review.isVisible(), 'the dialog stays open')
      assert.equal(await review.locator('.field-newNumber input').inputValue(), 'KC-5X')
      await t.screenshot('labor-renewal-refused')
      await review.locator('button:has-text("取 消")').click()

      await screen.locator('.el-tabs__item:has-text("劳动合同列表")').click()
      await settled(t)
      const statusOf = await statuses(screen.locator('.contract-tab'))
      assert.deepEqual(
        ['KC-1', 'KC-1_New', 'KC-2', 'KC-2_New', 'KC-3', 'KC-3N', 'KC-4', 'KC-5', 'KC-5N'].map((n) => statusOf[n]),
        ['已续签', '履行中', '已续签', '履行中', '已续签', '履行中', '已终止', '已续签', '履行中']
      )
    }
  ],
  [
    'labor: termination requests through the chooser, the duplicate refused, edits, approvals and rejections single and batch, the template and the import',
    labor,
    async (t) => {
      await begin(t)
      const people = Array.from({ length: 9 }, (_, i) => ['KD0' + (i + 1), '吴' + (i + 1)])
      await fresh(t, people)
      const ids = await addContracts(t, people.map(([bid]) => [bid, 'KD-' + bid.slice(3), dayText(100)]))
      for (const n of [2, 3, 4, 5, 6, 7, 8]) await applyTermination(t, ids['KD-' + n], { reason: '原因' + n })
      const screen = await openLabor(t)
      const tab = await openTab(t, screen, '劳动合同终止', 'termination-table')
      assert.equal(await shownChoice(tab, 'status-filter'), '待审批')

      await tab.locator('.toolbar button:has-text("合同终止申请")').click()
      const chooser = dialog(t, '选择合同')
      await chooser.waitFor()
      const offered = await columnTexts(chooser, '合同编号')
      assert.ok(offered.includes('KD-1') && offered.includes('KD-9'))
      await rowOf(chooser, 'KD-1').click()
      await chooser.waitFor({ state: 'hidden' })
      const request = dialog(t, '合同终止申请')
      assert.match(await request.locator('.row-facts').textContent(), /KD01.*KD-1/s)
      assert.equal(await request.locator('.field-applicationDate input').inputValue(), dayText(0))
      await request.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请选择或填写终止类型！')
      await pickOption(t, request, 'field-terminationType', '协商解除')
      await pickOption(t, request, 'field-reason', '个人原因离职')
      await request.locator('button:has-text("确 定")').click()
      await waitMessage(t, '合同终止申请提交成功')
      await request.waitFor({ state: 'hidden' })
      await settled(t)
      await tab.locator('.toolbar button:has-text("合同终止申请")').click()
      await chooser.waitFor()
      await rowOf(chooser, 'KD-1').click()
      await pickOption(t, request, 'field-terminationType', '裁员')
      await pickOption(t, request, 'field-reason', '经济性裁员')
      await request.locator('button:has-text("确 定")').click()
      await waitMessage(t, '该合同已存在终止申请记录，不允许重复提交！')
      assert.ok(await request.isVisible())
      await request.locator('button:has-text("取 消")').click()

      await rowOf(tab, 'KD-2').locator('.row-edit').click()
      const edit = dialog(t, '修改合同终止申请')
      await edit.waitFor()
      assert.equal(await shownChoice(edit, 'field-reason'), '原因2')
      await edit.locator('.field-remarks textarea').fill('改过')
      await edit.locator('button:has-text("确 定")').click()
      await waitMessage(t, '合同终止申请记录修改成功')
      await settled(t)

      await rowOf(tab, 'KD-2').locator('.row-approve').click()
      assert.equal(await confirmBox(t), '确认批准该合同终止申请吗？')
      const approval = dialog(t, '合同终止申请审批')
      await approval.waitFor()
      await t.page.waitForFunction(() => !!document.activeElement.closest('.field-approvedBy'))
      assert.equal(await approval.locator('.field-approvedDate input').inputValue(), dayText(0))
      await approval.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请填写审批人！')
      await approval.locator('.field-approvedBy input').fill('郑主管')
      await approval.locator('button:has-text("确 定")').click()
      await waitMessage(t, '合同终止申请审批成功')
      await settled(t)

      await rowOf(tab, 'KD-3').locator('.row-reject').click()
      assert.equal(await confirmBox(t), '确认拒绝该合同终止申请吗？')
      const rejection = dialog(t, '合同终止申请拒绝')
      await rejection.waitFor()
      await rejection.locator('.field-approvedBy input').fill('郑主管')
      await rejection.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请填写拒绝理由！')
      await rejection.locator('.field-remarks textarea').fill('<b>不同意</b>')
      await rejection.locator('button:has-text("确 定")').click()
      await waitMessage(t, '合同终止申请拒绝成功')
      await settled(t)

      // a batch approval of three whose last contract went meanwhile
      for (const n of ['KD-1', 'KD-4', 'KD-5']) await select(tab, n)
      await tab.locator('.toolbar button:has-text("批准")').click()
      assert.equal(await confirmBox(t), '确认批准选中的 3 条合同终止申请吗？')
      const batchApproval = dialog(t, '合同终止申请批量审批')
      await batchApproval.waitFor()
      await ok(t, 'DELETE:/rsda/labor/' + ids['KD-5'])
      await batchApproval.locator('.field-approvedBy input').fill('郑主管')
      await batchApproval.locator('button:has-text("确 定")').click()
      assert.equal(await messageKind(t, '成功审批 2 条记录，失败 1 条'), 'warning')
      await batchApproval.waitFor({ state: 'hidden' })
      await settled(t)

      // a batch rejection with one failing row is a warning, not a success
      for (const n of ['KD-6', 'KD-7', 'KD-8']) await select(tab, n)
      await tab.locator('.toolbar button:has-text("拒绝")').click()
      assert.equal(await confirmBox(t), '确认拒绝选中的 3 条合同终止申请吗？')
      const batchRejection = dialog(t, '批量拒绝合同终止申请（共 3 条）')
      await batchRejection.waitFor()
      assert.ok((await batchRejection.locator('button.confirm').getAttribute('class')).includes('el-button--danger'))
      await ok(t, 'DELETE:/rsda/labor/' + ids['KD-8'])
      await batchRejection.locator('.field-approvedBy input').fill('郑主管')
      await batchRejection.locator('.field-remarks textarea').fill('暂缓')
      await batchRejection.locator('button:has-text("确 定")').click()
      assert.equal(await messageKind(t, '批量拒绝完成！成功：2 条，失败：1 条'), 'warning')
      await batchRejection.waitFor({ state: 'hidden' })
      await settled(t)

      await pickOption(t, tab, 'toolbar', '全部')
      await settled(t)
      assert.deepEqual(await statuses(tab), {
        'KD-1': '已批准',
        'KD-2': '已批准',
        'KD-3': '已拒绝',
        'KD-4': '已批准',
        'KD-6': '已拒绝',
        'KD-7': '已拒绝'
      })
      assert.equal(await rowOf(tab, 'KD-3').locator('td').nth(12).textContent(), '<b>不同意</b>')
      // approved requests end their contracts; a double-click on one is refused
      await rowOf(tab, 'KD-2').dblclick()
      await waitMessage(t, '已批准的记录不能被修改！')
      const contracts = (await call(t, 'GET:/rsda/labor/list', { pageNum: 1, pageSize: 20, bid: 'KD', seachModle: 1 })).rows
      assert.deepEqual(Object.fromEntries(contracts.map((c) => [c.contractNumber, c.status]))['KD-2'], '已终止')

      const template = await downloaded(t, () => menuEntry(t, tab, 'menu-excel', '查看Excel导入模板文件'), /^合同终止申请资料导入模板\.xlsx$/)
      assert.deepEqual(template.rows[0].slice(0, 3), ['编号', '姓名', '合同编号'])
      const head = ['编号', '姓名', '合同编号', '终止类型', '终止原因', '申请日期', '终止生效日期', '备注']
      const refused = await importFile(
        t,
        tab,
        '导入Excel合同终止申请资料',
        '合同终止申请资料Excel导入',
        writeWorkbook('termination-bad.xlsx', [head, ['KD09', null, 'KD-9', '裁员', null, '2025-06-01', '2025-06-02']])
      )
      assert.deepEqual(refused.lines, ['导入失败，共 1 条错误：', '1、第 2 行终止原因为空！'])
      const imported = await importFile(
        t,
        tab,
        '导入Excel合同终止申请资料',
        '合同终止申请资料Excel导入',
        writeWorkbook('termination-good.xlsx', [head, ['KD09', null, 'KD-9', '裁员', '经济性裁员', '2025-06-01', '2025-06-02']])
      )
      assert.deepEqual(imported.lines, ['导入成功，共 1 条数据'])
      assert.ok((await columnTexts(tab, '合同编号')).includes('KD-9'))
    }
  ],
  [
    'labor: each tab’s report print shows markup as text; the renewal settings land under its own two keys',
    labor,
    async (t) => {
      await begin(t)
      await fresh(t, [['KE01', '冯一']])
      const ids = await addContracts(t, [['KE01', 'KE-<b>1</b>', dayText(20), { specialTerms: '<i>约定</i>' }]])
      await applyRenewal(t, ids['KE-<b>1</b>'], 'KE01', { comments: '<b>意见</b>' })
      await applyTermination(t, ids['KE-<b>1</b>'], { reason: '<b>原因</b>' })
      const screen = await openLabor(t)
      const contracts = await printPreview(t, screen.locator('.contract-tab'))
      assert.equal(contracts.title, '劳动合同报表')
      assert.ok(contracts.cells.includes('KE-<b>1</b>') && contracts.cells.includes('<i>约定</i>'))
      assert.equal(contracts.bold, 0)
      const contractSettings = await t.page.evaluate(() => localStorage.getItem('labor-print-settings'))

      const renewal = await openTab(t, screen, '劳动合同续签', 'renewal-table')
      await menuEntry(t, renewal, 'menu-print', '打印选中的数据记录')
      await waitMessage(t, '还没有选择要打印的数据记录！请先选择。')
      const shown = await printPreview(t, renewal, '打印当前页数据记录', async (dlg) => {
        await dlg.locator('.el-radio:has-text("横向")').click()
        await dlg.locator('.el-tabs__item:has-text("打印的列设置")').click()
        await dlg.locator('.el-checkbox:has-text("审核意见")').click()
      })
      assert.equal(shown.title, '劳动合同续签报表')
      assert.ok(shown.cells.includes('<b>意见</b>'))
      assert.ok(!shown.heads.includes('审核意见') && shown.heads.includes('剩余天数'))
      const stored = await t.page.evaluate(() => ({
        settings: JSON.parse(localStorage.getItem('labor-print-settings-renewal')),
        columns: JSON.parse(localStorage.getItem('labor-print-col-settings-renewal')),
        contract: localStorage.getItem('labor-print-settings'),
        prefixed: Object.keys(localStorage).filter((k) => k.startsWith('labor-print'))
      }))
      assert.equal(stored.settings.orientation, 'landscape')
      assert.equal(stored.columns.find((c) => c.fieldName === 'approvedComments').isShow, false)
      assert.equal(stored.contract, contractSettings, 'the contract report keeps its own settings')
      assert.deepEqual(stored.prefixed.sort(), ['labor-print-col-settings', 'labor-print-col-settings-renewal', 'labor-print-settings', 'labor-print-settings-renewal'])

      const termination = await openTab(t, screen, '劳动合同终止', 'termination-table')
      const ended = await printPreview(t, termination)
      assert.equal(ended.title, '劳动合同终止报表')
      assert.ok(ended.cells.includes('<b>原因</b>'))
      assert.equal(ended.bold, 0)
      await t.screenshot('labor-termination-tab')
    }
  ],
  [
    'labor: before 08:00 local time the dialogs start on the local day',
    { ...labor, clock: { now: '2025-06-15 07:30:00', timeZone: 'Asia/Shanghai' } },
    async (t) => {
      await begin(t)
      assert.equal(await t.page.evaluate(() => new Date().toLocaleDateString('zh-CN')), '2025/6/15')
      await fresh(t, [['KF01', '陈一'], ['KF02', '陈二']])
      const ids = await addContracts(t, [
        ['KF01', 'KF-1', '2025-06-25'],
        ['KF02', 'KF-2', '2025-12-31']
      ])
      await applyRenewal(t, ids['KF-1'], 'KF01')
      await applyTermination(t, ids['KF-2'], { applicationDate: '2025-06-01', terminationDate: '2025-06-30' })
      const screen = await openLabor(t)
      const renewal = await openTab(t, screen, '劳动合同续签', 'renewal-table')
      await rowOf(renewal, 'KF-1').locator('.row-review').click()
      const review = dialog(t, '合同续签审核')
      await review.waitFor()
      assert.equal(await review.locator('.field-renewalDate input').inputValue(), '2025-06-15')
      await review.locator('button:has-text("取 消")').click()

      const termination = await openTab(t, screen, '劳动合同终止', 'termination-table')
      await termination.locator('.toolbar button:has-text("合同终止申请")').click()
      const chooser = dialog(t, '选择合同')
      await chooser.waitFor()
      const request = dialog(t, '合同终止申请')
      assert.deepEqual(
        [await request.locator('.field-applicationDate input').inputValue(), await request.locator('.field-terminationDate input').inputValue()],
        ['2025-06-15', '2025-06-15']
      )
      await chooser.locator('button:has-text("取 消")').click()
      await request.waitFor({ state: 'hidden' })
      await rowOf(termination, 'KF-2').locator('.row-approve').click()
      await confirmBox(t)
      const approval = dialog(t, '合同终止申请审批')
      await approval.waitFor()
      assert.equal(await approval.locator('.field-approvedDate input').inputValue(), '2025-06-15')
    }
  ],
  [
    'labor: a user whose role lacks the renewal review is refused before any dialog',
    labor,
    async (t) => {
      const calls = await begin(t)
      await fresh(t, [['KG01', '褚一']])
      const ids = await addContracts(t, [['KG01', 'KG-1', dayText(10)]])
      await applyRenewal(t, ids['KG-1'], 'KG01')
      const viewer = { userName: 'laborclerk', nickName: '合同专员', password: 'Clerk#2026' }
      const roleName = '合同续签专员'
      const menus = (await call(t, 'GET:/system/menu/list')).data
      const byPerm = (perm) => menus.find((m) => m.perms === perm).menuId
      for (const r of (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows || []) await call(t, 'DELETE:/system/role/' + r.roleId)
      const menuIds = [1, 201, byPerm('files:renewal:list'), byPerm('files:renewal:apply')]
      await ok(t, 'POST:/system/role', { roleName, roleSort: 5, status: '0', menuIds, menuCheckStrictly: true })
      const role = (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows[0]
      for (const u of (await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: viewer.userName })).rows || []) await call(t, 'DELETE:/system/user/' + u.userId)
      await ok(t, 'POST:/system/user', { ...viewer, status: '0', roleIds: [role.roleId] })
      try {
        await switchUser(t, viewer.userName, viewer.password)
        const screen = await openLabor(t)
        const tab = await openTab(t, screen, '劳动合同续签', 'renewal-table')
        assert.deepEqual(await columnTexts(tab, '合同编号'), ['KG-1'])
        calls.length = 0
        await rowOf(tab, 'KG-1').locator('.row-review').click()
        await waitMessage(t, '您没有权限操作该功能！请联系管理员进行授权。')
        await select(tab, 'KG-1')
        await tab.locator('.toolbar button:has-text("审核")').click()
        await t.page.locator('.el-message .el-message__content', { hasText: '您没有权限操作该功能！请联系管理员进行授权。' }).nth(1).waitFor()
        assert.equal(await t.page.locator('.el-dialog:visible, .el-message-box:visible').count(), 0, 'nothing opens')
        assert.deepEqual(calls.map((c) => c.route), ['GET:/common/getMenuRoleByUserId', 'GET:/common/getMenuRoleByUserId'])
        await t.screenshot('labor-review-refused')
        // and the program refuses the review itself
        assert.deepEqual(await call(t, 'POST:/rsda/labor/approvalLaborsRenewal', { contractId: ids['KG-1'], newNumber: 'X', renewalDate: dayText(0), approvedBy: 'x', result: '通过' }), {
          code: 403,
          msg: '当前操作没有权限'
        })
      } finally {
        await call(t, 'POST:/login', { username: 'admin', password: adminPassword })
        for (const u of (await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: viewer.userName })).rows || []) await call(t, 'DELETE:/system/user/' + u.userId)
        await call(t, 'DELETE:/system/role/' + role.roleId)
        await removePeople(t, 'K')
      }
    }
  ]
]

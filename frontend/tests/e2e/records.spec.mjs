// The personnel sub-record screens (injuries, leave, certificates, party fees,
// training and position details) as an HR clerk uses them, against the test
// host on the run's copy of the shipped database. The paths the six share run
// once over the table of screens; each flow works on people whose numbers
// start with "S" and on training numbers starting "ST-", and removes them first.
import assert from 'node:assert/strict'
import { existsSync, readdirSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { adminPassword, begin, call, confirmBox, dialog, png, switchUser, waitMessage, writeFile, writeWorkbook } from './session.mjs'
import {
  addPeople,
  columnTexts,
  downloaded,
  exactRow,
  grant,
  importFile,
  menuEntry,
  person,
  personnel as records,
  pickOption,
  printPreview,
  removePeople,
  setDate,
  settled
} from './personnel-support.mjs'

// ---- the table of screens ----

const fill = (d, key, text) => d.locator(`.field-${key} input`).first().fill(text)

// Types a new entry into a select that takes typed values.
async function typeChoice(t, d, key, text) {
  await d.locator(`.field-${key} .el-select`).first().click()
  await t.page.keyboard.type(text)
  await t.page.keyboard.press('Enter')
}

// For each screen: its dialog titles and success texts, the route that adds
// a record, the record n the flows make (its `text` field tells the records
// apart in the list under `caption`), how the dialog fills record n in, the
// two delete questions, the Excel menu and its files, a workbook refused with
// the lines of its result and one imported, and the report's title.
const screens = [
  {
    key: 'occupationInjury',
    titles: ['工伤情况信息录入', '修改工伤情况信息'],
    saved: ['工伤情况信息新增成功', '工伤情况信息修改成功'],
    add: 'addOccupationInjury',
    text: 'injuryPlace',
    caption: '受伤地点',
    record: (n, text) => ({ bid: 'S01', injuryDate: `2026-04-1${n} 09:00:00`, injuryPlace: text, accidentSummary: '扭伤', fileList: [] }),
    async fill(t, d, n, text) {
      await setDate(d, 'field-injuryDate', `2026-04-1${n} 09:00:00`)
      await fill(d, 'injuryPlace', text)
      await fill(d, 'accidentSummary', '扭伤')
    },
    deleteOne: (n, text) => `确认要删除这条工伤情况记录 (受伤时间：2026-04-1${n} 09:00:00，受伤地点：${text}) 吗？`,
    deleteMany: (count) => `确认删除选中的工伤情况记录吗？共 ${count} 条。`,
    excel: ['工伤情况资料', '工伤情况资料', /^occupationInjury_\d{13}\.xlsx$/],
    refused: [
      ['编号', '受伤时间', '受伤地点', '事故简述'],
      [null, '2026-04-12 13:55:37', '厂区', '摔伤'],
      ['S01', '2026-04-12 13:55:37', '<b>厂区</b>', null]
    ],
    refusedLines: ['1、第 2 行的编号为空', '2、第 3 行的事故简述为空'],
    imported: [['编号', '受伤时间', '受伤地点', '事故简述'], ['S01', '2026-04-12 13:55:37', 'S导入', '摔伤']],
    report: '工伤情况报表'
  },
  {
    key: 'leave',
    titles: ['请销假情况信息录入', '修改请销假情况信息'],
    saved: ['请销假情况信息新增成功', '请销假情况信息修改成功'],
    add: 'addLeave',
    text: 'leaveReason',
    caption: '请假原因',
    record: (n, text) => ({ bid: 'S01', leaveType: '病假', leaveStartDate: '2026-05-01', leaveEndDate: '2026-05-03', calculatedDays: 3, leaveReason: text, currentStatus: '已批准', fileList: [] }),
    async fill(t, d, n, text) {
      await fill(d, 'leaveReason', text)
      await pickOption(t, d, 'field-leaveType', '病假')
      await setDate(d, 'field-leaveStartDate', '2026-05-01')
      await setDate(d, 'field-leaveEndDate', '2026-05-03')
    },
    deleteOne: (n, text) => `确认要删除这条请销假情况记录 (请假原因：${text}，假期类型：病假) 吗？`,
    deleteMany: (count) => `确认删除选中的请销假情况记录吗？共 ${count} 条。`,
    excel: ['请销假情况资料', '请销假情况资料', /^leave_\d{13}\.xlsx$/],
    refused: [
      ['编号', '起始时间', '结束时间', '请假原因'],
      [null, '2026-04-10', '2026-04-17', '<b>流感</b>'],
      ['S01', '2026-04-10', null, '流感']
    ],
    refusedLines: ['1、第 2 行的编号为空', '2、第 3 行的结束时间为空'],
    imported: [['编号', '起始时间', '结束时间', '请假原因'], ['S01', '2026-04-10', '2026-04-17', 'S导入']],
    report: '请销假情况报表'
  },
  {
    key: 'certificate',
    titles: ['证件信息录入', '修改证件信息'],
    saved: ['证件信息新增成功', '证件信息修改成功'],
    add: 'addCertificate',
    text: 'cName',
    caption: '证件名称',
    record: (n, text) => ({ bid: 'S01', cName: text, fileList: [], certificateReviews: [] }),
    fill: (t, d, n, text) => fill(d, 'cName', text),
    deleteOne: (n, text) => `确认要删除这条证件信息记录 (证件名称：${text}) 吗？`,
    deleteMany: (count) => `确认删除选中的证件信息记录吗？共 ${count} 条。`,
    excel: ['证件信息资料', '证件信息资料', /^certificate_\d{13}\.xlsx$/],
    refused: [
      ['编号', '证件名称'],
      ['S99', '<b>证</b>'],
      ['S01', null]
    ],
    refusedLines: ['1、第 2 行的编号在人员档案中不存在！', '2、第 3 行的证件名称为空'],
    imported: [['编号', '证件名称'], ['S01', 'S导入']],
    report: '证件资料报表',
    plainDefaults: true
  },
  {
    key: 'partyFee',
    titles: ['党费信息录入', '修改党费信息'],
    saved: ['党费信息新增成功', '党费信息修改成功'],
    add: 'addPartyFee',
    text: 'remarks',
    caption: '备注',
    record: (n, text, amountPaid = 100) => ({ bid: 'S01', feeStartDate: '2026-01-01', feeEndDate: '2026-12-31', amountPaid, paymentDate: `2026-02-0${n}`, remarks: text }),
    async fill(t, d, n, text) {
      await setDate(d, 'field-feeStartDate', '2026-01-01')
      await setDate(d, 'field-feeEndDate', '2026-12-31')
      await fill(d, 'amountPaid', '100')
      await setDate(d, 'field-paymentDate', `2026-02-0${n}`)
      await fill(d, 'remarks', text)
    },
    deleteOne: (n) => `确认要删除该党费信息 (缴费人员：孙一，缴费日期：2026-02-0${n}) 吗？`,
    deleteMany: (count) => `确认删除选中的党费信息吗？共 ${count} 项。`,
    excel: ['党费信息', '党费信息', /^partyFee_\d{13}\.xlsx$/, '党费信息导入模板.xlsx', '导入Excel党费信息资料'],
    refused: [
      ['编号', '缴费周期起始日', '缴费周期截止日', '缴费金额', '缴费日期', '备注'],
      [null, '2025-01-01', '2025-12-31', 100, '2025-02-01', '<b>备</b>'],
      ['S01', '2025-01-01', '2025-01-01', 100, '2025-02-01', null]
    ],
    refusedLines: ['1、第 2 行的编号为空！', '2、第 3 行的缴费周期截止日必须大于起始日！'],
    imported: [['编号', '缴费周期起始日', '缴费周期截止日', '缴费金额', '缴费日期', '备注'], ['S01', '2025-01-01', '2025-12-31', 88, '2025-02-01', 'S导入']],
    report: '党费信息报表',
    plainDefaults: true
  },
  {
    key: 'training',
    titles: ['新增日常培训资料', '修改日常培训资料'],
    saved: ['日常培训资料新增成功', '日常培训资料修改成功'],
    add: 'addTraining',
    text: 'trainingName',
    caption: '培训名称',
    record: (n, text) => ({ trainingId: 'ST-' + n, trainingName: text }),
    async fill(t, d, n, text) {
      await fill(d, 'trainingId', 'ST-' + n)
      await fill(d, 'trainingName', text)
    },
    deleteOne: (n, text) => `确认要删除该日常培训资料 (编号：ST-${n}，名称：${text}) 吗？`,
    deleteMany: (count) => `确认删除选中的日常培训资料吗？共 ${count} 项。`,
    excel: ['日常培训资料', '培训资料', /^training_\d{13}\.xlsx$/],
    // a number stored before the import, which comes back in its message as text
    before: { trainingId: '<b>ST-9</b>', trainingName: '已有' },
    refused: [
      ['培训编号', '培训名称'],
      ['<b>ST-9</b>', '重复'],
      ['ST-10', null]
    ],
    refusedLines: ['1、第 2 行的培训编号 <b>ST-9</b> 已存在！', '2、第 3 行的培训名称为空！'],
    imported: [['培训编号', '培训名称'], ['ST-11', 'S导入']],
    report: '日常培训报表'
  },
  {
    key: 'positionDetails',
    titles: ['岗位情况信息录入', '修改岗位情况信息'],
    saved: ['岗位情况信息新增成功', '岗位情况信息修改成功'],
    add: 'addPositionDetails',
    text: 'remarks',
    caption: '备注',
    record: (n, text) => ({ bid: 'S01', positionName: 'S岗位' + n, positionStartTime: `2020-01-0${n}`, remarks: text, isCurrent: false }),
    async fill(t, d, n, text) {
      await typeChoice(t, d, 'positionName', 'S岗位' + n)
      await setDate(d, 'field-positionStartTime', `2020-01-0${n}`)
      await fill(d, 'remarks', text)
    },
    deleteOne: (n) => `确认要删除这条岗位情况记录 (岗位名称：S岗位${n}，起始时间：2020-01-0${n}) 吗？`,
    deleteMany: (count) => `确认删除选中的岗位情况记录吗？共 ${count} 条。`,
    excel: ['岗位情况资料', '岗位情况资料', /^positionDetails_\d{13}\.xlsx$/],
    refused: [
      ['编号', '岗位名称', '岗位起始时间'],
      ['S99', '<b>岗</b>', '2020-01-01'],
      ['S01', null, '2020-01-01']
    ],
    refusedLines: ['1、第 2 行的编号在人员档案中不存在！', '2、第 3 行的岗位名称为空'],
    imported: [['编号', '岗位名称', '岗位起始时间'], ['S01', 'S导入', '2020-01-01']],
    report: '岗位情况报表'
  }
]
const byKey = Object.fromEntries(screens.map((s) => [s.key, s]))

// ---- helpers ----

async function ok(t, route, body) {
  const answer = await call(t, route, body)
  assert.equal(answer.code, 200, route + ': ' + JSON.stringify(answer))
  return answer
}

async function removeTrainings(t) {
  const rows = (await call(t, 'GET:/rsda/training/list', { pageNum: 1, pageSize: 1000, seachModle: '1', trainingId: 'ST-' })).rows || []
  const ids = rows.filter((r) => r.trainingId.startsWith('ST-') || r.trainingId.startsWith('<b>ST-')).map((r) => r.id)
  if (ids.length) await ok(t, 'DELETE:/rsda/training/' + ids.join(','))
}

// Two people in service and no record of the flows' own.
async function fresh(t) {
  await removePeople(t, 'S')
  await removeTrainings(t)
  return addPeople(t, [person('S01', '孙一'), person('S02', '孙二')])
}

const addRecord = (t, s, n, text, ...more) => ok(t, `POST:/rsda/${s.key}/${s.add}`, s.record(n, text, ...more))

// The stored records of a screen whose text field is among `texts`.
async function stored(t, s, texts) {
  const rows = (await call(t, `GET:/rsda/${s.key}/list`, { pageNum: 1, pageSize: 500, seachModle: s.key === 'training' ? '1' : 1 })).rows || []
  return rows.filter((r) => texts.includes(r[s.text]))
}

async function openScreen(t, key) {
  await t.goto('#/files/' + key)
  const screen = t.page.locator('.screen-' + key)
  await screen.locator('.record-table').waitFor()
  await settled(t)
  return screen
}

async function waitValue(input, value) {
  for (let i = 0; i < 100 && (await input.inputValue()) !== value; i++) await input.page().waitForTimeout(50)
  assert.equal(await input.inputValue(), value)
}

// The person of the number in the dialog's person part, looked up with Enter.
async function choosePerson(d, bid, name) {
  const input = d.locator('.field-bid input')
  await input.fill(bid)
  await input.press('Enter')
  await waitValue(d.locator('.field-name input'), name)
}

async function openAdd(t, screen, s) {
  await screen.locator('.toolbar button:has-text("新增")').click()
  const d = dialog(t, s.titles[0])
  await d.waitFor()
  return d
}

async function openEdit(t, screen, s, text) {
  await exactRow(screen, text).dblclick()
  const d = dialog(t, s.titles[1])
  await d.waitFor()
  await settled(t)
  return d
}

async function closeDialog(d) {
  await d.locator('.el-dialog__footer button:has-text("取 消")').click()
  await d.waitFor({ state: 'hidden' })
}

async function save(t, d, text) {
  await d.locator('button.save-record').click()
  await waitMessage(t, text)
}

// Both ends of a date range picker.
async function setRange(scope, fieldClass, begin, end) {
  const inputs = scope.locator(`.${fieldClass} input`)
  await inputs.nth(0).click()
  await inputs.nth(0).fill(begin)
  await inputs.nth(1).fill(end)
  await inputs.nth(1).press('Enter')
}

// Logs the administrator in again, on a host started anew.
async function relogin(t, hash) {
  await t.goto('#/login')
  await t.page.waitForFunction(() => window.corvexBridge && typeof window.corvexBridge.ApiCall === 'function')
  await ok(t, 'POST:/login', { username: 'admin', password: adminPassword })
  await t.goto(hash)
  await t.page.locator('.app-wrapper').waitFor()
}

// The kinds with pictures, and the upload folder of each.
const pictureFolders = { occupationInjury: 'injury', leave: 'leave', certificate: 'certificate' }

const reviewsIn = (d) => d.locator('.certificate-reviews')

// ---- the flows ----

export const tests = [
  [
    'sub-records on all six screens: an add keeps the dialog open for the next, an edit closes it, a search and 刷新, a delete of one and of several',
    records,
    async (t) => {
      await begin(t)
      await fresh(t)
      for (const s of screens) {
        const screen = await openScreen(t, s.key)
        const texts = [1, 2, 3].map((n) => 'S' + s.key + n)

        const d = await openAdd(t, screen, s)
        if (s.key !== 'training') await choosePerson(d, 'S01', '孙一')
        await s.fill(t, d, 1, texts[0])
        // Esc, like a click outside, keeps what was typed
        await t.page.keyboard.press('Escape')
        await t.page.waitForTimeout(600)
        assert.ok(await d.isVisible(), s.key + ': Esc leaves the dialog open')
        assert.equal(await d.locator(`.field-${s.text} input`).first().inputValue(), texts[0], s.key + ': with its text')
        await save(t, d, s.saved[0])
        assert.ok(await d.isVisible(), s.key + ': the dialog stays open after an add')
        const first = s.key === 'training' ? 'trainingId' : 'bid'
        assert.equal(await d.locator(`.field-${first} input`).inputValue(), '', s.key + ': cleared for the next one')
        await closeDialog(d)
        await settled(t)
        assert.deepEqual(await columnTexts(screen, s.caption).then((c) => c.filter((x) => texts.includes(x))), [texts[0]], s.key)

        const edit = await openEdit(t, screen, s, texts[0])
        if (s.key !== 'training') assert.equal(await edit.locator('.field-bid input').getAttribute('readonly'), '', s.key + ': the number stays')
        await fill(edit, s.text, texts[0] + '改')
        await save(t, edit, s.saved[1])
        await edit.waitFor({ state: 'hidden' })
        await settled(t)
        await exactRow(screen, texts[0] + '改').waitFor()

        await addRecord(t, s, 2, texts[1])
        await addRecord(t, s, 3, texts[2])
        await screen.locator('.toolbar button:has-text("查询")').click()
        const search = dialog(t, '高级查询')
        await search.waitFor()
        await search.locator(`.field-${s.text} input`).fill(texts[1])
        await search.locator('button:has-text("查 询")').click()
        await settled(t)
        assert.deepEqual(await columnTexts(screen, s.caption), [texts[1]], s.key + ': the search')
        await screen.locator('.toolbar button:has-text("刷新")').click()
        await settled(t)
        const listed = await columnTexts(screen, s.caption)
        for (const text of [texts[0] + '改', texts[1], texts[2]]) assert.ok(listed.includes(text), s.key + ': 刷新 lists ' + text)

        await exactRow(screen, texts[2]).locator('.row-delete').click()
        assert.equal(await confirmBox(t), s.deleteOne(3, texts[2]))
        await waitMessage(t, '删除成功！')
        await settled(t)
        for (const text of [texts[0] + '改', texts[1]]) await exactRow(screen, text).locator('.el-checkbox').click()
        await screen.locator('.toolbar button:has-text("批量删除")').click()
        assert.equal(await confirmBox(t), s.deleteMany(2))
        await settled(t)
        assert.deepEqual(await stored(t, s, [texts[0] + '改', ...texts]), [], s.key + ': all three deleted')
        assert.equal(await screen.locator('.toolbar button:has-text("修改")').isDisabled(), true)
      }
      await t.screenshot('records-after-deletes')
      await removePeople(t, 'S')
    }
  ],
  [
    'sub-records on all six screens: the template, both exports opened with openpyxl, an import refused with its numbered messages as text, and one imported',
    records,
    async (t) => {
      const calls = await begin(t)
      const people = await fresh(t)
      assert.ok(people.S01)
      const captionsOf = async (key) => (await call(t, 'GET:/system/custom/listCustomNoPermission', { tName: key })).data
      for (const s of screens) {
        const [noun, exportNoun, exportName, template = noun + '导入模板.xlsx', importEntry = '导入Excel' + noun] = s.excel
        const texts = ['S' + s.key + 'x1', 'S' + s.key + 'x2']
        await addRecord(t, s, 1, texts[0])
        await addRecord(t, s, 2, texts[1])
        if (s.before) await ok(t, `POST:/rsda/${s.key}/${s.add}`, s.before)
        const screen = await openScreen(t, s.key)
        const columns = await captionsOf(s.key)

        const sheet = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '查看Excel导入模板文件'), new RegExp('^' + template.replace('.', '\\.') + '$'))
        assert.deepEqual(sheet.rows[0], columns.map((c) => c.fName), s.key + ': every column in the template')
        assert.equal(sheet.rows.length, 3, s.key + ': two sample rows')

        const shownCaptions = columns.filter((c) => c.isShow).map((c) => c.fName)
        const at = shownCaptions.indexOf(s.caption)
        const page = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出当前页' + exportNoun), exportName)
        assert.deepEqual(page.rows[0], shownCaptions)
        for (const text of texts) assert.ok(page.rows.some((r) => r[at] === text), s.key + ': the page holds ' + text)
        await exactRow(screen, texts[1]).locator('.el-checkbox').click()
        const chosen = await downloaded(t, () => menuEntry(t, screen, 'menu-excel', '导出所有或选中' + exportNoun), exportName)
        assert.deepEqual(chosen.rows.slice(1).map((r) => r[at]), [texts[1]], s.key + ': the chosen row only')
        const sent = calls.filter((c) => c.route === `GET:/rsda/${s.key}/export`).map((c) => JSON.parse(c.body))
        assert.deepEqual(sent.map((b) => [b.isTemplate, typeof b.selections]), [[true, 'undefined'], [false, 'undefined'], [false, 'string']])
        await exactRow(screen, texts[1]).locator('.el-checkbox').click()

        const refused = await importFile(t, screen, importEntry, noun + 'Excel导入', writeWorkbook(s.key + '-refused.xlsx', s.refused))
        assert.deepEqual(refused.lines, ['导入失败，共 2 条数据错误：', ...s.refusedLines], s.key)
        assert.deepEqual(refused.elements, ['BR', 'BR'], s.key + ': the messages are text')
        assert.equal(refused.colour, 'red')
        const imported = await importFile(t, screen, importEntry, noun + 'Excel导入', writeWorkbook(s.key + '-imported.xlsx', s.imported))
        assert.deepEqual(imported.lines, ['导入成功，共 1 条数据'], s.key)
        assert.equal(imported.colour, '')
        await exactRow(screen, 'S导入').waitFor()
      }
      // a file of another kind is refused before any call; party fees say it their own way
      const screen = await openScreen(t, 'partyFee')
      calls.length = 0
      await menuEntry(t, screen, 'menu-excel', '导入Excel党费信息资料')
      const upload = dialog(t, '党费信息Excel导入')
      await upload.locator('input[type=file]').setInputFiles(writeFile('fees.csv', 'a,b'))
      await upload.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请选择后缀为 “xls”或“xlsx”的文件。')
      assert.deepEqual(calls.map((c) => c.route).filter((r) => r.includes('importData')), [])
      await removePeople(t, 'S')
      await removeTrainings(t)
    }
  ],
  [
    'sub-records on all six screens: the report print shows markup as text under its title; certificates and party fees drop the time and count with the defaults, party fees print 0 as nothing',
    records,
    async (t) => {
      await begin(t)
      await fresh(t)
      for (const s of screens) {
        const marked = 'S<b>粗</b>' + s.key
        await addRecord(t, s, 1, marked, 0)
        const screen = await openScreen(t, s.key)
        await menuEntry(t, screen, 'menu-print', '打印选中的数据记录')
        await waitMessage(t, '还没有选择要打印的数据记录！请先选择。')
        await exactRow(screen, marked).locator('.el-checkbox').click()
        const shown = await printPreview(t, screen, '打印选中的数据记录', async (dlg) => {
          await dlg.locator('.el-checkbox:has-text("使用默认设置")').click()
          await dlg.locator('.el-checkbox:has-text("显示打印时间")').click()
          await dlg.locator('.el-checkbox:has-text("显示共多少条记录")').click()
        })
        assert.equal(shown.title, s.report)
        assert.ok(shown.header.includes(s.report + '打印预览'), s.key + ': ' + shown.header)
        assert.equal(shown.rows.length, 1)
        assert.ok(shown.rows[0].includes(marked), s.key + ': ' + JSON.stringify(shown.rows))
        assert.equal(shown.bold, 0, s.key + ': no markup in the sheet')
        assert.deepEqual([shown.time, shown.count], s.plainDefaults ? [0, 0] : [1, 1], s.key + ': time and count')
        if (s.key === 'partyFee') assert.equal(shown.rows[0][shown.heads.indexOf('缴费金额')], '', 'an amount of 0 prints nothing')
        const kept = JSON.parse(await t.page.evaluate((key) => localStorage.getItem(key), s.key.toLowerCase() + '-print-settings'))
        assert.equal(kept.useDefault, true, s.key)
      }
      await t.screenshot('records-print-settings')
      await removePeople(t, 'S')
      await removeTrainings(t)
    }
  ],
  [
    'sub-records on all six screens: a role without the add right is refused before any dialog, and 更新状态 says it with its own text',
    records,
    async (t) => {
      const calls = await begin(t)
      const clerk = { userName: 'recordclerk', nickName: '记录员', password: 'Clerk#2026' }
      const roleName = '记录查看'
      const menus = (await call(t, 'GET:/system/menu/list')).data
      const screenMenus = menus.filter((m) => screens.some((s) => m.component === `files/${s.key}/index`))
      const buttons = menus.filter((m) => screenMenus.some((p) => p.menuId === m.parentId) && !m.perms.endsWith(':add') && m.perms !== 'files:certificate:edit')
      const menuIds = [...new Set([...screenMenus.map((m) => m.parentId), ...screenMenus.map((m) => m.menuId), ...buttons.map((m) => m.menuId)])]
      for (const r of (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows || []) await call(t, 'DELETE:/system/role/' + r.roleId)
      await ok(t, 'POST:/system/role', { roleName, roleSort: 6, status: '0', menuIds, menuCheckStrictly: true })
      const role = (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows[0]
      for (const u of (await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: clerk.userName })).rows || []) await call(t, 'DELETE:/system/user/' + u.userId)
      await ok(t, 'POST:/system/user', { ...clerk, status: '0', roleIds: [role.roleId] })
      try {
        await switchUser(t, clerk.userName, clerk.password)
        const refusal = '您没有权限操作该功能！请联系管理员进行授权。'
        for (const s of screens) {
          const screen = await openScreen(t, s.key)
          calls.length = 0
          await screen.locator('.toolbar button:has-text("新增")').click()
          await t.page.locator('.el-message .el-message__content', { hasText: refusal }).last().waitFor()
          assert.deepEqual(calls.map((c) => [c.route, JSON.parse(c.body).roleStr]), [['GET:/common/getMenuRoleByUserId', `files:${s.key}:add`]])
          assert.equal(await t.page.locator('.el-dialog:visible').count(), 0, s.key + ': no dialog')
        }
        const screen = await openScreen(t, 'certificate')
        await screen.locator('.toolbar button:has-text("更新状态")').click()
        await waitMessage(t, '您没有修改权限，无法操作该功能！请联系管理员进行授权。')
        assert.equal(await t.page.locator('.el-message-box:visible').count(), 0)
        await t.screenshot('records-refused')
      } finally {
        await call(t, 'POST:/login', { username: 'admin', password: adminPassword })
        for (const u of (await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: clerk.userName })).rows || []) await call(t, 'DELETE:/system/user/' + u.userId)
        await call(t, 'DELETE:/system/role/' + role.roleId)
      }
    }
  ],
  [
    'sub-record pictures on injuries, leave and certificates: upload, preview, a stored picture removed with its file and row, a missing file warned of, a cancelled dialog leaving no file',
    records,
    async (t) => {
      await begin(t)
      await fresh(t)
      for (const key of Object.keys(pictureFolders)) {
        const s = byKey[key]
        const folder = join(process.env.TESTHOST_APP_DIR, 'upFiles', pictureFolders[key])
        const files = (stem) => (existsSync(folder) ? readdirSync(folder).filter((f) => f.startsWith(stem)) : [])
        const stem = 'pic' + key
        const screen = await openScreen(t, key)
        const upload = async (d, name, colour) => {
          const done = await d.locator('.el-upload-list__item.is-success').count()
          await d.locator('.record-pictures input[type=file]').setInputFiles({ name, mimeType: 'image/png', buffer: png(40, 30, colour) })
          await d.locator('.el-upload-list__item.is-success').nth(done).waitFor()
        }
        const pictureTab = (d) => d.locator('.el-tabs__item', { hasText: key === 'leave' ? '相关材料图片' : '相关照片' }).click()

        // uploaded, then cancelled: the file goes with the dialog
        let d = await openAdd(t, screen, s)
        await pictureTab(d)
        await d.locator('.tip-person:has-text("请先选择人员信息后再上传图片")').waitFor()
        await d.locator('.el-tabs__item:has-text("基础信息")').click()
        await choosePerson(d, 'S01', '孙一')
        await pictureTab(d)
        await upload(d, stem + 'gone.png', [200, 0, 0])
        assert.equal(files(stem + 'gone').length, 1, key + ': uploaded')
        await closeDialog(d)
        for (let i = 0; i < 50 && files(stem + 'gone').length; i++) await t.page.waitForTimeout(100)
        assert.deepEqual(files(stem + 'gone'), [], key + ': a cancelled dialog leaves no file')

        // two pictures saved with a new record
        d = await openAdd(t, screen, s)
        await choosePerson(d, 'S01', '孙一')
        await s.fill(t, d, 1, 'S' + key + 'pic')
        await pictureTab(d)
        await upload(d, stem + 'a.png', [0, 150, 0])
        await upload(d, stem + 'b.png', [0, 0, 150])
        await save(t, d, s.saved[0])
        await closeDialog(d)
        await settled(t)
        const [record] = await stored(t, s, ['S' + key + 'pic'])
        const rows = async () => (await call(t, `GET:/rsda/${key}/pictures/${record.id}`)).data
        assert.equal((await rows()).length, 2, key + ': two picture rows')
        assert.equal(files(stem).length, 2)

        // the edit shows them; one previewed, one removed with its file and row
        d = await openEdit(t, screen, s, 'S' + key + 'pic')
        await pictureTab(d)
        const entries = d.locator('.el-upload-list__item')
        await entries.nth(1).locator('img[src^="data:image/png"]').waitFor()
        await entries.nth(0).hover()
        await entries.nth(0).locator('.el-upload-list__item-preview').click()
        await t.page.locator('.el-dialog:visible img[src^="data:image/png"]').last().waitFor()
        await t.page.keyboard.press('Escape')
        const [first, second] = await rows()
        await entries.nth(0).hover()
        await entries.nth(0).locator('.el-upload-list__item-delete').click()
        assert.equal(await confirmBox(t), '确实要删除这个图片文件吗？')
        await waitMessage(t, '照片文件清除成功！')
        assert.deepEqual((await rows()).map((r) => r.ID), [second.ID], key + ': its row went')
        assert.deepEqual(files(stem), [second.PicUrl.split('/').pop()], key + ': its file went')
        assert.ok(first)

        // a file already gone: the warning, and the row stays
        rmSync(join(folder, second.PicUrl.split('/').pop()))
        await entries.nth(0).hover()
        await entries.nth(0).locator('.el-upload-list__item-delete').click()
        await confirmBox(t)
        await waitMessage(t, '照片文件已经不存在了，可能被其它客户端删除！')
        assert.deepEqual((await rows()).map((r) => r.ID), [second.ID], key + ': the row stays')
        await t.screenshot('records-pictures-' + key)
        await closeDialog(d)
      }
      await removePeople(t, 'S')
    }
  ],
  [
    'sub-record pictures on injuries, leave and certificates: a user whose role grants only the edit right removes a stored picture, its file and row going',
    records,
    async (t) => {
      await begin(t)
      await fresh(t)
      const editor = { userName: 'piceditor', nickName: '图片编辑员', password: 'Editor#2026' }
      for (const key of Object.keys(pictureFolders)) {
        const s = byKey[key]
        const text = 'S' + key + 'edit'
        const upload = await ok(t, `POST:/rsda/${key}/uploadPicture`, { fileName: 'edit.png', fileData: png(20, 20, [90, 90, 0]).toString('base64') })
        const entry = { name: 'edit.png', url: upload.url, uid: 1, response: { code: 200, msg: '', url: upload.url } }
        await ok(t, `POST:/rsda/${key}/${s.add}`, { ...s.record(1, text), fileList: [entry] })
        const [record] = await stored(t, s, [text])
        const pictures = async () => (await call(t, `GET:/rsda/${key}/pictures/${record.id}`)).data || []
        const file = join(process.env.TESTHOST_APP_DIR, 'upFiles', pictureFolders[key], upload.url.split('/').pop())
        assert.equal((await pictures()).length, 1, key)
        assert.ok(existsSync(file), key)
        const remove = await grant(t, editor, 'S图片编辑', `files/${key}/index`, [`files:${key}:edit`])
        try {
          await switchUser(t, editor.userName, editor.password)
          const screen = await openScreen(t, key)
          const d = await openEdit(t, screen, s, text)
          await d.locator('.el-tabs__item', { hasText: key === 'leave' ? '相关材料图片' : '相关照片' }).click()
          const shown = d.locator('.el-upload-list__item').first()
          await shown.locator('img[src^="data:image/png"]').waitFor()
          await shown.hover()
          await shown.locator('.el-upload-list__item-delete').click()
          assert.equal(await confirmBox(t), '确实要删除这个图片文件吗？')
          await waitMessage(t, '照片文件清除成功！')
          assert.equal(existsSync(file), false, key + ': its file went')
          assert.deepEqual(await pictures(), [], key + ': its row went')
          await closeDialog(d)
        } finally {
          await relogin(t, '#/index')
          await remove()
        }
      }
      await removePeople(t, 'S')
    }
  ],
  [
    'leave: 销假 on a selection, the day count with its question, and an edit a day later keeping the return date',
    { ...records, clock: { now: '2026-06-01 09:00:00', timeZone: 'Asia/Shanghai' } },
    async (t) => {
      await begin(t)
      await fresh(t)
      const s = byKey.leave
      await addRecord(t, s, 1, 'S假一')
      await addRecord(t, s, 2, 'S假二')
      let screen = await openScreen(t, 'leave')
      const returnButton = screen.locator('.toolbar .action-actualReturn')
      assert.equal(await returnButton.isDisabled(), true)
      for (const text of ['S假一', 'S假二']) await exactRow(screen, text).locator('.el-checkbox').click()
      await returnButton.click()
      assert.equal(await confirmBox(t), '确认要将选中的请假记录进行销假吗？共 2 条。')
      await waitMessage(t, '所选记录销假成功！')
      await settled(t)
      const returned = await stored(t, s, ['S假一', 'S假二'])
      assert.deepEqual(returned.map((r) => [r.currentStatus, r.actualReturnDate]), [['已销假', '2026-06-01'], ['已销假', '2026-06-01']])
      assert.equal(await screen.locator('.toolbar .action-actualReturn').isDisabled(), true, 'the selection is cleared')

      // the day count follows the dates; a count changed by hand is questioned
      const d = await openAdd(t, screen, s)
      await choosePerson(d, 'S01', '孙一')
      await fill(d, 'leaveReason', 'S假三')
      const days = d.locator('.field-calculatedDays input')
      await setDate(d, 'field-leaveStartDate', '2026-06-10')
      await setDate(d, 'field-leaveEndDate', '2026-06-16')
      await waitValue(days, '7')
      await setDate(d, 'field-leaveEndDate', '2026-06-05')
      await waitMessage(t, '请假结束时间不能早于起始时间！')
      await waitValue(days, '')
      await setDate(d, 'field-leaveEndDate', '2026-06-12')
      await waitValue(days, '3')
      await days.fill('5')
      await d.locator('button.save-record').click()
      assert.equal(await confirmBox(t, '取消'), '您修改过“请假天数”，确认天数正确吗？')
      assert.deepEqual(await stored(t, s, ['S假三']), [], 'nothing saved')
      await d.locator('button.save-record').click()
      await confirmBox(t)
      await waitMessage(t, s.saved[0])
      assert.deepEqual((await stored(t, s, ['S假三'])).map((r) => r.calculatedDays), [5])
      await closeDialog(d)

      // a day later the returned record, edited, keeps the day it came back
      await t.server.restartAt('2026-06-02 09:00:00')
      await t.page.clock.setSystemTime(t.server.clockNow())
      await relogin(t, '#/files/leave')
      screen = await openScreen(t, 'leave')
      const edit = await openEdit(t, screen, s, 'S假一')
      await fill(edit, 'leaveReason', 'S假一改')
      await save(t, edit, s.saved[1])
      await settled(t)
      const [after] = await stored(t, s, ['S假一改'])
      assert.deepEqual([after.currentStatus, after.actualReturnDate], ['已销假', '2026-06-01'])
      assert.ok((await columnTexts(screen, '销假日期')).includes('2026-06-01'))
    }
  ],
  [
    'certificates: a new review row gives 待复审, a stored one edited moves the end date and the save refreshes the status; without the review right the tab is refused, with it alone a review is edited and the certificate save refused',
    records,
    async (t) => {
      await begin(t)
      await fresh(t)
      const s = byKey.certificate
      let screen = await openScreen(t, 'certificate')
      let d = await openAdd(t, screen, s)
      await choosePerson(d, 'S01', '孙一')
      await fill(d, 'cName', 'S证复审')
      await setDate(d, 'field-endDate', '2030-01-01')
      await pickOption(t, d, 'field-currentStatus', '有效')
      await d.locator('.el-tabs__item:has-text("证件复审")').click()
      await reviewsIn(d).locator('.review-table:has-text("暂无复审记录")').waitFor()
      await reviewsIn(d).locator('button.add-review').click()
      let review = dialog(t, '新增证件复审')
      await review.locator('button:has-text("确 定")').click()
      await waitMessage(t, '请填写计划复审日期！')
      await setDate(review, 'field-plannedReviewDate', '2026-06-01')
      await review.locator('button:has-text("确 定")').click()
      await waitMessage(t, '注意：在确定保存以后才算有效！')
      assert.deepEqual((await reviewsIn(d).locator('.review-table tr.el-table__row td').allTextContents()).slice(0, 4), ['1', '2026-06-01', '-', '-'])
      await save(t, d, s.saved[0])
      await closeDialog(d)
      await settled(t)
      const [added] = await stored(t, s, ['S证复审'])
      assert.equal(added.currentStatus, '待复审')
      await exactRow(screen, 'S证复审').locator('.el-tag:has-text("待复审")').waitFor()

      // the stored row edited at once: a review date and a later end date
      d = await openEdit(t, screen, s, 'S证复审')
      await d.locator('.el-tabs__item:has-text("证件复审")').click()
      await reviewsIn(d).locator('tr.el-table__row').first().dblclick()
      review = dialog(t, '修改证件复审')
      await review.waitFor()
      await setDate(review, 'field-reviewDate', '2026-06-02')
      await setDate(review, 'field-newEndDate', '2026-06-02')
      await review.locator('button:has-text("确 定")').click()
      await waitMessage(t, '新有效期至必须大于实际复审日期！')
      await setDate(review, 'field-newEndDate', '2031-06-02')
      await review.locator('button:has-text("确 定")').click()
      await waitMessage(t, '证件复审修改成功')
      await review.waitFor({ state: 'hidden' })
      assert.deepEqual((await reviewsIn(d).locator('.review-table tr.el-table__row td').allTextContents()).slice(1, 4), ['2026-06-01', '2026-06-02', '2031-06-02'])
      await save(t, d, s.saved[1])
      await d.waitFor({ state: 'hidden' })
      await settled(t)
      const [moved] = await stored(t, s, ['S证复审'])
      assert.deepEqual([moved.endDate, moved.currentStatus], ['2031-06-02', '有效'], 'the end date moved and the status refreshed')
      await exactRow(screen, 'S证复审').locator('.el-tag:has-text("有效")').waitFor()

      const editor = { userName: 'certeditor', nickName: '证件编辑员', password: 'Editor#2026' }
      const reviewer = { userName: 'certreviewer', nickName: '证件复审员', password: 'Reviewer#2026' }
      const removeEditor = await grant(t, editor, 'S证件编辑', 'files/certificate/index', ['files:certificate:edit'])
      const removeReviewer = await grant(t, reviewer, 'S证件复审', 'files/certificate/index', ['files:certificateReview:list'])
      try {
        await switchUser(t, editor.userName, editor.password)
        screen = await openScreen(t, 'certificate')
        d = await openEdit(t, screen, s, 'S证复审')
        await d.locator('.el-tabs__item:has-text("证件复审")').click()
        await waitMessage(t, '您没有权限操作该功能！请联系管理员进行授权。')
        assert.equal(await d.locator('.el-tabs__item.is-active').textContent(), '基础信息', 'the tab stays')
        await closeDialog(d)

        await switchUser(t, reviewer.userName, reviewer.password)
        screen = await openScreen(t, 'certificate')
        await exactRow(screen, 'S证复审').locator('.row-review').click()
        d = dialog(t, s.titles[1])
        await d.waitFor()
        await d.locator('.el-tabs__item.is-active:has-text("证件复审")').waitFor()
        await reviewsIn(d).locator('tr.el-table__row').first().locator('.review-edit').click()
        review = dialog(t, '修改证件复审')
        await fill(review, 'result', '合格')
        await review.locator('button:has-text("确 定")').click()
        await waitMessage(t, '证件复审修改成功')
        await d.locator('button.save-record').click()
        await waitMessage(t, '当前操作没有权限')
        assert.ok(await d.isVisible(), 'the refused save keeps the dialog')
        await t.screenshot('records-review-only')
        const rows = (await call(t, 'GET:/rsda/certificateReview/list/' + moved.id)).data
        assert.deepEqual(rows.map((r) => r.result), ['合格'])
      } finally {
        await call(t, 'POST:/login', { username: 'admin', password: adminPassword })
        await removeEditor()
        await removeReviewer()
      }
      await removePeople(t, 'S')
    }
  ],
  [
    'party fees: the proposed last payment and count, the stored count + 1, an edit keeping 当前缴费次数, the page\'s sum, a search on 缴费周期起始日',
    records,
    async (t) => {
      const calls = await begin(t)
      await fresh(t)
      const s = byKey.partyFee
      await ok(t, 'POST:/rsda/partyFee/addPartyFee', { ...s.record(1, 'S费一', 100), feeStartDate: '2025-01-01', paymentDate: '2026-03-05' })
      await ok(t, 'POST:/rsda/partyFee/addPartyFee', { ...s.record(2, 'S费二', 50.5), feeStartDate: '2025-01-01', paymentDate: '2026-01-05' })
      const screen = await openScreen(t, 'partyFee')
      const d = await openAdd(t, screen, s)
      assert.equal(await d.locator('.field-totalPaymentCount input').inputValue(), '0')
      assert.match(await d.locator('.field-paymentDate input').inputValue(), /^\d{4}-\d{2}-\d{2}$/)
      await choosePerson(d, 'S01', '孙一')
      await waitValue(d.locator('.field-lastPaymentDate input'), '2026-01-05')
      await waitValue(d.locator('.field-totalPaymentCount input'), '2')
      await setDate(d, 'field-feeStartDate', '2026-01-01')
      await setDate(d, 'field-feeEndDate', '2026-01-01')
      await fill(d, 'amountPaid', '20')
      await fill(d, 'remarks', 'S费三')
      await save(t, d, s.saved[0])
      await closeDialog(d)
      await settled(t)
      const [third] = await stored(t, s, ['S费三'])
      assert.deepEqual([third.totalPaymentCount, third.lastPaymentDate], [3, '2026-01-05'])

      const edit = await openEdit(t, screen, s, 'S费三')
      assert.equal(await edit.locator('.field-totalPaymentCount input').inputValue(), '3')
      await fill(edit, 'remarks', 'S费三改')
      await save(t, edit, s.saved[1])
      await settled(t)
      assert.equal((await stored(t, s, ['S费三改']))[0].totalPaymentCount, 3)

      await screen.locator('.toolbar button:has-text("查询")').click()
      let search = dialog(t, '高级查询')
      await search.locator('.field-bid input').fill('S01')
      await search.locator('button:has-text("查 询")').click()
      await settled(t)
      const footer = await screen.locator('.el-table__footer-wrapper td').allTextContents()
      assert.equal(footer[2].trim(), '本页合计')
      assert.ok(footer.map((c) => c.trim()).includes('170.50'), JSON.stringify(footer))

      calls.length = 0
      await screen.locator('.toolbar button:has-text("查询")').click()
      search = dialog(t, '高级查询')
      await setRange(search, 'field-feeStartDate', '2026-01-01', '2026-01-31')
      await search.locator('button:has-text("查 询")').click()
      await settled(t)
      const asked = JSON.parse(calls.filter((c) => c.route === 'GET:/rsda/partyFee/list').at(-1).body)
      assert.deepEqual([asked.feeStartDateBegin, asked.feeStartDateDateEnd, asked.pageNum], ['2026-01-01', '2026-01-31', 1])
      assert.deepEqual(await columnTexts(screen, '备注'), ['S费三改'])
      await t.screenshot('records-party-fees')
      await removePeople(t, 'S')
    }
  ],
  [
    'training and position details: a repeated training number keeps the dialog with the program\'s message; the post picker, and the person\'s post after an edit of a current row',
    records,
    async (t) => {
      await begin(t)
      await fresh(t)
      await ok(t, 'POST:/rsda/training/addTraining', { trainingId: 'ST-1', trainingName: 'S已有' })
      let screen = await openScreen(t, 'training')
      let d = await openAdd(t, screen, byKey.training)
      await d.locator('button.save-record').click()
      await waitMessage(t, '请填写培训编号！')
      await fill(d, 'trainingId', 'ST-1')
      await fill(d, 'trainingName', 'S重复')
      await d.locator('button.save-record').click()
      await waitMessage(t, '培训编号：ST-1已经存在！')
      assert.ok(await d.isVisible())
      assert.equal(await d.locator('.field-trainingName input').inputValue(), 'S重复', 'what was entered stays')
      await fill(d, 'trainingId', 'ST-2')
      await save(t, d, byKey.training.saved[0])
      await closeDialog(d)

      const jobtitles = (await call(t, 'GET:/baseset/jobtitle/list', { pageNum: 1, pageSize: 500 })).rows || []
      if (!jobtitles.some((r) => r.jobtitle === 'S总监')) await ok(t, 'POST:/baseset/jobtitle/addJobtitle', { jobtitle: 'S总监' })
      const s = byKey.positionDetails
      screen = await openScreen(t, 'positionDetails')
      d = await openAdd(t, screen, s)
      await choosePerson(d, 'S01', '孙一')
      await d.locator('.field-positionName .choice-button').click()
      const picker = dialog(t, '选择岗位名称  (可在表格内双击行选取)')
      await picker.waitFor()
      await exactRow(picker, 'S总监').dblclick()
      await picker.waitFor({ state: 'hidden' })
      await pickOption(t, d, 'field-isCurrent', '是')
      await setDate(d, 'field-positionStartTime', '2024-01-01')
      await fill(d, 'remarks', 'S当前')
      await save(t, d, s.saved[0])
      await closeDialog(d)
      await settled(t)
      const jobtitle = async () => (await call(t, 'GET:/rsda/baseinfo/getPeapleByBid', { bid: 'S01' })).data.jobtitle
      assert.deepEqual((await stored(t, s, ['S当前'])).map((r) => [r.positionName, r.isCurrent]), [['S总监', true]])
      assert.notEqual(await jobtitle(), 'S总监', 'an add leaves the person\'s post')
      assert.equal(await exactRow(screen, 'S当前').locator('td').filter({ hasText: /^是$/ }).count(), 1)

      let edit = await openEdit(t, screen, s, 'S当前')
      await save(t, edit, s.saved[1])
      await settled(t)
      assert.equal(await jobtitle(), 'S总监', 'the edit of a current row sets the person\'s post')
      edit = await openEdit(t, screen, s, 'S当前')
      await waitValue(edit.locator('.field-jobtitle input'), 'S总监')
      await closeDialog(edit)
      await removePeople(t, 'S')
      await removeTrainings(t)
    }
  ]
]

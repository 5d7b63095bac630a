// What the personnel screens' flows share: people made and removed through
// the routes (each flow gives its people a number prefix of its own, since
// the flows share one database), and the list screen as a user opens it.
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { call, dialog, readWorkbook, waitMessage, workDir } from './session.mjs'

export const personnel = { testhostOnly: true }

// A person in service as the edit dialog would send it.
export function person(bid, name, fields = {}) {
  return {
    bid,
    name,
    sex: '男',
    nation: '汉',
    birthDate: '1990-01-01',
    jobDate: '2012-07-01',
    employDate: '2015-03-01',
    createTime: '2025-01-02',
    createBy: 'admin',
    gl: 0,
    bdwgl: 0,
    hksfgk: false,
    sflz: false,
    avatar: '',
    ...fields
  }
}

// Registers the people and answers their list rows by number.
export async function addPeople(t, people) {
  for (const p of people) {
    const answer = await call(t, 'POST:/rsda/baseinfo/addBaseInfo', p)
    assert.equal(answer.code, 200, p.bid + ': ' + JSON.stringify(answer))
  }
  const byBid = {}
  for (const p of people) {
    const rows = (await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 100, bid: p.bid })).rows
    byBid[p.bid] = rows.filter((r) => r.bid === p.bid).at(-1)
  }
  return byBid
}

// Deletes everyone, in service or resigned, whose number starts with the prefix.
export async function removePeople(t, prefix) {
  for (const sflz of [false, true]) {
    const rows = (await call(t, 'GET:/rsda/baseinfo/list', { pageNum: 1, pageSize: 1000, bid: prefix, sflz })).rows || []
    const ids = rows.filter((r) => r.bid.startsWith(prefix)).map((r) => r.id)
    if (ids.length) assert.equal((await call(t, 'DELETE:/rsda/baseinfo/' + ids.join(','))).code, 200)
  }
}

// A role opening one screen with the given button rights, and an account
// holding it; answers how to take both away again.
export async function grant(t, account, roleName, component, perms) {
  const menus = (await call(t, 'GET:/system/menu/list')).data
  const screen = menus.find((m) => m.component === component)
  const buttons = menus.filter((m) => m.parentId === screen.menuId && perms.includes(m.perms))
  const remove = async () => {
    for (const u of (await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: account.userName })).rows || []) await call(t, 'DELETE:/system/user/' + u.userId)
    for (const r of (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows || []) await call(t, 'DELETE:/system/role/' + r.roleId)
  }
  await remove()
  const made = await call(t, 'POST:/system/role', { roleName, roleSort: 7, status: '0', menuIds: [screen.parentId, screen.menuId, ...buttons.map((b) => b.menuId)], menuCheckStrictly: true })
  assert.equal(made.code, 200, JSON.stringify(made))
  const role = (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows[0]
  const added = await call(t, 'POST:/system/user', { ...account, status: '0', roleIds: [role.roleId] })
  assert.equal(added.code, 200, JSON.stringify(added))
  return remove
}

export async function openPersonnel(t) {
  await t.goto('#/files/baseinfo')
  const screen = t.page.locator('.baseinfo-screen')
  await screen.locator('.baseinfo-table').waitFor()
  await settled(t)
  return screen
}

export async function settled(t) {
  await t.page.waitForFunction(() => ![...document.querySelectorAll('.el-loading-mask')].some((m) => m.offsetParent !== null))
}

// The texts of one column of the visible table in `scope`, by its caption.
export async function columnTexts(scope, caption) {
  return scope.evaluate((root, caption) => {
    const table = [...root.querySelectorAll('.el-table')].find((t) => t.offsetParent !== null)
    const heads = [...table.querySelectorAll('.el-table__header-wrapper th')].map((th) => th.textContent.trim())
    const at = heads.indexOf(caption)
    return [...table.querySelectorAll('.el-table__body-wrapper tr.el-table__row')].map((tr) => tr.children[at].textContent.trim())
  }, caption)
}

export function rowOf(scope, text) {
  return scope.locator('.el-table__body-wrapper tr.el-table__row', { hasText: text }).first()
}

// Opens a toolbar menu and picks an entry.
export async function menuEntry(t, scope, menuClass, entry) {
  await scope.locator(`.${menuClass} > .el-button`).click()
  await t.page.locator('.el-dropdown-menu__item:visible').filter({ hasText: new RegExp('^\\s*' + entry + '\\s*$') }).click()
}

// ---- what the record screens' flows share ----

// The row of the visible table in `scope` that has a cell reading exactly `text`.
export function exactRow(scope, text) {
  return scope
    .locator('.el-table__body-wrapper tr.el-table__row')
    .filter({ has: scope.page().locator('td .cell').getByText(text, { exact: true }) })
    .first()
}

// Types a date (or a date and time) into a picker and takes it with Enter.
export async function setDate(scope, fieldClass, text) {
  const input = scope.locator(`.${fieldClass} input`).first()
  await input.click()
  await input.fill(text)
  await input.press('Enter')
}

export async function pickOption(t, scope, fieldClass, text) {
  await scope.locator(`.${fieldClass} .el-select`).first().click()
  await t.page.locator('.el-select-dropdown__item:visible', { hasText: text }).first().click()
}

// Saves what a menu entry downloads and reads it back with openpyxl.
export async function downloaded(t, start, expectedName) {
  const [file] = await Promise.all([t.page.waitForEvent('download'), start()])
  assert.match(file.suggestedFilename(), expectedName)
  const path = join(workDir, file.suggestedFilename())
  await file.saveAs(path)
  await waitMessage(t, '导出成功')
  return readWorkbook(path)
}

// Imports a workbook through a screen's menu entry and its dialog; answers
// what the result box shows: its lines, its elements, its colour.
export async function importFile(t, scope, entry, title, path) {
  await menuEntry(t, scope, 'menu-excel', entry)
  const upload = dialog(t, title)
  await upload.waitFor()
  await upload.locator('input[type=file]').setInputFiles(path)
  await upload.locator('button:has-text("确 定")').click()
  const result = t.page.locator('.el-message-box', { hasText: '导入结果' })
  await result.waitFor()
  const box = result.locator('.import-result')
  const shown = {
    lines: await box.evaluate((el) => el.innerText.split('\n')),
    elements: await box.evaluate((el) => [...el.querySelectorAll('*')].map((e) => e.tagName)),
    colour: await box.evaluate((el) => el.style.color)
  }
  await result.locator('button:has-text("确定")').click()
  await result.waitFor({ state: 'hidden' })
  await settled(t)
  return shown
}

// A screen's report print through its menu entry: `settings(dialog)` may
// change the print settings first. Answers what the preview shows.
export async function printPreview(t, scope, entry = '打印当前页数据记录', settings = null) {
  await menuEntry(t, scope, 'menu-print', entry)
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
    rows: await sheet.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent))),
    bold: await sheet.locator('tbody b').count(),
    time: await sheet.locator('.print-time').count(),
    count: await sheet.locator('.record-count').count(),
    header: await box.locator('.previewHeader').innerText()
  }
  await box.locator('.corvex-preview-close').click()
  await box.waitFor({ state: 'hidden' })
  return shown
}

// What the base-settings browser tests share: logging in (for real against the
// test host, through the harness's fake user otherwise), the fake routes of the
// base settings over the fake bridge, bridge calls from the page for setting up
// data, and reading and writing workbooks with openpyxl.
import assert from 'node:assert/strict'
import { mkdtempSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { admin } from './backend.mjs'
import { makeBasesetFake, basesetMenu, runPython } from './baseset-fake.mjs'

export const real = !!process.env.TESTHOST_BIN
const password = process.env.CORVEX_ADMIN_PASSWORD || 'Corvex#Test2026'

// Over the fake bridge the harness answers /getInfo and /getRouters for this user.
export const basesetOptions = real ? {} : { user: { ...admin, menus: [...admin.menus, basesetMenu] } }

// A user whose role opens the department screen but grants no clearing.
export const viewer = { userName: 'deptviewer', nickName: '部门查看员', password: 'Viewer#2026' }
export const viewerOptions = real
  ? {}
  : {
      user: {
        user: { userId: 7, userName: viewer.userName, nickName: viewer.nickName, avatar: '', admin: false },
        roles: ['common'],
        permissions: [],
        menus: [{ ...basesetMenu, children: basesetMenu.children.filter((c) => c.path === 'department') }]
      }
    }

// Made through the system routes as the administrator, once per database.
export async function ensureViewer(t) {
  if (!real) return
  const roleName = '部门查看'
  let role = ((await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows || []).find((r) => r.roleName === roleName)
  if (!role) {
    const answer = await call(t, 'POST:/system/role', { roleName, roleSort: 3, status: '0', menuIds: [2, 300], menuCheckStrictly: true })
    assert.equal(answer.code, 200, JSON.stringify(answer))
    role = (await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows[0]
  }
  const users = await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: viewer.userName })
  if (!(users.rows || []).some((u) => u.userName === viewer.userName)) {
    const answer = await call(t, 'POST:/system/user', { ...viewer, status: '0', roleIds: [role.roleId] })
    assert.equal(answer.code, 200, JSON.stringify(answer))
  }
}

// Takes the account and its role away again, as the administrator, so other
// screens' tests meet the database as they left it.
export async function removeViewer(t) {
  if (!real) return
  await call(t, 'POST:/login', { username: 'admin', password })
  const users = await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: viewer.userName })
  for (const u of users.rows || []) if (u.userName === viewer.userName) await call(t, 'DELETE:/system/user/' + u.userId)
  const roles = await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName: '部门查看' })
  for (const r of roles.rows || []) if (r.roleName === '部门查看') await call(t, 'DELETE:/system/role/' + r.roleId)
}

export const workDir = mkdtempSync(join(tmpdir(), 'corvex-baseset-e2e-'))

// Every ApiCall of the page, in order, and (over the fake bridge) the fake's answers.
export async function watchBridge(t, fakeOptions) {
  const calls = []
  const fake = real ? null : makeBasesetFake(fakeOptions)
  await t.context.route('**/bridge/ApiCall', async (route) => {
    let args = []
    try {
      args = JSON.parse(route.request().postData() || '[]')
    } catch {
      args = []
    }
    const [routeText = '', bodyText = ''] = args
    calls.push({ route: routeText, body: bodyText })
    const answer = fake ? fake(routeText, bodyText) : undefined
    if (answer === undefined) return route.fallback()
    return route.fulfill({ status: 200, contentType: 'text/plain; charset=utf-8', body: JSON.stringify(answer) })
  })
  return calls
}

export async function call(t, routeText, body) {
  return t.page.evaluate(
    ([r, b]) => window.corvexBridge.ApiCall(r, b === undefined ? '' : JSON.stringify(b)).then((text) => JSON.parse(text)),
    [routeText, body]
  )
}

// Logs in and leaves the page on the home screen with empty base settings for
// the entities named: the test host keeps its database across tests.
export async function begin(t, { dictionaries = [], departments = false, granted = true } = {}) {
  const calls = await watchBridge(t, { granted })
  await t.goto(real ? '#/login' : '#/index')
  await t.page.waitForFunction(() => window.corvexBridge && typeof window.corvexBridge.ApiCall === 'function')
  if (real) {
    const answer = await call(t, 'POST:/login', { username: 'admin', password })
    assert.equal(answer.code, 200, 'login: ' + JSON.stringify(answer))
    await t.goto('#/index')
  }
  await t.page.locator('.app-wrapper').waitFor()
  // the fake starts empty for every test
  for (const segment of real ? dictionaries : []) {
    const list = await call(t, `GET:/baseset/${segment}/list`, { pageNum: 1, pageSize: 100000 })
    if (list.rows.length) await call(t, `DELETE:/baseset/${segment}/${list.rows.map((r) => r.id).join(',')},`)
  }
  if (departments && real) assert.equal((await call(t, 'DELETE:/baseset/department/clean')).code, 200)
  calls.length = 0
  return calls
}

export async function addEntries(t, segment, names) {
  const add = `POST:/baseset/${segment}/add${segment[0].toUpperCase()}${segment.slice(1)}`
  for (const name of names) assert.equal((await call(t, add, { [segment]: name })).code, 200, name)
}

// Logs in as another account for real; over the fake bridge the test's user stands.
export async function switchUser(t, username, userPassword) {
  if (!real) return
  const answer = await call(t, 'POST:/login', { username, password: userPassword })
  assert.equal(answer.code, 200, 'login: ' + JSON.stringify(answer))
  await t.page.reload()
  await t.page.locator('.app-wrapper').waitFor()
}

// Adds departments given as [name, parent name or null for the root] and answers their ids.
export async function addDepartments(t, list) {
  const ids = { 部门列表: 100 }
  let order = 0
  for (const [name, parent] of list) {
    assert.equal((await call(t, 'POST:/baseset/department', { parentId: ids[parent ?? '部门列表'], deptName: name, orderNum: order++ })).code, 200)
    const rows = (await call(t, 'GET:/baseset/department/list', { deptName: '' })).rows
    ids[name] = rows.filter((r) => r.deptName === name && r.parentId === ids[parent ?? '部门列表']).at(-1).deptId
  }
  return ids
}

export async function openMenu(t, title) {
  await t.page.locator('.sidebar-container .el-sub-menu__title:has-text("基础设置")').click()
  await t.page.locator(`.sidebar-container .el-menu-item:has-text("${title}")`).click()
  await t.page.locator(`.tags-view-item:has-text("${title}")`).waitFor()
}

export function dialog(t, title) {
  return t.page.locator('.el-dialog').filter({ has: t.page.locator(`.el-dialog__title:text-is("${title}")`) })
}

export async function confirmBox(t, answer = '确定') {
  const box = t.page.locator('.el-message-box').last()
  await box.waitFor()
  const text = (await box.locator('.el-message-box__message').textContent()).trim()
  await box.locator(`button:has-text("${answer}")`).click()
  await box.waitFor({ state: 'hidden' })
  return text
}

export async function messages(t) {
  return t.page.locator('.el-message .el-message__content').allTextContents()
}

export async function waitMessage(t, text) {
  await t.page.locator('.el-message .el-message__content').filter({ hasText: text }).first().waitFor()
}

// Rows of the visible table's body, as the cells' texts.
export async function tableRows(scope) {
  return scope.locator('.el-table__body tr.el-table__row').evaluateAll((trs) =>
    trs.filter((tr) => tr.offsetParent !== null).map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim()))
  )
}

export function writeWorkbook(name, rows) {
  const path = join(workDir, name)
  runPython(
    `
import json, sys, openpyxl
req = json.load(sys.stdin)
wb = openpyxl.Workbook()
ws = wb.active
for r, row in enumerate(req['rows'], start=1):
    for c, value in enumerate(row, start=1):
        if value is not None:
            ws.cell(row=r, column=c, value=value)
wb.save(req['path'])
`,
    JSON.stringify({ path, rows })
  )
  return path
}

export function writeFile(name, text) {
  const path = join(workDir, name)
  writeFileSync(path, text)
  return path
}

// The first sheet of a saved workbook: its name, column A's texts, A's width,
// and the header cell's boldness and fill.
export function readWorkbook(path) {
  return JSON.parse(
    runPython(
      `
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.stdin.read())
ws = wb.worksheets[0]
a1 = ws['A1']
print(json.dumps({
  'sheets': wb.sheetnames,
  'columnA': [c.value for c in ws['A']],
  'maxColumn': ws.max_column,
  'width': ws.column_dimensions['A'].width,
  'headerBold': bool(a1.font.bold),
  'headerFill': a1.fill.fgColor.rgb if a1.fill and a1.fill.fgColor is not None else None,
  'types': [c.data_type for c in ws['A'][1:]]
}, ensure_ascii=False))
`,
      path
    )
  )
}

// What the screens' browser flows share: logging in (for real against the test
// host, through the harness's fake user otherwise), watching and making bridge
// calls from the page, answering confirmations, switching accounts, and
// writing and reading workbooks with Debian's openpyxl.
import assert from 'node:assert/strict'
import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { crc32, deflateSync } from 'node:zlib'

export const real = !!process.env.TESTHOST_BIN
export const adminPassword = process.env.CORVEX_ADMIN_PASSWORD || 'Corvex#Test2026'

// openpyxl imports only under Debian's own interpreter.
export const python = '/usr/bin/python3'

export function runPython(code, input = '') {
  const r = spawnSync(python, ['-c', code], { input, encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 })
  if (r.status !== 0) throw new Error('python failed: ' + r.stderr)
  return r.stdout
}

export const workDir = mkdtempSync(join(tmpdir(), 'corvex-e2e-'))
process.on('exit', () => rmSync(workDir, { recursive: true, force: true }))

// Every ApiCall of the page, in order. `fake(route, body)` may answer a call
// itself (over the fake bridge); undefined lets it through.
export async function watchBridge(t, fake = null) {
  const calls = []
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

// A bridge call made from the page, as a screen would make it.
export async function call(t, routeText, body) {
  return t.page.evaluate(
    ([r, b]) => window.corvexBridge.ApiCall(r, b === undefined ? '' : JSON.stringify(b)).then((text) => JSON.parse(text)),
    [routeText, body]
  )
}

// Logs the administrator in and leaves the page on `hash` (the home screen by
// default); resolves with the list of the page's calls from then on.
export async function begin(t, { fake = null, hash = '#/index' } = {}) {
  const calls = await watchBridge(t, fake)
  await t.goto(real ? '#/login' : hash)
  await t.page.waitForFunction(() => window.corvexBridge && typeof window.corvexBridge.ApiCall === 'function')
  if (real) {
    const answer = await call(t, 'POST:/login', { username: 'admin', password: adminPassword })
    assert.equal(answer.code, 200, 'login: ' + JSON.stringify(answer))
    await t.goto(hash)
  }
  await t.page.locator('.app-wrapper').waitFor()
  calls.length = 0
  return calls
}

// Logs in as another account for real; over the fake bridge the test's user stands.
export async function switchUser(t, username, userPassword) {
  if (!real) return
  const answer = await call(t, 'POST:/login', { username, password: userPassword })
  assert.equal(answer.code, 200, 'login: ' + JSON.stringify(answer))
  await t.page.reload()
  await t.page.locator('.app-wrapper').waitFor()
}

// Answers the newest question box and resolves with its text.
export async function confirmBox(t, answer = '确定') {
  const box = t.page.locator('.el-message-box').last()
  await box.waitFor()
  const text = (await box.locator('.el-message-box__message').textContent()).trim()
  await box.locator(`button:has-text("${answer}")`).click()
  await box.waitFor({ state: 'hidden' })
  return text
}

// A one-sheet workbook of the rows given (null leaves a cell empty).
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

// The first sheet of a saved workbook: its name, column A's texts, A's width,
// the header cell's boldness and fill, every row's values and the header
// captions' colours.
export function readWorkbook(path) {
  return JSON.parse(
    runPython(
      `
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.stdin.read())
ws = wb.worksheets[0]
a1 = ws['A1']
def text(v):
    return v if v is None or isinstance(v, str) else str(v)
# a theme colour has no rgb text
def rgb(colour):
    return colour.rgb if colour is not None and isinstance(colour.rgb, str) else None
print(json.dumps({
  'sheets': wb.sheetnames,
  'columnA': [c.value for c in ws['A']],
  'maxColumn': ws.max_column,
  'width': ws.column_dimensions['A'].width,
  'headerBold': bool(a1.font.bold),
  'headerFill': rgb(a1.fill.fgColor if a1.fill else None),
  'types': [c.data_type for c in ws['A'][1:]],
  'rows': [[text(c.value) for c in row] for row in ws.iter_rows()],
  'headerColours': [rgb(c.font.color if c.font else None) for c in ws[1]]
}, ensure_ascii=False))
`,
      path
    )
  )
}

export function writeFile(name, text) {
  const path = join(workDir, name)
  writeFileSync(path, text)
  return path
}

// Opens a screen through the sidebar: its group (unless it is open), then its
// entry; resolves when its tag shows. The page stays the same page, so the
// screens visited stay alive in it.
export async function openFromMenu(t, group, title) {
  // After a reload on one of its screens the sub-menu is open already, and a
  // click on its title would close it again.
  const folder = t.page.locator('.sidebar-container .el-sub-menu', { has: t.page.locator(`.el-sub-menu__title:has-text("${group}")`) })
  await folder.locator('.el-sub-menu__title').first().waitFor()
  if (!(await folder.first().evaluate((el) => el.classList.contains('is-opened')))) await folder.locator('.el-sub-menu__title').first().click()
  await t.page.locator(`.sidebar-container .el-menu-item:has-text("${title}")`).click()
  await t.page.locator(`.tags-view-item:has-text("${title}")`).waitFor()
}

// The open dialog of that title (a closed one may stay in the page).
export function dialog(t, title) {
  return t.page.locator('.el-dialog:visible').filter({ has: t.page.locator(`.el-dialog__title:text-is("${title}")`) })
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

// A plain-coloured RGB picture as png bytes.
export function png(width, height, [r, g, b]) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(4)
    head.writeUInt32BE(data.length)
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data])
    const tail = Buffer.alloc(4)
    tail.writeUInt32BE(crc32(body))
    return Buffer.concat([head, body, tail])
  }
  const ihdr = Buffer.alloc(13)
  ihdr.writeUInt32BE(width, 0)
  ihdr.writeUInt32BE(height, 4)
  ihdr.set([8, 2, 0, 0, 0], 8)
  const row = Buffer.alloc(1 + width * 3)
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3)
  const pixels = Buffer.concat(Array.from({ length: height }, () => row))
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0))
  ])
}

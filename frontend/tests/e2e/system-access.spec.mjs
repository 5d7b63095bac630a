// Access control as a user meets it, against the real test host on a fresh
// shipped database. The flows build on each other in this order (a role, then
// a user holding it); each one also makes what it needs when run alone.
import assert from 'node:assert/strict'
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { crc32, inflateRawSync } from 'node:zlib'
import { png, workDir } from './session.mjs'

const adminPassword = process.env.CORVEX_ADMIN_PASSWORD || 'Corvex#Test2026'
const roleName = '档案员'
const clerk = { userName: 'clerk1', nickName: '档案员甲', password: 'clerk#123' }
const host = { testhostOnly: true }

// ---- small workbook helpers (an xlsx is a zip of XML parts) ----

function zip(entries) {
  const locals = []
  const centrals = []
  let offset = 0
  for (const [name, text] of entries) {
    const data = Buffer.from(text, 'utf8')
    const nameBytes = Buffer.from(name, 'utf8')
    const crc = crc32(data)
    const local = Buffer.alloc(30)
    local.writeUInt32LE(0x04034b50, 0)
    local.writeUInt16LE(20, 4)
    local.writeUInt16LE(0x0800, 6)
    local.writeUInt32LE(crc, 14)
    local.writeUInt32LE(data.length, 18)
    local.writeUInt32LE(data.length, 22)
    local.writeUInt16LE(nameBytes.length, 26)
    locals.push(local, nameBytes, data)
    const central = Buffer.alloc(46)
    central.writeUInt32LE(0x02014b50, 0)
    central.writeUInt16LE(20, 4)
    central.writeUInt16LE(20, 6)
    central.writeUInt16LE(0x0800, 8)
    central.writeUInt32LE(crc, 16)
    central.writeUInt32LE(data.length, 20)
    central.writeUInt32LE(data.length, 24)
    central.writeUInt16LE(nameBytes.length, 28)
    central.writeUInt32LE(offset, 42)
    centrals.push(central, nameBytes)
    offset += 30 + nameBytes.length + data.length
  }
  const dir = Buffer.concat(centrals)
  const end = Buffer.alloc(22)
  end.writeUInt32LE(0x06054b50, 0)
  end.writeUInt16LE(entries.length, 8)
  end.writeUInt16LE(entries.length, 10)
  end.writeUInt32LE(dir.length, 12)
  end.writeUInt32LE(offset, 16)
  return Buffer.concat([...locals, dir, end])
}

function unzip(buf) {
  const files = {}
  let end = buf.length - 22
  while (end >= 0 && buf.readUInt32LE(end) !== 0x06054b50) end--
  let p = buf.readUInt32LE(end + 16)
  const count = buf.readUInt16LE(end + 10)
  for (let i = 0; i < count; i++) {
    const method = buf.readUInt16LE(p + 10)
    const size = buf.readUInt32LE(p + 20)
    const nameLength = buf.readUInt16LE(p + 28)
    const extra = buf.readUInt16LE(p + 30)
    const comment = buf.readUInt16LE(p + 32)
    const at = buf.readUInt32LE(p + 42)
    const name = buf.toString('utf8', p + 46, p + 46 + nameLength)
    const start = at + 30 + buf.readUInt16LE(at + 26) + buf.readUInt16LE(at + 28)
    const raw = buf.subarray(start, start + size)
    files[name] = (method === 8 ? inflateRawSync(raw) : raw).toString('utf8')
    p += 46 + nameLength + extra + comment
  }
  return files
}

const xmlText = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
const unxml = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'").replace(/&amp;/g, '&')

// A one-sheet workbook of text cells, the texts kept as shared strings.
function workbook(rows) {
  const strings = []
  const index = (s) => {
    let i = strings.indexOf(s)
    if (i < 0) i = strings.push(s) - 1
    return i
  }
  const col = (i) => String.fromCharCode(65 + i)
  const sheetRows = rows
    .map((cells, r) => {
      const cs = cells.map((c, i) => (c === '' ? '' : `<c r="${col(i)}${r + 1}" t="s"><v>${index(c)}</v></c>`)).join('')
      return `<row r="${r + 1}">${cs}</row>`
    })
    .join('')
  const ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
  const rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
  return zip([
    [
      '[Content_Types].xml',
      '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' +
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>'
    ],
    [
      '_rels/.rels',
      `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>`
    ],
    ['xl/workbook.xml', `<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="${ns}" xmlns:r="${rel}"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>`],
    [
      'xl/_rels/workbook.xml.rels',
      `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${rel}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="${rel}/sharedStrings" Target="sharedStrings.xml"/></Relationships>`
    ],
    ['xl/worksheets/sheet1.xml', `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="${ns}"><sheetData>${sheetRows}</sheetData></worksheet>`],
    [
      'xl/sharedStrings.xml',
      `<?xml version="1.0" encoding="UTF-8"?><sst xmlns="${ns}" count="${strings.length}" uniqueCount="${strings.length}">${strings.map((s) => `<si><t>${xmlText(s)}</t></si>`).join('')}</sst>`
    ]
  ])
}

// The rows of the first sheet as texts; shared and inline strings and numbers.
function readSheet(buf) {
  const files = unzip(buf)
  const shared = [...(files['xl/sharedStrings.xml'] || '').matchAll(/<si>([\s\S]*?)<\/si>/g)].map((m) =>
    unxml([...m[1].matchAll(/<t[^>]*>([\s\S]*?)<\/t>/g)].map((t) => t[1]).join(''))
  )
  const sheet = files['xl/worksheets/sheet1.xml']
  return [...sheet.matchAll(/<row[^>]*>([\s\S]*?)<\/row>/g)].map((row) =>
    [...row[1].matchAll(/<c ([^>]*?)(?:\/>|>([\s\S]*?)<\/c>)/g)].map((c) => {
      const attrs = c[1]
      const body = c[2] || ''
      const v = (body.match(/<v>([\s\S]*?)<\/v>/) || [])[1]
      if (/t="s"/.test(attrs)) return shared[Number(v)]
      if (/t="inlineStr"/.test(attrs)) return unxml((body.match(/<t[^>]*>([\s\S]*?)<\/t>/) || [])[1] || '')
      return v === undefined ? '' : unxml(v)
    })
  )
}

// ---- page helpers ----

async function messages(page) {
  return page.locator('.el-message .el-message__content').allTextContents()
}

async function waitMessage(page, text) {
  await page.locator('.el-message .el-message__content', { hasText: text }).first().waitFor({ timeout: 10000 })
}

async function call(page, route, body) {
  return page.evaluate(
    async ([r, b]) => JSON.parse(await window.corvexBridge.ApiCall(r, b === undefined ? '' : JSON.stringify(b))),
    [route, body]
  )
}

async function loginByBridge(t, userName, password) {
  await t.goto('#/login')
  await t.page.waitForFunction(() => window.corvexBridge && typeof window.corvexBridge.ApiCall === 'function')
  const answer = await call(t.page, 'POST:/login', { username: userName, password })
  assert.equal(answer.code, 200, JSON.stringify(answer))
}

async function openScreen(t, hash) {
  await t.goto(hash)
  await t.page.locator('.app-wrapper').waitFor()
  await t.page.waitForFunction(() => !document.querySelector('.el-loading-mask:not([style*="display: none"])'), null, { timeout: 10000 }).catch(() => {})
}

async function typeLogin(page, userName, password) {
  await page.locator('.login-form input').first().fill(userName)
  await page.locator('.login-password input').pressSequentially(password)
  await page.locator('.login-form button:has-text("登 录")').click()
}

function rowOf(page, text) {
  return page.locator('.el-table__body-wrapper tr.el-table__row', { hasText: text }).first()
}

async function confirmBox(page, text) {
  const box = page.locator('.el-message-box', { hasText: text }).last()
  await box.waitFor()
  await box.locator('.el-message-box__btns button:has-text("确定")').click()
}

// What the later flows stand on, made through the routes when a flow runs alone.
async function ensureRoleAndClerk(page) {
  const roles = await call(page, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })
  let role = (roles.rows || []).find((r) => r.roleName === roleName)
  if (!role) {
    const menus = (await call(page, 'GET:/system/menu/list')).data
    const byPerm = (p) => menus.find((m) => m.perms === p).menuId
    const grants = [3, 100, 101, byPerm('system:user:export'), byPerm('system:role:user')]
    assert.equal((await call(page, 'POST:/system/role', { roleName, roleSort: 2, status: '0', menuIds: grants, menuCheckStrictly: true })).code, 200)
    role = (await call(page, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })).rows[0]
  }
  const users = await call(page, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: clerk.userName })
  let user = (users.rows || []).find((u) => u.userName === clerk.userName)
  if (!user) {
    assert.equal((await call(page, 'POST:/system/user', { ...clerk, status: '0', roleIds: [role.roleId] })).code, 200)
    user = (await call(page, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: clerk.userName })).rows[0]
  }
  return { role, user }
}

export const tests = [
  [
    'system: the login page masks the password, checks the account and shows a refused login',
    host,
    async (t) => {
      await t.goto('#/login')
      const page = t.page
      await page.locator('.login-form').waitFor()
      assert.equal((await page.locator('.login-form .title').textContent()).trim(), 'Corvex人事档案管理系统单机版')
      assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.closest('.el-form-item') !== null), true)
      await page.locator('.login-form button:has-text("登 录")').click()
      await page.locator('.el-form-item__error', { hasText: '请输入您的登陆账号' }).waitFor()
      await page.locator('.el-form-item__error', { hasText: '请输入您的账号密码' }).waitFor()
      const pwd = page.locator('.login-password input')
      assert.equal(await pwd.getAttribute('type'), 'text')
      await pwd.pressSequentially('abc')
      assert.equal(await pwd.inputValue(), '●●●')
      // backspace with the caret after the first character drops that one
      await pwd.evaluate((el) => el.setSelectionRange(1, 1))
      await pwd.press('Backspace')
      assert.equal(await pwd.inputValue(), '●●')
      await page.locator('.login-password .password-eye').click()
      assert.equal(await pwd.inputValue(), 'bc')
      await page.locator('.login-password .password-eye').click()
      assert.equal(await pwd.inputValue(), '●●')
      await page.locator('.login-form input').first().fill('admin')
      await t.screenshot('system-login-masked')
      const before = t.backend.state.calls.length
      await page.locator('.login-form button:has-text("登 录")').click()
      await waitMessage(page, '用户名或密码错误')
      const sent = t.backend.state.calls.slice(before).find((c) => c.route === 'POST:/login')
      assert.deepEqual(JSON.parse(sent.body), { username: 'admin', password: 'bc' })
      assert.equal(await page.locator('.login-form button:has-text("登 录")').isEnabled(), true)
      assert.equal(new URL(page.url()).hash, '#/login')
      await t.screenshot('system-login-refused')
    }
  ],
  [
    'system: a password typed over a selection, pasted over another and mended in the middle logs in as typed',
    host,
    async (t) => {
      await t.context.grantPermissions(['clipboard-read', 'clipboard-write'])
      await t.goto('#/login')
      const page = t.page
      await page.locator('.login-form').waitFor()
      await page.locator('.login-form input').first().fill('admin')
      const pwd = page.locator('.login-password input')
      const shown = async () => {
        await page.locator('.login-password .password-eye').click()
        const text = await pwd.inputValue()
        await page.locator('.login-password .password-eye').click()
        return text
      }
      await pwd.pressSequentially('wrong')
      // all of it selected and typed over: nothing of the old text stays
      await pwd.press('Control+A')
      const half = Math.ceil(adminPassword.length / 2)
      await pwd.pressSequentially('#' + adminPassword.slice(half))
      assert.equal(await shown(), '#' + adminPassword.slice(half))
      // the mark at the front selected and the first half pasted over it
      await page.evaluate((text) => navigator.clipboard.writeText(text), adminPassword.slice(0, half))
      await pwd.evaluate((el) => el.setSelectionRange(0, 1))
      await pwd.press('Control+V')
      assert.equal(await shown(), adminPassword)
      // a character typed in the middle and deleted again with Delete
      await pwd.evaluate((el, at) => el.setSelectionRange(at, at), half)
      await pwd.pressSequentially('Z')
      assert.equal(await shown(), adminPassword.slice(0, half) + 'Z' + adminPassword.slice(half))
      await pwd.evaluate((el, at) => el.setSelectionRange(at, at), half)
      await pwd.press('Delete')
      assert.equal(await pwd.inputValue(), '●'.repeat(adminPassword.length))
      const before = t.backend.state.calls.length
      await page.locator('.login-form button:has-text("登 录")').click()
      await page.waitForFunction(() => location.hash === '#/index', null, { timeout: 15000 })
      const sent = t.backend.state.calls.slice(before).find((c) => c.route === 'POST:/login')
      assert.equal(JSON.parse(sent.body).password, adminPassword)
    }
  ],
  [
    'system: the administrator logs in, lands on the redirect target and sees the sidebar of the shipped menus',
    host,
    async (t) => {
      await t.goto('#/login?redirect=/system/role&x=1')
      await t.page.locator('.login-form').waitFor()
      await typeLogin(t.page, ' admin ', adminPassword)
      await t.page.waitForFunction(() => location.hash.startsWith('#/system/role'), null, { timeout: 15000 })
      assert.equal(new URL(t.page.url()).hash, '#/system/role?x=1')
      await t.page.locator('.sidebar-container .el-sub-menu__title').first().waitFor()
      const top = (await t.page.locator('.sidebar-container .el-sub-menu__title, .sidebar-container .el-menu-item').allTextContents()).map((s) => s.trim())
      for (const title of ['人事档案', '统计分析', '基础设置', '系统管理', '数据维护']) assert.ok(top.includes(title), title + ' in ' + JSON.stringify(top))
      // the menu of the current screen is open already
      await t.page.locator('.sidebar-container .el-sub-menu.is-opened .el-menu-item:has-text("项目名称设置")').waitFor()
      const system = (await t.page.locator('.sidebar-container .el-sub-menu.is-opened .el-menu-item').allTextContents()).map((s) => s.trim())
      for (const title of ['用户管理', '角色管理', '项目名称设置', '其它参数设置', '操作日志', '登录日志']) assert.ok(system.includes(title), title)
      await rowOf(t.page, '超级管理员').waitFor()
      // role 1 has no row buttons, and its switch flips back
      assert.equal(await rowOf(t.page, '超级管理员').locator('.row-edit').count(), 0)
      await rowOf(t.page, '超级管理员').locator('.el-switch').click()
      await waitMessage(t.page, '对不起，不能更改 “超级管理员” 的角色状态！')
      assert.equal(await rowOf(t.page, '超级管理员').locator('.el-switch.is-checked').count(), 1)
      await t.screenshot('system-admin-sidebar')
    }
  ],
  [
    'system: a role is made in the role editor with two grants, half-ticking their parents',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      const existing = await call(t.page, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName })
      for (const r of existing.rows || []) await call(t.page, 'DELETE:/system/role/' + r.roleId)
      await openScreen(t, '#/system/role')
      const page = t.page
      await page.locator('.app-container button:has-text("新增")').first().click()
      const dialog = page.locator('.role-dialog')
      await dialog.locator('.el-tree-node').first().waitFor()
      const labels = await dialog.locator('.el-tree-node__label').allTextContents()
      assert.ok(!labels.includes('菜单管理') && !labels.includes('我的消息'), 'the editor hides the menu screen')
      await dialog.locator('.field-roleName input').fill('  ' + roleName + '  ')
      await dialog.locator('label:has-text("展开/折叠")').click()
      const node = (label) => dialog.locator('.el-tree-node__content', { has: page.locator(`.el-tree-node__label:text-is("${label}")`) }).first()
      await node('用户管理').locator('.el-tree-node__expand-icon').click()
      await node('用户导出').locator('.el-checkbox').click()
      await node('角色管理').locator('.el-tree-node__expand-icon').click()
      await node('分配用户').locator('.el-checkbox').click()
      assert.equal(await node('系统管理').locator('.el-checkbox.is-checked, .el-checkbox .is-indeterminate').count(), 1)
      await t.screenshot('system-role-editor')
      const before = t.backend.state.calls.length
      await dialog.locator('.role-submit').click()
      await waitMessage(page, '新增成功')
      const sent = JSON.parse(t.backend.state.calls.slice(before).find((c) => c.route === 'POST:/system/role').body)
      assert.equal(sent.roleName, roleName)
      const menus = (await call(page, 'GET:/system/menu/list')).data
      const perm = (p) => menus.find((m) => m.perms === p).menuId
      // half-ticked parents first, then the ticked buttons
      assert.deepEqual(sent.menuIds.slice(-2).sort(), [perm('system:user:export'), perm('system:role:user')].sort())
      for (const parent of [3, 100, 101]) assert.ok(sent.menuIds.indexOf(parent) >= 0 && sent.menuIds.indexOf(parent) < sent.menuIds.length - 2, 'parent ' + parent)
      await rowOf(page, roleName).waitFor()
    }
  ],
  [
    'system: the administrator adds a user holding that role in the user dialog',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      await ensureRoleAndClerk(t.page).catch(() => {})
      const found = await call(t.page, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: clerk.userName })
      for (const u of found.rows || []) await call(t.page, 'DELETE:/system/user/' + u.userId)
      await openScreen(t, '#/system/user')
      const page = t.page
      await rowOf(page, 'admin').waitFor()
      // user 1 has no row icons, and cannot be deleted from a selection
      assert.equal(await rowOf(page, 'admin').locator('.row-edit').count(), 0)
      await rowOf(page, 'admin').locator('.el-checkbox').click()
      await page.locator('.app-container button:has-text("删除")').first().click()
      await waitMessage(page, '选中的用户账号【admin】为系统默认，不能被删除！')
      await rowOf(page, 'admin').locator('.el-checkbox').click()

      await page.locator('.app-container button:has-text("新增")').first().click()
      const dialog = page.locator('.user-add-dialog')
      await dialog.locator('.field-userName input').waitFor()
      // the dialog puts the focus on the account field a moment after it opens;
      // typing before that would send the next field's text into the account
      await page.waitForFunction(() => !!document.activeElement?.closest('.field-userName'))
      await dialog.locator('.user-submit').click()
      await waitMessage(page, '用户账号不能为空！')
      await dialog.locator('.field-userName input').fill(clerk.userName)
      await dialog.locator('.field-nickName input').fill(clerk.nickName)
      await dialog.locator('.field-password input').pressSequentially('ab')
      await dialog.locator('.user-submit').click()
      await waitMessage(page, '密码长度在 3 到 20 个字符！')
      // typed over the whole refused text, the password is only the new one
      await dialog.locator('.field-password input').press('Control+A')
      await dialog.locator('.field-password input').pressSequentially(clerk.password)
      assert.equal(await dialog.locator('.field-password input').inputValue(), '●'.repeat(clerk.password.length))
      await dialog.locator('.field-roleIds').click()
      await page.locator('.el-select-dropdown__item:visible', { hasText: roleName }).click()
      await dialog.locator('.el-dialog__title').click()
      await t.screenshot('system-user-add')
      await dialog.locator('.user-submit').click()
      await waitMessage(page, '用户资料新增成功！')
      // the dialog stays open, emptied, for the next account
      assert.equal(await dialog.locator('.field-userName input').inputValue(), '')
      await dialog.locator('.el-dialog__footer button:has-text("取 消")').click()
      await rowOf(page, clerk.userName).waitFor()
      const detail = await call(page, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: clerk.userName })
      assert.equal(detail.rows[0].nickName, clerk.nickName)
      // the clerk's password is the typed one
      assert.equal((await call(page, 'POST:/login', { username: clerk.userName, password: clerk.password })).code, 200)
      await t.screenshot('system-user-list')
    }
  ],
  [
    'system: the new user sees only what the role grants, is refused the rest, and opens the member screen with "system:role:user" alone',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      const { role } = await ensureRoleAndClerk(t.page)
      await call(t.page, 'PUT:/system/user/resetPwd', { userId: (await ensureRoleAndClerk(t.page)).user.userId, password: clerk.password })
      await call(t.page, 'POST:/logout')
      await t.goto('#/login')
      await t.page.locator('.login-form').waitFor()
      await typeLogin(t.page, clerk.userName, clerk.password)
      await t.page.waitForFunction(() => location.hash === '#/index', null, { timeout: 15000 })
      await t.page.locator('.sidebar-container .el-sub-menu__title').first().waitFor()
      const top = (await t.page.locator('.sidebar-container .el-sub-menu__title').allTextContents()).map((s) => s.trim())
      assert.deepEqual(top, ['系统管理'])
      await t.page.locator('.sidebar-container .el-sub-menu__title:has-text("系统管理")').click()
      await t.page.locator('.sidebar-container .el-menu-item:has-text("角色管理")').waitFor()
      const items = (await t.page.locator('.sidebar-container .el-menu-item').allTextContents()).map((s) => s.trim())
      assert.deepEqual(items, ['首页', '用户管理', '角色管理'])
      await t.screenshot('system-clerk-sidebar')

      await t.page.locator('.sidebar-container .el-menu-item:has-text("用户管理")').click()
      await rowOf(t.page, clerk.userName).waitFor()
      await t.page.locator('.app-container button:has-text("新增")').first().click()
      await waitMessage(t.page, '您没有权限操作该功能！请联系管理员进行授权。')
      assert.equal(await t.page.locator('.user-add-dialog').count(), 0)
      await t.screenshot('system-clerk-refused')
      // the program refuses the same action on its own
      const refused = await call(t.page, 'POST:/system/user', { userName: 'intruder', nickName: 'x', password: 'abc' })
      assert.deepEqual([refused.code, refused.msg], [403, '当前操作没有权限'])

      await t.page.locator('.sidebar-container .el-menu-item:has-text("角色管理")').click()
      await rowOf(t.page, roleName).locator('.row-members').click()
      await t.page.waitForFunction((id) => location.hash === '#/system/role-auth/user/' + id, role.roleId, { timeout: 10000 })
      await rowOf(t.page, clerk.userName).waitFor()
      assert.equal((await t.page.locator('.tags-view-item.active').textContent()).trim(), '分配用户')
      await t.screenshot('system-clerk-members')
      await call(t.page, 'POST:/logout')
    }
  ],
  [
    'system: passwords are reset through masked prompts that never show the new password',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      const { user } = await ensureRoleAndClerk(t.page)
      await openScreen(t, '#/system/user')
      const page = t.page
      await rowOf(page, clerk.userName).locator('.row-reset').click()
      const box = page.locator('.password-prompt-box')
      await box.locator('.password-prompt-input input').waitFor()
      assert.ok((await box.textContent()).includes('请输入 “' + clerk.userName + '” 的新密码'))
      await box.locator('.password-prompt-input input').pressSequentially('x<')
      await box.locator('button:has-text("确定")').click()
      await box.locator('.password-prompt-error', { hasText: '用户密码长度必须介于 3 和 20 之间' }).waitFor()
      await box.locator('.password-prompt-input input').pressSequentially('yz')
      await box.locator('button:has-text("确定")').click()
      await box.locator('.password-prompt-error', { hasText: '不能包含非法字符：< > " \' \\ |' }).waitFor()
      await box.locator('.password-prompt-input input').press('End')
      for (let i = 0; i < 4; i++) await box.locator('.password-prompt-input input').press('Backspace')
      await box.locator('.password-prompt-input input').pressSequentially('New#pw1')
      assert.equal(await box.locator('.password-prompt-input input').inputValue(), '●●●●●●●')
      await box.locator('.password-eye').click()
      assert.equal(await box.locator('.password-prompt-input input').inputValue(), 'New#pw1')
      await box.locator('.password-eye').click()
      await t.screenshot('system-reset-prompt')
      await box.locator('button:has-text("确定")').click()
      await waitMessage(page, '重置密码成功')
      assert.ok((await messages(page)).every((m) => !m.includes('New#pw1')), 'the new password is never shown')
      assert.equal((await call(page, 'POST:/login', { username: clerk.userName, password: 'New#pw1' })).code, 200)
      await loginByBridge(t, 'admin', adminPassword)
      await openScreen(t, '#/system/user')

      // batch reset of the selected users
      await rowOf(page, clerk.userName).locator('.el-checkbox').click()
      await page.locator('.tool-password button').click()
      await page.locator('.el-dropdown-menu__item:visible:has-text("批量重置密码")').click()
      const batch = page.locator('.password-prompt-box')
      await batch.locator('.password-prompt-input input').waitFor()
      assert.ok((await batch.textContent()).includes('请输入这些选中的用户（共：1人） 的新密码：'))
      await batch.locator('.password-prompt-input input').pressSequentially(clerk.password)
      await batch.locator('button:has-text("确定")').click()
      await waitMessage(page, '批量重置密码成功')
      assert.ok((await messages(page)).every((m) => !m.includes(clerk.password)))
      assert.equal((await call(page, 'POST:/login', { username: clerk.userName, password: clerk.password })).code, 200)
      await loginByBridge(t, 'admin', adminPassword)
      assert.ok(user.userId > 1)
    }
  ],
  [
    'system: the user list exports to a workbook that opens with the users, and the template downloads',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      await ensureRoleAndClerk(t.page)
      await openScreen(t, '#/system/user')
      const page = t.page
      await rowOf(page, clerk.userName).waitFor()
      await page.locator('.tool-export button').click()
      const [saved] = await Promise.all([page.waitForEvent('download'), page.locator('.el-dropdown-menu__item:visible:has-text("导出所有或选中用户资料")').click()])
      assert.match(saved.suggestedFilename(), /^user_\d{13}\.xlsx$/)
      const rows = readSheet(readFileSync(await saved.path()))
      assert.deepEqual(rows[0], ['用户账号', '用户昵称', '性别', '手机号码', '用户邮箱', '账号状态', '备注', '最后登录时间', '创建时间'])
      const names = rows.slice(1).map((r) => r[0])
      assert.ok(names.includes('admin') && names.includes(clerk.userName), JSON.stringify(names))
      const clerkRow = rows.find((r) => r[0] === clerk.userName)
      assert.deepEqual(clerkRow.slice(1, 3), [clerk.nickName, '男'])
      await waitMessage(page, '导出成功')

      await page.locator('.tool-import button').click()
      const [template] = await Promise.all([page.waitForEvent('download'), page.locator('.el-dropdown-menu__item:visible:has-text("查看Excel导入模板文件")').click()])
      assert.equal(template.suggestedFilename(), '用户资料导入模板.xlsx')
      const head = readSheet(readFileSync(await template.path()))[0]
      assert.deepEqual(head, ['用户账号', '用户昵称', '性别', '手机号码', '用户邮箱', '备注'])
    }
  ],
  [
    'system: a workbook with errors shows the numbered messages one per line, and a good one imports',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      await ensureRoleAndClerk(t.page)
      for (const name of ['imp1', 'imp2']) {
        const found = await call(t.page, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: name })
        for (const u of (found.rows || []).filter((u) => u.userName === name)) await call(t.page, 'DELETE:/system/user/' + u.userId)
      }
      const dir = mkdtempSync(join(workDir, 'import-'))
      const bad = join(dir, 'bad.XLSX')
      writeFileSync(
        bad,
        workbook([
          ['用户账号', '用户昵称', '性别'],
          ['', '无账号', '男'],
          [clerk.userName, '重名', '女'],
          ['<b>imp1</b>', '标记', ''],
          ['<b>imp1</b>', '标记二', '']
        ])
      )
      const good = join(dir, 'good.xlsx')
      writeFileSync(good, workbook([['用户昵称', '用户账号', '性别'], ['导入一', 'imp1', 'Female'], ['导入二', 'imp2', '男']]))
      const csv = join(dir, 'users.csv')
      writeFileSync(csv, '用户账号,用户昵称\n')

      await openScreen(t, '#/system/user')
      const page = t.page
      const openImport = async () => {
        await page.locator('.tool-import button').click()
        await page.locator('.el-dropdown-menu__item:visible:has-text("导入Excel用户资料")').click()
        await page.locator('.user-import-dialog .el-upload').first().waitFor()
      }
      await openImport()
      const dialog = page.locator('.user-import-dialog')
      assert.equal((await dialog.locator('.el-dialog__title').textContent()).trim(), '用户资料Excel导入')
      await dialog.locator('input[type=file]').setInputFiles(csv)
      const before = t.backend.state.calls.length
      await dialog.locator('button:has-text("确 定")').click()
      await waitMessage(page, '请选择后缀为 “xls”或“xlsx”的文件。')
      assert.ok(!t.backend.state.calls.slice(before).some((c) => c.route.includes('importData')))
      await dialog.locator('.el-upload-list__item').hover()
      await dialog.locator('.el-upload-list__item .el-icon--close').click()
      await dialog.locator('input[type=file]').setInputFiles(bad)
      await dialog.locator('button:has-text("确 定")').click()
      const result = page.locator('.el-message-box', { hasText: '导入结果' })
      await result.waitFor()
      const body = result.locator('.import-result')
      const lines = (await body.innerText()).split('\n').map((s) => s.trim()).filter(Boolean)
      assert.deepEqual(lines, [
        '导入失败，共 3 条数据错误：',
        '1、第 2 行的用户账号为空！',
        '2、第 3 行的用户账号 ' + clerk.userName + ' 已存在！',
        '3、第 5 行的用户账号 <b>imp1</b> 与第 4 行重复！'
      ])
      assert.equal(await body.locator('b').count(), 0, 'cell texts stay text')
      assert.equal(await body.evaluate((el) => getComputedStyle(el).color), 'rgb(255, 0, 0)')
      await t.screenshot('system-import-errors')
      await result.locator('button:has-text("确定")').click()

      await openImport()
      await dialog.locator('input[type=file]').setInputFiles(good)
      await dialog.locator('button:has-text("确 定")').click()
      const ok = page.locator('.el-message-box', { hasText: '导入结果' })
      await ok.waitFor()
      assert.equal((await ok.locator('.import-result').innerText()).trim(), '导入成功，共 2 条数据')
      assert.notEqual(await ok.locator('.import-result').evaluate((el) => getComputedStyle(el).color), 'rgb(255, 0, 0)')
      await ok.locator('button:has-text("确定")').click()
      await rowOf(page, 'imp2').waitFor()
      assert.equal((await rowOf(page, 'imp1').locator('td').nth(4).textContent()).trim(), '女')
    }
  ],
  [
    'system: a new caption on the column-names screen shows in the list and in every list of the same field',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      await openScreen(t, '#/system/custom')
      const page = t.page
      await rowOf(page, '部门').waitFor()
      // a fixed caption has no buttons and refuses a double click
      assert.equal(await rowOf(page, '编号').locator('.row-edit').count(), 0)
      await rowOf(page, '编号').dblclick()
      await waitMessage(page, '此项目不能被修改！')
      await rowOf(page, '部门').locator('.row-edit').click()
      const dialog = page.locator('.custom-dialog')
      await dialog.locator('.field-newName input').waitFor()
      assert.equal(await dialog.locator('.field-newName input').inputValue(), '部门')
      await dialog.locator('.field-newName input').fill('  所在部门 ')
      await t.screenshot('system-custom-edit')
      await dialog.locator('.custom-submit').click()
      await waitMessage(page, '项目名称修改成功')
      await rowOf(page, '所在部门').waitFor()
      const all = (await call(page, 'GET:/system/custom/list', {})).data.filter((r) => r.fieldName === 'department')
      assert.ok(all.length >= 1 && all.every((r) => r.fName === '所在部门'), JSON.stringify(all.map((r) => [r.tName, r.fName])))
      await t.screenshot('system-custom-list')
      await page.locator('.restore-all').click()
      await confirmBox(page, '确认要恢复全部项目名称的默认值吗？')
      await waitMessage(page, '全部项目名称的默认值恢复成功')
      await rowOf(page, '部门').waitFor()
    }
  ],
  [
    'system: the settings are saved, and the nickname shows in the navbar at once and after a reload',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      await openScreen(t, '#/system/others')
      const page = t.page
      const nick = page.locator('.set-nickname')
      await nick.waitFor()
      await page.waitForTimeout(300)
      const wasOn = (await nick.locator('.is-checked').count()) > 0
      if (wasOn) await nick.click()
      assert.equal(await page.locator('.set-loginfoNumber input').inputValue(), '50')
      await nick.click()
      await page.locator('.set-isPic').click()
      await page.locator('.picture-note', { hasText: '当前使用默认背景图片' }).waitFor()
      assert.equal(await page.locator('.set-dashboard .is-checked').count(), 0)
      await page.locator('.set-birthday input').fill('9')
      await t.screenshot('system-settings')
      await page.locator('.save-settings').click()
      await confirmBox(page, '确定要保存相关参数数据吗？')
      await waitMessage(page, '相关参数保存成功！')
      await page.locator('.navbar .user-nickname', { hasText: '管理员' }).waitFor()
      const info = (await call(page, 'GET:/system/setting/info')).data
      assert.deepEqual([info.isNickName, info.isPic, info.birthdayReminderDays], [true, true, 9])
      await page.reload()
      await page.locator('.set-nickname').waitFor()
      await page.locator('.set-nickname .is-checked').waitFor()
      // back to the shipped choices for the flows after this one
      await call(page, 'POST:/system/setting/save', { ...info, isNickName: false, isPic: false, birthdayReminderDays: 7 })
    }
  ],
  [
    'system: the log screens list what was done, sort on request and delete a chosen row',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      await call(t.page, 'POST:/login', { username: 'admin', password: 'wrong-password' })
      await loginByBridge(t, 'admin', adminPassword)
      await openScreen(t, '#/system/logininfor')
      const page = t.page
      await rowOf(page, '用户名或密码错误').waitFor()
      const sortSent = async () => {
        const before = t.backend.state.calls.length
        await page.locator('.el-table__header th', { hasText: '访问时间' }).click()
        await page.waitForTimeout(400)
        const lists = t.backend.state.calls.slice(before).filter((c) => c.route === 'GET:/system/logininfor/list').map((c) => JSON.parse(c.body))
        return lists.map((q) => [q.orderByColumn, q.isAsc])
      }
      // from the default (newest first) a click sorts ascending, the next descending again
      assert.deepEqual(await sortSent(), [['loginTime', 'ascending']])
      assert.deepEqual(await sortSent(), [['loginTime', 'descending']])
      const failed = rowOf(page, '用户名或密码错误')
      const id = (await failed.locator('td').nth(1).textContent()).trim()
      await failed.locator('.el-checkbox').click()
      await page.locator('.app-container button:has-text("删除")').first().click()
      await confirmBox(page, '确认要删除访问编号为 "' + id + '" 的数据项吗？')
      await waitMessage(page, '删除成功！')
      await t.screenshot('system-logininfor')

      await openScreen(t, '#/system/operlog')
      await rowOf(page, '用户新增[').waitFor()
      await page.locator('.clean-history').click()
      await page.locator('.el-select-dropdown__item:visible:has-text("保留7天内操作日志")').click()
      const box = page.locator('.el-message-box', { hasText: '确认要清理 7天 前的操作日志吗？' })
      await box.waitFor()
      await box.locator('button:has-text("取消")').click()
      await page.waitForTimeout(300)
      assert.equal((await page.locator('.clean-history .el-select__selection').innerText()).trim(), '清理历史日志')
      await t.screenshot('system-operlog')
    }
  ],
  [
    'system: the personal centre shows the account, and a wrong old password is refused',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      await openScreen(t, '#/user/profile')
      const page = t.page
      await page.locator('.profile-userName', { hasText: 'admin' }).waitFor()
      assert.equal((await page.locator('.profile-roleGroup').textContent()).trim(), '超级管理员')
      await page.locator('.el-tabs__item:has-text("修改密码")').click()
      await page.locator('.reset-pwd-form .field-old input').pressSequentially('not-the-password')
      await page.locator('.reset-pwd-form .field-new input').pressSequentially('abc123')
      await page.locator('.reset-pwd-form .field-confirm input').pressSequentially('abc124')
      await page.locator('.pwd-save').click()
      await waitMessage(page, '两次输入的密码不一致')
      await page.locator('.reset-pwd-form .field-confirm input').press('End')
      await page.locator('.reset-pwd-form .field-confirm input').press('Backspace')
      await page.locator('.reset-pwd-form .field-confirm input').pressSequentially('3')
      await page.locator('.pwd-save').click()
      await waitMessage(page, '旧密码输入错误')
      await t.screenshot('system-profile')
      assert.equal((await call(page, 'POST:/login', { username: 'admin', password: adminPassword })).code, 200)
    }
  ],
  [
    'system: a picture chosen in the personal centre is cropped, uploaded and shown; the next one replaces its file',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      const { user } = await ensureRoleAndClerk(t.page)
      // a clerk without a picture, also when this flow runs again
      await call(t.page, 'PUT:/system/user/deleteUserAvatar', { userId: user.userId })
      await loginByBridge(t, clerk.userName, clerk.password)
      await openScreen(t, '#/user/profile')
      const page = t.page
      await page.locator('.profile-userName', { hasText: clerk.userName }).waitFor()
      const dialog = page.locator('.el-dialog', { hasText: '设置头像' })

      // the placeholder shown for no picture is not a picture to submit
      await page.locator('.user-info-head').first().click()
      await dialog.locator('.submit-picture').waitFor()
      const before = t.backend.state.calls.length
      await dialog.locator('.submit-picture').click()
      await waitMessage(page, '请选择图片')
      assert.ok(!t.backend.state.calls.slice(before).some((c) => c.route.includes('Avatar')), 'nothing is uploaded')
      assert.equal((await call(page, 'GET:/getInfo')).user.avatar || '', '')
      assert.equal(await dialog.isVisible(), true)

      // a picture the administrator gives the account, which the clerk's own replaces
      await loginByBridge(t, 'admin', adminPassword)
      const given = await call(t.page, 'POST:/system/user/uploadAvatar', { fileName: 'given.png', fileData: png(40, 40, [30, 160, 30]).toString('base64') })
      assert.equal(given.code, 200, JSON.stringify(given))
      const detail = (await call(t.page, 'GET:/system/user/' + user.userId)).data
      const saved = await call(t.page, 'PUT:/system/user', { userId: user.userId, userName: detail.userName, nickName: detail.nickName, status: '0', avatar: given.data.imgUrl })
      assert.equal(saved.code, 200, JSON.stringify(saved))
      const old = (await call(t.page, 'GET:/system/user/' + user.userId)).data.avatar
      assert.notEqual(old, given.data.imgUrl, 'stored under the account name')
      assert.equal((await call(t.page, 'GET:/common/fileExit', { filename: old })).data, true)
      await loginByBridge(t, clerk.userName, clerk.password)
      await openScreen(t, '#/user/profile')
      await page.locator('.profile-userName', { hasText: clerk.userName }).waitFor()
      const upload = async (file) => {
        if (!(await dialog.isVisible())) await page.locator('.user-info-head').first().click()
        await dialog.locator('.choose-picture').waitFor()
        // The reopened dialog still shows the last picture until the chosen one has
        // loaded; submitting before then would crop the last picture again.
        const previewOf = () => document.querySelector('.el-dialog .avatar-upload-preview img')?.getAttribute('src') || ''
        const last = await page.evaluate(previewOf)
        await dialog.locator('input[type=file]').setInputFiles(file)
        if (file.mimeType.startsWith('image/')) {
          await page.waitForFunction(`(${previewOf})() !== '' && (${previewOf})() !== ${JSON.stringify(last)}`)
        }
      }

      await upload({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('no picture') })
      await waitMessage(page, '文件格式错误，请检查上传图片类型！如：JPG，PNG后缀的文件。')

      await upload({ name: 'me.png', mimeType: 'image/png', buffer: png(300, 320, [200, 30, 30]) })
      await t.screenshot('system-profile-cropper')
      await dialog.locator('.submit-picture').click()
      await waitMessage(page, '头像修改成功')
      const first = (await call(page, 'GET:/getInfo')).user.avatar
      assert.match(first, /^\/upFiles\/avatar\/.+\.png$/)
      assert.equal((await call(page, 'GET:/common/fileExit', { filename: first })).data, true)
      // the replaced picture is the clerk's own: its file goes
      await page.waitForFunction(
        async (gone) => JSON.parse(await window.corvexBridge.ApiCall('GET:/common/fileExit', JSON.stringify({ filename: gone }))).data === false,
        old,
        { timeout: 10000 }
      )
      // the page shows the stored picture, read back through the bridge
      await page.waitForFunction(() => (document.querySelector('.user-info-head img') || {}).src?.startsWith('data:image/png;base64,'))
      await page.locator('.navbar .avatar-wrapper img[src^="data:image/png"]').waitFor()
      const shown = await page.locator('.navbar .avatar-wrapper img').getAttribute('src')
      await t.screenshot('system-profile-picture')

      await upload({ name: 'me2.png', mimeType: 'image/png', buffer: png(260, 260, [30, 30, 200]) })
      await dialog.locator('.submit-picture').click()
      await waitMessage(page, '头像修改成功')
      const second = (await call(page, 'GET:/getInfo')).user.avatar
      assert.match(second, /^\/upFiles\/avatar\/.+\.png$/)
      // a picture stored under the same name still counts as new in the navbar
      await page.waitForFunction((old) => document.querySelector('.navbar .avatar-wrapper img').src !== old, shown, { timeout: 10000 })
      if (second !== first) {
        await page.waitForFunction(
          async (old) => JSON.parse(await window.corvexBridge.ApiCall('GET:/common/fileExit', JSON.stringify({ filename: old }))).data === false,
          first,
          { timeout: 10000 }
        )
      }
      assert.equal((await call(page, 'GET:/common/fileExit', { filename: second })).data, true)
    }
  ],
  [
    'system: a user whose role grants only system:user:edit clears an account\'s picture in the user dialog, its file going',
    host,
    async (t) => {
      await loginByBridge(t, 'admin', adminPassword)
      const page = t.page
      const editor = { userName: 'usereditor', nickName: '用户修改员', password: 'editor#123' }
      const owner = { userName: 'picowner', nickName: '有头像', password: 'owner#123' }
      const editRole = '用户修改'
      const cleanUp = async () => {
        for (const name of [editor.userName, owner.userName])
          for (const u of (await call(page, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: name })).rows || []) await call(page, 'DELETE:/system/user/' + u.userId)
        for (const r of (await call(page, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName: editRole })).rows || []) await call(page, 'DELETE:/system/role/' + r.roleId)
      }
      await cleanUp()
      const menus = (await call(page, 'GET:/system/menu/list')).data
      const byPerm = (p) => menus.find((m) => m.perms === p).menuId
      assert.equal((await call(page, 'POST:/system/role', { roleName: editRole, roleSort: 3, status: '0', menuIds: [3, 100, byPerm('system:user:edit')], menuCheckStrictly: true })).code, 200)
      const role = (await call(page, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName: editRole })).rows[0]
      assert.equal((await call(page, 'POST:/system/user', { ...editor, status: '0', roleIds: [role.roleId] })).code, 200)
      const given = await call(page, 'POST:/system/user/uploadAvatar', { fileName: 'owner.png', fileData: png(40, 40, [160, 30, 160]).toString('base64') })
      assert.equal((await call(page, 'POST:/system/user', { ...owner, status: '0', avatar: given.data.imgUrl })).code, 200)
      const ownerRow = (await call(page, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: owner.userName })).rows[0]
      const picture = (await call(page, 'GET:/system/user/' + ownerRow.userId)).data.avatar
      assert.equal((await call(page, 'GET:/common/fileExit', { filename: picture })).data, true)
      try {
        await loginByBridge(t, editor.userName, editor.password)
        await openScreen(t, '#/system/user')
        await rowOf(page, owner.userName).locator('.row-edit').click()
        const dialog = page.locator('.user-add-dialog')
        await dialog.locator('button:has-text("清除"):not([disabled])').waitFor()
        await dialog.locator('button:has-text("清除")').click()
        await confirmBox(page, '确实要清除该照片吗？')
        await waitMessage(page, '照片文件清除成功！')
        assert.equal((await call(page, 'GET:/common/fileExit', { filename: picture })).data, false)
        assert.equal((await call(page, 'GET:/system/user/' + ownerRow.userId)).data.avatar, '')
        await dialog.locator('.el-dialog__footer button:has-text("取 消")').click()
      } finally {
        await loginByBridge(t, 'admin', adminPassword)
        await cleanUp()
      }
    }
  ]
]

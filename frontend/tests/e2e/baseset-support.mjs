// What the base-settings browser tests share: the fake routes of the base
// settings over the fake bridge, a viewer account, and data made through the
// routes. The helpers every screen's flows use live in session.mjs; they are
// exported from here as well.
import assert from 'node:assert/strict'
import { admin } from './backend.mjs'
import { makeBasesetFake, basesetMenu } from './baseset-fake.mjs'
import { real, adminPassword, call, begin as login, openFromMenu } from './session.mjs'

export {
  real,
  workDir,
  watchBridge,
  call,
  switchUser,
  confirmBox,
  writeWorkbook,
  writeFile,
  readWorkbook,
  dialog,
  messages,
  waitMessage,
  tableRows
} from './session.mjs'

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
  await call(t, 'POST:/login', { username: 'admin', password: adminPassword })
  const users = await call(t, 'GET:/system/user/list', { pageNum: 1, pageSize: 50, userName: viewer.userName })
  for (const u of users.rows || []) if (u.userName === viewer.userName) await call(t, 'DELETE:/system/user/' + u.userId)
  const roles = await call(t, 'GET:/system/role/list', { pageNum: 1, pageSize: 50, roleName: '部门查看' })
  for (const r of roles.rows || []) if (r.roleName === '部门查看') await call(t, 'DELETE:/system/role/' + r.roleId)
}

// Logs in and leaves the page on the home screen with empty base settings for
// the entities named: the test host keeps its database across tests.
export async function begin(t, { dictionaries = [], departments = false, granted = true } = {}) {
  const calls = await login(t, { fake: real ? null : makeBasesetFake({ granted }) })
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
  await openFromMenu(t, '基础设置', title)
}

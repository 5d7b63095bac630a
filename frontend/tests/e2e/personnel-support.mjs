// What the personnel screens' flows share: people made and removed through
// the routes (each flow gives its people a number prefix of its own, since
// the flows share one database), and the list screen as a user opens it.
import assert from 'node:assert/strict'
import { call } from './session.mjs'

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

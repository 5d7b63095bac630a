// Shared by the base-settings screen tests: finding things in the page the way
// a user sees them, and a small stand-in for the program's /baseset answers.
import { flushPromises } from '@vue/test-utils'
import { nextTick } from 'vue'
import elementPlus from '@/plugins/elementPlus'

// what main.js gives every screen (its components, Pagination and RightToolbar
// among them, each screen imports when it is built)
export const global = { plugins: [elementPlus] }

export async function settle() {
  for (let i = 0; i < 4; i++) {
    await flushPromises()
    await nextTick()
  }
}

export function buttons(root, text) {
  return [...(root || document).querySelectorAll('button')].filter((b) => b.textContent.trim() === text)
}

export function button(root, text) {
  const found = buttons(root, text)
  if (!found.length) throw new Error('no button ' + text)
  return found[0]
}

export async function click(el) {
  el.dispatchEvent(new MouseEvent('click', { bubbles: true }))
  await settle()
}

export async function dblclick(el) {
  el.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))
  await settle()
}

export async function type(input, text) {
  input.value = text
  input.dispatchEvent(new Event('input', { bubbles: true }))
  await settle()
}

export function visibleDialog(title) {
  return [...document.querySelectorAll('.el-dialog')].find(
    (d) => d.querySelector('.el-dialog__title')?.textContent === title && d.closest('.el-overlay')?.style.display !== 'none'
  )
}

export function cellTexts(root, column) {
  return [...root.querySelectorAll('.el-table__body tr.el-table__row')].map((tr) => tr.querySelectorAll('td')[column].textContent.trim())
}

export function parsedCalls(calls, prefix) {
  return calls.filter((c) => c.route.startsWith(prefix)).map((c) => ({ route: c.route, body: c.body ? JSON.parse(c.body) : '' }))
}

// Enough of one dictionary's routes for a screen: list with paging, detail, add,
// edit and the path deletes. `fail` maps a route text to an answer to give instead.
export function dictionaryBackend(segment, names, fail = {}) {
  let next = 1
  const rows = names.map((name) => ({ id: next++, [segment]: name }))
  const answer = (route, body) => {
    if (fail[route]) return fail[route]
    const data = body ? JSON.parse(body) : {}
    const [method, path] = [route.slice(0, route.indexOf(':')), route.slice(route.indexOf(':') + 1)]
    const second = path.split('/')[3] ?? ''
    if (second === 'list' || second.endsWith('NoPermission')) {
      const kept = rows.filter((r) => !data[segment] || r[segment].includes(data[segment]))
      const from = (data.pageNum - 1) * data.pageSize
      return { code: 200, msg: '成功', rows: kept.slice(from, from + data.pageSize), total: kept.length }
    }
    if (method === 'GET' && /^\d+$/.test(second)) {
      return { code: 200, msg: '成功', data: rows.find((r) => r.id === Number(second)) || { id: 0, [segment]: '' } }
    }
    if (method === 'POST' && second.startsWith('add')) {
      rows.push({ id: next++, [segment]: data[segment] })
      return { code: 200, msg: '成功' }
    }
    if (method === 'PUT') {
      rows.find((r) => r.id === data.id)[segment] = data[segment]
      return { code: 200, msg: '成功' }
    }
    if (method === 'DELETE') {
      const ids = second.split(',').map(Number)
      for (const id of ids) rows.splice(rows.findIndex((r) => r.id === id), 1)
      return { code: 200, msg: '成功' }
    }
    return { code: 200, msg: '成功' }
  }
  return { rows, answer }
}

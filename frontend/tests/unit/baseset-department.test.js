import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'
import { mount } from '@vue/test-utils'
import { installBridge, removeBridge } from './fakeBridge'
import { global, settle, button, buttons, click, type, visibleDialog, parsedCalls } from './baseset-screen-support'

const ui = vi.hoisted(() => ({ shown: [], confirmAnswer: true }))

vi.mock('@/plugins/modal', () => ({
  default: {
    msgSuccess: (t) => ui.shown.push(['success', t]),
    msgError: (t) => ui.shown.push(['error', t]),
    msgWarning: (t) => ui.shown.push(['warning', t]),
    confirm: async (t) => {
      ui.shown.push(['confirm', t])
      if (!ui.confirmAnswer) throw new Error('cancel')
    }
  }
}))

const { default: DepartmentScreen } = await import('@/views/baseset/department/index.vue')

// 部门列表 ─ 办公室 ─ 文书组
//          └ 生产部
function departmentBackend(extra = {}) {
  let next = 104
  const rows = [
    { deptId: 100, parentId: 0, ancestors: '0', deptName: '部门列表', orderNum: 0 },
    { deptId: 101, parentId: 100, ancestors: '0,100', deptName: '办公室', orderNum: 1 },
    { deptId: 102, parentId: 100, ancestors: '0,100', deptName: '生产部', orderNum: 2 },
    { deptId: 103, parentId: 101, ancestors: '0,100,101', deptName: '文书组', orderNum: 1 }
  ]
  const answer = (route, body) => {
    if (extra[route]) return extra[route](body)
    const data = body ? JSON.parse(body) : {}
    if (route.startsWith('GET:/baseset/department/list')) {
      return { code: 200, msg: '成功', rows: rows.map((r) => ({ ...r })), total: rows.length }
    }
    const id = Number(route.split('/')[3])
    if (route.startsWith('GET:/baseset/department/')) return { code: 200, msg: '成功', data: { ...rows.find((r) => r.deptId === id), leader: '张三', phone: '123' } }
    if (route === 'POST:/baseset/department') {
      rows.push({ ...data, deptId: next++ })
      return { code: 200, msg: '成功' }
    }
    if (route === 'PUT:/baseset/department') {
      Object.assign(rows.find((r) => r.deptId === data.deptId), data)
      return { code: 200, msg: '成功' }
    }
    if (route === 'DELETE:/baseset/department/clean') {
      rows.splice(1)
      return { code: 200, msg: '成功' }
    }
    if (route.startsWith('DELETE:/baseset/department/')) {
      if (rows.some((r) => r.parentId === id)) return { code: 500, msg: '准备删除的部门还存在下级部门，暂时不允许删除！' }
      rows.splice(rows.findIndex((r) => r.deptId === id), 1)
      return { code: 200, msg: '成功' }
    }
    if (route === 'GET:/common/getMenuRoleByUserId') return { code: 200, msg: '成功', data: true }
    return { code: 404, msg: ': ' + route }
  }
  return { rows, answer }
}

let wrapper
let calls

async function open(extra) {
  calls = installBridge(departmentBackend(extra).answer).calls
  wrapper = mount(DepartmentScreen, { global, attachTo: document.body })
  await settle()
}

// the rows a user sees: collapsed children are hidden by the tree table
function shownRows() {
  return [...wrapper.element.querySelectorAll('.el-table__body tr.el-table__row')]
    .filter((tr) => tr.style.display !== 'none')
    .map((tr) => tr.querySelector('td').textContent.trim())
}
function rowOf(name) {
  return [...wrapper.element.querySelectorAll('.el-table__body tr.el-table__row')].find((tr) => tr.querySelector('td').textContent.trim() === name)
}
function rowButtons(name) {
  return [...rowOf(name).querySelectorAll('button.el-button')].map((b) => b.textContent.trim())
}
async function toggle(name) {
  await click(rowOf(name).querySelector('.el-table__expand-icon'))
}
const deletes = () => calls.filter((c) => c.route.startsWith('DELETE')).map((c) => c.route)

beforeEach(() => {
  ui.shown.length = 0
  ui.confirmAnswer = true
  document.body.innerHTML = ''
})
afterEach(() => {
  wrapper?.unmount()
  removeBridge()
  vi.restoreAllMocks()
})

describe('department screen', () => {
  it('shows the tree with the top row open; the root offers only 新增', async () => {
    await open()
    expect(parsedCalls(calls, 'GET:/baseset/department/list')).toEqual([{ route: 'GET:/baseset/department/list', body: {} }])
    expect(shownRows()).toEqual(['部门列表', '办公室', '生产部'])
    expect(rowButtons('部门列表')).toEqual(['新增'])
    expect(rowButtons('办公室')).toEqual(['修改', '删除', '新增'])
    expect(wrapper.text()).not.toContain('导入')
  })

  it('adds two departments in a row under one parent: the dialog stays, the order counts on, the parent opens', async () => {
    await open()
    await click(buttons(rowOf('办公室'), '新增')[0])
    expect(calls.at(-1)).toEqual({ route: 'GET:/baseset/department/list', body: '' })
    const dialog = () => visibleDialog('添加部门')
    expect(dialog().textContent).toContain('上级部门')
    await type(dialog().querySelector('input[placeholder="请输入部门名称"]'), ' 档案组 ')
    await click(button(dialog(), '确 定'))
    await type(dialog().querySelector('input[placeholder="请输入部门名称"]'), '接待组')
    await click(button(dialog(), '确 定'))
    expect(parsedCalls(calls, 'POST:').map((c) => c.body)).toEqual([
      { parentId: 101, deptName: '档案组', orderNum: 0, leader: '', phone: '' },
      { parentId: 101, deptName: '接待组', orderNum: 1, leader: '', phone: '' }
    ])
    expect(ui.shown).toEqual([['success', '新增成功'], ['success', '新增成功']])
    expect(dialog()).toBeTruthy()
    expect(shownRows()).toEqual(['部门列表', '办公室', '文书组', '档案组', '接待组', '生产部'])
  })

  it('edits: parents from list/exclude, the detail fills the form, PUT sends it back; open rows stay open', async () => {
    await open()
    await toggle('办公室')
    expect(shownRows()).toContain('文书组')
    await click(buttons(rowOf('文书组'), '修改')[0])
    expect(calls.slice(-2).map((c) => c.route)).toEqual(['GET:/baseset/department/list/exclude/103', 'GET:/baseset/department/103'])
    const dialog = visibleDialog('修改部门')
    expect(dialog.querySelector('input[placeholder="请输入负责人"]').value).toBe('张三')
    await type(dialog.querySelector('input[placeholder="请输入部门名称"]'), '文秘组')
    await click(button(dialog, '确 定'))
    expect(parsedCalls(calls, 'PUT:')[0].body).toEqual({
      deptId: 103, parentId: 101, ancestors: '0,100,101', deptName: '文秘组', orderNum: 1, leader: '张三', phone: '123'
    })
    expect(ui.shown).toEqual([['success', '修改成功']])
    expect(visibleDialog('修改部门')).toBeFalsy()
    expect(shownRows()).toEqual(['部门列表', '办公室', '文秘组', '生产部'])
  })

  it('a plain search collapses back to the top rows', async () => {
    await open()
    await toggle('办公室')
    await click(button(wrapper.element, '搜索'))
    expect(shownRows()).toEqual(['部门列表', '办公室', '生产部'])
  })

  it('delete asks by name; a refusal shows only the wrapper message; a leaf goes and 删除成功 follows', async () => {
    await open()
    await click(buttons(rowOf('办公室'), '删除')[0])
    expect(ui.shown).toEqual([['confirm', '是否确认删除部门名称为 "办公室" 的数据项吗?']])
    expect(document.querySelector('.el-message').textContent).toContain('准备删除的部门还存在下级部门，暂时不允许删除！')
    expect(shownRows()).toEqual(['部门列表', '办公室', '生产部'])
    await click(buttons(rowOf('生产部'), '删除')[0])
    expect(deletes()).toEqual(['DELETE:/baseset/department/101', 'DELETE:/baseset/department/102'])
    expect(ui.shown.at(-1)).toEqual(['success', '删除成功'])
    expect(shownRows()).toEqual(['部门列表', '办公室'])
  })

  it.each([
    ['granted', () => ({ code: 200, msg: '成功', data: true }), ['DELETE:/baseset/department/clean'], [['confirm', '确认要清除所有的部门数据吗？'], ['success', '清除成功！']]],
    ['not granted', () => ({ code: 200, msg: '成功', data: false }), [], [['error', '您没有权限操作该功能！请联系管理员进行授权。']]],
    ['the question fails', () => ({ code: 500, msg: '数据库忙' }), [], [['error', '获取权限失败，请稍后重试！']]]
  ])('清除全部 when %s', async (_, permission, sent, shown) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    await open({ 'GET:/common/getMenuRoleByUserId': permission })
    await click(button(wrapper.element, '清除全部'))
    expect(parsedCalls(calls, 'GET:/common')).toEqual([{ route: 'GET:/common/getMenuRoleByUserId', body: { roleStr: 'baseset:department:clean' } }])
    expect(deletes()).toEqual(sent)
    expect(ui.shown).toEqual(shown)
    if (sent.length) expect(shownRows()).toEqual(['部门列表'])
    if (shown[0][1].startsWith('获取权限失败')) expect(errors.mock.calls[0][0]).toBe('获取权限失败:')
  })

  it('a cancelled clear sends nothing', async () => {
    await open()
    ui.confirmAnswer = false
    await click(button(wrapper.element, '清除全部'))
    expect(deletes()).toEqual([])
  })
})

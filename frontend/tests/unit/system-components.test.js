import { describe, it, expect, beforeEach, afterEach, vi } from 'vitest'
import { mount, flushPromises } from '@vue/test-utils'
import { defineComponent, h, nextTick, ref } from 'vue'
import elementPlus from '@/plugins/elementPlus'
import { installBridge, removeBridge } from './fakeBridge'
import EditTable from '@/views/utils/editTable.vue'
import { moveRequest, applyMove, alignText } from '@/views/utils/editTableLogic'
import { openColumnEditor, readColumns } from '@/views/utils/columnEditor'
import { MaskedPasswordInput } from '@/views/system/user/passwordMask'
import { useLogScreen } from '@/views/system/operlog/logScreen'
import { loadLocalImage } from '@/api/system/user'

const columns = [
  { id: 11, tName: 'leave', fieldName: 'bid', fName: '编号', isShow: true, fWidth: 90, indexId: 1, align: 'center', isModify: false, oldName: '编号', newName: '' },
  { id: 12, tName: 'leave', fieldName: 'name', fName: '姓名', isShow: false, fWidth: 80, indexId: 2, align: 'left', isModify: true, oldName: '姓名', newName: '' },
  { id: 13, tName: 'leave', fieldName: 'leaveStartDate', fName: '起始时间', isShow: true, fWidth: 120, indexId: 3, align: 'right', isModify: true, oldName: '起始时间', newName: '' }
]

const shownMessages = () => [...document.querySelectorAll('.el-message .el-message__content')].map((e) => e.textContent)

beforeEach(() => {
  document.body.innerHTML = ''
})
afterEach(() => {
  removeBridge()
  vi.useRealTimers()
})

describe('the column editor', () => {
  it.each([
    ['up', 0, '已经是第一个了，不能再上移了！'],
    ['down', 2, '已经是最后一个了，不能再下移了！']
  ])('refuses to move %s from place %i', (upType, at, message) => {
    expect(moveRequest(columns, columns[at], upType)).toEqual({ error: message })
  })

  it('finds a row by its order value, and reports a row it cannot place', () => {
    expect(moveRequest(columns, { ...columns[1], id: 99 }, 'up').body.currentColumn.id).toBe(12)
    expect(moveRequest(columns, { ...columns[1], indexId: 42 }, 'down')).toEqual({ error: '数据格式错误，请检查！' })
  })

  it('swaps neighbours and their order values after a move', () => {
    const step = moveRequest(columns, columns[2], 'up')
    expect(step.body).toEqual({ currentColumn: columns[2], previousColumn: columns[1], upType: 'up' })
    const moved = applyMove(columns, step)
    expect(moved.map((c) => [c.id, c.indexId])).toEqual([[11, 1], [13, 2], [12, 3]])
    expect(alignText('center') + alignText('left') + alignText('x')).toBe('居中左侧右侧')
  })

  function mountEditor(answer) {
    const bridge = installBridge(answer)
    const w = mount(EditTable, { attachTo: document.body, global: { plugins: [elementPlus] } })
    return { w, ...bridge }
  }

  it('moves a row through the program and tells the list; the first row does not move', async () => {
    const { w, calls } = mountEditor(() => ({ code: 200, msg: '成功' }))
    w.vm.showModal(columns)
    await flushPromises()
    const rowTitles = () => [...document.querySelectorAll('.edit-table .el-table__body tr')].map((tr) => tr.children[1].textContent.trim())
    expect(rowTitles()).toEqual(['编号', '姓名', '起始时间'])
    document.querySelectorAll('.edit-table .column-up')[0].click()
    await flushPromises()
    expect(calls).toHaveLength(0)
    expect(shownMessages()).toContain('已经是第一个了，不能再上移了！')
    document.querySelectorAll('.edit-table .column-down')[0].click()
    await flushPromises()
    expect(calls.map((c) => c.route)).toEqual(['PUT:/system/custom/updateFieldIndex'])
    const body = JSON.parse(calls[0].body)
    expect([body.upType, body.currentColumn.id, body.nextColumn.id]).toEqual(['down', 11, 12])
    expect(rowTitles()).toEqual(['姓名', '编号', '起始时间'])
    expect(w.emitted('handleOk')).toHaveLength(1)
    // its own copy: the rows it was given stay as they were
    expect(columns[0].indexId).toBe(1)
    w.unmount()
  })

  it('saves one column with all its keys, the caption left as loaded', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true })
    const { w, calls } = mountEditor(() => ({ code: 200, msg: '成功' }))
    w.vm.showModal(columns)
    await flushPromises()
    document.querySelectorAll('.edit-table .column-edit')[1].click()
    await flushPromises()
    const dialog = document.querySelector('.edit-column-dialog')
    expect(dialog.textContent).toContain('姓名')
    dialog.querySelectorAll('.el-radio')[0].click()
    await flushPromises()
    dialog.querySelector('.column-submit').click()
    await flushPromises()
    await vi.advanceTimersByTimeAsync(10)
    await flushPromises()
    expect(calls.map((c) => c.route)).toEqual(['PUT:/system/custom'])
    const sent = JSON.parse(calls[0].body)
    expect(sent).toEqual({ ...columns[1], isShow: true })
    expect(sent.newName).toBe('')
    expect(shownMessages()).toContain('表格列显示信息设置成功！')
    expect(w.emitted('handleOk')).toHaveLength(1)
    w.unmount()
  })

  it('refuses an empty width before anything is sent', async () => {
    const { w, calls } = mountEditor(() => ({ code: 200, msg: '成功' }))
    w.vm.showModal([{ ...columns[0], fWidth: null }])
    await flushPromises()
    document.querySelector('.edit-table .column-edit').click()
    await flushPromises()
    document.querySelector('.edit-column-dialog .column-submit').click()
    await flushPromises()
    expect(calls).toHaveLength(0)
    expect(shownMessages()).toContain('列宽不能为空！')
    w.unmount()
  })

  it('a list opens it only with its own permission, and reads its rows again', async () => {
    const grants = { 'files:leave:table': true }
    const { calls } = installBridge((route, body) => {
      if (route === 'GET:/common/getMenuRoleByUserId') return { code: 200, msg: '成功', data: !!grants[JSON.parse(body).roleStr] }
      if (route === 'GET:/system/custom/listCustomNoPermission') return { code: 200, msg: '成功', data: columns }
      return { code: 404, msg: '' }
    })
    const editor = { showModal: vi.fn() }
    expect(await openColumnEditor(editor, 'leave', columns)).toBe(true)
    expect(editor.showModal).toHaveBeenCalledWith(columns)
    expect(await openColumnEditor(editor, 'partyFee', columns)).toBe(false)
    expect(editor.showModal).toHaveBeenCalledTimes(1)
    expect(shownMessages()).toContain('您没有权限操作该功能！请联系管理员进行授权。')
    expect(JSON.parse(calls[1].body)).toEqual({ roleStr: 'files:partyFee:table' })
    expect(await readColumns('leave')).toEqual(columns)
    expect(JSON.parse(calls.at(-1).body)).toEqual({ tName: 'leave' })
  })
})

describe('the masked password box', () => {
  it('keeps the typed text apart from its marks and shows it only with the eye', async () => {
    const Host = defineComponent({
      setup() {
        const value = ref('')
        return () => h('div', [h(MaskedPasswordInput, { modelValue: value.value, 'onUpdate:modelValue': (v) => (value.value = v), class: 'pw' }), h('span', { class: 'real' }, value.value)])
      }
    })
    const w = mount(Host, { attachTo: document.body, global: { plugins: [elementPlus] } })
    const input = w.find('.pw input')
    expect(input.attributes('type')).toBe('text')
    for (const text of ['a', '●b', '●●c']) {
      input.element.value = text
      input.element.setSelectionRange(text.length, text.length)
      await input.trigger('input')
    }
    expect(w.find('.real').text()).toBe('abc')
    expect(input.element.value).toBe('●●●')
    await w.find('.password-eye').trigger('click')
    expect(input.element.value).toBe('abc')
    input.element.value = 'abcd'
    await input.trigger('input')
    expect(w.find('.real').text()).toBe('abcd')
    await w.find('.password-eye').trigger('click')
    expect(input.element.value).toBe('●●●●')
    w.unmount()
  })
})

describe('the journal screens', () => {
  function screen(answer) {
    const bridge = installBridge(answer)
    const kind = {
      filters: {},
      beginKey: 'b',
      endKey: 'e',
      idKey: 'operId',
      defaultSort: { prop: 'operTime', order: 'descending' },
      removePerm: 'system:operlog:remove',
      exportPerm: 'system:operlog:export',
      exportUrl: '/api/system/operlog/export',
      filePrefix: 'operlog_',
      api: {
        list: vi.fn(async () => ({ rows: [], total: 0 })),
        remove: vi.fn(),
        clean: vi.fn(),
        cleanHistory: vi.fn(async () => ({ code: 200 }))
      },
      texts: { deleteConfirm: '', cleanConfirm: '', historyConfirm: (d) => 'clean ' + d, historyDone: (d) => 'done ' + d, emptyExport: '表格内没有可导出的操作日志数据！' }
    }
    return { s: useLogScreen(kind), kind, ...bridge }
  }

  async function answerConfirm(button) {
    await flushPromises()
    await nextTick()
    const box = document.querySelector('.el-message-box')
    ;[...box.querySelectorAll('button')].find((b) => b.textContent.includes(button)).click()
    await flushPromises()
  }

  it('with an empty table both exports only say so and ask nothing', async () => {
    const { s, calls } = screen(() => ({ code: 200, data: true }))
    await s.handleExport('1')
    await s.handleExport('2')
    expect(calls).toHaveLength(0)
    expect(shownMessages().filter((m) => m === '表格内没有可导出的操作日志数据！').length).toBeGreaterThanOrEqual(1)
  })

  it('a cancelled clean-history confirmation deletes nothing and empties the select', async () => {
    const { s, kind } = screen(() => ({ code: 200, msg: '成功', data: true }))
    s.cleanDays.value = '7'
    const done = s.handleCleanHistory('7')
    await answerConfirm('取消')
    await done
    expect(kind.api.cleanHistory).not.toHaveBeenCalled()
    expect(s.cleanDays.value).toBeUndefined()
  })

  it('a denied clean-history empties the select too; a granted one sends the days', async () => {
    let granted = false
    const { s, kind } = screen(() => ({ code: 200, msg: '成功', data: granted }))
    s.cleanDays.value = '3'
    await s.handleCleanHistory('3')
    expect(s.cleanDays.value).toBeUndefined()
    expect(shownMessages()).toContain('您没有权限操作该功能！请联系管理员进行授权。')
    granted = true
    s.cleanDays.value = '15'
    const done = s.handleCleanHistory('15')
    await answerConfirm('确定')
    await done
    expect(kind.api.cleanHistory).toHaveBeenCalledWith('15')
    expect(shownMessages()).toContain('done 15天')
    expect(s.cleanDays.value).toBeUndefined()
  })

  it('a sort change sends the column and the order; a click that would unsort sorts descending again', () => {
    const { s, kind } = screen(() => ({ code: 200 }))
    s.tableRef.value = { sort: vi.fn() }
    s.handleSortChange({ prop: 'operTime', order: 'ascending' })
    expect(s.queryParams.value).toMatchObject({ orderByColumn: 'operTime', isAsc: 'ascending' })
    expect(kind.api.list).toHaveBeenCalledTimes(1)
    s.handleSortChange({ prop: 'operTime', order: null })
    expect(s.tableRef.value.sort).toHaveBeenCalledWith('operTime', 'descending')
    expect(kind.api.list).toHaveBeenCalledTimes(1)
  })
})

describe('loadLocalImage', () => {
  it.each([
    ['/upFiles/avatar/a.PNG', { code: 200, data: 'QUJD' }, 'data:image/png;base64,QUJD'],
    ['/upFiles/avatar/a.jpeg', { code: 200, data: 'QUJD' }, 'data:image/jpeg;base64,QUJD'],
    ['/upFiles/avatar/a.webp', { code: 200, data: 'QUJD' }, 'data:image/webp;base64,QUJD'],
    ['/upFiles/avatar/a.bmp', { code: 200, data: 'QUJD' }, 'data:image/png;base64,QUJD'],
    ['/upFiles/avatar/gone.png', { code: 200, msg: '文件不存在', data: '' }, ''],
    ['/upFiles/../x.png', { code: 500, msg: '非法的文件路径' }, '']
  ])('%s gives %j', async (path, answer, expected) => {
    const { calls } = installBridge(() => answer)
    expect(await loadLocalImage(path)).toBe(expected)
    expect(calls[0]).toEqual({ route: 'GET:/system/user/getAvatar', body: JSON.stringify({ path }) })
  })
})

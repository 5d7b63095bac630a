import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'
import { mount } from '@vue/test-utils'
import { installBridge, removeBridge } from './fakeBridge'
import { global, settle, button, buttons, click, dblclick, type, visibleDialog, cellTexts, parsedCalls, dictionaryBackend } from './baseset-screen-support'

const ui = vi.hoisted(() => ({ shown: [], confirmAnswer: true, downloads: [], results: [] }))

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
vi.mock('@/utils/download', () => ({ default: (...args) => ui.downloads.push(args) }))
vi.mock('@/utils/importResult', async (original) => ({
  ...(await original()),
  showImportResult: (answer) => ui.results.push(answer)
}))
vi.mock('@/utils/scroll-to', () => ({ scrollTo: () => {} }))

const { default: DictionaryScreen } = await import('@/views/baseset/components/DictionaryScreen.vue')

let wrapper
let calls

async function open(segment, names, fail) {
  const backend = dictionaryBackend(segment, names, fail)
  calls = installBridge(backend.answer).calls
  wrapper = mount(DictionaryScreen, { props: { segment }, global, attachTo: document.body })
  await settle()
  return backend
}

const table = () => wrapper.findComponent({ name: 'ElTable' })
const names = () => cellTexts(wrapper.element, 2)
const listCalls = () => calls.filter((c) => c.route.endsWith('/list')).length
const dialogInput = (title) => visibleDialog(title).querySelector('input')

async function select(...ids) {
  for (const id of ids) table().vm.toggleRowSelection(table().props('data').find((r) => r.id === id), true)
  await settle()
}

beforeEach(() => {
  ui.shown.length = 0
  ui.downloads.length = 0
  ui.results.length = 0
  ui.confirmAnswer = true
  document.body.innerHTML = ''
})
afterEach(() => {
  wrapper?.unmount()
  removeBridge()
  vi.restoreAllMocks()
})

describe('dictionary screen: list, add and edit', () => {
  it('loads the first page of ten with the empty filter, numbering rows across pages', async () => {
    await open('nation', Array.from({ length: 12 }, (_, i) => '族' + (i + 1)))
    expect(parsedCalls(calls, 'GET:/baseset/nation/list')).toEqual([
      { route: 'GET:/baseset/nation/list', body: { pageNum: 1, pageSize: 10, nation: '' } }
    ])
    expect(names()).toHaveLength(10)
    wrapper.findComponent({ name: 'Pagination' }).vm.$emit('update:page', 2)
    wrapper.findComponent({ name: 'Pagination' }).vm.$emit('pagination', { page: 2, limit: 10 })
    await settle()
    expect(names()).toEqual(['族11', '族12'])
    expect(cellTexts(wrapper.element, 1)).toEqual(['11', '12'])
    expect(wrapper.text()).toContain('民族类型')
  })

  it('adds two entries in a row: trimmed, the dialog stays open and empty, the list shows them', async () => {
    await open('marriage', ['已婚'])
    await click(button(wrapper.element, '新增'))
    expect(visibleDialog('添加婚姻状况')).toBeTruthy()
    await type(dialogInput('添加婚姻状况'), '  未婚 ')
    await click(button(visibleDialog('添加婚姻状况'), '确 定'))
    await type(dialogInput('添加婚姻状况'), '离异')
    dialogInput('添加婚姻状况').dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }))
    await settle()
    expect(parsedCalls(calls, 'POST:').map((c) => [c.route, c.body])).toEqual([
      ['POST:/baseset/marriage/addMarriage', { marriage: '未婚' }],
      ['POST:/baseset/marriage/addMarriage', { marriage: '离异' }]
    ])
    expect(ui.shown).toEqual([['success', '婚姻状况新增成功'], ['success', '婚姻状况新增成功']])
    expect(dialogInput('添加婚姻状况').value).toBe('')
    expect(names()).toEqual(['已婚', '未婚', '离异'])
  })

  it('edits a row on double click: reads the detail, PUTs the form, closes and reloads', async () => {
    await open('trade', ['电工', '焊工'])
    await dblclick(wrapper.element.querySelectorAll('.el-table__body tr.el-table__row')[1])
    expect(calls.at(-1).route).toBe('GET:/baseset/trade/2')
    expect(dialogInput('修改工种类型').value).toBe('焊工')
    const before = listCalls()
    await type(dialogInput('修改工种类型'), '电焊工')
    await click(button(visibleDialog('修改工种类型'), '确 定'))
    expect(parsedCalls(calls, 'PUT:')).toEqual([{ route: 'PUT:/baseset/trade', body: { id: 2, trade: '电焊工' } }])
    expect(ui.shown).toEqual([['success', '工种类型修改成功']])
    expect(visibleDialog('修改工种类型')).toBeFalsy()
    expect(listCalls()).toBe(before + 1)
    expect(names()).toEqual(['电工', '电焊工'])
  })

  it('a failed add keeps the dialog as it was and shows no success', async () => {
    await open('nation', ['汉族'], { 'POST:/baseset/nation/addNation': { code: 500, msg: '新增民族类型汉族失败，该类型已经存在！' } })
    await click(button(wrapper.element, '新增'))
    await type(dialogInput('添加民族类型'), '汉族')
    await click(button(visibleDialog('添加民族类型'), '确 定'))
    expect(ui.shown).toEqual([])
    expect(dialogInput('添加民族类型').value).toBe('汉族')
    expect(document.querySelector('.el-message').textContent).toContain('新增民族类型汉族失败，该类型已经存在！')
  })

  it('the toolbar 修改 works only with exactly one row selected', async () => {
    await open('nation', ['汉族', '回族'])
    const edit = buttons(wrapper.element, '修改').find((b) => !b.classList.contains('is-link'))
    expect(edit.disabled).toBe(true)
    await select(1)
    expect(edit.disabled).toBe(false)
    await select(2)
    expect(edit.disabled).toBe(true)
  })
})

describe('dictionary screen: delete', () => {
  it('a row delete asks by name, sends the id path, reloads and clears the selection', async () => {
    await open('nation', ['汉族', '回族'])
    await select(1)
    await click(buttons(wrapper.element, '删除')[1])
    expect(ui.shown).toEqual([['confirm', '确认删除民族类型为 "回族" 的数据项？'], ['success', '民族类型删除成功']])
    expect(calls.filter((c) => c.route.startsWith('DELETE')).map((c) => c.route)).toEqual(['DELETE:/baseset/nation/2'])
    expect(names()).toEqual(['汉族'])
    expect(table().vm.getSelectionRows()).toEqual([])
  })

  it('批量删除 with one row asks with the count 1 and sends that single id', async () => {
    await open('jobtitle', ['出纳', '会计'])
    await select(2)
    await click(button(wrapper.element, '批量删除'))
    expect(ui.shown[0]).toEqual(['confirm', '确认删除选中的岗位名称吗？共 1 项。'])
    expect(calls.filter((c) => c.route.startsWith('DELETE')).map((c) => c.route)).toEqual(['DELETE:/baseset/jobtitle/2'])
  })

  it('rows chosen on two pages are deleted together as a comma list', async () => {
    await open('major', Array.from({ length: 12 }, (_, i) => '专业' + (i + 1)))
    await select(2)
    const pager = wrapper.findComponent({ name: 'Pagination' })
    pager.vm.$emit('update:page', 2)
    pager.vm.$emit('pagination', { page: 2, limit: 10 })
    await settle()
    await select(12)
    await click(button(wrapper.element, '批量删除'))
    expect(ui.shown[0]).toEqual(['confirm', '确认删除选中的所学专业吗？共 2 项。'])
    expect(calls.filter((c) => c.route.startsWith('DELETE')).map((c) => c.route)).toEqual(['DELETE:/baseset/major/2,12'])
  })

  it('cancelling sends nothing; a refused delete shows only the wrapper message and does not reload', async () => {
    await open('nation', ['汉族'], { 'DELETE:/baseset/nation/1': { code: 500, msg: '数据库忙' } })
    ui.confirmAnswer = false
    await click(buttons(wrapper.element, '删除')[0])
    expect(calls.some((c) => c.route.startsWith('DELETE'))).toBe(false)
    ui.confirmAnswer = true
    const before = listCalls()
    await click(buttons(wrapper.element, '删除')[0])
    expect(ui.shown.filter(([kind]) => kind === 'success')).toEqual([])
    expect(listCalls()).toBe(before)
    expect(document.querySelector('.el-message').textContent).toContain('数据库忙')
  })
})

describe('dictionary screen: export', () => {
  async function exportWith(command) {
    wrapper.findComponent({ name: 'ElDropdown' }).vm.$emit('command', command)
    await settle()
  }

  it('both entries refuse an empty list and call nothing', async () => {
    await open('political', [])
    await exportWith('1')
    await exportWith('2')
    expect(ui.shown).toEqual([
      ['error', '表格内没有可导出的政治面貌数据！'],
      ['error', '表格内没有可导出的政治面貌数据！']
    ])
    expect(ui.downloads).toEqual([])
  })

  it('the current page goes without selections; all-or-selected sends "all" or the chosen ids', async () => {
    await open('nation', ['汉族', '回族', '满族'])
    await exportWith('1')
    await exportWith('2')
    await select(1, 3)
    await exportWith('2')
    expect(ui.downloads.map(([url, query]) => [url, query])).toEqual([
      ['/api/baseset/nation/export', { pageNum: 1, pageSize: 10, nation: '' }],
      ['/api/baseset/nation/export', { pageNum: 1, pageSize: 10, nation: '', selections: 'all' }],
      ['/api/baseset/nation/export', { pageNum: 1, pageSize: 10, nation: '', selections: '1,3' }]
    ])
    for (const [, , name] of ui.downloads) expect(name).toMatch(/^nation_\d{13}\.xlsx$/)
    expect(calls.at(-1).body).not.toContain('selections')
  })
})

describe('dictionary screen: import', () => {
  async function choose(file) {
    const input = visibleDialog('外部Excel数据导入').querySelector('input[type=file]')
    Object.defineProperty(input, 'files', { value: [file], configurable: true })
    input.dispatchEvent(new Event('change', { bubbles: true }))
    await settle()
  }
  const workbook = (name) => new File([new Uint8Array([80, 75, 3, 4])], name)

  it('refuses no file and a file that is no workbook, keeping the dialog open', async () => {
    await open('nation', [])
    await click(button(wrapper.element, '导入'))
    const dialog = visibleDialog('外部Excel数据导入')
    expect(dialog.textContent).toContain('点击选择要导入的 Excel 文件')
    expect(dialog.textContent).toContain('提示：仅允许导入xls、xlsx格式文件。')
    expect(dialog.querySelector('input[type=file]').getAttribute('accept')).toBe('.xlsx, .xls')
    await click(button(dialog, '确 定'))
    await choose(workbook('people.csv'))
    await click(button(dialog, '确 定'))
    expect(ui.shown).toEqual([
      ['error', '请选择后缀为 “xls”或“xlsx”的文件。'],
      ['error', '请选择后缀为 “xls”或“xlsx”的文件。']
    ])
    expect(calls.some((c) => c.route.includes('importData'))).toBe(false)
    expect(visibleDialog('外部Excel数据导入')).toBeTruthy()
  })

  it('sends the file as Base64 straight through the bridge, closes, shows the answer and reloads', async () => {
    const failure = { code: 500, msg: '导入失败，共 2 条数据错误，错误如下：<br/>1、错误：第 2 行的 民族类型 列数据为空！<br/>2、错误：第 3 行的民族类型 汉族 已存在' }
    await open('nation', ['汉族'], { 'POST:/baseset/nation/importData': failure })
    await click(button(wrapper.element, '导入'))
    await choose(workbook('民族.XLSX'))
    const before = listCalls()
    await click(button(visibleDialog('外部Excel数据导入'), '确 定'))
    await vi.waitFor(() => expect(ui.results).toHaveLength(1))
    await settle()
    const sent = calls.find((c) => c.route === 'POST:/baseset/nation/importData')
    expect(JSON.parse(sent.body)).toEqual({ fileName: '民族.XLSX', fileData: 'UEsDBA==' })
    expect(ui.results).toEqual([failure])
    expect(visibleDialog('外部Excel数据导入')).toBeFalsy()
    expect(listCalls()).toBe(before + 1)
    await click(button(wrapper.element, '导入'))
    expect(visibleDialog('外部Excel数据导入').querySelectorAll('.el-upload-list__item')).toHaveLength(0)
  })

  it('a failing bridge call says "导入失败" and keeps the dialog open', async () => {
    await open('nation', [], { 'POST:/baseset/nation/importData': 'not json' })
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    await click(button(wrapper.element, '导入'))
    await choose(workbook('a.xls'))
    await click(button(visibleDialog('外部Excel数据导入'), '确 定'))
    await vi.waitFor(() => expect(ui.shown).toEqual([['error', '导入失败']]))
    expect(errors.mock.calls[0][0]).toBe('import error:')
    expect(visibleDialog('外部Excel数据导入')).toBeTruthy()
    expect(ui.results).toEqual([])
  })
})

import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'
import { mount } from '@vue/test-utils'
import { installBridge, removeBridge } from './fakeBridge'
import { global, settle, button, click, dblclick, type, visibleDialog, cellTexts, parsedCalls, dictionaryBackend } from './baseset-screen-support'

const ui = vi.hoisted(() => ({ shown: [] }))

vi.mock('@/plugins/modal', () => ({
  default: {
    msgSuccess: (t) => ui.shown.push(['success', t]),
    msgError: (t) => ui.shown.push(['error', t]),
    msgWarning: (t) => ui.shown.push(['warning', t])
  }
}))

const pickers = import.meta.glob('@/components/choice*Module/index.vue', { eager: true })
const { default: ChoiceDepartForm } = await import('@/components/choiceDepartForm/index.vue')

let wrapper
let calls

beforeEach(() => {
  ui.shown.length = 0
  document.body.innerHTML = ''
})
afterEach(() => {
  wrapper?.unmount()
  removeBridge()
})

function picker(name) {
  const found = Object.entries(pickers).find(([file]) => file.includes('/' + name + '/'))
  if (!found) throw new Error('no picker ' + name)
  return found[1].default
}

// a host screen that opens the picker and writes the chosen text into its field
async function host(component, answer) {
  calls = installBridge(answer).calls
  wrapper = mount(
    {
      components: { Picker: component },
      template: '<div><span class="field">{{ field }}</span><picker ref="p" @handleOk="(t) => (field = t)" /></div>',
      data: () => ({ field: '' })
    },
    { global, attachTo: document.body }
  )
  wrapper.vm.$refs.p.showModal()
  await settle()
}
const field = () => wrapper.find('.field').text()

describe('dictionary pickers', () => {
  it.each([
    ['choiceNationModule', 'nation', '民族类型', 'warning', true],
    ['choiceMarriageModule', 'marriage', '婚姻状况', 'warning', true],
    ['choicePoliticalModule', 'political', '政治面貌', 'warning', true],
    ['choiceEducationalModule', 'educational', '文化程度', 'warning', false],
    ['choiceMajorModule', 'major', '所学专业', 'error', true],
    ['choiceProfessionalModule', 'professional', '职称级别', 'warning', true],
    ['choicePositionModule', 'position', '职务类型', 'warning', true],
    ['choiceTradeModule', 'trade', '工种类型', 'warning', true],
    ['choiceJobtitleModule', 'jobtitle', '岗位名称', 'warning', true],
    ['choiceResignationModule', 'resignation', '离职原因', 'error', true]
  ])('%s lists %s and refuses "选择" before a row is chosen', async (name, segment, label, notice, margin) => {
    await host(picker(name), dictionaryBackend(segment, ['甲', '乙']).answer)
    const route = `GET:/baseset/${segment}/list${segment[0].toUpperCase() + segment.slice(1)}NoPermission`
    expect(parsedCalls(calls, 'GET:')).toEqual([{ route, body: { pageNum: 1, pageSize: 10, [segment]: '' } }])
    const dialog = visibleDialog(`选择${label}  (可在表格内双击行选取)`)
    expect(dialog).toBeTruthy()
    expect(dialog.querySelector('input').getAttribute('placeholder')).toBe(`请输入${label}查询`)
    expect(dialog.querySelector('.pagination-container').style.marginTop).toBe(margin ? '10px' : '')
    await click(button(dialog, '选择'))
    expect(ui.shown).toEqual([[notice, `请在表格内选择${label}！`]])
    expect(visibleDialog(`选择${label}  (可在表格内双击行选取)`)).toBeTruthy()
  })

  it('a clicked row and "选择", or a double click, hand back the name and close', async () => {
    await host(picker('choiceNationModule'), dictionaryBackend('nation', ['汉族', '回族']).answer)
    const title = '选择民族类型  (可在表格内双击行选取)'
    await click(visibleDialog(title).querySelectorAll('.el-table__body tr.el-table__row')[1].querySelector('td'))
    await click(button(visibleDialog(title), '选择'))
    expect(field()).toBe('回族')
    expect(visibleDialog(title)).toBeFalsy()
    wrapper.vm.$refs.p.showModal()
    await settle()
    await dblclick(visibleDialog(title).querySelectorAll('.el-table__body tr.el-table__row')[0])
    expect(field()).toBe('汉族')
    expect(visibleDialog(title)).toBeFalsy()
  })

  it('searches from page 1; every opening clears the search and forgets the chosen row', async () => {
    await host(picker('choiceTradeModule'), dictionaryBackend('trade', Array.from({ length: 15 }, (_, i) => '工种' + (i + 1))).answer)
    const title = '选择工种类型  (可在表格内双击行选取)'
    const pager = wrapper.findComponent({ name: 'Pagination' })
    pager.vm.$emit('update:page', 2)
    pager.vm.$emit('pagination', { page: 2, limit: 10 })
    await settle()
    expect(cellTexts(visibleDialog(title), 0)).toEqual(['11', '12', '13', '14', '15'])
    await click(visibleDialog(title).querySelector('.el-table__body td'))
    await type(visibleDialog(title).querySelector('input'), '工种1')
    await click(button(visibleDialog(title), '搜索'))
    expect(parsedCalls(calls, 'GET:').at(-1).body).toEqual({ pageNum: 1, pageSize: 10, trade: '工种1' })
    wrapper.vm.$refs.p.showModal()
    await settle()
    expect(visibleDialog(title).querySelector('input').value).toBe('')
    expect(parsedCalls(calls, 'GET:').at(-1).body).toEqual({ pageNum: 1, pageSize: 10, trade: '' })
    await click(button(visibleDialog(title), '选择'))
    expect(ui.shown).toEqual([['warning', '请在表格内选择工种类型！']])
  })
})

describe('department picker', () => {
  const tree = {
    code: 200,
    msg: '成功',
    data: [
      {
        id: 100,
        label: '部门列表',
        children: [
          { id: 101, label: '办公室', children: [{ id: 103, label: '文书组', children: [{ id: 104, label: '一班', children: [] }] }] },
          { id: 102, label: '生产部', children: [] }
        ]
      }
    ]
  }
  const title = '选择部门  (双击节点信息可以选取)'
  const labels = () =>
    [...visibleDialog(title).querySelectorAll('.el-tree-node')]
      .filter((n) => n.style.display !== 'none' && !n.closest('.el-tree-node__children[style*="display: none"]'))
      .map((n) => n.querySelector('.picker-node-label').textContent)
  const node = (label) => [...visibleDialog(title).querySelectorAll('.picker-node')].find((n) => n.textContent.trim() === label)

  it('loads the tree afresh, with the root open and current; choosing the root is refused', async () => {
    await host(ChoiceDepartForm, () => tree)
    expect(calls).toEqual([{ route: 'GET:/rsda/baseinfo/deptTree', body: '' }])
    expect(visibleDialog(title).querySelector('.el-tree-node.is-current .picker-node-label').textContent).toBe('部门列表')
    await click(button(visibleDialog(title), '选 择'))
    expect(ui.shown).toEqual([['warning', '【部门列表】为系统默认，不能被选择！']])
    expect(field()).toBe('')
    expect(visibleDialog(title)).toBeTruthy()
  })

  it.each([
    ['办公室', '办公室'],
    ['生产部', '生产部']
  ])('a double click on the first-level %s hands back its own name', async (label, path) => {
    await host(ChoiceDepartForm, () => tree)
    await dblclick(node(label))
    expect(field()).toBe(path)
    expect(visibleDialog(title)).toBeFalsy()
  })

  it('a deeper department gives the path from the first level, by click and "选 择"', async () => {
    await host(ChoiceDepartForm, () => tree)
    await click(node('办公室'))
    expect(labels()).toEqual(['部门列表', '办公室', '生产部'])
    await click(node('办公室').closest('.el-tree-node__content').querySelector('.el-tree-node__expand-icon'))
    await click(node('文书组'))
    await click(button(visibleDialog(title), '选 择'))
    expect(field()).toBe('办公室/文书组')
  })

  it('filters by the node or its ancestors; any part of "部门列表" keeps the whole tree', async () => {
    await host(ChoiceDepartForm, () => tree)
    const search = visibleDialog(title).querySelector('input')
    await type(search, '文书')
    expect(labels()).toEqual(['部门列表', '办公室', '文书组', '一班'])
    await type(search, '列表')
    expect(labels()).toEqual(['部门列表', '办公室', '文书组', '一班', '生产部'])
    await dblclick(node('一班'))
    expect(field()).toBe('办公室/文书组/一班')
    wrapper.vm.$refs.p.showModal()
    await settle()
    expect(visibleDialog(title).querySelector('input').value).toBe('')
    expect(calls.filter((c) => c.route === 'GET:/rsda/baseinfo/deptTree')).toHaveLength(2)
  })
})

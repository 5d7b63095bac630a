import { describe, it, expect, vi, beforeEach } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import elementPlus from '@/plugins/elementPlus'
import Pagination from '@/components/Pagination/index.vue'
import PrintSettingsDialog from '@/views/utils/PrintSettingsDialog.vue'
import { importMessageNodes, showImportResult } from '@/utils/importResult'
import { initPrintColumnSettings, resetColumnSettings, loadFontSettings, fontSettingsKey } from '@/utils/printSettings'
import { iconKeys, mountIconSprite } from '@/assets/icons'
import iconMap from '@/assets/icons/icon-map.json'

vi.mock('@/utils/scroll-to', () => ({ scrollTo: vi.fn() }))

beforeEach(() => {
  localStorage.clear()
  document.body.innerHTML = ''
})

describe('Pagination', () => {
  function pager(props) {
    return mount(Pagination, { props: { autoScroll: false, ...props }, global: { plugins: [elementPlus] } })
  }
  it('a size change that overshoots the total goes back to page 1', async () => {
    const w = pager({ total: 25, page: 3, limit: 10 })
    w.findComponent({ name: 'ElPagination' }).vm.$emit('size-change', 20)
    expect(w.emitted('pagination')[0]).toEqual([{ page: 1, limit: 20 }])
    expect(w.emitted('update:page')[0]).toEqual([1])
  })
  it('a size change that fits keeps the page; a page change sends the current size', async () => {
    const w = pager({ total: 100, page: 2, limit: 10 })
    const inner = w.findComponent({ name: 'ElPagination' })
    inner.vm.$emit('size-change', 20)
    inner.vm.$emit('current-change', 4)
    expect(w.emitted('pagination')).toEqual([[{ page: 2, limit: 20 }], [{ page: 4, limit: 10 }]])
  })
  it('defaults to the sizes 10, 20, 30, 50', () => {
    const w = pager({ total: 1 })
    expect(w.findComponent({ name: 'ElPagination' }).props('pageSizes')).toEqual([10, 20, 30, 50])
  })
})

describe('import result', () => {
  it('turns only "<br/>" into line breaks and keeps every other tag as text', () => {
    const nodes = importMessageNodes('导入失败<br/>1、错误：<img src=x onerror=alert(1)><br/><b>x</b>')
    expect(nodes.filter((n) => typeof n === 'string')).toEqual(['导入失败', '1、错误：<img src=x onerror=alert(1)>', '<b>x</b>'])
    expect(nodes.filter((n) => typeof n !== 'string').map((n) => n.type)).toEqual(['br', 'br'])
  })
  it('shows the message in the alert "导入结果", in red when the code is not 200', async () => {
    showImportResult({ code: 500, msg: 'a<br/><script>bad()</script>' })
    await vi.waitFor(() => expect(document.querySelector('.import-result')).not.toBeNull())
    const box = document.querySelector('.import-result')
    expect(box.querySelectorAll('br')).toHaveLength(1)
    expect(box.querySelector('script')).toBeNull()
    expect(box.textContent).toBe('a<script>bad()</script>')
    expect(box.style.color).toBe('red')
    expect(document.querySelector('.el-message-box__title').textContent).toBe('导入结果')
  })
})

describe('print settings', () => {
  const columns = [
    { fieldName: 'bid', fName: '编号' },
    { fieldName: 'name', fName: '姓名', isShow: false },
    { fieldName: 'sex', fName: '性别' }
  ]
  it('columns take stored choices, else their own and the given widths or 80', () => {
    const stored = [{ fieldName: 'bid', isShow: false, width: 150 }]
    expect(initPrintColumnSettings(columns, { sex: 60 }, stored)).toEqual([
      { fieldName: 'bid', fName: '编号', align: undefined, isShow: false, width: 150 },
      { fieldName: 'name', fName: '姓名', align: undefined, isShow: false, width: 80 },
      { fieldName: 'sex', fName: '性别', align: undefined, isShow: true, width: 60 }
    ])
    expect(resetColumnSettings(columns, { bid: 100 }).map((c) => [c.isShow, c.width])).toEqual([[true, 100], [true, 80], [true, 80]])
  })
  it('unreadable stored settings count as none', () => {
    localStorage.setItem(fontSettingsKey, '{x')
    expect(loadFontSettings()).toEqual({
      settings: { titleFontSize: 16, contentFontSize: 11, orientation: 'portrait', showPrintTime: false, showRecordCount: false },
      useDefault: true
    })
  })
  it('a title size of 18 unticks the use-default box; ticking it brings the defaults back; 确 定 stores', async () => {
    const w = mount(PrintSettingsDialog, { props: { modelValue: true }, global: { plugins: [elementPlus] }, attachTo: document.body })
    await nextTick()
    const vm = w.vm
    const checkbox = () => w.findAllComponents({ name: 'ElCheckbox' }).find((c) => c.text().startsWith('使用默认设置'))
    expect(checkbox().props('modelValue')).toBe(true)
    const title = w.findAllComponents({ name: 'ElInputNumber' })[0]
    title.vm.$emit('update:modelValue', 18)
    title.vm.$emit('change', 18, 16)
    await nextTick()
    expect(vm.fontSettings.titleFontSize).toBe(18)
    expect(checkbox().props('modelValue')).toBe(false)
    checkbox().vm.$emit('update:modelValue', true)
    checkbox().vm.$emit('change', true)
    await nextTick()
    expect([vm.fontSettings.titleFontSize, vm.fontSettings.contentFontSize, vm.fontSettings.orientation]).toEqual([16, 11, 'portrait'])
    vm.initPrintColumnSettings(columns, { bid: 120 })
    const ok = w.findAllComponents({ name: 'ElButton' }).find((b) => b.text() === '确 定')
    await ok.trigger('click')
    expect(JSON.parse(localStorage.getItem('print-font-settings')).titleFontSize).toBe(16)
    expect(JSON.parse(localStorage.getItem('print-column-settings'))[0]).toMatchObject({ fieldName: 'bid', width: 120 })
    expect(w.emitted('update:modelValue').at(-1)).toEqual([false])
    w.unmount()
  })
})

describe('icon set', () => {
  it('carries the 112 keys, each as a symbol of the hidden sheet', () => {
    expect(iconKeys).toHaveLength(112)
    expect(iconKeys.sort()).toEqual(Object.keys(iconMap).sort())
    mountIconSprite()
    mountIconSprite()
    const sheets = document.querySelectorAll('#__svg__icons__dom__')
    expect(sheets).toHaveLength(1)
    expect(sheets[0].getAttribute('width')).toBe('0')
    expect(sheets[0].querySelectorAll('symbol')).toHaveLength(112)
    for (const key of ['dashboard', 'user', '404', 'message_bak', 'validCode']) {
      expect(sheets[0].querySelector(`symbol[id="icon-${key}"] path`)).not.toBeNull()
    }
  })
})

describe('RightToolbar', async () => {
  const { default: RightToolbar } = await import('@/components/RightToolbar/index.vue')
  const { reactive } = await import('vue')
  it('toggles the search form, refreshes, and ticks or clears every column from "列展示"', async () => {
    const columns = reactive([
      { key: 0, label: '编号', visible: true },
      { key: 1, label: '姓名', visible: false }
    ])
    const w = mount(RightToolbar, { props: { showSearch: true, columns }, global: { plugins: [elementPlus] } })
    const buttons = w.findAllComponents({ name: 'ElButton' })
    await buttons[0].trigger('click')
    await buttons[1].trigger('click')
    expect(w.emitted('update:showSearch')).toEqual([[false]])
    expect(w.emitted('queryTable')).toHaveLength(1)
    const all = w.findAllComponents({ name: 'ElCheckbox' }).find((c) => c.props('label') === '列展示')
    expect(all.props('indeterminate')).toBe(true)
    all.vm.$emit('change', true)
    await nextTick()
    expect(columns.map((c) => c.visible)).toEqual([true, true])
    all.vm.$emit('change', false)
    await nextTick()
    expect(columns.map((c) => c.visible)).toEqual([false, false])
    expect(w.find('.top-right-btn').attributes('style')).toContain('margin-right: 5px')
  })
  it('without columns shows no column button', () => {
    const w = mount(RightToolbar, { props: { search: false }, global: { plugins: [elementPlus] } })
    expect(w.findAllComponents({ name: 'ElButton' })).toHaveLength(1)
  })
})

describe('v-copyText', async () => {
  const { default: copyText } = await import('@/directive/copyText')
  it('copies the value on each click and calls the callback with it', async () => {
    document.execCommand = vi.fn(() => true)
    const copied = []
    const w = mount(
      { template: '<button v-copyText="text" v-copyText:callback="done">copy</button>', data: () => ({ text: 'A-1' }), methods: { done: (v) => copied.push(v) } },
      { global: { directives: { copyText } }, attachTo: document.body }
    )
    await w.trigger('click')
    await w.setData({ text: 'B-2' })
    await w.trigger('click')
    expect(copied).toEqual(['A-1', 'B-2'])
    expect(document.execCommand).toHaveBeenCalledWith('copy')
    expect(document.querySelector('textarea')).toBeNull()
    w.unmount()
  })
})

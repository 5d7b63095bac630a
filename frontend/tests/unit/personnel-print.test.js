import { describe, it, expect, beforeEach, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import ElementPlus from 'element-plus'
import sample from '../../public/print-templates/baseinfo-template.json'
import { loadPrintTemplate, validatePrintTemplate } from '@/views/files/baseinfo/print/printTemplate'
import {
  buildDefaultPrintHtml,
  buildTemplatePrintHtml,
  defaultSections,
  defaultTableRows,
  loadPrintSettings,
  sheetVariants
} from '@/views/files/baseinfo/print/personSheet'
import { openReportSettings, reportColumnsFrom, saveReportSettings } from '@/utils/printSettings'
import { buildReportHtml } from '@/utils/reportPrint'
import { escapeHtml } from '@/utils/html'

vi.mock('@/utils/printPreview', () => ({ openPrintPreview: vi.fn(async () => {}) }))
const { openPrintPreview } = await import('@/utils/printPreview')
const { default: ReportPrint } = await import('@/components/ReportPrint/index.vue')

beforeEach(() => {
  localStorage.clear()
  document.body.innerHTML = ''
})

describe('print templates', () => {
  const rows = (...r) => ({ tableRows: r })
  it.each([
    [null, '模板必须是对象格式'],
    [[], '模板必须是对象格式'],
    [{}, '缺少 tableRows 字段或格式不正确'],
    [{ tableRows: {} }, '缺少 tableRows 字段或格式不正确'],
    [rows([], 'x'), '第 2 行格式不正确，必须是数组'],
    [rows([{ field: 'bid' }, 7]), '第 1 行第 2 个字段格式不正确'],
    [rows([], [], [{ field: 'a' }, { field: 'b', colspan: 0 }]), '第 3 行第 2 个字段的 colspan 必须是大于0的整数'],
    [rows([{ colspan: 1.5 }]), '第 1 行第 1 个字段的 colspan 必须是大于0的整数'],
    [rows([{ colspan: '2' }]), '第 1 行第 1 个字段的 colspan 必须是大于0的整数'],
    [rows([{ rowspan: -1 }]), '第 1 行第 1 个字段的 rowspan 必须是大于0的整数'],
    // the first problem wins: the cell's colspan before the sections
    [{ tableRows: [[{ colspan: 0 }]], sections: {} }, '第 1 行第 1 个字段的 colspan 必须是大于0的整数'],
    [{ tableRows: [], sections: {} }, 'sections 必须是数组格式'],
    [{ tableRows: [], sections: [{ field: 'grjl' }, { field: '' }] }, '第 2 个 sections 缺少 field 字段'],
    [{ tableRows: [[{ label: '所在城市', value: '南宁市', colspan: 4 }]] }, undefined]
  ])('%j → %s', (template, message) => {
    expect(validatePrintTemplate(template)).toBe(message)
  })

  it('the shipped sample passes and holds the default layout', () => {
    expect(validatePrintTemplate(sample)).toBeUndefined()
    expect(sample).toMatchObject({ name: '人事档案信息表模板', version: '1.0' })
    expect(sample.tableRows).toEqual(defaultTableRows)
    expect(sample.sections).toEqual(defaultSections)
    expect(sample._comment).toContain('所在城市')
  })

  const file = (text, name = 't.json') => new File([text], name, { type: 'application/json' })
  const padded = (size) => {
    const body = JSON.stringify({ tableRows: [] })
    return body.slice(0, -1) + ' '.repeat(size - body.length) + '}'
  }

  it('reads a file of 51200 bytes and refuses one of 51201 unread', async () => {
    expect(padded(51200)).toHaveLength(51200)
    expect(await loadPrintTemplate(file(padded(51200), 'big.json'))).toEqual({ template: { tableRows: [] }, message: 'JSON模板 "big.json" 加载成功' })
    expect(await loadPrintTemplate(file(padded(51201)))).toEqual({ error: 'JSON模板文件过大，请使用不超过50KB的文件', clear: false })
  })

  it('refuses a file that is no JSON, or fails the checks, and clears it', async () => {
    expect(await loadPrintTemplate(file('{x'))).toEqual({ error: 'JSON模板文件格式错误，请检查文件内容', clear: true })
    expect(await loadPrintTemplate(file('{"tableRows": [], "sections": {}}'))).toEqual({
      error: 'JSON模板验证失败：sections 必须是数组格式',
      clear: true
    })
  })
})

describe('the per-person print settings', () => {
  it('a stored value counts unless it is empty or zero; unreadable settings are none', () => {
    localStorage.setItem('baseinfo-print-settings', JSON.stringify({ printTitle: '', printTitleSize: 0, labelFontSize: 16 }))
    expect(loadPrintSettings()).toEqual({ printTitle: '人事档案信息表', printTitleSize: 22, labelFontSize: 16, contentFontSize: 14 })
    localStorage.setItem('baseinfo-print-settings', '{x')
    expect(loadPrintSettings(sheetVariants.resigned.defaults)).toEqual({
      printTitle: '离职人员历史档案信息表',
      printTitleSize: 22,
      labelFontSize: 14,
      contentFontSize: 14
    })
  })

  it('ticking 使用默认设置 puts the defaults back; confirming with it ticked drops the template', async () => {
    const { default: PrintSettingsModule } = await import('@/views/files/baseinfo/components/printSettingsModule.vue')
    localStorage.setItem('baseinfo-print-settings', JSON.stringify({ printTitle: '花名册', printTitleSize: 28 }))
    const w = mount(PrintSettingsModule, { global: { plugins: [ElementPlus] }, attachTo: document.body })
    w.vm.showModal()
    await nextTick()
    expect(w.vm.settings).toMatchObject({ printTitle: '花名册', printTitleSize: 28 })
    const box = w.findAllComponents({ name: 'ElCheckbox' }).find((c) => c.text() === '使用默认设置')
    box.vm.$emit('update:modelValue', true)
    box.vm.$emit('change', true)
    await nextTick()
    expect(w.vm.settings).toEqual(sheetVariants.baseinfo.defaults)
    await w.findAllComponents({ name: 'ElButton' }).find((b) => b.text() === '确 定').trigger('click')
    expect(w.emitted('confirm')[0][0]).toEqual({ settings: sheetVariants.baseinfo.defaults, template: null })
    expect(JSON.parse(localStorage.getItem('baseinfo-print-settings'))).toEqual(sheetVariants.baseinfo.defaults)
    w.unmount()
  })
})

describe('per-person sheets', () => {
  const columns = [
    { fieldName: 'hukou', fName: '户口所在地' },
    { fieldName: 'gl', fName: '工龄' },
    { fieldName: 'dah', fName: '' }
  ]
  const person = {
    bid: '007',
    name: '<b>x</b>',
    hukou: '南宁',
    codeId: '11010519491231002X',
    gl: 0,
    bdwgl: 3,
    employDate: '2020-01-01',
    dah: 'DA7',
    hksfgk: true,
    grjl: '第一行\r\n第二行',
    avatar: ''
  }
  const settings = sheetVariants.baseinfo.defaults
  // the table rows of the first sheet, as [caption, value, colspan] per cell pair
  function tableOf(html) {
    const doc = new DOMParser().parseFromString(html, 'text/html')
    return [...doc.querySelectorAll('table tr')].map((tr) =>
      [...tr.querySelectorAll('td')].filter((td) => !td.classList.contains('photo-cell')).map((td) => [td.textContent, td.getAttribute('colspan')])
    )
  }
  const pairs = (cells) => cells.reduce((out, c, i) => (i % 2 ? out : [...out, [cells[i][0], cells[i + 1][0], cells[i + 1][1]]]), [])

  it('the personnel list prints rows 6 and 9 with the working years, 0 included', () => {
    const rows = tableOf(buildDefaultPrintHtml([person], settings, { columns }))
    expect(rows).toHaveLength(16)
    expect(pairs(rows[5])).toEqual([['户口所在地', '南宁', null], ['身份证号', '11010519491231002X', '2'], ['工龄', '0', null]])
    expect(pairs(rows[8])).toEqual([['employDate', '2020-01-01', null], ['bdwgl', '3', null], ['dah', 'DA7', '2']])
    expect(pairs(rows[13])[0]).toEqual(['hksfgk', '是', null])
  })

  it('the resigned people print rows 6 and 9 without them, and an empty caption stays empty', () => {
    const html = buildDefaultPrintHtml([person], sheetVariants.resigned.defaults, { columns, variant: sheetVariants.resigned })
    const rows = tableOf(html)
    expect(pairs(rows[5])).toEqual([['户口所在地', '南宁', null], ['身份证号码', '11010519491231002X', '4']])
    expect(pairs(rows[8])).toEqual([['employDate', '2020-01-01', null], ['', 'DA7', '4']])
    expect(html).toContain('离职人员历史档案信息表')
  })

  it('escapes every value, caption, title and class; line breaks of the sections stay', () => {
    const html = buildTemplatePrintHtml(
      [person],
      { ...settings, printTitle: '<i>表</i>' },
      { tableRows: [[{ field: 'name', cellClass: '"><script>x()</script>' }, { label: '<u>城</u>', value: '<img src=x>', colspan: 4 }]], sections: [{ field: 'grjl' }] },
      { columns }
    )
    expect(html).not.toMatch(/<b>x<\/b>|<script>|<img src=x>|<u>|<i>表/)
    expect(html).toContain('&lt;b&gt;x&lt;/b&gt;')
    expect(html).toContain('第一行<br>第二行')
    const doc = new DOMParser().parseFromString(html, 'text/html')
    expect(doc.querySelector('td.label').className).toBe('label "><script>x()</script>')
    expect(doc.querySelector('.no-photo').textContent).toBe('暂无照片')
  })

  it('a template prints its fixed cells, nothing for 0, the photo cell after its first row, and only shown sections', () => {
    const template = {
      tableRows: [
        [{ field: 'bid', label: '工号', value: 'A-1' }, { field: 'gl' }, { field: 'x' }, { field: 'hksfgk' }, { field: 'name' }],
        [{ label: '所在城市', value: '南宁市', colspan: 4 }]
      ],
      sections: [{ field: 'grjl', show: false }, { field: 'jtcy' }]
    }
    const html = buildTemplatePrintHtml([person, { ...person, bid: '008' }], settings, template, { columns })
    const doc = new DOMParser().parseFromString(html, 'text/html')
    const first = doc.querySelector('.sheet tr')
    expect([...first.children].map((td) => td.textContent)).toEqual(['编 号', 'A-1', '工龄', '', 'x', '', 'hksfgk', '是', '姓 名', '<b>x</b>', '暂无照片'])
    expect(first.lastElementChild.getAttribute('rowspan')).toBe('4')
    expect(doc.querySelectorAll('.sheet')[0].querySelectorAll('tr')[1].children[1].getAttribute('colspan')).toBe('4')
    expect([...doc.querySelectorAll('.sheet')[0].querySelectorAll('.section-title')].map((t) => t.textContent)).toEqual(['jtcy'])
    expect(doc.querySelectorAll('.sheet')[1].getAttribute('style')).toContain('page-break-before')
  })
})

describe('the list-report print', () => {
  const screenColumns = [
    { fieldName: 'bid', fName: '编号', isShow: true, fWidth: 90, align: 'center' },
    { fieldName: 'remark', fName: '调动说明', isShow: true, fWidth: 0 },
    { fieldName: 'createBy', fName: '登记人', isShow: false, fWidth: 90 }
  ]

  it('starts from the screen columns (80 where no width) and falls back to them when the stored list is broken', () => {
    const built = reportColumnsFrom(screenColumns)
    expect(built.map((c) => [c.fieldName, c.width, c.align])).toEqual([['bid', 90, 'center'], ['remark', 80, 'center'], ['createBy', 90, 'center']])
    expect(openReportSettings('transfer', screenColumns).columns).toEqual(built)
    localStorage.setItem('transfer-print-col-settings', '[{"fieldName": "bid"')
    expect(openReportSettings('transfer', screenColumns).columns).toEqual(built)
    expect(openReportSettings('transfer', screenColumns).settings).toMatchObject({ orientation: 'portrait', titleFontSize: 16, contentFontSize: 11, useDefault: false })
  })

  it('keeps each screen under its own keys; stored zeros fall back to the defaults', () => {
    saveReportSettings('transfer', { orientation: 'landscape', titleFontSize: 20, contentFontSize: 0, showPrintTime: true, showRecordCount: false, useDefault: false }, [])
    expect(openReportSettings('transfer', screenColumns).settings).toMatchObject({ orientation: 'landscape', titleFontSize: 20, contentFontSize: 11, showPrintTime: true })
    expect(openReportSettings('transfer', screenColumns).columns).toEqual([])
    expect(openReportSettings('resign', screenColumns).settings.orientation).toBe('portrait')
  })

  it('couples the use-default box with orientation and sizes, stores all six keys and previews the report', async () => {
    const w = mount(ReportPrint, { props: { prefix: 'resign', title: '人员离职信息报表' }, global: { plugins: [ElementPlus] }, attachTo: document.body })
    w.vm.print([{ bid: '007', remark: '<b>x</b>' }], screenColumns)
    await nextTick()
    const box = () => w.findAllComponents({ name: 'ElCheckbox' }).find((c) => c.text().startsWith('使用默认设置'))
    box().vm.$emit('update:modelValue', true)
    box().vm.$emit('change', true)
    await nextTick()
    expect(box().props('modelValue')).toBe(true)
    const title = w.findAllComponents({ name: 'ElInputNumber' })[0]
    title.vm.$emit('update:modelValue', 20)
    title.vm.$emit('change', 20, 16)
    await nextTick()
    expect(box().props('modelValue')).toBe(false)
    const landscape = w.findAllComponents({ name: 'ElRadioGroup' })[0]
    box().vm.$emit('update:modelValue', true)
    box().vm.$emit('change', true)
    await nextTick()
    expect(w.vm.settings).toMatchObject({ titleFontSize: 16, contentFontSize: 11, orientation: 'portrait', useDefault: true })
    landscape.vm.$emit('update:modelValue', 'landscape')
    landscape.vm.$emit('change', 'landscape')
    await nextTick()
    expect(box().props('modelValue')).toBe(false)
    await w.findAllComponents({ name: 'ElButton' }).find((b) => b.text() === '确 定').trigger('click')
    expect(Object.keys(JSON.parse(localStorage.getItem('resign-print-settings'))).sort()).toEqual(
      ['contentFontSize', 'orientation', 'showPrintTime', 'showRecordCount', 'titleFontSize', 'useDefault'].sort()
    )
    expect(localStorage.getItem('transfer-print-settings')).toBeNull()
    const [html, options] = openPrintPreview.mock.calls.at(-1)
    expect(options).toEqual({ title: '人员离职信息报表打印预览', orientation: 'landscape' })
    expect(html).toContain('&lt;b&gt;x&lt;/b&gt;')
    w.unmount()
  })

  it('prints the shown columns at their widths, 是 for true, and the optional time and count', () => {
    const rows = [{ bid: '007', remark: true, createBy: 'x' }, { bid: '008', remark: false }]
    const columns = [...reportColumnsFrom(screenColumns).slice(0, 2).map((c, i) => (i ? { ...c, width: 0 } : c)), { fieldName: 'createBy', fName: '登记人', isShow: false }]
    const settings = { orientation: 'portrait', titleFontSize: 16, contentFontSize: 11, showPrintTime: true, showRecordCount: true }
    const doc = new DOMParser().parseFromString(buildReportHtml({ title: 'T', rows, columns, settings }), 'text/html')
    expect([...doc.querySelectorAll('th')].map((th) => [th.textContent, th.style.width])).toEqual([['编号', '90px'], ['调动说明', '50%']])
    expect([...doc.querySelectorAll('tbody tr')].map((tr) => [...tr.children].map((td) => td.textContent))).toEqual([['007', '是'], ['008', '']])
    expect(doc.querySelector('.print-time').textContent).toMatch(/^打印时间：/)
    expect(doc.querySelector('.record-count').textContent).toBe('共 2 条记录')
  })
})

describe('escapeHtml', () => {
  it('escapes the five characters and prints nothing for a missing value', () => {
    expect(escapeHtml(`<a href="x">'&'</a>`)).toBe('&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;')
    expect(escapeHtml(null)).toBe('')
    expect(escapeHtml(0)).toBe('0')
  })
})

import { describe, it, expect } from 'vitest'
import { dictionaries, dictionary, capitalised, exportUrl, importRoute } from '@/api/baseset/dictionary'
import { rowNumber } from '@/utils/pagedList'
import {
  rowDeleteText,
  selectionDeleteText,
  exportQuery,
  exportFileName,
  isWorkbookName
} from '@/views/baseset/components/dictionaryActions'
import { expandedAfterLoad, toggledKeys, deleteConfirmText, departmentFormProblem } from '@/views/baseset/department/expandedRows'
import { departmentPath, matchesDeptFilter } from '@/components/choiceDepartForm/deptPath'
import { viewModules } from '@/router/views'

describe('the ten dictionaries', () => {
  it('keep their segments, display names and picker details in menu order', () => {
    expect(dictionaries.map((d) => [d.segment, d.label, d.pickerNotice, d.pickerPagerMargin])).toEqual([
      ['nation', '民族类型', 'warning', true],
      ['marriage', '婚姻状况', 'warning', true],
      ['political', '政治面貌', 'warning', true],
      ['educational', '文化程度', 'warning', false],
      ['major', '所学专业', 'error', true],
      ['professional', '职称级别', 'warning', true],
      ['position', '职务类型', 'warning', true],
      ['trade', '工种类型', 'warning', true],
      ['jobtitle', '岗位名称', 'warning', true],
      ['resignation', '离职原因', 'error', true]
    ])
    expect(() => dictionary('department')).toThrow()
  })

  it('spell the add, picker-list, export and import routes from the segment', () => {
    expect(capitalised('jobtitle')).toBe('Jobtitle')
    expect(exportUrl('major')).toBe('/api/baseset/major/export')
    expect(importRoute('trade')).toBe('POST:/baseset/trade/importData')
  })

  it('each has its view for the menu key baseset/<segment>/index, and so has the department screen', () => {
    for (const d of dictionaries) expect(viewModules['baseset/' + d.segment + '/index'], d.segment).toBeTypeOf('function')
    expect(viewModules['baseset/department/index']).toBeTypeOf('function')
  })
})

describe('dictionary screen rules', () => {
  it('numbers rows across pages', () => {
    expect(rowNumber({ pageNum: 1, pageSize: 10 }, 0)).toBe(1)
    expect(rowNumber({ pageNum: 3, pageSize: 10 }, 4)).toBe(25)
  })

  it('asks about a row by its name and about a selection by its size', () => {
    expect(rowDeleteText('民族类型', '汉族')).toBe('确认删除民族类型为 "汉族" 的数据项？')
    expect(selectionDeleteText('岗位名称', 1)).toBe('确认删除选中的岗位名称吗？共 1 项。')
  })

  it.each([
    ['1', [], undefined],
    ['1', [3, 7], undefined],
    ['2', [], 'all'],
    ['2', [3, 7], '3,7']
  ])('export command %s with selection %j sends selections %s, and the screen query keeps none', (command, ids, selections) => {
    const query = { pageNum: 2, pageSize: 10, nation: '族', selections: 'stale' }
    const sent = exportQuery(query, command, ids)
    expect(sent).toEqual({ pageNum: 2, pageSize: 10, nation: '族', ...(selections ? { selections } : {}) })
    expect(query.selections).toBe('stale')
  })

  it('names the export file after the segment and the time', () => {
    expect(exportFileName('nation', 1700000000123)).toBe('nation_1700000000123.xlsx')
  })

  it.each([
    ['a.xlsx', true],
    ['A.XLSX', true],
    ['old.xls', true],
    ['list.csv', false],
    ['xlsx', false],
    ['a.xlsx.txt', false],
    ['', false],
    [undefined, false]
  ])('the file %j is a workbook: %s', (name, ok) => {
    expect(isWorkbookName(name)).toBe(ok)
  })
})

describe('department screen rules', () => {
  // 100 ─ 101 ─ 103
  //     └ 102
  const rows = [
    { deptId: 100, parentId: 0 },
    { deptId: 101, parentId: 100 },
    { deptId: 102, parentId: 100 },
    { deptId: 103, parentId: 101 }
  ]
  const tree = [rows[0]]

  it.each([
    ['a plain load opens the top rows', { previous: ['101'], keep: false }, ['100']],
    ['a load after a change keeps what is open and still there', { previous: ['100', '101', '999'], keep: true }, ['100', '101']],
    ['with nothing left open it falls back to the top rows', { previous: ['999'], keep: true }, ['100']],
    ['after an add the parent opens too', { previous: ['100'], keep: true, addedUnder: 101 }, ['100', '101']],
    ['an added-under parent that is gone opens nothing more', { previous: ['100'], keep: true, addedUnder: 555 }, ['100']]
  ])('%s', (_, opts, keys) => {
    expect(expandedAfterLoad({ rows, tree, ...opts })).toEqual(keys)
  })

  it('tracks rows opened and closed by hand', () => {
    expect(toggledKeys(['100'], 101, true)).toEqual(['100', '101'])
    expect(toggledKeys(['100', '101'], 101, true)).toEqual(['100', '101'])
    expect(toggledKeys(['100', '101'], '100', false)).toEqual(['101'])
  })

  it('asks about a department by its name, ending in an ASCII question mark', () => {
    expect(deleteConfirmText('一组')).toBe('是否确认删除部门名称为 "一组" 的数据项吗?')
  })

  it.each([
    [{ parentId: undefined, deptName: 'a', orderNum: 0 }, '请选择上级部门！'],
    [{ parentId: '100', deptName: 'a', orderNum: 0 }, '请选择上级部门！'],
    [{ parentId: 100, deptName: '  ', orderNum: 0 }, '请填写部门名称！'],
    [{ parentId: 100, deptName: 'a', orderNum: null }, '请填写显示排序！'],
    [{ parentId: 0, deptName: 'a', orderNum: 0 }, '']
  ])('the form %j gives %j', (form, text) => {
    expect(departmentFormProblem(form)).toBe(text)
  })
})

describe('department picker paths', () => {
  // the tree's own holder is level 0; below it the root, a first-level A, its B and B's C
  function chain(...labels) {
    let node = { level: 0, data: [] }
    labels.forEach(([id, label], i) => {
      node = { level: i + 1, data: { id, label }, parent: node }
    })
    return node
  }

  it.each([
    ['a first-level department gives its own name', [[100, '部门列表'], [1, 'A']], 'A'],
    ['deeper ones give the names from the first level down', [[100, '部门列表'], [1, 'A'], [2, 'B'], [3, 'C']], 'A/B/C'],
    ['the root is known by its id as well as by its name', [[100, '总部'], [1, 'A'], [2, 'B']], 'A/B'],
    ['and by its name under another id', [[7, '部门列表'], [1, 'A']], 'A'],
    ['a top-level department outside the root stands alone', [[5, '外部'], [6, '组']], '外部/组'],
    ['a name with "/" or markup is kept as it is', [[100, '部门列表'], [1, '<b>A</b>']], '<b>A</b>']
  ])('%s', (_, labels, path) => {
    expect(departmentPath(chain(...labels))).toBe(path)
  })

  it('filters by the node or any ancestor, letter case counting', () => {
    const c = chain([100, '部门列表'], [1, 'Sales'], [2, '一组'])
    expect(matchesDeptFilter('', c)).toBe(true)
    expect(matchesDeptFilter('一组', c)).toBe(true)
    expect(matchesDeptFilter('Sal', c)).toBe(true)
    expect(matchesDeptFilter('sal', c)).toBe(false)
    expect(matchesDeptFilter('列', c)).toBe(true)
    expect(matchesDeptFilter('二组', c)).toBe(false)
  })
})

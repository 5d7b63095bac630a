import { describe, it, expect } from 'vitest'
import {
  advancedQuery,
  batchUpdateCheck,
  checkIdNumber,
  completedYears,
  deleteQuestion,
  exportParams,
  idCheckCharacter,
  idNumberInput,
  photosToRemove,
  treeClickQuery,
  withKeptValues
} from '@/views/files/baseinfo/personnel'
import { emptyHistoryQuery, histories, historySearchQuery } from '@/views/files/baseinfo/histories'

describe('the identity number', () => {
  it.each([
    ['11010519491231002X', { birthDate: '1949-12-31', sex: '女' }],
    ['11010519491231002x', { birthDate: '1949-12-31', sex: '女' }],
    // the 17th digit is odd: a man
    ['110105194912310054', { birthDate: '1949-12-31', sex: '男' }],
    ['1101051949123100', { message: '请输入完整的18位身份证号码' }],
    ['1101051949123100211', { message: '身份证号码不能超过18位' }],
    // the check character of these 17 digits is X
    ['110105194912310021', { message: '请输入正确的身份证号码' }],
    ['1101051949123100X1', { message: '请输入正确的身份证号码' }],
    ['A1010519491231002X', { message: '请输入正确的身份证号码' }]
  ])('%s → %j', (number, expected) => {
    expect(checkIdNumber(number)).toEqual(expected)
  })

  it('computes the GB 11643 check character, X for a remainder of 2', () => {
    expect(idCheckCharacter('11010519491231002')).toBe('X')
    expect(idCheckCharacter('44052418800101001')).toBe('4')
    expect(idCheckCharacter('00000000000000000')).toBe('1')
  })

  it('keeps only digits and X while typing', () => {
    expect(idNumberInput('1101 05-1949x')).toBe('110105' + '1949X')
    expect(idNumberInput('abcX9')).toBe('X9')
  })
})

describe('completed years', () => {
  const on = (text) => new Date(text + 'T12:00:00')
  it.each([
    ['2015-03-15', '2025-03-14', 9],
    ['2015-03-15', '2025-03-15', 10],
    ['2015-03-15', '2025-02-28', 9],
    // 29 February is completed on 1 March in a year without it
    ['2016-02-29', '2025-02-28', 8],
    ['2016-02-29', '2025-03-01', 9],
    ['2030-01-01', '2025-06-01', 0],
    ['', '2025-06-01', 0]
  ])('from %s to %s: %i', (date, today, years) => {
    expect(completedYears(date, on(today))).toBe(years)
  })
})

describe('the category tree', () => {
  const category = (id, label = '类' + id) => ({ id, label })
  it.each([
    ['the root', { id: 0, label: '所有人员' }, 1, null, {}],
    ['a category', category(2, '职务'), 2, { id: 0 }, {}],
    // a department whose id is 12 or below counts as a category
    ['a low department id', { id: 12, label: '办公室' }, 3, category(1), {}],
    ['a first-level department', { id: 101, label: '办公室' }, 3, category(1), { department: '办公室', seachModle: 1 }],
    ['a position', { id: 200, label: '经理' }, 3, category(2), { position: '经理', seachModle: 2 }],
    ['an attached registration', { id: 1100, label: '是' }, 3, category(11), { hksfgk: '是', seachModle: 2 }],
    ['a sex', { id: 1200, label: '男' }, 3, category(12), { sex: '男', seachModle: 2 }],
    ['a second-level department', { id: 110, label: '文书组' }, 4, { id: 101, label: '办公室' }, { department: '办公室/文书组', seachModle: 1 }],
    ['a third-level department', { id: 120, label: '一班' }, 5, { id: 110, label: '文书组' }, { department: '文书组/一班', seachModle: 1 }]
  ])('%s', (_, node, level, parent, filters) => {
    expect(treeClickQuery(node, level, parent)).toEqual({ pageNum: 1, pageSize: 10, seachModle: 1, sflz: false, ...filters })
  })
})

describe('queries of the list', () => {
  it('the advanced search replaces the query and adds only the ranges that have both ends', () => {
    const parts = [
      { queryParams: { pageNum: 1, pageSize: 10, seachModle: 2, name: '张' } },
      { birthDateRange: ['1980-01-01', '1989-12-31'] },
      { jobDateRange: [] },
      { employDateRange: null }
    ]
    expect(advancedQuery(parts)).toEqual({
      pageNum: 1,
      pageSize: 10,
      seachModle: 2,
      name: '张',
      birthDateBegin: '1980-01-01',
      birthDateEnd: '1989-12-31'
    })
  })

  it('exports the page without selections, or the chosen rows, or all', () => {
    const query = { pageNum: 2, pageSize: 10, selections: '9', isTemplate: false }
    expect(exportParams(query, '1', [3])).toEqual({ pageNum: 2, pageSize: 10, isTemplate: false })
    expect(exportParams(query, '2', [3, 5]).selections).toBe('3,5')
    expect(exportParams(query, '2', []).selections).toBe('all')
  })

  it('asks about one row by its number and name, about a selection by its count', () => {
    expect(deleteQuestion({ bid: '007', name: '张三' })).toBe('确认要删除该档案资料记录 (编号：007，姓名：张三) 吗？')
    expect(deleteQuestion([{}, {}])).toBe('确认删除选中的档案资料记录吗？共 2 项。')
    expect(deleteQuestion([{}], '离职历史信息记录')).toBe('确认删除选中的离职历史信息记录吗？共 1 项。')
  })

  it('the batch update refuses a missing field and a yes/no field without 是 or 否, and names a missing value 空值', () => {
    expect(batchUpdateCheck('', '', 'x', 2)).toEqual({ message: '请选择准备要修改的字段！' })
    expect(batchUpdateCheck('hksfgk', '户口是否挂靠', '有', 2)).toEqual({ message: '户口是否挂靠 的值只能为 “是” 或者 “否” ' })
    expect(batchUpdateCheck('hksfgk', '户口是否挂靠', '是', 2).question).toBe('确实要将选中的这 2 个档案的“户口是否挂靠”的值批量修改成：是 吗？')
    expect(batchUpdateCheck('nation', '民族', undefined, 3).question).toBe('确实要将选中的这 3 个档案的“民族”的值批量修改成：空值 吗？')
    expect(batchUpdateCheck('nation', '民族', '', 3).question).toBe('确实要将选中的这 3 个档案的“民族”的值批量修改成： 吗？')
  })
})

describe('photos left behind when the edit dialog closes', () => {
  const stored = '/upFiles/person/007_20250101080000.png'
  const upload = '/upFiles/person/avatar_20250301090000.png'
  it.each([
    ['a new record with an unsaved upload', { isNew: true, saved: false, formReference: upload }, [upload]],
    ['an edit saved with a new photo', { isNew: false, saved: true, formReference: upload, storedReference: stored }, [stored]],
    ['an edit saved with the same photo', { isNew: false, saved: true, formReference: stored, storedReference: stored }, []],
    ['an edit cancelled after an upload', { isNew: false, saved: false, formReference: upload, storedReference: stored }, [upload]],
    ['an edit cancelled untouched', { isNew: false, saved: false, formReference: stored, storedReference: stored }, []]
  ])('%s', (_, state, expected) => {
    expect(photosToRemove({ picture: 'data:image/png;base64,x', ...state })).toEqual(expected)
    // nothing is removed while no picture is shown
    expect(photosToRemove({ ...state, picture: '' })).toEqual([])
  })
})

describe('the after values a transfer keeps', () => {
  const row = { department: '办公室', professional: '工程师', position: '经理', jobtitle: '文员', trade: null }
  const empty = { transferDate: '2025-03-10', newDepartment: '', newProfessional: '', newPosition: '', newJobtitle: '', newTrade: '', remark: '' }
  it.each([
    ['an empty form takes the person’s four values; the department stays the user’s', empty, { newProfessional: '工程师', newPosition: '经理', newJobtitle: '文员', newTrade: '' }],
    ['a value the user gave wins', { ...empty, newDepartment: '生产部', newPosition: '主任' }, { newDepartment: '生产部', newProfessional: '工程师', newPosition: '主任', newJobtitle: '文员' }]
  ])('%s', (_, form, expected) => {
    const kept = withKeptValues(form, row)
    expect(kept).toMatchObject({ transferDate: '2025-03-10', newDepartment: '', remark: '', ...expected })
    expect(form).not.toBe(kept)
  })
})

describe('history queries', () => {
  it('"刷新" empties every filter and searches by substring', () => {
    const query = emptyHistoryQuery(histories.resign)
    expect(query).toMatchObject({ pageNum: 1, pageSize: 10, searchMode: '1', beforeTrade: '', resignDateStart: '', employDateEnd: '' })
    expect(Object.keys(query)).not.toContain('oldTrade')
  })
  it('a search takes its page, mode, texts and the ranges of two dates', () => {
    const answer = {
      queryParams: { pageNum: 1, pageSize: 10, searchMode: '2', name: '张三' },
      employDateRange: ['2020-01-01', '2020-12-31'],
      transferDateRange: []
    }
    const query = historySearchQuery(histories.transfer, answer)
    expect(query).toMatchObject({ searchMode: '2', name: '张三', bid: '', employDateStart: '2020-01-01', employDateEnd: '2020-12-31', transferDateStart: '' })
  })
})

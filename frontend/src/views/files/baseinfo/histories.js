// The list dialogs of the personnel screen's histories: transfers,
// resignations and the resigned people's archive. What tells them apart.
import { delBaseInfo, delResignInfo, delTransferInfo, exportUrls, listBaseInfo, listResignInfo, listTransferInfo } from '@/api/rsda/baseinfo'
import { openPrintPreview } from '@/utils/printPreview'
import { advancedQuery, deleteQuestion } from './personnel'
import { buildDefaultPrintHtml, loadPhotos, loadPrintSettings, sheetVariants } from './print/personSheet'
import { nbsp, spread } from '@/utils/captions'

// "原职务" → "原  职  务": three characters line up with four.
const spread3 = (text) => text[0] + nbsp(2) + text[1] + nbsp(2) + text[2]

export const histories = {
  transfer: {
    title: '人员调动信息',
    listKey: 'transferInfo',
    list: listTransferInfo,
    remove: delTransferInfo,
    deletePerm: 'files:baseinfo:diaodonginfo_delete',
    question: (rowOrRows) =>
      Array.isArray(rowOrRows)
        ? '确认删除选中的调动信息记录吗？共 ' + rowOrRows.length + ' 条，删除后对应人员记录的调动信息将还原。'
        : '确认要删除这条调动信息记录吗？删除后对应人员记录的调动信息将还原。',
    exportUrl: exportUrls.transfer,
    exportItems: ['导出当前页人员调动信息', '导出所有或选中人员调动信息'],
    exportFile: 'transfer_',
    nothingToExport: '表格内没有可导出的人员调动信息数据！',
    printItems: ['打印当前页人员调动数据记录', '打印选中的人员调动数据记录'],
    report: { prefix: 'transfer', title: '人员调动信息报表' },
    tableSettings: true,
    textKeys: [
      'bid', 'name', 'oldDepartment', 'newDepartment', 'oldProfessional', 'newProfessional', 'oldPosition', 'newPosition',
      'oldJobtitle', 'newJobtitle', 'oldTrade', 'newTrade', 'remark', 'createBy'
    ],
    ranges: { employDateRange: ['employDateStart', 'employDateEnd'], transferDateRange: ['transferDateStart', 'transferDateEnd'] },
    // the search dialog's two columns, row by row: [key, caption, kind, picker segment]
    searchRows: [
      [['bid', spread('编号'), 'text'], ['oldPosition', spread3('原职务'), 'dict', 'position']],
      [['name', spread('姓名'), 'text'], ['newPosition', spread3('现职务'), 'dict', 'position']],
      [['employDateRange', '入本单位\n时间', 'range'], ['oldJobtitle', spread3('原岗位'), 'dict', 'jobtitle']],
      [['transferDateRange', '调动日期', 'range'], ['newJobtitle', spread3('现岗位'), 'dict', 'jobtitle']],
      [['oldDepartment', spread3('原部门'), 'dept'], ['oldTrade', spread3('原工种'), 'dict', 'trade']],
      [['newDepartment', spread3('现部门'), 'dept'], ['newTrade', spread3('现工种'), 'dict', 'trade']],
      [['oldProfessional', spread3('原职称'), 'dict', 'professional'], ['remark', '调动说明', 'text']],
      [['newProfessional', spread3('现职称'), 'dict', 'professional'], ['createBy', spread3('登记人'), 'text']]
    ]
  },
  resign: {
    title: '人员离职信息',
    listKey: 'resignInfo',
    list: listResignInfo,
    remove: delResignInfo,
    deletePerm: 'files:baseinfo:lizhiinfo_delete',
    question: (rowOrRows) =>
      Array.isArray(rowOrRows)
        ? '确认删除选中的离职信息记录吗？共 ' + rowOrRows.length + ' 条，删除后对应人员记录将恢复成：在职！'
        : '确认要删除这条离职信息记录吗？删除后对应人员记录将恢复成：在职！',
    exportUrl: exportUrls.resign,
    exportItems: ['导出当前页人员离职信息', '导出所有或选中人员离职信息'],
    exportFile: 'resign_',
    nothingToExport: '表格内没有可导出的人员离职信息数据！',
    printItems: ['打印当前页人员离职数据记录', '打印选中的人员离职数据记录'],
    report: { prefix: 'resign', title: '人员离职信息报表' },
    tableSettings: true,
    textKeys: ['bid', 'name', 'beforeDepartment', 'beforeProfessional', 'beforePosition', 'beforeJobtitle', 'beforeTrade', 'remark', 'createBy'],
    ranges: { employDateRange: ['employDateStart', 'employDateEnd'], resignDateRange: ['resignDateStart', 'resignDateEnd'] },
    searchRows: [
      [['bid', spread('编号'), 'text'], ['beforePosition', '离职前职务', 'dict', 'position']],
      [['name', spread('姓名'), 'text'], ['beforeJobtitle', '离职前岗位', 'dict', 'jobtitle']],
      [['employDateRange', '入本单位\n时间', 'range'], ['beforeTrade', '离职前工种', 'dict', 'trade']],
      [['resignDateRange', '离职日期', 'range'], ['remark', '离职说明', 'text']],
      [['beforeDepartment', '离职前部门', 'dept'], ['createBy', spread3('登记人'), 'text']],
      [['beforeProfessional', '离职前职称', 'dict', 'professional']]
    ]
  }
}

// The query of "刷新" of a history: every filter empty, substring search.
export function emptyHistoryQuery(kind) {
  const query = { pageNum: 1, pageSize: 10, searchMode: '1' }
  for (const key of kind.textKeys) query[key] = ''
  for (const [begin, end] of Object.values(kind.ranges)) query[begin] = query[end] = ''
  return query
}

// The query a history's search dialog's answer makes.
export function historySearchQuery(kind, answer) {
  const { queryParams } = answer
  const query = { pageNum: queryParams.pageNum, pageSize: queryParams.pageSize, searchMode: queryParams.searchMode }
  for (const key of kind.textKeys) query[key] = queryParams[key] ?? ''
  for (const [part, [begin, end]] of Object.entries(kind.ranges)) {
    const range = answer[part]
    const both = Array.isArray(range) && range.length === 2
    query[begin] = both ? range[0] : ''
    query[end] = both ? range[1] : ''
  }
  return query
}

for (const kind of [histories.transfer, histories.resign]) {
  // the first load sends no search mode: it means nothing to these lists
  kind.startQuery = () => ({ pageNum: 1, pageSize: 10, seachModle: 1 })
  kind.refreshQuery = () => emptyHistoryQuery(kind)
  kind.searchQuery = (answer) => historySearchQuery(kind, answer)
}

// The resigned people's whole records: listed, exported and deleted through the
// personnel routes, always with the resigned flag; printed one sheet a person.
const resignedOnly = () => ({ pageNum: 1, pageSize: 10, seachModle: 1, sflz: true })
histories.resigned = {
  title: '离职人员历史档案信息',
  listKey: 'baseinfo',
  list: listBaseInfo,
  remove: delBaseInfo,
  deletePerm: 'files:baseinfo:lizhiHistory_delete',
  question: (rowOrRows) => deleteQuestion(rowOrRows, '离职历史信息记录'),
  exportUrl: exportUrls.baseinfo,
  exportItems: ['导出当前页离职人员历史档案信息', '导出所有或选中离职人员历史档案信息'],
  exportFile: 'resign_history_',
  nothingToExport: '表格内没有可导出的人员离职信息数据！',
  printItems: ['打印当前页离职人员历史档案资料', '打印选中的离职人员历史档案资料'],
  tableSettings: false,
  startQuery: resignedOnly,
  refreshQuery: resignedOnly,
  // the personnel search dialog's four parts, kept to resigned people
  searchQuery: (...parts) => ({ ...advancedQuery(parts), sflz: true }),
  async printSheets(records, columns, photos) {
    const variant = sheetVariants.resigned
    await loadPhotos(records, photos)
    const html = buildDefaultPrintHtml(records, loadPrintSettings(variant.defaults), { columns, photos, variant })
    await openPrintPreview(html, { title: variant.previewTitle })
  }
}

// The rules of a dictionary screen that do not need the page, kept apart so
// they can be checked without mounting it.

export function rowDeleteText(label, name) {
  return `确认删除${label}为 "${name}" 的数据项？`
}

export function selectionDeleteText(label, count) {
  return `确认删除选中的${label}吗？共 ${count} 项。`
}

export const exportCommands = { currentPage: '1', allOrSelected: '2' }

// A copy, so the screen's own query never carries selections: the current page
// goes without them; "all or selected" sends the chosen ids, or "all".
export function exportQuery(query, command, selectedIds) {
  const copy = { ...query }
  delete copy.selections
  if (command === exportCommands.allOrSelected) copy.selections = selectedIds.length ? selectedIds.join(',') : 'all'
  return copy
}

export function exportFileName(segment, now = Date.now()) {
  return `${segment}_${now}.xlsx`
}

export { isWorkbookName } from '@/utils/importResult'

export const wrongFileText = '请选择后缀为 “xls”或“xlsx”的文件。'

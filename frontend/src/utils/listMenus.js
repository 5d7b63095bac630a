// The Excel and print menus of the list screens (the contract tabs and the
// record screens) and what their entries do.
import { Download, Printer, Upload, View } from '@element-plus/icons-vue'
import modal from '@/plugins/modal'
import { checkActionPermission } from '@/utils/permission'
import download from '@/utils/download'

// "" the current page; "all" every filtered row unless some are chosen.
export function exportQuery(query, all, ids, isTemplate = false) {
  const { selections, ...params } = query
  params.isTemplate = isTemplate
  if (all) params.selections = ids.length ? ids.join(',') : 'all'
  return params
}

const excelIcons = { 0: View, 1: Download, 2: Upload, 3: Upload }

// The entries of a list's Excel menu, the exports set apart from the rest.
export function excelItems(menu) {
  return Object.entries(menu.labels).map(([command, label]) => ({ command, label, icon: excelIcons[command], divided: command === '2' && '0' in menu.labels }))
}

// Runs one entry of a list's Excel menu on its query, its total, the ids of
// its chosen rows and its import dialog. `menu`: the entries' `labels` by
// command ("0" the template, "1" the import, "2" the current page, "3" all or
// the chosen rows), `template` (the template's file name), `importPerm`,
// `importTitle`, `empty` (what an empty list says), `exportPerm`, `filePrefix`.
export async function runExcelCommand(command, menu, url, { query, total, ids, importDialog }) {
  if (command === '0') {
    download(url, exportQuery(query, false, [], true), menu.template)
    return
  }
  if (command === '1') {
    if (await checkActionPermission(menu.importPerm)) importDialog.showModal(menu.importTitle)
    return
  }
  if (!total) {
    modal.msgError(menu.empty)
    return
  }
  if (!(await checkActionPermission(menu.exportPerm))) return
  download(url, exportQuery(query, command === '3', ids), menu.filePrefix + new Date().getTime() + '.xlsx')
}

export const printItems = [
  { command: 'page', label: '打印当前页数据记录', icon: Printer },
  { command: 'selected', label: '打印选中的数据记录', icon: Printer }
]

// Shows each {kind, text} of a plan.
export function say(messages) {
  for (const { kind, text } of messages) {
    if (kind === 'warning') modal.msgWarning(text)
    else if (kind === 'success') modal.msgSuccess(text)
    else modal.msgError(text)
  }
}

// The rows a print command prints and, after `say`, what stops it.
export function printableRows(command, pageRows, selectedRows) {
  if (command === 'page') {
    if (pageRows.length) return [...pageRows]
    say([{ kind: 'error', text: '表格内没有可打印的数据记录！' }])
  } else {
    if (selectedRows.length) return [...selectedRows]
    say([{ kind: 'warning', text: '还没有选择要打印的数据记录！请先选择。' }])
  }
  return null
}

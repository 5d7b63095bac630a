import { ref } from 'vue'
import { Download, Printer, Upload, View } from '@element-plus/icons-vue'
import modal from '@/plugins/modal'
import { usePagedList } from '@/utils/pagedList'
import { checkActionPermission } from '@/utils/permission'
import download from '@/utils/download'
import { exportQuery } from '../labor'

const excelIcons = { 0: View, 1: Download, 2: Upload, 3: Upload }

// The entries of a tab's Excel menu, the exports set apart from the rest.
export function excelItems(menu) {
  return Object.entries(menu.labels).map(([command, label]) => ({ command, label, icon: excelIcons[command], divided: command === '2' && '0' in menu.labels }))
}

// Runs one entry of a tab's Excel menu (see excelMenus) on the tab's query,
// its total, the ids of its chosen rows and its import dialog.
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

// The open state and the save of a renewal or termination dialog: one call at
// a time; on success its message, the dialog closes and reports handleOk. A
// refused call has been shown by the request wrapper and keeps the dialog.
export function useDialogSave(emit) {
  const open = ref(false)
  const busy = ref(false)
  async function save(call, successText) {
    if (busy.value) return false
    busy.value = true
    try {
      await call()
    } catch {
      return false
    } finally {
      busy.value = false
    }
    modal.msgSuccess(successText)
    open.value = false
    emit('handleOk')
    return true
  }
  return { open, busy, save }
}

// The rows of a tab's list and its selection. `listPerm`, when given, is
// asked before every load.
export function useTabList(fetch, listPerm = '') {
  const { rows, total, loading, getList: load } = usePagedList(fetch)
  const selectedRows = ref([])
  const tableRef = ref()
  let shown = false
  // the mask shows from the permission query on
  async function getList() {
    loading.value = true
    try {
      if (!listPerm || (await checkActionPermission(listPerm))) {
        shown = true
        await load()
      }
    } finally {
      loading.value = false
    }
  }
  function clearSelection() {
    if (tableRef.value) tableRef.value.clearSelection()
    selectedRows.value = []
  }
  // The page again, selection cleared, once the tab has shown one: for a
  // screen shown again after its data changed elsewhere.
  function reloadShown() {
    if (!shown) return
    clearSelection()
    getList()
  }
  return { rows, total, loading, getList, selectedRows, tableRef, clearSelection, reloadShown }
}

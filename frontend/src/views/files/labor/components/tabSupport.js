import { ref } from 'vue'
import { Download, Printer, Upload, View } from '@element-plus/icons-vue'
import modal from '@/plugins/modal'

// The entries of the tabs' Excel menus: the template, the import, then the
// current page's and all or the chosen rows' export (commands "0" to "3").
export function excelMenu([template, importing, page, all]) {
  return [
    { command: '0', label: template, icon: View },
    { command: '1', label: importing, icon: Download },
    { command: '2', label: page, icon: Upload, divided: true },
    { command: '3', label: all, icon: Upload }
  ]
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

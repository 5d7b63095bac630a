import { ref } from 'vue'
import modal from '@/plugins/modal'
import { usePagedList } from '@/utils/pagedList'
import { checkActionPermission } from '@/utils/permission'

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

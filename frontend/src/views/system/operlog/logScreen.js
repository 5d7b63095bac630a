import { ref } from 'vue'
import { ElMessage, ElMessageBox } from 'element-plus'
import download from '@/utils/download'
import { checkActionPermission } from '@/utils/permission'
import { applyRange } from '@/utils/common'
import { useStaleReload } from '@/utils/dataVersions'

// The first day from 00:00:00, the last to 23:59:59.
export const rangeDefaultTime = [new Date(2000, 0, 1, 0, 0, 0), new Date(2000, 0, 1, 23, 59, 59)]

export function logExportQuery(query, command, selectedIds) {
  const { selections, ...params } = query
  if (command === '2') params.selections = selectedIds && selectedIds.length ? selectedIds.join(',') : 'all'
  return params
}

export function daysText(days) {
  return days + '天'
}

function confirm(text) {
  return ElMessageBox.confirm(text, '系统提示', { confirmButtonText: '确定', cancelButtonText: '取消', type: 'warning' })
}

// The shared behaviour of the two journal screens; `kind` names their routes,
// permission strings, keys and texts.
export function useLogScreen(kind) {
  const rows = ref([])
  const total = ref(0)
  const loading = ref(true)
  const showSearch = ref(true)
  const ids = ref([])
  const multiple = ref(true)
  const dateRange = ref([])
  const cleanDays = ref(undefined)
  const queryRef = ref()
  const tableRef = ref()
  const queryParams = ref({ pageNum: 1, pageSize: 10, ...kind.filters })

  async function getList() {
    loading.value = true
    try {
      const answer = await kind.api.list(queryParams.value)
      rows.value = answer.rows || []
      total.value = answer.total || 0
    } catch {
      // the wrapper has shown the failure
    } finally {
      loading.value = false
    }
  }
  // nearly every write adds to the logs, and clearing empties them
  useStaleReload(['logs'], getList)

  function handleQuery() {
    queryParams.value.pageNum = 1
    applyRange(queryParams.value, dateRange.value, kind.beginKey, kind.endKey)
    getList()
  }

  function resetQuery() {
    dateRange.value = []
    if (queryRef.value) queryRef.value.resetFields()
    queryParams.value.pageNum = 1
    delete queryParams.value[kind.beginKey]
    delete queryParams.value[kind.endKey]
    if (tableRef.value) {
      tableRef.value.clearSelection()
      // raises the sort event, which reloads
      tableRef.value.sort(kind.defaultSort.prop, kind.defaultSort.order)
    }
  }

  function handleSortChange(column) {
    // a click on the caret of the current order would unsort; the lists stay sorted
    if (!column.order) {
      if (tableRef.value) tableRef.value.sort(column.prop, 'descending')
      return
    }
    queryParams.value.orderByColumn = column.prop
    queryParams.value.isAsc = column.order
    getList()
  }

  function handleSelectionChange(selection) {
    ids.value = selection.map((item) => item[kind.idKey])
    multiple.value = !selection.length
  }

  async function handleDelete() {
    if (!(await checkActionPermission(kind.removePerm))) return
    const list = ids.value
    try {
      await confirm(kind.texts.deleteConfirm + ' "' + list.join(',') + '" ' + '的数据项吗？')
      await kind.api.remove(list)
    } catch {
      return
    }
    await getList()
    ElMessage.success('删除成功！')
    if (tableRef.value) tableRef.value.clearSelection()
  }

  async function handleClean() {
    if (!(await checkActionPermission(kind.removePerm))) return
    try {
      await confirm(kind.texts.cleanConfirm)
      await kind.api.clean()
    } catch {
      return
    }
    await getList()
    ElMessage.success('清空成功！')
  }

  async function handleCleanHistory(value) {
    if (value === undefined || value === null || value === '') return
    const d = daysText(value)
    try {
      if (!(await checkActionPermission(kind.removePerm))) return
      try {
        await confirm(kind.texts.historyConfirm(d))
        await kind.api.cleanHistory(value)
      } catch {
        return
      }
      await getList()
      ElMessage.success(kind.texts.historyDone(d))
    } finally {
      cleanDays.value = undefined
    }
  }

  async function handleExport(command) {
    if (total.value === 0) {
      ElMessage.error(kind.texts.emptyExport)
      return
    }
    if (!(await checkActionPermission(kind.exportPerm))) return
    download(kind.exportUrl, logExportQuery(queryParams.value, command, ids.value), kind.filePrefix + new Date().getTime() + '.xlsx')
  }

  return {
    rows,
    total,
    loading,
    showSearch,
    ids,
    multiple,
    dateRange,
    cleanDays,
    queryRef,
    tableRef,
    queryParams,
    getList,
    handleQuery,
    resetQuery,
    handleSortChange,
    handleSelectionChange,
    handleDelete,
    handleClean,
    handleCleanHistory,
    handleExport
  }
}

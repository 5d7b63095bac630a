import { ref } from 'vue'

// The rows and total of a paged list screen. `fetch` asks for the current
// query's page; a failed call keeps the rows shown (the request wrapper has
// said why) and always ends the loading mask.
export function usePagedList(fetch) {
  const rows = ref([])
  const total = ref(0)
  const loading = ref(false)
  async function getList() {
    loading.value = true
    try {
      const answer = await fetch()
      rows.value = Array.isArray(answer.rows) ? answer.rows : []
      total.value = Number(answer.total) || 0
    } catch {
      // shown by the request wrapper
    } finally {
      loading.value = false
    }
  }
  return { rows, total, loading, getList }
}

// The running number of a row across pages: (pageNum − 1) × pageSize + its place + 1.
export function rowNumber(query, index) {
  return (query.pageNum - 1) * query.pageSize + index + 1
}

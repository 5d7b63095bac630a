import { computed, ref } from 'vue'
import { getBackFiles } from '@/api/database'

export const backupPageSize = 5

// Only a file ending in ".db" is one of this program's backups.
export function isBackupFileName(name) {
  const text = String(name || '')
  const dot = text.lastIndexOf('.')
  return dot >= 0 && text.slice(dot + 1) === 'db'
}

// The whole backup list, shown five rows a page on the page's side; both file
// dialogs use it.
export function useBackupFileList() {
  const files = ref([])
  const page = ref(1)
  const rows = computed(() => files.value.slice((page.value - 1) * backupPageSize, page.value * backupPageSize))
  const rowNumber = (index) => (page.value - 1) * backupPageSize + index + 1

  async function load() {
    try {
      const answer = await getBackFiles()
      files.value = Array.isArray(answer.data) ? answer.data : []
    } catch {
      files.value = []
    }
    const last = Math.max(1, Math.ceil(files.value.length / backupPageSize))
    if (page.value > last) page.value = last
  }

  return { files, page, rows, rowNumber, load }
}

import { h } from 'vue'
import { ElMessage, ElMessageBox } from 'element-plus'
import { apiCall, hasBridge } from '@/bridge'
import { parseAnswer } from '@/utils/request'

// An import's message carries cell texts from outside workbooks, so it is never
// read as markup: only each "<br/>" becomes a line break, the rest stays text.
export function importMessageNodes(msg) {
  const nodes = []
  String(msg ?? '')
    .split('<br/>')
    .forEach((line, i) => {
      if (i > 0) nodes.push(h('br'))
      if (line) nodes.push(line)
    })
  return nodes
}

export function showImportResult(answer) {
  const ok = answer && answer.code === 200
  const message = h(
    'div',
    {
      class: 'import-result',
      style: { color: ok ? undefined : 'red', maxHeight: '70vh', overflowY: 'auto', padding: '10px 20px 0', wordBreak: 'break-all' }
    },
    importMessageNodes(answer && answer.msg)
  )
  return ElMessageBox.alert(message, '导入结果', { confirmButtonText: '确定' }).catch(() => {})
}

// What an import dialog takes: a name ending in .xls or .xlsx, any letter case.
export function isWorkbookName(name) {
  return /\.(xls|xlsx)$/i.test(String(name ?? ''))
}

// Reads a chosen workbook as a data address and keeps its Base64 part.
export function readFileBase64(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => {
      const text = String(reader.result || '')
      resolve(text.slice(text.indexOf(',') + 1))
    }
    reader.onerror = () => reject(reader.error)
    reader.readAsDataURL(file)
  })
}

// The import dialogs send {fileName, fileData} straight through the bridge and
// show the answer; resolves with the answer, or null when nothing came back.
export async function importWorkbook(url, file) {
  try {
    if (!hasBridge()) throw new Error('bridge not ready')
    const fileData = await readFileBase64(file)
    const answer = parseAnswer(await apiCall('POST:' + url, JSON.stringify({ fileName: file.name, fileData })))
    await showImportResult(answer)
    return answer
  } catch (e) {
    console.error('ApiCall error:', e)
    ElMessage({ message: '接口调用异常', type: 'error', duration: 5 * 1000 })
    return null
  }
}

// The print template a user loads from disk for the personnel sheet: its
// checks, in order, and the reading of the chosen file.

export const templateSizeLimit = 51200

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v)
const isCount = (v) => Number.isInteger(v) && v >= 1

// Nothing when the template is usable, else the first problem found.
export function validatePrintTemplate(template) {
  if (!isObject(template)) return '模板必须是对象格式'
  if (!Array.isArray(template.tableRows)) return '缺少 tableRows 字段或格式不正确'
  for (let r = 0; r < template.tableRows.length; r++) {
    const row = template.tableRows[r]
    if (!Array.isArray(row)) return '第 ' + (r + 1) + ' 行格式不正确，必须是数组'
    for (let c = 0; c < row.length; c++) {
      const cell = row[c]
      const at = '第 ' + (r + 1) + ' 行第 ' + (c + 1) + ' 个字段'
      if (!isObject(cell)) return at + '格式不正确'
      if ('colspan' in cell && !isCount(cell.colspan)) return at + '的 colspan 必须是大于0的整数'
      if ('rowspan' in cell && !isCount(cell.rowspan)) return at + '的 rowspan 必须是大于0的整数'
    }
  }
  if ('sections' in template) {
    if (!Array.isArray(template.sections)) return 'sections 必须是数组格式'
    for (let s = 0; s < template.sections.length; s++) {
      const section = template.sections[s]
      if (!isObject(section) || typeof section.field !== 'string' || !section.field) return '第 ' + (s + 1) + ' 个 sections 缺少 field 字段'
    }
  }
  return undefined
}

function readText(file) {
  if (typeof file.text === 'function') return file.text()
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(String(reader.result))
    reader.onerror = () => reject(reader.error)
    reader.readAsText(file)
  })
}

// {template, message} when the file is usable, {error, clear} when not
// (`clear`: the chosen file is taken out of the upload area).
export async function loadPrintTemplate(file) {
  if (file.size > templateSizeLimit) return { error: 'JSON模板文件过大，请使用不超过50KB的文件', clear: false }
  let template
  try {
    template = JSON.parse(await readText(file))
  } catch {
    return { error: 'JSON模板文件格式错误，请检查文件内容', clear: true }
  }
  const problem = validatePrintTemplate(template)
  if (problem) return { error: 'JSON模板验证失败：' + problem, clear: true }
  return { template, message: 'JSON模板 "' + file.name + '" 加载成功' }
}

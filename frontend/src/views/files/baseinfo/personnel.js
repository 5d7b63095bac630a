// Pure pieces of the personnel screens, kept apart so they can be tested alone.

export function defaultQuery() {
  return { pageNum: 1, pageSize: 10, seachModle: 1, sflz: false }
}

// Whole years from a date text ("YYYY-MM-DD") to today; the anniversary counts.
export function completedYears(dateText, now = new Date()) {
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(String(dateText ?? ''))
  if (!m) return 0
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])]
  let years = now.getFullYear() - y
  const month = now.getMonth() + 1
  if (month < mo || (month === mo && now.getDate() < d)) years--
  return years < 0 ? 0 : years
}

// ---- the identity number ----

const idWeights = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]
const idCheckCharacters = '10X98765432'

// What the field keeps while typing: digits and X (x becomes X).
export function idNumberInput(text) {
  return String(text ?? '')
    .replace(/[^0-9Xx]/g, '')
    .replace(/x/g, 'X')
}

// The check character of the first 17 digits (ISO 7064 MOD 11-2).
export function idCheckCharacter(first17) {
  let sum = 0
  for (let i = 0; i < 17; i++) sum += Number(first17[i]) * idWeights[i]
  return idCheckCharacters[sum % 11]
}

// The check made when the field is left: {message} for a number the user should
// look at again (saving is still allowed), else the birth date and sex it holds.
export function checkIdNumber(text) {
  const value = String(text ?? '')
  if (value.length < 18) return { message: '请输入完整的18位身份证号码' }
  if (value.length > 18) return { message: '身份证号码不能超过18位' }
  if (!/^\d{17}[\dXx]$/.test(value) || idCheckCharacter(value) !== value[17].toUpperCase()) {
    return { message: '请输入正确的身份证号码' }
  }
  return {
    birthDate: `${value.slice(6, 10)}-${value.slice(10, 12)}-${value.slice(12, 14)}`,
    sex: Number(value[16]) % 2 === 1 ? '男' : '女'
  }
}

// ---- the category tree ----

// The filter key of a value directly under category 1 to 12.
const categoryKeys = [
  null,
  'department',
  'position',
  'trade',
  'professional',
  'jobtitle',
  'educational',
  'major',
  'political',
  'marriage',
  'nation',
  'hksfgk',
  'sex'
]

// The query a click on a tree node lists with. `level` counts from 1 at the
// root; `parent` is the node's parent (its id is the category of a level-3 node).
export function treeClickQuery(node, level, parent) {
  const query = defaultQuery()
  if (node.id <= 12) return query
  query.seachModle = 2
  if (level === 3) {
    const key = categoryKeys[parent.id]
    if (key) query[key] = node.label
    if (key === 'department') query.seachModle = 1
  } else if (level > 3) {
    query.seachModle = 1
    query.department = parent.label + '/' + node.label
  }
  return query
}

// ---- the advanced search ----

// The list query from the search dialog's four parts: its query, then the
// birth, first-employment and joining ranges.
export function advancedQuery([{ queryParams }, { birthDateRange }, { jobDateRange }, { employDateRange }]) {
  const query = { ...queryParams }
  const ranges = [
    [birthDateRange, 'birthDate'],
    [jobDateRange, 'jobDate'],
    [employDateRange, 'employDate']
  ]
  for (const [range, key] of ranges) {
    if (Array.isArray(range) && range.length === 2 && range[0] && range[1]) {
      query[key + 'Begin'] = range[0]
      query[key + 'End'] = range[1]
    }
  }
  return query
}

// ---- export, delete and batch questions ----

// "1" the current page; "2" the selected rows, or every row when none is.
export function exportParams(query, command, ids) {
  const { selections, ...params } = query
  if (command === '2') params.selections = ids.length ? ids.join(',') : 'all'
  return params
}

// The delete question for one row (its own link) or for the selected rows.
export function deleteQuestion(rowOrRows, subject = '档案资料记录') {
  if (Array.isArray(rowOrRows)) return `确认删除选中的${subject}吗？共 ${rowOrRows.length} 项。`
  return `确认要删除该${subject} (编号：${rowOrRows.bid}，姓名：${rowOrRows.name}) 吗？`
}

// ---- the batch update ----

// The sixteen fields a batch update may set, in the dialog's order; `picker`
// names the choosing dialog of the field, if any.
export const batchFields = [
  { key: 'nation', picker: 'nation' },
  { key: 'nativePlace' },
  { key: 'political', picker: 'political' },
  { key: 'marriage', picker: 'marriage' },
  { key: 'hukou' },
  { key: 'educational', picker: 'educational' },
  { key: 'interest' },
  { key: 'jiankang' },
  { key: 'hksfgk' },
  { key: 'hkgksj' },
  { key: 'hkqcsj' },
  { key: 'trade', picker: 'trade' },
  { key: 'department', picker: 'department' },
  { key: 'professional', picker: 'professional' },
  { key: 'position', picker: 'position' },
  { key: 'jobtitle', picker: 'jobtitle' }
]

// {message} when "确 定" must stop, else the confirmation's question.
export function batchUpdateCheck(field, caption, value, count) {
  if (!field) return { message: '请选择准备要修改的字段！' }
  if (field === 'hksfgk' && value !== '是' && value !== '否') {
    return { message: caption + ' 的值只能为 “是” 或者 “否” ' }
  }
  const shown = value === undefined || value === null ? '空值' : value
  return { question: '确实要将选中的这 ' + count + ' 个档案的“' + caption + '”的值批量修改成：' + shown + ' 吗？' }
}

// ---- photos ----

// The file name of a stored reference: the part after its last "/".
export function fileNameOf(reference) {
  const text = String(reference ?? '')
  return text.slice(text.lastIndexOf('/') + 1)
}

// The stored photo files the edit dialog removes when it closes.
export function photosToRemove({ isNew, saved, picture, formReference, storedReference }) {
  if (!picture) return []
  if (isNew) return formReference ? [formReference] : []
  if (saved) return storedReference && fileNameOf(storedReference) !== fileNameOf(formReference) ? [storedReference] : []
  return formReference && fileNameOf(formReference) !== fileNameOf(storedReference) ? [formReference] : []
}

// ---- transfers and resignations ----

// The "after" fields of a transfer that keep the person's value unless the
// user changes them, with the person's field of each: the program stores an
// empty value as sent, which would erase the field.
const keptTransferFields = {
  newProfessional: 'professional',
  newPosition: 'position',
  newJobtitle: 'jobtitle',
  newTrade: 'trade'
}

// The transfer form for one person: each kept field left empty takes the
// person's own value (the single dialog opens with them, the batch fills
// each person's entry with them).
export function withKeptValues(form, row) {
  const filled = { ...form }
  for (const [key, field] of Object.entries(keptTransferFields)) if (!filled[key]) filled[key] = row[field] ?? ''
  return filled
}

// What a transfer sends for one person: the row's values before, the form's after.
export function transferRequest(row, form) {
  return {
    bid: row.bid,
    transferDate: form.transferDate,
    oldDepartment: row.department,
    newDepartment: form.newDepartment,
    oldProfessional: row.professional,
    newProfessional: form.newProfessional,
    oldPosition: row.position,
    newPosition: form.newPosition,
    oldJobtitle: row.jobtitle,
    newJobtitle: form.newJobtitle,
    oldTrade: row.trade,
    newTrade: form.newTrade,
    remark: form.remark || ''
  }
}

// What a resignation sends for one person; the reason travels as `remark`.
export function resignRequest(row, form) {
  return {
    bid: row.bid,
    resignDate: form.resignDate,
    beforeDepartment: row.department,
    beforeProfessional: row.professional,
    beforePosition: row.position,
    beforeJobtitle: row.jobtitle,
    beforeTrade: row.trade,
    remark: form.remark
  }
}

// Pure pieces of the personnel sub-record screens (injuries, leave,
// certificates, party fees, training and position details), kept apart so
// they can be tested alone. Each screen's own table lives beside its view.
import { applyRange } from '@/utils/common'

// ---- the list ----

// The list's query when the screen opens (`isCurrent` is sent, the program
// reads no such key) and after "刷新".
export function startQuery() {
  return { pageNum: 1, pageSize: 10, isCurrent: true, seachModle: 1 }
}

export function resetQuery() {
  return { pageNum: 1, pageSize: 10, seachModle: 1 }
}

// The seven permission strings of a screen: its prefix and the action.
export function screenPerms(prefix) {
  const perms = {}
  for (const action of ['add', 'edit', 'delete', 'import', 'export', 'print', 'table']) perms[action] = prefix + action
  return perms
}

// The search's date ranges, each with the two keys it fills.
export function rangeFields(fields) {
  return fields
    .filter((f) => f.kind === 'range')
    .map((f) => ({ key: f.key, begin: f.begin || f.key + 'Begin', end: f.end || f.key + 'End' }))
}

// The list query after a search: the dialog's keys, each range with both
// ends copied into its two keys (a cleared range sets neither), page 1.
export function searchQuery(fields, [{ queryParams }, ...ranges]) {
  const query = { ...queryParams, pageNum: 1 }
  rangeFields(fields).forEach((range, i) => applyRange(query, Object.values(ranges[i] || {})[0], range.begin, range.end))
  return query
}

// The texts of the page's sum row, one per table column (selection, "#",
// then the record columns by field): `label` under the first column after
// the running number, the sum of `field` over the page with two decimals
// under its own column, nothing elsewhere.
export function pageSummary(columnProps, rows, { label, field }) {
  return columnProps.map((prop, i) => {
    if (prop === field) return (rows || []).reduce((sum, row) => sum + (Number(row[field]) || 0), 0).toFixed(2)
    return i === 2 ? label : ''
  })
}

// ---- the record dialog ----

// Runs a kind's save checks in their order over the form; each check gives
// null, a refusal {message, focus} (shown by `refuse`, which ends the save) or
// a {question} (put by `ask`; the save goes on only when it resolves true).
export async function passesChecks(checks, form, { refuse, ask }) {
  for (const check of checks) {
    const result = check(form)
    if (!result) continue
    if (result.question) {
      if (await ask(result.question)) continue
      return false
    }
    refuse(result)
    return false
  }
  return true
}

export const blankText = (value) => !String(value ?? '').trim()
export const missing = (value) => value === null || value === undefined || value === ''

// The checks a kind's table lists, in its order: a text that must hold more
// than blanks, a value that must be given, and an end not before its start
// (checked only when both are there); each refusal focuses its field.
export const filled = (key, message) => (f) => (blankText(f[key]) ? { message, focus: key } : null)
export const given = (key, message) => (f) => (missing(f[key]) ? { message, focus: key } : null)
export const notBefore = (startKey, endKey, message) => (f) =>
  f[startKey] && f[endKey] && f[endKey] < f[startKey] ? { message, focus: endKey } : null

// The two checks of a dialog with a person part: the number, and a person
// found for it, without whom a `noun` record is not saved.
export function personChecks(noun) {
  return [filled('bid', '请填写编号！'), (f) => (!f.name ? { message: '没有基础人员资料，无法保存' + noun + '资料！', focus: 'bid' } : null)]
}

// The body of a save: every key of the kind's save record from the form (an
// edit starts from the whole record as read, so what the dialog does not
// show goes back as it came), then what the kind adds.
export function saveBody(saveKeys, form, extra = {}) {
  const body = {}
  for (const key of saveKeys) body[key] = form[key] === undefined ? null : form[key]
  return { ...body, ...extra }
}

const dayOf = (text) => {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(text ?? ''))
  return m ? Date.UTC(+m[1], m[2] - 1, +m[3]) / 86400000 : null
}

// Whole days from the first to the last day of a leave, both counted; null
// while a date is missing, "before" when the end comes first.
export function leaveDayCount(start, end) {
  const a = dayOf(start)
  const b = dayOf(end)
  if (a === null || b === null) return null
  if (b < a) return 'before'
  return b - a + 1
}

// ---- pictures ----

// The list entry of a stored picture row; `url` is filled in once its
// picture is read.
export function storedPictureEntry(row, url = '') {
  const reference = String(row.PicUrl ?? '')
  return { name: reference.slice(reference.lastIndexOf('/') + 1), url, uid: row.ID, status: 'success', response: { url: reference } }
}

// The stored file an entry names: its answer's reference, else its address
// (of a web address the path); "" for a picture that exists only in the page.
export function pictureReference(entry) {
  const text = String((entry.response && entry.response.url) || entry.url || '')
  if (!text || text.startsWith('blob:') || text.startsWith('data:')) return ''
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(text)) {
    try {
      return decodeURI(new URL(text).pathname)
    } catch {
      return ''
    }
  }
  return text
}

// What a save sends of the picture list: every entry not stored yet, by
// its stored reference (the program skips an entry without one).
export function picturesToSend(entries, storedIds) {
  return entries
    .filter((e) => !storedIds.includes(e.uid))
    .map((e) => {
      const reference = pictureReference(e)
      return { name: e.name, url: reference, uid: e.uid, response: { url: reference } }
    })
}

export const pictureTypes = ['image/jpeg', 'image/jpg', 'image/png', 'image/bmp']

// ---- certificate reviews ----

// A review date as the review table shows it.
export function reviewDateText(text) {
  const value = String(text ?? '').split('T')[0]
  return value || '-'
}

export function reviewCheck(form) {
  if (!form.plannedReviewDate) return '请填写计划复审日期！'
  if (form.reviewDate && !form.newEndDate) return '请填写新有效期至！'
  if (form.reviewDate && form.newEndDate <= form.reviewDate) return '新有效期至必须大于实际复审日期！'
  return ''
}

const weekdays = ['日', '一', '二', '三', '四', '五', '六']

export function parseTime(time, pattern) {
  if (arguments.length === 0 || !time) return null
  const format = pattern || '{y}-{m}-{d} {h}:{i}:{s}'
  let date
  if (typeof time === 'object') {
    date = time
  } else {
    if (typeof time === 'string' && /^[0-9]+$/.test(time)) {
      time = parseInt(time, 10)
    } else if (typeof time === 'string') {
      // ISO texts: slashes make Date read them in local time
      time = time.replace(/-/g, '/').replace('T', ' ').replace(/\.\d{3}/g, '')
    }
    if (typeof time === 'number' && time.toString().length === 10) time = time * 1000
    date = new Date(time)
  }
  const values = {
    y: date.getFullYear(),
    m: date.getMonth() + 1,
    d: date.getDate(),
    h: date.getHours(),
    i: date.getMinutes(),
    s: date.getSeconds(),
    a: date.getDay()
  }
  return format.replace(/{([ymdhisa])+}/g, (match, key) => {
    const value = values[key]
    if (key === 'a') return weekdays[value]
    return value < 10 ? '0' + value : String(value)
  })
}

// Called as a page property, so `this` is the calling screen.
export function resetForm(refName) {
  const form = this && this.$refs ? this.$refs[refName] : undefined
  if (form && typeof form.resetFields === 'function') form.resetFields()
}

export function handleTree(data, id, parentId, children) {
  const idKey = id || 'id'
  const parentKey = parentId || 'parentId'
  const childrenKey = children || 'children'
  const byId = new Map()
  for (const item of data) {
    byId.set(String(item[idKey]), item)
    if (!item[childrenKey]) item[childrenKey] = []
  }
  const roots = []
  for (const item of data) {
    const parent = byId.get(String(item[parentKey]))
    if (parent && parent !== item) parent[childrenKey].push(item)
    else roots.push(item)
  }
  return roots
}

export function emptyIfUnset(value) {
  if (value === undefined || value === null || value === '' || value === 'undefined' || value === 'null') return ''
  return value
}

export function dateOnlyText(text) {
  if (!text) return '-'
  const t = String(text).indexOf('T')
  return t < 0 ? String(text) : String(text).slice(0, t)
}

// A date-range picker's two ends as the query's begin and end keys, or neither.
export function applyRange(query, range, beginKey, endKey) {
  if (Array.isArray(range) && range.length === 2 && range[0] && range[1]) {
    query[beginKey] = range[0]
    query[endKey] = range[1]
  } else {
    delete query[beginKey]
    delete query[endKey]
  }
  return query
}

// Mounts a dialog (its v-if flag) and calls it once it is there.
export function openAfter(flag, target, call) {
  flag.value = true
  setTimeout(() => {
    if (target.value) call(target.value)
  }, 100)
}

// Today's date where the user is, as the date fields take it.
export function todayText(now = new Date()) {
  return parseTime(now, '{y}-{m}-{d}')
}

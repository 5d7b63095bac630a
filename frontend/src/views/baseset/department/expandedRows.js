// Which rows of the department tree table are open after a load. Keys are
// texts, as the tree table compares its row keys.

export function rowKey(deptId) {
  return String(deptId)
}

export function topLevelKeys(tree) {
  return tree.map((row) => rowKey(row.deptId))
}

// A plain load opens the top-level rows. A load after a change keeps the rows
// that were open and still exist (the top-level rows when none are left), and
// after an add opens the department the new one went under as well.
export function expandedAfterLoad({ previous = [], rows, tree, keep = false, addedUnder }) {
  if (!keep) return topLevelKeys(tree)
  const present = new Set(rows.map((row) => rowKey(row.deptId)))
  let keys = previous.map(rowKey).filter((key) => present.has(key))
  if (!keys.length) keys = topLevelKeys(tree)
  if (addedUnder !== undefined && addedUnder !== null) {
    const key = rowKey(addedUnder)
    if (present.has(key) && !keys.includes(key)) keys.push(key)
  }
  return keys
}

export function toggledKeys(keys, deptId, expanded) {
  const key = rowKey(deptId)
  const rest = keys.filter((k) => k !== key)
  return expanded ? [...rest, key] : rest
}

export function deleteConfirmText(name) {
  return `是否确认删除部门名称为 "${name}" 的数据项吗?`
}

// The form's own checks, before its rules: the first failing one's message, or "".
export function departmentFormProblem(form) {
  if (typeof form.parentId !== 'number' || Number.isNaN(form.parentId)) return '请选择上级部门！'
  if (!String(form.deptName ?? '').trim()) return '请填写部门名称！'
  if (typeof form.orderNum !== 'number' || Number.isNaN(form.orderNum)) return '请填写显示排序！'
  return ''
}

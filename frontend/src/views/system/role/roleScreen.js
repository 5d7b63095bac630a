// Pure pieces of the role screens.

const hiddenLabels = ['我的消息', '菜单管理']

// The role editor never offers these entries, at any depth, with their subtrees.
export function filterMenuTree(nodes) {
  return (nodes || [])
    .filter((node) => !hiddenLabels.includes(node.label))
    .map((node) => (Array.isArray(node.children) ? { ...node, children: filterMenuTree(node.children) } : node))
}

// The grants of the dialog: half-ticked parents first, then the ticked nodes.
export function checkedMenuIds(tree) {
  return [...tree.getHalfCheckedKeys(), ...tree.getCheckedKeys()]
}

export function roleExportQuery(query, command, selectedIds) {
  const { selections, ...params } = query
  params.isTemplate = false
  if (command === 2) params.selections = selectedIds && selectedIds.length ? selectedIds.join(',') : 'all'
  return params
}

export function statusWord(status) {
  return status === '0' ? '启用' : '停用'
}

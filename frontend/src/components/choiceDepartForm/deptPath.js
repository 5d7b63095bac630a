// Departments are stored in personnel records as the "/"-joined names below the
// root "部门列表". These work on the picker tree's nodes ({data, parent, level};
// the tree's own top holder has level 0).

export const rootDeptId = 100
export const rootDeptLabel = '部门列表'
export const rootRefusalText = '【部门列表】为系统默认，不能被选择！'

function isDepartmentNode(node) {
  return !!node && node.level > 0 && !!node.data
}

function isRootNode(node) {
  return node.data.id === rootDeptId || node.data.label === rootDeptLabel
}

// Labels from the node upwards, stopping below the root, joined top-down.
export function departmentPath(node) {
  const labels = []
  for (let n = node; isDepartmentNode(n); n = n.parent) {
    labels.unshift(n.data.label)
    if (!isDepartmentNode(n.parent) || isRootNode(n.parent)) break
  }
  return labels.join('/')
}

// Shown while the text is empty, or its own or any ancestor's label contains it.
export function matchesDeptFilter(text, node) {
  if (!text) return true
  for (let n = node; isDepartmentNode(n); n = n.parent) {
    if (String(n.data.label ?? '').includes(text)) return true
  }
  return false
}

import useUserStore from '@/store/modules/user'

// Decided once, when the element is mounted.
function removeUnless(granted, el) {
  if (!granted && el.parentNode) el.parentNode.removeChild(el)
}

export const hasPermi = {
  mounted(el, binding) {
    const value = binding.value
    if (!Array.isArray(value) || value.length === 0) throw new Error('请设置操作权限标签值')
    const permissions = useUserStore().permissions || []
    removeUnless(permissions.some((p) => p === '*:*:*' || value.includes(p)), el)
  }
}

export const hasRole = {
  mounted(el, binding) {
    const value = binding.value
    if (!Array.isArray(value) || value.length === 0) throw new Error('请设置角色权限标签值')
    const roles = useUserStore().roles || []
    removeUnless(roles.some((r) => r === 'admin' || value.includes(r)), el)
  }
}

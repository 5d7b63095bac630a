import useUserStore from '@/store/modules/user'

const allPermission = '*:*:*'
const superRole = 'admin'

function hasPermission(permission) {
  if (!permission) return false
  const permissions = useUserStore().permissions || []
  return permissions.some((p) => p === allPermission || p === permission)
}

function hasRole(role) {
  if (!role) return false
  const roles = useUserStore().roles || []
  return roles.some((r) => r === superRole || r === role)
}

export default {
  hasPermi: hasPermission,
  hasPermiOr: (permissions) => permissions.some(hasPermission),
  hasPermiAnd: (permissions) => permissions.every(hasPermission),
  hasRole,
  hasRoleOr: (roles) => roles.some(hasRole),
  hasRoleAnd: (roles) => roles.every(hasRole)
}

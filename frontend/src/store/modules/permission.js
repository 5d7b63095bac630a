import { defineStore } from 'pinia'
import { constantRoutes, dynamicRoutes, addAccessRoute, removeAccessRoutes } from '@/router'
import { loadView } from '@/router/views'
import { getRouters } from '@/api/menu'
import auth from '@/plugins/auth'

const Layout = () => import('@/layout/index.vue')
const ParentView = () => import('@/components/ParentView/index.vue')
const InnerLink = () => import('@/layout/components/InnerLink/index.vue')

const frames = { Layout, ParentView, InnerLink }

// A ParentView child with children gives way to them, their paths joined below it.
function flattenChildren(children, parent) {
  let flat = []
  for (const child of children) {
    if (parent) child.path = parent.path + '/' + child.path
    if (child.component === 'ParentView' && Array.isArray(child.children) && child.children.length) {
      flat = flat.concat(flattenChildren(child.children, child))
    } else {
      flat.push(child)
    }
  }
  return flat
}

// Turns the route records of /getRouters into router records; every record is kept.
export function convertRoutes(records, flatten = false) {
  return records.map((route) => {
    if (flatten && Array.isArray(route.children)) route.children = flattenChildren(route.children)
    if (typeof route.component === 'string') route.component = frames[route.component] || loadView(route.component)
    if (Array.isArray(route.children) && route.children.length) {
      route.children = convertRoutes(route.children, flatten)
    } else {
      delete route.children
      delete route.redirect
    }
    return route
  })
}

export function filterDynamicRoutes(routes) {
  return routes.filter((route) => {
    if (route.permissions) return auth.hasPermiOr(route.permissions)
    if (route.roles) return auth.hasRoleOr(route.roles)
    return false
  })
}

const usePermissionStore = defineStore('permission', {
  state: () => ({
    routes: [],
    addRoutes: [],
    defaultRoutes: [],
    topbarRouters: [],
    sidebarRouters: []
  }),
  actions: {
    setRoutes(routes) {
      this.addRoutes = routes
      this.routes = constantRoutes.concat(routes)
    },
    setDefaultRoutes(routes) {
      this.defaultRoutes = constantRoutes.concat(routes)
    },
    setTopbarRoutes(routes) {
      this.topbarRouters = routes
    },
    setSidebarRouters(routes) {
      this.sidebarRouters = routes
    },
    async generateRoutes() {
      const answer = await getRouters()
      const records = Array.isArray(answer.data) ? answer.data : []
      const copy = () => JSON.parse(JSON.stringify(records))
      const sidebarRoutes = convertRoutes(copy())
      const rewriteRoutes = convertRoutes(copy(), true)
      const topbarRoutes = convertRoutes(copy())
      filterDynamicRoutes(dynamicRoutes).forEach((route) => addAccessRoute(route))
      this.setRoutes(rewriteRoutes)
      this.setSidebarRouters(constantRoutes.concat(sidebarRoutes))
      this.setDefaultRoutes(sidebarRoutes)
      this.setTopbarRoutes(topbarRoutes)
      return rewriteRoutes
    },
    // At logout: the next user must not reach the previous user's routes by path.
    resetRoutes() {
      removeAccessRoutes()
      this.$reset()
    }
  }
})

export default usePermissionStore

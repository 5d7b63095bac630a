import { isExternal } from '@/utils/validate'

// The one child a record is drawn as, or null when it needs a sub-menu.
export function onlyShowingChild(item) {
  const showing = (item.children || []).filter((child) => !child.hidden)
  if (showing.length === 1) return showing[0]
  if (showing.length === 0) return { ...item, path: '', noShowingChildren: true }
  return null
}

export function drawnAsOneEntry(item) {
  const child = onlyShowingChild(item)
  return !!child && (!child.children || !!child.noShowingChildren) && !item.alwaysShow
}

export function normalPath(p) {
  if (!p) return p
  const res = p.replace('//', '/')
  return res.endsWith('/') ? res.slice(0, -1) : res
}

export function resolveMenuPath(basePath, routePath, routeQuery) {
  if (isExternal(routePath)) return routePath
  if (isExternal(basePath)) return basePath
  const path = normalPath(basePath + '/' + routePath)
  if (routeQuery) {
    let query = {}
    try {
      query = JSON.parse(routeQuery)
    } catch {
      query = {}
    }
    return { path, query }
  }
  return path
}

// Long titles are cut by the menu's width, so they also get the full title on hover.
export function hoverTitle(title) {
  return title && title.length > 5 ? title : ''
}

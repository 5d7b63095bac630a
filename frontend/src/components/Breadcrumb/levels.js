// Finds the records of a deep path by walking the menu tree one segment at a time.
function walk(routes, segments, found) {
  if (!segments.length || !Array.isArray(routes)) return
  const segment = segments[0]
  for (const r of routes) {
    const path = String(r.path || '').replace(/^\//, '')
    if (path === segment || (r.name && String(r.name).toLowerCase() === segment)) {
      found.push(r)
      walk(r.children, segments.slice(1), found)
      return
    }
  }
}

export function breadcrumbLevels(route, defaultRoutes) {
  let matched
  const segments = route.path.split('/').filter(Boolean)
  if (route.path.split('/').length - 1 > 2) {
    matched = []
    walk(defaultRoutes, segments, matched)
    // the matched records carry full paths; the walked ones do not
    let prefix = ''
    matched = matched
      .map((r) => {
        prefix = prefix + '/' + String(r.path).replace(/^\//, '')
        return { ...r, path: prefix.replace(/\/+/g, '/') }
      })
      .filter((r) => r.meta && r.meta.title)
  } else {
    matched = route.matched.filter((r) => r.meta && r.meta.title)
  }
  const first = matched[0]
  if (!first || first.name !== 'Index') matched = [{ path: '/index', meta: { title: '首页' } }].concat(matched)
  return matched.filter((r) => r.meta && r.meta.title && r.meta.breadcrumb !== false)
}

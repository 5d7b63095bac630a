import { isHttp } from '@/utils/validate'

function joinPath(base, path) {
  if (isHttp(path)) return path
  return ('/' + [base, path].filter(Boolean).join('/')).replace(/\/+/g, '/')
}

// Every visible titled record with its full path and title path; "noRedirect"
// records are left out themselves but their children are searched.
export function searchPool(routes, basePath = '/', prefixTitle = []) {
  let res = []
  for (const router of routes || []) {
    if (router.hidden) continue
    const data = { path: joinPath(basePath, router.path), title: [...prefixTitle], icon: '' }
    if (router.meta && router.meta.title) {
      data.title = [...data.title, router.meta.title]
      data.icon = router.meta.icon
      if (router.redirect !== 'noRedirect') {
        if (router.query) data.query = router.query
        res.push(data)
      }
    }
    if (router.children) {
      res = res.concat(searchPool(router.children, data.path, data.title))
    }
  }
  return res
}

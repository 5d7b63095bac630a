import useTagsViewStore from '@/store/modules/tagsView'
import router from '@/router'

// The view of the current route is its innermost record, never the frame around it.
function currentView() {
  const { path, query, matched } = router.currentRoute.value
  const leaf = matched[matched.length - 1]
  return { name: leaf?.name, path, query }
}

function lastViewOr(visitedViews, fallback = '/') {
  const latest = visitedViews.slice(-1)[0]
  return latest ? router.push(latest.fullPath || latest.path) : router.push(fallback)
}

export default {
  refreshPage(view) {
    const { name, path, query } = view || currentView()
    return useTagsViewStore().delCachedView({ name }).then(() =>
      router.replace({ path: '/redirect' + path, query })
    )
  },
  closeOpenPage(target) {
    useTagsViewStore().delView(router.currentRoute.value)
    if (target !== undefined) return router.push(target)
  },
  closePage(view) {
    if (view === undefined) {
      return useTagsViewStore().delView(router.currentRoute.value).then(({ visitedViews }) => lastViewOr(visitedViews))
    }
    return useTagsViewStore().delView(view)
  },
  closeAllPage() {
    return useTagsViewStore().delAllViews()
  },
  closeLeftPage(view) {
    return useTagsViewStore().delLeftTags(view || router.currentRoute.value)
  },
  closeRightPage(view) {
    return useTagsViewStore().delRightTags(view || router.currentRoute.value)
  },
  closeOtherPage(view) {
    return useTagsViewStore().delOthersViews(view || router.currentRoute.value)
  },
  openPage(title, url, params) {
    useTagsViewStore().addView({ path: url, meta: { title } })
    return router.push({ path: url, query: params })
  },
  updatePage(view) {
    return useTagsViewStore().updateVisitedView(view)
  }
}

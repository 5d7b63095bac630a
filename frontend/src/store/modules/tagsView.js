import { defineStore } from 'pinia'

// Only what a tag needs: keeping the matched records would pin whole route trees.
function visitedCopy(view) {
  const { path, fullPath, name, query, meta } = view
  return { path, fullPath, name, query, meta, title: meta?.title || 'no-name' }
}

const useTagsViewStore = defineStore('tags-view', {
  state: () => ({
    visitedViews: [],
    cachedViews: [],
    iframeViews: []
  }),
  actions: {
    addView(view) {
      this.addVisitedView(view)
      this.addCachedView(view)
    },
    addIframeView(view) {
      if (this.iframeViews.some((v) => v.path === view.path)) return
      this.iframeViews.push(visitedCopy(view))
    },
    addVisitedView(view) {
      if (this.visitedViews.some((v) => v.path === view.path)) return
      this.visitedViews.push(visitedCopy(view))
    },
    addCachedView(view) {
      if (this.cachedViews.includes(view.name)) return
      if (!view.meta?.noCache) this.cachedViews.push(view.name)
    },
    delView(view) {
      return new Promise((resolve) => {
        this.delVisitedView(view)
        this.delCachedView(view)
        resolve({ visitedViews: [...this.visitedViews], cachedViews: [...this.cachedViews] })
      })
    },
    delVisitedView(view) {
      return new Promise((resolve) => {
        const i = this.visitedViews.findIndex((v) => v.path === view.path)
        if (i >= 0) this.visitedViews.splice(i, 1)
        this.iframeViews = this.iframeViews.filter((v) => v.path !== view.path)
        resolve([...this.visitedViews])
      })
    },
    delIframeView(view) {
      return new Promise((resolve) => {
        this.iframeViews = this.iframeViews.filter((v) => v.path !== view.path)
        resolve([...this.iframeViews])
      })
    },
    delCachedView(view) {
      return new Promise((resolve) => {
        const i = this.cachedViews.indexOf(view.name)
        if (i > -1) this.cachedViews.splice(i, 1)
        resolve([...this.cachedViews])
      })
    },
    delOthersViews(view) {
      return new Promise((resolve) => {
        this.delOthersVisitedViews(view)
        this.delOthersCachedViews(view)
        resolve({ visitedViews: [...this.visitedViews], cachedViews: [...this.cachedViews] })
      })
    },
    delOthersVisitedViews(view) {
      return new Promise((resolve) => {
        this.visitedViews = this.visitedViews.filter((v) => v.meta?.affix || v.path === view.path)
        this.iframeViews = this.iframeViews.filter((v) => v.path === view.path)
        resolve([...this.visitedViews])
      })
    },
    delOthersCachedViews(view) {
      return new Promise((resolve) => {
        this.cachedViews = this.cachedViews.includes(view.name) ? [view.name] : []
        resolve([...this.cachedViews])
      })
    },
    delAllViews() {
      return new Promise((resolve) => {
        this.delAllVisitedViews()
        this.delAllCachedViews()
        resolve({ visitedViews: [...this.visitedViews], cachedViews: [...this.cachedViews] })
      })
    },
    delAllVisitedViews() {
      return new Promise((resolve) => {
        this.visitedViews = this.visitedViews.filter((v) => v.meta?.affix)
        this.iframeViews = []
        resolve([...this.visitedViews])
      })
    },
    delAllCachedViews() {
      return new Promise((resolve) => {
        this.cachedViews = []
        resolve([...this.cachedViews])
      })
    },
    updateVisitedView(view) {
      const existing = this.visitedViews.find((v) => v.path === view.path)
      if (existing) Object.assign(existing, view)
    },
    delRightTags(view) {
      return this.delSideTags(view, (i, index) => i > index)
    },
    delLeftTags(view) {
      return this.delSideTags(view, (i, index) => i < index)
    },
    delSideTags(view, onSide) {
      return new Promise((resolve) => {
        const index = this.visitedViews.findIndex((v) => v.path === view.path)
        if (index === -1) return resolve([...this.visitedViews])
        this.visitedViews = this.visitedViews.filter((item, i) => {
          if (!onSide(i, index) || item.meta?.affix) return true
          const c = this.cachedViews.indexOf(item.name)
          if (c > -1) this.cachedViews.splice(c, 1)
          if (item.meta?.link) this.iframeViews = this.iframeViews.filter((f) => f.path !== item.path)
          return false
        })
        resolve([...this.visitedViews])
      })
    }
  }
})

export default useTagsViewStore

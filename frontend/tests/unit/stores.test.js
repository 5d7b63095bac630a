import { describe, it, expect, beforeEach } from 'vitest'
import { setActivePinia, createPinia } from 'pinia'
import useSettingsStore, { layoutSettingKey } from '@/store/modules/settings'
import useAppStore from '@/store/modules/app'
import useTagsViewStore from '@/store/modules/tagsView'
import useUserStore from '@/store/modules/user'
import auth from '@/plugins/auth'
import { hasPermi, hasRole } from '@/directive/permission'

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

describe('settings store', () => {
  it('takes the defaults when nothing is stored', () => {
    const s = useSettingsStore()
    expect([s.navType, s.theme, s.sideTheme, s.tagsView, s.fixedHeader, s.dynamicTitle]).toEqual([1, '#409EFF', 'theme-dark', true, true, false])
  })
  it('a stored {"navType": 3} changes only navType', () => {
    localStorage.setItem(layoutSettingKey, '{"navType": 3}')
    const s = useSettingsStore()
    expect([s.navType, s.theme, s.sideTheme, s.tagsView]).toEqual([3, '#409EFF', 'theme-dark', true])
  })
  it('an unreadable stored object counts as none; a stored false is kept', () => {
    localStorage.setItem(layoutSettingKey, '{oops')
    expect(useSettingsStore().navType).toBe(1)
    setActivePinia(createPinia())
    localStorage.setItem(layoutSettingKey, '{"tagsView": false, "theme": "#ff4500"}')
    expect([useSettingsStore().tagsView, useSettingsStore().theme]).toEqual([false, '#ff4500'])
  })
  it('changeSetting sets only keys the store has; dynamic title follows setTitle', () => {
    const s = useSettingsStore()
    s.changeSetting({ key: 'tagsIcon', value: true })
    s.changeSetting({ key: 'bogus', value: 1 })
    expect(s.tagsIcon).toBe(true)
    expect(s.$state).not.toHaveProperty('bogus')
    s.setTitle('用户管理')
    expect(document.title).toBe('人事档案管理系统')
    s.dynamicTitle = true
    s.setTitle('用户管理')
    expect(document.title).toBe('用户管理 - 人事档案管理系统')
  })
})

describe('app store and its "cookies" in local storage', () => {
  it('starts open with the default size when nothing is kept', () => {
    const a = useAppStore()
    expect([a.sidebar.opened, a.size, a.device]).toEqual([true, 'default', 'desktop'])
  })
  it('reads and writes sidebarStatus and size', () => {
    localStorage.setItem('sidebarStatus', '0')
    localStorage.setItem('size', 'small')
    const a = useAppStore()
    expect([a.sidebar.opened, a.size]).toEqual([false, 'small'])
    a.toggleSideBar()
    expect(localStorage.getItem('sidebarStatus')).toBe('1')
    a.closeSideBar({ withoutAnimation: true })
    expect([localStorage.getItem('sidebarStatus'), a.sidebar.withoutAnimation]).toEqual(['0', true])
    a.setSize('large')
    expect(localStorage.getItem('size')).toBe('large')
  })
  it('does not toggle a hidden sidebar', () => {
    const a = useAppStore()
    a.toggleSideBarHide(true)
    a.toggleSideBar()
    expect(a.sidebar.opened).toBe(true)
  })
})

describe('tags-view store', () => {
  const home = { path: '/index', fullPath: '/index', name: 'Index', meta: { title: '首页', affix: true } }
  const view = (n, meta = {}) => ({ path: '/p' + n, fullPath: '/p' + n, name: 'P' + n, query: {}, meta: { title: 'T' + n, ...meta }, matched: [{}] })

  function filled() {
    const t = useTagsViewStore()
    t.addVisitedView(home)
    for (const n of [1, 2, 3, 4]) t.addView(view(n))
    return t
  }

  it('adds a visited view once, as a copy with a title, and caches names unless noCache', () => {
    const t = useTagsViewStore()
    t.addView(view(1))
    t.addView(view(1))
    t.addView(view(2, { noCache: true }))
    t.addView({ path: '/x', name: 'X', meta: {} })
    expect(t.visitedViews.map((v) => v.title)).toEqual(['T1', 'T2', 'no-name'])
    expect(t.visitedViews[0]).not.toHaveProperty('matched')
    expect(t.cachedViews).toEqual(['P1', 'X'])
  })

  it('closing left, right, others and all keeps the affix tag', async () => {
    let t = filled()
    await t.delLeftTags(view(3))
    expect(t.visitedViews.map((v) => v.path)).toEqual(['/index', '/p3', '/p4'])
    expect(t.cachedViews).toEqual(['P3', 'P4'])
    setActivePinia(createPinia())
    t = filled()
    await t.delRightTags(view(2))
    expect(t.visitedViews.map((v) => v.path)).toEqual(['/index', '/p1', '/p2'])
    setActivePinia(createPinia())
    t = filled()
    const { visitedViews, cachedViews } = await t.delOthersViews(view(3))
    expect(visitedViews.map((v) => v.path)).toEqual(['/index', '/p3'])
    expect(cachedViews).toEqual(['P3'])
    const all = await t.delAllViews()
    expect(all.visitedViews.map((v) => v.path)).toEqual(['/index'])
    expect(all.cachedViews).toEqual([])
  })

  it('delView answers copies of both lists; updateVisitedView merges by path', async () => {
    const t = filled()
    const { visitedViews } = await t.delView(view(4))
    expect(visitedViews.map((v) => v.path)).toEqual(['/index', '/p1', '/p2', '/p3'])
    visitedViews.pop()
    expect(t.visitedViews).toHaveLength(4)
    t.updateVisitedView({ path: '/p1', fullPath: '/p1?a=1' })
    expect(t.visitedViews[1].fullPath).toBe('/p1?a=1')
  })

  it('iframe views leave with their visited view', async () => {
    const t = useTagsViewStore()
    const link = view(7, { link: 'https://example.org' })
    t.addView(link)
    t.addIframeView(link)
    await t.delVisitedView(link)
    expect(t.iframeViews).toEqual([])
  })
})

describe('$auth and the directives', () => {
  it('answers by the permission strings and roles of the user', () => {
    const u = useUserStore()
    u.permissions = ['system:user:edit', 'system:user:add']
    u.roles = ['common']
    expect(auth.hasPermi('system:user:edit')).toBe(true)
    expect(auth.hasPermi('')).toBe(false)
    expect(auth.hasPermiOr(['x', 'system:user:add'])).toBe(true)
    expect(auth.hasPermiAnd(['x', 'system:user:add'])).toBe(false)
    expect(auth.hasRole('common')).toBe(true)
    expect(auth.hasRoleOr(['admin'])).toBe(false)
    u.permissions = ['*:*:*']
    u.roles = ['admin']
    expect(auth.hasPermiAnd(['a', 'b'])).toBe(true)
    expect(auth.hasRoleAnd(['x', 'y'])).toBe(true)
  })

  function mountedWith(directive, value) {
    const parent = document.createElement('div')
    const el = document.createElement('button')
    parent.appendChild(el)
    directive.mounted(el, { value })
    return parent.contains(el)
  }

  it('hasPermi and hasRole remove what the user may not use', () => {
    const u = useUserStore()
    u.permissions = ['system:user:edit']
    u.roles = ['common']
    expect(mountedWith(hasPermi, ['system:user:edit'])).toBe(true)
    expect(mountedWith(hasPermi, ['system:user:remove'])).toBe(false)
    expect(mountedWith(hasRole, ['common'])).toBe(true)
    expect(mountedWith(hasRole, ['admin'])).toBe(false)
    u.permissions = ['*:*:*']
    expect(mountedWith(hasPermi, ['anything'])).toBe(true)
  })

  it('refuse a missing or empty value', () => {
    expect(() => mountedWith(hasPermi, [])).toThrow('请设置操作权限标签值')
    expect(() => mountedWith(hasPermi, undefined)).toThrow('请设置操作权限标签值')
    expect(() => mountedWith(hasRole, [])).toThrow('请设置角色权限标签值')
  })
})

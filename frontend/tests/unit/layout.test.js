import { describe, it, expect } from 'vitest'
import { onlyShowingChild, drawnAsOneEntry, resolveMenuPath, hoverTitle, normalPath } from '@/layout/components/Sidebar/menuItem'
import { sidebarColors } from '@/layout/components/Sidebar/colors'
import { isSmallScreen } from '@/layout/smallScreen'
import { visibleMenuCount } from '@/components/TopNav/visibleCount'
import { breadcrumbLevels } from '@/components/Breadcrumb/levels'
import { searchPool } from '@/components/HeaderSearch/searchPool'
import { scrollLeftFor, tagMenuChoices } from '@/layout/components/TagsView/scroll'
import { imageTypeOf } from '@/utils/avatar'

describe('sidebar entries', () => {
  const child = { path: 'user', meta: { title: '用户管理' } }
  it('a record with one visible child is one entry for that child unless alwaysShow', () => {
    const record = { path: '/system', meta: { title: '系统管理' }, children: [child, { path: 'h', hidden: true }] }
    expect(drawnAsOneEntry(record)).toBe(true)
    expect(onlyShowingChild(record).meta.title).toBe('用户管理')
    expect(drawnAsOneEntry({ ...record, alwaysShow: true })).toBe(false)
    expect(drawnAsOneEntry({ ...record, children: [child, { path: 'b' }] })).toBe(false)
    expect(drawnAsOneEntry({ ...record, children: [{ ...child, children: [{ path: 'x' }] }] })).toBe(false)
  })
  it('a record without visible children is an entry for itself with an empty path', () => {
    const record = { path: '/lone', meta: { title: 'L' } }
    expect(onlyShowingChild(record)).toMatchObject({ path: '', noShowingChildren: true, meta: { title: 'L' } })
    expect(drawnAsOneEntry(record)).toBe(true)
  })
  it.each([
    ['/system', 'user', undefined, '/system/user'],
    ['/', 'index', undefined, '/index'],
    ['/lone', '', undefined, '/lone'],
    ['/system', 'https://example.org', undefined, 'https://example.org'],
    ['mailto:a@b', 'x', undefined, 'mailto:a@b'],
    ['/system', 'user', '{"a":"1"}', { path: '/system/user', query: { a: '1' } }]
  ])('base %s + %s (query %s) opens %j', (base, path, query, expected) => {
    expect(resolveMenuPath(base, path, query)).toEqual(expected)
  })
  it('normalises only the first "//" and one trailing "/"', () => {
    expect(normalPath('//a//b/')).toBe('/a//b')
  })
  it.each([['用户管理测试', '用户管理测试'], ['用户管理测', ''], ['', '']])('hover text of %j is %j', (t, h) => {
    expect(hoverTitle(t)).toBe(h)
  })
  it('colours follow the side theme, dark mode overrides', () => {
    expect(sidebarColors('theme-dark', false)).toMatchObject({ background: '#304156', text: '#bfcbd9' })
    expect(sidebarColors('theme-light', false)).toMatchObject({ background: '#ffffff', text: '#303133' })
    expect(sidebarColors('theme-light', true)).toMatchObject({ background: '#141414', text: '#ffffff' })
  })
})

describe('sizes', () => {
  it.each([[1000, false], [993, false], [991, true], [375, true]])('width %i small screen: %s', (w, small) => {
    expect(isSmallScreen(w)).toBe(small)
  })
  it.each([[1280, 5], [1920, 7], [200, 1]])('width %i shows %i top entries', (w, n) => {
    expect(visibleMenuCount(w)).toBe(n)
  })
})

describe('breadcrumb', () => {
  const defaultRoutes = [
    {
      path: '/system', name: 'System', redirect: 'noRedirect', meta: { title: '系统管理' },
      children: [{ path: 'user', name: 'User', meta: { title: '用户管理' }, children: [{ path: 'detail', name: 'Detail', meta: { title: '详情' } }] }]
    }
  ]
  it('puts 首页 in front of the matched titled records', () => {
    const route = { path: '/system/user', matched: [{ path: '/system', meta: { title: '系统管理' }, redirect: 'noRedirect' }, { path: '/system/user', meta: { title: '用户管理' } }, { path: '/x', meta: {} }] }
    expect(breadcrumbLevels(route, defaultRoutes).map((l) => l.meta.title)).toEqual(['首页', '系统管理', '用户管理'])
  })
  it('does not repeat 首页 on the home route and drops breadcrumb:false items', () => {
    const route = { path: '/index', matched: [{ path: '/index', name: 'Index', meta: { title: '首页' } }, { path: '/z', meta: { title: 'Z', breadcrumb: false } }] }
    expect(breadcrumbLevels(route, []).map((l) => l.meta.title)).toEqual(['首页'])
  })
  it('walks the menu tree for deep paths, by path or lower-cased name', () => {
    const route = { path: '/system/user/detail', matched: [] }
    const levels = breadcrumbLevels(route, defaultRoutes)
    expect(levels.map((l) => [l.meta.title, l.path])).toEqual([['首页', '/index'], ['系统管理', '/system'], ['用户管理', '/system/user'], ['详情', '/system/user/detail']])
  })
})

describe('menu search list', () => {
  it('lists visible titled records with full and title paths, skipping noRedirect records but not their children', () => {
    const routes = [
      { path: '/login', hidden: true, meta: { title: 'L' } },
      { path: '/system', redirect: 'noRedirect', meta: { title: '系统管理', icon: 'xtgl' }, children: [{ path: 'user', meta: { title: '用户管理', icon: 'user' }, query: '{"a":1}' }] },
      { path: 'https://example.org', meta: { title: '外链' } },
      { path: '/index', children: [{ path: '', meta: { title: '首页', icon: 'dashboard' } }] }
    ]
    expect(searchPool(routes)).toEqual([
      { path: '/system/user', title: ['系统管理', '用户管理'], icon: 'user', query: '{"a":1}' },
      { path: 'https://example.org', title: ['外链'], icon: undefined },
      { path: '/index', title: ['首页'], icon: 'dashboard' }
    ])
  })
})

describe('tags row', () => {
  const tag = (offsetLeft, offsetWidth) => ({ offsetLeft, offsetWidth })
  it('shows the first tag at the left end and the last at the right end', () => {
    const base = { count: 5, containerWidth: 300, scrollLeft: 50, scrollWidth: 900 }
    expect(scrollLeftFor({ ...base, index: 0 })).toBe(0)
    expect(scrollLeftFor({ ...base, index: 4 })).toBe(600)
  })
  it('keeps both neighbours in view with a 4 px margin', () => {
    const base = { count: 5, containerWidth: 300, scrollWidth: 900 }
    expect(scrollLeftFor({ ...base, index: 2, scrollLeft: 0, prevTag: tag(100, 80), nextTag: tag(400, 80) })).toBe(184)
    expect(scrollLeftFor({ ...base, index: 2, scrollLeft: 200, prevTag: tag(100, 80), nextTag: tag(300, 80) })).toBe(96)
    expect(scrollLeftFor({ ...base, index: 2, scrollLeft: 50, prevTag: tag(100, 80), nextTag: tag(200, 80) })).toBe(50)
  })
  it('offers the close entries the tag allows', () => {
    const views = [{ path: '/index', meta: { affix: true } }, { path: '/a', meta: {} }, { path: '/b', meta: {} }, { path: '/c', meta: {} }]
    expect(tagMenuChoices(views[0], views)).toEqual({ closeCurrent: false, closeLeft: false, closeRight: true })
    expect(tagMenuChoices(views[1], views)).toEqual({ closeCurrent: true, closeLeft: false, closeRight: true })
    expect(tagMenuChoices(views[2], views)).toEqual({ closeCurrent: true, closeLeft: true, closeRight: true })
    expect(tagMenuChoices(views[3], views)).toEqual({ closeCurrent: true, closeLeft: true, closeRight: false })
  })
})

describe('avatar picture types', () => {
  it.each([['/upFiles/avatar/a.jpg', 'image/jpeg'], ['/upFiles/avatar/a.JPEG', 'image/jpeg'], ['/upFiles/avatar/a.bmp', 'image/png'], ['a.webp', 'image/webp'], ['a.gif', 'image/gif'], ['noext', 'image/png']])(
    '%s is shown as %s',
    (path, type) => expect(imageTypeOf(path)).toBe(type)
  )
})

import { describe, it, expect, vi, beforeEach, afterEach, afterAll } from 'vitest'
import { setActivePinia, createPinia } from 'pinia'
import NProgress from 'nprogress'

const messages = []
vi.mock('element-plus', () => {
  const ElMessage = vi.fn((opts) => messages.push({ type: opts.type, text: opts.message }))
  for (const type of ['error', 'warning', 'success', 'info']) ElMessage[type] = vi.fn((text) => messages.push({ type, text }))
  return { ElMessage }
})

const { convertRoutes, filterDynamicRoutes } = await import('@/store/modules/permission')
const { default: usePermissionStore } = await import('@/store/modules/permission')
const { default: useUserStore } = await import('@/store/modules/user')
const { default: router, dynamicRoutes, constantRoutes } = await import('@/router')
const { viewModules, NoView } = await import('@/router/views')
const { beforeEach: guard } = await import('@/permission')
const { installBridge, removeBridge } = await import('./fakeBridge')

const menuRecords = [
  {
    name: 'System', path: '/system', component: 'Layout', redirect: 'noRedirect', alwaysShow: true,
    meta: { title: '系统管理', icon: 'xtgl' },
    children: [
      { name: 'User', path: 'user', component: 'system/user/index', meta: { title: '用户管理', icon: 'user' } },
      {
        name: 'Nested', path: 'a', component: 'ParentView', redirect: 'noRedirect', meta: { title: 'A' },
        children: [{ name: 'B', path: 'b', component: 'error/401', meta: { title: 'B' } }]
      }
    ]
  },
  { name: 'Lone', path: '/lone', component: 'Layout', redirect: 'noRedirect', children: [] }
]

const copy = (v) => JSON.parse(JSON.stringify(v))

beforeEach(() => {
  setActivePinia(createPinia())
  messages.length = 0
  vi.spyOn(console, 'error').mockImplementation(() => {})
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(() => {
  usePermissionStore().resetRoutes()
  removeBridge()
  vi.restoreAllMocks()
})
// The guard starts the progress bar, whose trickle timer would otherwise fire
// after the page of this file is gone.
afterAll(() => {
  NProgress.status = null
})

describe('route conversion', () => {
  it('flattens ParentView children into the router copy and keeps the nesting otherwise', () => {
    const flat = convertRoutes(copy(menuRecords), true)
    expect(flat[0].children.map((c) => c.path)).toEqual(['user', 'a/b'])
    expect(flat[0].children[1].component).toBe(viewModules['error/401'])
    const nested = convertRoutes(copy(menuRecords))
    expect(nested[0].children[1].path).toBe('a')
    expect(nested[0].children[1].children[0].path).toBe('b')
    expect(typeof nested[0].children[1].component).toBe('function')
  })

  it('keeps every record; one without children loses its children and redirect', () => {
    const out = convertRoutes(copy(menuRecords))
    expect(out).toHaveLength(2)
    expect(out[1]).not.toHaveProperty('children')
    expect(out[1]).not.toHaveProperty('redirect')
    expect(out[0].redirect).toBe('noRedirect')
  })

  it('a view key without a view gives a route that shows nothing, not the 404 page', () => {
    const [route] = convertRoutes([{ path: '/x', component: 'no/such/view' }])
    expect(route.component).toBe(NoView)
    const login = constantRoutes.find((r) => r.path === '/login')
    expect(login.component).toBe(viewModules.login || NoView)
    expect(router.resolve('/login').matched.map((m) => m.path)).toEqual(['/login'])
  })
})

describe('permission-gated routes', () => {
  it.each([
    [['*:*:*'], ['/system/user-auth', '/system/role-auth']],
    [['system:role:edit'], ['/system/role-auth']],
    [['system:role:user'], ['/system/role-auth']],
    [['system:user:role'], ['/system/user-auth']],
    [['system:user:edit'], []],
    [[], []]
  ])('permissions %j open %j', (permissions, paths) => {
    useUserStore().permissions = permissions
    expect(filterDynamicRoutes(dynamicRoutes).map((r) => r.path)).toEqual(paths)
  })
})

function loggedInBridge({ permissions, records = menuRecords } = {}) {
  const state = { loggedIn: true }
  const api = installBridge((route) => {
    if (route === 'GET:/getInfo') {
      if (!state.loggedIn) return { code: 401, msg: '' }
      return { code: 200, msg: '成功', user: { userId: 2, userName: 'u2', nickName: '二', avatar: '' }, roles: ['common'], permissions }
    }
    if (route === 'GET:/getRouters') return { code: 200, msg: '成功', data: records }
    if (route === 'POST:/logout') {
      state.loggedIn = false
      return { code: 200, msg: '成功' }
    }
    return { code: 404, msg: ': ' + route }
  })
  return { ...api, state }
}

describe('guard', () => {
  it('lets a logged-out visitor open /login without asking anything', async () => {
    const { calls } = installBridge(() => ({ code: 200 }))
    expect(await guard({ path: '/login', meta: {} })).toBe(true)
    expect(calls).toEqual([])
  })

  it('loads the user and the routes, then navigates again to the same target', async () => {
    loggedInBridge({ permissions: ['system:role:user'] })
    const next = await guard({ path: '/system/role-auth/user/3', query: { a: '1' }, hash: '', meta: {} })
    expect(next).toEqual({ path: '/system/role-auth/user/3', query: { a: '1' }, hash: '', replace: true })
    expect(router.resolve('/system/role-auth/user/3').name).toBe('AuthUser')
    expect(router.resolve('/system/user-auth/role/3').name).toBeUndefined()
    expect(router.resolve('/system/a/b').name).toBe('B')
    const store = usePermissionStore()
    expect(store.sidebarRouters.length).toBe(constantRoutes.length + 2)
    expect(store.routes.length).toBe(constantRoutes.length + 2)
  })

  it('passes when roles are loaded and sets the title', async () => {
    const user = useUserStore()
    user.roles = ['admin']
    expect(await guard({ path: '/index', meta: { title: '首页' } })).toBe(true)
    expect(document.title).toBe('人事档案管理系统')
  })

  it('sends the visitor to /login when getInfo fails, after logging out', async () => {
    const { calls } = installBridge((route) =>
      route === 'POST:/logout' ? { code: 200, msg: '成功' } : { code: 500, msg: '用户未登录' }
    )
    expect(await guard({ path: '/index', query: {}, hash: '', meta: {} })).toEqual({ path: '/login' })
    expect(calls.map((c) => c.route)).toEqual(['GET:/getInfo', 'POST:/logout'])
    expect(messages).toEqual([{ type: 'error', text: '用户未登录' }, { type: 'error', text: '用户未登录' }])
  })

  it('still sends the visitor to /login when the logout fails too', async () => {
    installBridge(() => ({ code: 404, msg: ': /x' }))
    expect(await guard({ path: '/index', query: {}, hash: '', meta: {} })).toEqual({ path: '/login' })
  })

  it('at logout removes the routes added for that user', async () => {
    const { state } = loggedInBridge({ permissions: ['*:*:*'] })
    await guard({ path: '/index', query: {}, hash: '', meta: {} })
    expect(router.resolve('/system/user').name).toBe('User')
    expect(router.resolve('/system/user-auth/role/1').name).toBe('AuthRole')
    await useUserStore().logOut()
    expect(state.loggedIn).toBe(false)
    expect(useUserStore().roles).toEqual([])
    for (const path of ['/system/user', '/system/user-auth/role/1', '/system/role-auth/user/1', '/system/a/b']) {
      expect(router.resolve(path).matched.map((m) => m.path)).toEqual(['/:pathMatch(.*)*'])
    }
    expect(usePermissionStore().sidebarRouters).toEqual([])
  })
})

describe('user store getInfo', () => {
  it('an empty role list gives ROLE_DEFAULT so the routes are not loaded again', async () => {
    installBridge(() => ({ code: 200, user: { userId: 5, userName: 'x' }, roles: [], permissions: ['a:b:c'] }))
    const user = useUserStore()
    user.permissions = ['kept']
    await user.getInfo()
    expect(user.roles).toEqual(['ROLE_DEFAULT'])
    expect(user.permissions).toEqual(['kept'])
    expect(user.id).toBe(5)
    expect(user.nickName).toBe('')
    expect(user.avatar).toMatch(/profile/)
    expect(await guard({ path: '/index', meta: {} })).toBe(true)
  })

  it('login trims the user name and stores nothing', async () => {
    const { calls } = installBridge(() => ({ code: 200, msg: '成功' }))
    await useUserStore().login({ username: '  admin ', password: ' p ' })
    expect(calls).toEqual([{ route: 'POST:/login', body: '{"username":"admin","password":" p "}' }])
    expect(useUserStore().name).toBe('')
  })
})

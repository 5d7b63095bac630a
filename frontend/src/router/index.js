import { createRouter, createWebHashHistory } from 'vue-router'
import { loadView } from './views'

export const Layout = () => import('@/layout/index.vue')

function view(key) {
  return { component: loadView(key) }
}

export const constantRoutes = [
  {
    path: '/redirect',
    component: Layout,
    hidden: true,
    children: [{ path: '/redirect/:path(.*)', ...view('redirect/index') }]
  },
  { path: '/login', ...view('login'), hidden: true },
  { path: '/:pathMatch(.*)*', ...view('error/404'), hidden: true },
  { path: '/401', ...view('error/401'), hidden: true },
  { path: '', redirect: '/login', hidden: true },
  {
    path: '/index',
    component: Layout,
    children: [{ path: '', ...view('indexWrapper'), name: 'Index', meta: { title: '首页', icon: 'dashboard', affix: true } }]
  },
  {
    path: '/user',
    component: Layout,
    hidden: true,
    redirect: 'noredirect',
    children: [{ path: 'profile/:activeTab?', ...view('system/user/profile/index'), name: 'Profile', meta: { title: '个人中心', icon: 'user' } }]
  }
]

// Added after login for a user holding any of the listed permission strings.
export const dynamicRoutes = [
  {
    path: '/system/user-auth',
    component: Layout,
    hidden: true,
    permissions: ['system:user:role'],
    children: [{ path: 'role/:userId(\\d+)', ...view('system/user/authRole'), name: 'AuthRole', meta: { title: '分配角色', activeMenu: '/system/user' } }]
  },
  {
    path: '/system/role-auth',
    component: Layout,
    hidden: true,
    // the role list's member button asks system:role:user, so either string opens it
    permissions: ['system:role:user', 'system:role:edit'],
    children: [{ path: 'user/:roleId(\\d+)', ...view('system/role/authUser'), name: 'AuthUser', meta: { title: '分配用户', activeMenu: '/system/role' } }]
  }
]

const router = createRouter({
  history: createWebHashHistory(),
  routes: constantRoutes,
  scrollBehavior(to, from, savedPosition) {
    return savedPosition || { top: 0 }
  }
})

// Routes added for the logged-in user, so a logout can take them away again.
let removers = []

export function addAccessRoute(route) {
  removers.push(router.addRoute(route))
}

export function removeAccessRoutes() {
  removers.forEach((remove) => remove())
  removers = []
}

export default router

import NProgress from 'nprogress'
import 'nprogress/nprogress.css'
import { ElMessage } from 'element-plus'
import router, { addAccessRoute } from '@/router'
import { isHttp } from '@/utils/validate'
import useUserStore from '@/store/modules/user'
import useSettingsStore from '@/store/modules/settings'
import usePermissionStore from '@/store/modules/permission'

NProgress.configure({ showSpinner: false })

export async function beforeEach(to) {
  NProgress.start()
  const userStore = useUserStore()
  if (userStore.roles.length > 0) {
    if (to.meta.title) useSettingsStore().setTitle(to.meta.title)
    return true
  }
  if (to.path === '/login') {
    NProgress.done()
    return true
  }
  try {
    await userStore.getInfo()
    const accessRoutes = await usePermissionStore().generateRoutes()
    accessRoutes.forEach((route) => {
      if (!isHttp(route.path)) addAccessRoute(route)
    })
    // the routes just added may match the target now
    return { path: to.path, query: to.query, hash: to.hash, replace: true }
  } catch (err) {
    try {
      await userStore.logOut()
      ElMessage.error(err && err.message ? err.message : String(err))
    } catch {
      // the failed logout has shown its own message; the visitor still belongs on the login page
    }
    return { path: '/login' }
  }
}

router.beforeEach(beforeEach)

router.afterEach(() => {
  NProgress.done()
})

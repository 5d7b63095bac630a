// The one-time warning about large logs: armed while the page stays loaded,
// spent by the first dashboard after a login, armed again by the login screen.
import { ElMessageBox } from 'element-plus'
import { getSettingInfo } from '@/api/system/setting'
import router from '@/router'
import { logScreenPath, logWarnings } from './dashboard'

let armed = true

// Registered once this module is first loaded, which is with the first
// dashboard; until then the flag has not been spent.
router.beforeEach((to) => {
  if (to.path === '/login') armed = true
})

export async function checkLogWarnings() {
  if (!armed) return
  armed = false
  try {
    const answer = await getSettingInfo()
    if (answer.code !== 200 || !answer.data) return
    for (const warning of logWarnings(answer.data)) {
      ElMessageBox.confirm(warning.text, '提示', { confirmButtonText: '前去处理', cancelButtonText: '我知道了', type: 'warning' })
        .then(() => {
          const path = logScreenPath(router.getRoutes(), warning.screen)
          if (path) router.push(path)
        })
        .catch(() => {})
    }
  } catch (e) {
    console.error('检查日志提醒失败:', e)
  }
}

// Canned back-end answers for the routes the shell needs. With a test host the
// runner answers only the routes a test overrides and lets the rest through.

export const menus = [
  {
    name: 'System', path: '/system', hidden: false, redirect: 'noRedirect', component: 'Layout', alwaysShow: true,
    meta: { title: '系统管理', icon: 'xtgl', noCache: false, link: null },
    children: [
      { name: 'User', path: 'user', hidden: false, component: 'system/user/index', meta: { title: '用户管理', icon: 'user', noCache: false, link: null } },
      { name: 'Role', path: 'role', hidden: false, component: 'system/role/index', meta: { title: '角色管理', icon: 'peoples', noCache: false, link: null } },
      { name: 'Operlog', path: 'operlog', hidden: false, component: 'system/operlog/index', meta: { title: '操作日志', icon: 'log', noCache: false, link: null } }
    ]
  },
  {
    name: 'Database', path: '/database', hidden: false, redirect: 'noRedirect', component: 'Layout', alwaysShow: true,
    meta: { title: '数据维护', icon: 'sjwh', noCache: false, link: null },
    children: [
      { name: 'Databackup', path: 'databackup', hidden: false, component: 'database/databackup/index', meta: { title: '数据备份', icon: 'backup', noCache: false, link: null } }
    ]
  }
]

export const admin = {
  user: { userId: 1, userName: 'admin', nickName: '管理员', avatar: '', admin: true },
  roles: ['admin'],
  permissions: ['*:*:*'],
  menus
}

export const clerk = {
  user: { userId: 2, userName: 'clerk', nickName: '职员', avatar: '', admin: false },
  roles: ['common'],
  permissions: ['system:role:user'],
  menus: [menus[1]]
}

// What the home page reads as it opens, answered as an empty program would:
// the dashboard shows after every login, also for a test's fake user.
const emptyStat = { value: 0, trend: 0, trendText: '' }
export const homeAnswers = {
  'GET:/system/setting/info': { code: 200, msg: '操作成功', data: { isPic: false, backgroundPicurl: '', isReminderLoginfo: false, isReminderOperinfo: false } },
  'GET:/rsda/baseinfo/dashboardStats': {
    code: 200,
    msg: '成功',
    data: { staffTotal: emptyStat, laborContract: emptyStat, trainingCount: emptyStat, certExpiryCount: emptyStat }
  },
  'GET:/rsda/baseinfo/dashboardReminders': {
    code: 200,
    msg: '成功',
    data: { birthdayReminders: null, laborReminders: null, reviewReminders: null, leaveReminders: null }
  },
  'GET:/rsda/baseinfo/getChartDataByType': { code: 200, msg: '成功', data: null },
  'GET:/system/operlog/list': { code: 200, msg: '成功', rows: [], total: 0 },
  'GET:/rsda/baseinfo/weatherConfig': { code: 200, msg: '成功', data: { enabled: false } },
  'GET:/rsda/baseinfo/weatherToken': { code: 200, msg: '成功', data: '' }
}

// A small stand-in for the program: who is logged in decides the answers.
export function makeBackend({ user = null, overrides = {} } = {}) {
  const state = { user, calls: [], quit: 0, mainPage: [], helpAnswer: { code: 500, msg: '帮助文件不存在: /opt/corvex/help.pdf' } }
  const answer = (route, body) => {
    const colon = route.indexOf(':')
    const path = colon >= 0 ? route.slice(colon + 1) : route
    if (overrides[route]) return overrides[route](state, body)
    if (homeAnswers[route]) return homeAnswers[route]
    switch (path) {
      case '/getInfo':
        if (!state.user) return { code: 401, msg: '' }
        return { code: 200, msg: '成功', user: state.user.user, roles: state.user.roles, permissions: state.user.permissions }
      case '/getRouters':
        if (!state.user) return { code: 401, msg: '' }
        return { code: 200, msg: '成功', data: state.user.menus }
      case '/logout':
        state.user = null
        return { code: 200, msg: '成功' }
      default:
        return { code: 404, msg: ': ' + path }
    }
  }
  return { state, answer }
}

// Routes a test answers itself even when a real test host runs.
export const authRoutes = ['GET:/getInfo', 'GET:/getRouters', 'POST:/logout']

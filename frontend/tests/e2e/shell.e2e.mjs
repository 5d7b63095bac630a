import assert from 'node:assert/strict'
import { admin, clerk } from './backend.mjs'

const hashOf = (page) => new URL(page.url()).hash

async function waitHash(page, hash) {
  await page.waitForFunction((h) => location.hash === h, hash, { timeout: 10000 })
}

async function messages(page) {
  return page.locator('.el-message .el-message__content').allTextContents()
}

// Each entry: [name, options for openPage, body(t)]; t has page, backend, goto, screenshot.
export const tests = [
  [
    'a fresh page goes to the login screen without asking anything',
    {},
    async (t) => {
      await t.goto()
      await waitHash(t.page, '#/login')
      await t.page.waitForFunction(() => !document.getElementById('loader-wrapper'))
      await t.page.waitForTimeout(200)
      assert.deepEqual(t.backend.state.calls, [], JSON.stringify(t.backend.state.calls))
      assert.equal(await t.page.title(), '人事档案管理系统')
      assert.equal(await t.page.locator('text=找不到网页！').count(), 0)
      assert.deepEqual(t.backend.state.mainPage.at(-1), false)
      assert.equal(await t.page.locator('#__svg__icons__dom__ symbol').count(), 112)
      await t.screenshot('login-placeholder')
    }
  ],
  [
    'the guard sends a logged-out visitor to /login',
    {},
    async (t) => {
      await t.goto('#/system/user')
      await waitHash(t.page, '#/login')
      assert.equal(t.backend.state.calls[0].route, 'GET:/getInfo')
      assert.ok((await messages(t.page)).length >= 1, 'the failure is shown')
      await t.screenshot('guard-logged-out')
    }
  ],
  [
    'while the bridge is missing every request warns "应用正在初始化，请稍候..." and the visitor lands on /login',
    { withoutBridge: true, allowConsoleErrors: true },
    async (t) => {
      await t.goto('#/index')
      await waitHash(t.page, '#/login')
      const shown = await messages(t.page)
      assert.ok(shown.length >= 1 && shown.every((m) => m === '应用正在初始化，请稍候...'), JSON.stringify(shown))
      assert.equal(await t.page.locator('.el-message--warning').count(), shown.length)
      assert.ok(t.consoleErrors.some((e) => e.includes('bridge not ready')))
      await t.screenshot('bridge-missing')
    }
  ],
  [
    'a logged-in user sees the frame: sidebar, navbar, breadcrumb and the home tag',
    { user: admin },
    async (t) => {
      await t.goto('#/index')
      await t.page.locator('.app-wrapper').waitFor()
      await t.page.locator('.sidebar-container .el-menu--vertical').first().waitFor()
      const menu = await t.page.locator('.sidebar-container .el-sub-menu__title').allTextContents()
      assert.deepEqual(menu.map((s) => s.trim()), ['系统管理', '数据维护'])
      assert.equal((await t.page.locator('.sidebar-title').textContent()).trim(), '人事档案管理系统')
      assert.deepEqual((await t.page.locator('.tags-view-item').allTextContents()).map((s) => s.trim()), ['首页'])
      assert.equal((await t.page.locator('.app-breadcrumb .no-redirect').last().textContent()).trim(), '首页')
      for (const id of ['#header-search', '#velmor-doc', '#size-select']) assert.equal(await t.page.locator(id).count(), 1, id)
      assert.equal(t.backend.state.mainPage.at(-1), true)
      const box = await t.page.locator('.sidebar-container').boundingBox()
      assert.equal(Math.round(box.width), 200)
      await t.screenshot('layout-home')
    }
  ],
  [
    'the logo and the product name at the top of the sidebar go to the home page, inside the frame',
    { user: admin },
    async (t) => {
      for (const part of ['.sidebar-logo', '.sidebar-title']) {
        await t.goto('#/system/user')
        await waitHash(t.page, '#/system/user')
        await t.page.locator('.sidebar-container ' + part).click()
        await waitHash(t.page, '#/index')
        await t.page.locator('.app-wrapper .dashboard, .app-wrapper .index-background').first().waitFor()
        assert.equal(await t.page.locator('.login-form').count(), 0, part + ' left the frame')
      }
    }
  ],
  [
    'an unknown path shows the 404 page outside the frame',
    { user: admin },
    async (t) => {
      await t.goto('#/foo/bar')
      await t.page.locator('text=找不到网页！').waitFor()
      assert.equal(await t.page.locator('.app-wrapper').count(), 0)
      assert.equal(await t.page.locator('text=404错误!').count(), 1)
      await t.screenshot('error-404')
      await t.page.locator('text=返回首页').click()
      await waitHash(t.page, '#/index')
      await t.page.locator('.app-wrapper').waitFor()
    }
  ],
  [
    'the 401 page, whose "返回" goes to / with noGoBack',
    { user: admin },
    async (t) => {
      await t.goto('#/401?noGoBack=1')
      await t.page.locator('text=401错误!').waitFor()
      assert.equal(await t.page.locator('text=对不起，您没有访问权限，请不要进行非法操作！您可以返回主页面').count(), 1)
      const src = await t.page.locator('.errPage-container img').getAttribute('src')
      assert.match(src, /\?\d{13}$/)
      await t.page.waitForFunction(() => document.querySelector('.errPage-container img').complete)
      assert.ok(await t.page.evaluate(() => document.querySelector('.errPage-container img').naturalWidth > 0))
      await t.screenshot('error-401')
      await t.page.locator('button:has-text("返回")').click()
      await waitHash(t.page, '#/login')
    }
  ],
  [
    'the sidebar opens menu screens as tags; closing the current tag goes to the previous one',
    { user: admin },
    async (t) => {
      await t.goto('#/index')
      await t.page.locator('.sidebar-container .el-sub-menu__title:has-text("系统管理")').click()
      await t.page.locator('.sidebar-container .el-menu-item:has-text("用户管理")').click()
      await waitHash(t.page, '#/system/user')
      await t.page.locator('.tags-view-item:has-text("用户管理")').waitFor()
      await t.page.locator('.sidebar-container .el-menu-item:has-text("角色管理")').click()
      await waitHash(t.page, '#/system/role')
      // the breadcrumb's items slide in and out
      await t.page.waitForFunction(
        () => [...document.querySelectorAll('.app-breadcrumb .el-breadcrumb__inner')].map((e) => e.textContent.trim()).join('|') === '首页|系统管理|角色管理'
      )
      await t.page.waitForTimeout(600)
      assert.equal((await t.page.locator('.sidebar-container .el-menu-item.is-active').textContent()).trim(), '角色管理')
      await t.screenshot('layout-tags')
      await t.page.locator('.tags-view-item.active .tag-close').click()
      await waitHash(t.page, '#/system/user')
      assert.deepEqual((await t.page.locator('.tags-view-item').allTextContents()).map((s) => s.trim()), ['首页', '用户管理'])
    }
  ],
  [
    'a screen draws the Element Plus pieces the login page never loaded: table, pagination, icons named in its template, the confirmation box',
    {
      user: admin,
      overrides: {
        'GET:/system/user/list': () => ({
          code: 200, msg: '成功', total: 1,
          rows: [{ userId: 2, userName: 'clerk', nickName: '职员', sex: '0', status: '0', createTime: '2026-01-05 09:00:00' }]
        }),
        'GET:/common/getMenuRoleByUserId': () => ({ code: 200, msg: '成功', data: true })
      }
    },
    async (t) => {
      // whether any loaded style sheet has a rule for exactly this selector
      const styled = (selector) =>
        t.page.evaluate(
          (sel) => [...document.styleSheets].some((sheet) => [...sheet.cssRules].some((rule) => rule.selectorText === sel)),
          selector
        )
      await t.goto('#/login')
      await t.page.locator('.login-form').waitFor()
      assert.equal(await styled('.el-button'), true)
      for (const selector of ['.el-table', '.el-pagination', '.el-message-box', '.el-dropdown']) {
        assert.equal(await styled(selector), false, selector + ' is loaded with the login page')
      }

      await t.goto('#/system/user')
      await t.page.locator('.el-table__row:has-text("clerk")').waitFor()
      for (const selector of ['.el-table', '.el-pagination', '.el-dropdown']) assert.equal(await styled(selector), true, selector)
      assert.equal(await t.page.locator('.el-pagination').evaluate((e) => getComputedStyle(e).display), 'flex')
      // icon="Search" and <arrow-down /> inside el-icon
      assert.equal(await t.page.locator('.el-button:has-text("搜索") .el-icon svg').count(), 1)
      assert.equal(await t.page.locator('.tool-import .el-icon--right svg').count(), 1)

      await t.page.locator('.el-table__row:has-text("clerk") .row-delete svg').click()
      const box = t.page.locator('.el-message-box')
      await box.waitFor()
      assert.match(await box.textContent(), /确认要删除用户账号为 "clerk" 的数据项吗？/)
      assert.equal(await box.evaluate((e) => getComputedStyle(e).maxWidth), '420px')
      await t.screenshot('on-demand-user-list')
      await box.locator('button:has-text("取消")').click()
      await box.waitFor({ state: 'hidden' })
    }
  ],
  [
    'the tag menu: 全部关闭 keeps only the home tag',
    { user: admin },
    async (t) => {
      await t.goto('#/system/user')
      await t.page.locator('.tags-view-item:has-text("用户管理")').waitFor()
      await t.goto('#/system/operlog')
      await t.page.locator('.tags-view-item:has-text("操作日志")').waitFor()
      await t.page.locator('.tags-view-item:has-text("操作日志")').click({ button: 'right' })
      const entries = (await t.page.locator('.contextmenu li:visible').allTextContents()).map((s) => s.trim())
      assert.deepEqual(entries, ['刷新页面', '关闭当前', '关闭其他', '关闭左侧', '全部关闭'])
      await t.screenshot('tags-menu')
      await t.page.locator('.contextmenu li:has-text("全部关闭")').click()
      await waitHash(t.page, '#/index')
      assert.deepEqual((await t.page.locator('.tags-view-item').allTextContents()).map((s) => s.trim()), ['首页'])
    }
  ],
  [
    '/redirect/<path> lands on the path with the same query',
    { user: admin },
    async (t) => {
      await t.goto('#/redirect/system/user?a=1')
      await waitHash(t.page, '#/system/user?a=1')
    }
  ],
  [
    'the close request asks first; 取消 keeps everything, 确定 logs out and quits',
    { user: admin },
    async (t) => {
      await t.goto('#/system/user')
      await t.page.locator('.app-wrapper').waitFor()
      await t.page.waitForFunction(() => (window.__e2eListeners['window:close-requested'] || []).length === 1)
      await t.page.evaluate(() => window.__e2eEmit('window:close-requested'))
      const box = t.page.locator('.el-message-box')
      await box.waitFor()
      assert.equal((await box.locator('.el-message-box__title').textContent()).trim(), '退出确认')
      assert.equal((await box.locator('.el-message-box__message').textContent()).trim(), '确定要退出系统吗？')
      await t.screenshot('close-dialog')
      await box.locator('button:has-text("取消")').click()
      await box.waitFor({ state: 'hidden' })
      assert.equal(t.backend.state.quit, 0)
      assert.equal(hashOf(t.page), '#/system/user')
      await t.page.evaluate(() => window.__e2eEmit('window:close-requested'))
      await t.page.locator('.el-message-box button:has-text("确定")').click()
      await t.page.waitForFunction(() => true)
      for (let i = 0; i < 50 && t.backend.state.quit === 0; i++) await t.page.waitForTimeout(100)
      assert.equal(t.backend.state.quit, 1)
      const routes = t.backend.state.calls.map((c) => c.route)
      assert.equal(routes.at(-1), 'POST:/logout')
    }
  ],
  [
    'logging out removes the routes of that user: the next, less privileged user cannot reach them by path',
    { user: admin },
    async (t) => {
      await t.goto('#/system/user')
      await t.page.locator('.tags-view-item:has-text("用户管理")').waitFor()
      await t.page.locator('.avatar-container').hover()
      await t.page.locator('.el-dropdown-menu__item:has-text("退出登录")').click()
      const box = t.page.locator('.el-message-box')
      await box.waitFor()
      assert.equal((await box.locator('.el-message-box__message').textContent()).trim(), '确定注销并退出系统吗？')
      await box.locator('button:has-text("确定")').click()
      await waitHash(t.page, '#/login')
      assert.equal(t.backend.state.mainPage.at(-1), false)
      t.backend.state.user = clerk
      await t.goto('#/system/user')
      await t.page.locator('text=找不到网页！').waitFor()
      await t.goto('#/system/role-auth/user/1')
      await t.page.locator('.app-wrapper').waitFor()
      assert.equal(await t.page.locator('text=找不到网页！').count(), 0)
      await t.goto('#/system/user-auth/role/1')
      await t.page.locator('text=找不到网页！').waitFor()
    }
  ],
  [
    'the help button shows the program\'s message',
    { user: admin },
    async (t) => {
      await t.goto('#/index')
      await t.page.locator('#velmor-doc svg').click()
      await t.page.locator('.el-message--error').waitFor()
      assert.deepEqual(await messages(t.page), ['帮助文件不存在: /opt/corvex/help.pdf'])
    }
  ],
  [
    'menu search finds a screen by title and opens it with Enter',
    { user: admin },
    async (t) => {
      await t.goto('#/index')
      await t.page.locator('#header-search .search-icon').click()
      const input = t.page.locator('input[placeholder="菜单搜索，支持标题、URL模糊查询"]')
      await input.waitFor()
      await input.fill('备份')
      await t.page.locator('.result-wrap .el-card:has-text("数据维护 / 数据备份")').waitFor()
      await t.screenshot('menu-search')
      await input.press('ArrowDown')
      await input.press('Enter')
      await waitHash(t.page, '#/database/databackup')
    }
  ],
  [
    'the light/dark switch is kept under "vueuse-color-scheme"',
    { user: admin },
    async (t) => {
      await t.goto('#/index')
      await t.page.locator('.theme-switch-wrapper').click()
      await t.page.waitForFunction(() => document.documentElement.classList.contains('dark'))
      await t.page.waitForTimeout(800)
      assert.equal(await t.page.evaluate(() => localStorage.getItem('vueuse-color-scheme')), 'dark')
      const bg = await t.page.locator('.sidebar-container').evaluate((el) => getComputedStyle(el).backgroundColor)
      assert.equal(bg, 'rgb(20, 20, 20)')
      await t.screenshot('layout-dark')
    }
  ],
  [
    'the settings drawer: a saved choice survives a reload, an unsaved theme does not',
    { user: admin },
    async (t) => {
      await t.goto('#/index')
      await t.page.locator('.avatar-container').hover()
      await t.page.locator('.el-dropdown-menu__item:has-text("布局设置")').click()
      const drawer = t.page.locator('.el-drawer')
      await drawer.waitFor()
      await drawer.locator('.drawer-item:has-text("开启 Tags-Views") .el-switch').click()
      await t.page.locator('#tags-view-container').waitFor({ state: 'detached' })
      await t.screenshot('settings-drawer')
      await drawer.locator('button:has-text("保存配置")').click()
      await t.page.waitForTimeout(1300)
      const saved = JSON.parse(await t.page.evaluate(() => localStorage.getItem('layout-setting-corvexfile')))
      assert.equal(saved.tagsView, false)
      assert.equal(saved.theme, '#409EFF')
      const primaryNow = () => t.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--el-color-primary').trim())
      await drawer.locator('.el-color-picker__trigger').click()
      await t.page.locator('.el-color-predefine__color-selector').nth(1).click()
      await t.page.locator('button.el-color-footer__btn:has-text("确定")').click()
      await t.page.waitForFunction(() => getComputedStyle(document.documentElement).getPropertyValue('--el-color-primary').trim().toLowerCase() === '#ff4500')
      assert.equal((await primaryNow()).toLowerCase(), '#ff4500')
      await t.page.reload()
      await t.page.locator('.app-wrapper').waitFor()
      assert.equal(await t.page.locator('#tags-view-container').count(), 0)
      const primary = await t.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--el-color-primary').trim())
      assert.equal(primary, '#409EFF')
    }
  ],
  [
    'the size choice is kept in local storage and applied after the reload',
    { user: admin },
    async (t) => {
      await t.goto('#/index')
      await t.page.locator('#size-select .size-icon--style').click()
      await t.page.locator('.el-dropdown-menu__item:has-text("稍小")').click()
      await t.page.locator('.el-loading-text:has-text("正在设置布局大小，请稍候...")').waitFor()
      await t.page.waitForEvent('load', { timeout: 5000 })
      await t.page.locator('.app-wrapper').waitFor()
      assert.equal(await t.page.evaluate(() => localStorage.getItem('size')), 'small')
      await t.page.locator('#size-select .size-icon--style').click()
      const disabled = await t.page.locator('.el-dropdown-menu__item.is-disabled').allTextContents()
      assert.deepEqual(disabled.map((s) => s.trim()), ['稍小'])
    }
  ],
  [
    'a window 991 px wide uses the small-screen layout with the sidebar closed; 1000 px the desktop one',
    { user: admin, viewport: { width: 991, height: 700 } },
    async (t) => {
      await t.goto('#/index')
      await t.page.locator('.app-wrapper.mobile.hideSidebar').waitFor()
      assert.equal(await t.page.locator('#header-search').count(), 0)
      await t.screenshot('layout-small')
      await t.page.setViewportSize({ width: 1000, height: 700 })
      await t.page.waitForFunction(() => !document.querySelector('.app-wrapper').classList.contains('mobile'))
      assert.equal(await t.page.locator('#header-search').count(), 1)
    }
  ]
]

// The home page as an HR clerk meets it after logging in: the dashboard of a
// small office on its own test host and clock, the background picture, and
// the statistics screen.
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { mkdirSync, writeFileSync } from 'node:fs'
import { begin, call, confirmBox, png } from './session.mjs'
import { office, reminderCard, runSql, writeOffice } from './dashboard-support.mjs'

const texts = (locator) => locator.evaluateAll((els) => els.map((e) => e.textContent.trim()))

// The pixels of a chart's canvas near a colour.
async function colourCount(t, selector, [r, g, b]) {
  return t.page.locator(selector + ' canvas').first().evaluate(
    (canvas, [r, g, b]) => {
      // read through a copy made for reading, so that reading the chart's own
      // canvas again and again draws no warning from the browser
      const copy = document.createElement('canvas')
      copy.width = canvas.width
      copy.height = canvas.height
      const context = copy.getContext('2d', { willReadFrequently: true })
      context.drawImage(canvas, 0, 0)
      const data = context.getImageData(0, 0, copy.width, copy.height).data
      let n = 0
      for (let i = 0; i < data.length; i += 4) if (Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) + Math.abs(data[i + 2] - b) < 12) n++
      return n
    },
    [r, g, b]
  )
}

async function openHome(t) {
  await t.goto('#/index')
  await t.page.locator('.dashboard').waitFor()
}

export const tests = [
  [
    'dashboard: stat and reminder cards, charts, recent operations, a quick link and the log warning once per login',
    office({ loginWarning: true }),
    async (t) => {
      await begin(t)
      // the warning of this login, once
      assert.equal(await confirmBox(t, '我知道了'), '当前登陆日志超过0条！')
      const page = t.page
      await page.locator('.welcome-title', { hasText: '欢迎使用Corvex人事档案管理系统' }).waitFor()
      // the panel is off in this folder: the greeting clock on the program's clock
      await page.locator('.welcome-line', { hasText: /^上午 10:0\d:\d\d ，祝您工作愉快！$/ }).waitFor()
      assert.deepEqual(await texts(page.locator('.date-block > div')), ['15', '2026.05 星期五', '农历 三月廿九'])

      await page.locator('.stat-staffTotal .stat-value', { hasText: '13' }).waitFor()
      const stat = (key) => texts(page.locator(`.stat-${key} .stat-value, .stat-${key} .stat-label, .stat-${key} .trend, .stat-${key} .trend-text`))
      assert.deepEqual(await stat('staffTotal'), ['13', '在职人员总数', '13', '本月新增13，上月新增0'])
      assert.equal(await page.locator('.stat-staffTotal .trend.up').count(), 1)
      assert.deepEqual(await stat('laborContract'), ['4', '有效劳动合同', '持平', '本月新增0，上月新增0'])
      assert.deepEqual(await stat('trainingCount'), ['2', '累计培训场次', '持平', '本月新增1，上月新增1'])
      assert.deepEqual(await stat('certExpiryCount'), ['0', '本月证件到期数', '持平', '需尽快处理持平'])

      await page.locator('.reminder-birthdayReminders .reminder-entry').first().waitFor()
      const birthdays = await reminderCard(t, 'birthdayReminders')
      assert.equal(birthdays.count, '12')
      assert.equal(birthdays.more, 1)
      assert.deepEqual(birthdays.entries, [['张三', '今天', true], ['李四', '明天', true], ['<b>x</b>', '2天后', true]])
      const leave = await reminderCard(t, 'leaveReminders')
      assert.deepEqual(leave.entries, [['<b>x</b>', '今天应销假', true], ['周九', '明天应销假', true], ['吴十', '4天后应销假', false]])
      assert.equal(await leave.card.locator('.reminder-time.urgent').first().evaluate((e) => getComputedStyle(e).color), 'rgb(245, 108, 108)')
      const reviews = await reminderCard(t, 'reviewReminders')
      assert.deepEqual(reviews.entries.map((e) => e.slice(0, 2)), [['王五', '3天后'], ['赵六', '8天后'], ['钱七', '20天后']])

      // the charts: men and women in the first pie's first two colours, bars in blue
      await page.waitForTimeout(1200)
      assert.ok((await colourCount(t, '.chart-sex', [0x40, 0x9e, 0xff])) > 500)
      assert.ok((await colourCount(t, '.chart-sex', [0xf5, 0x6c, 0x6c])) > 300)
      assert.ok((await colourCount(t, '.chart-department', [0x40, 0x9e, 0xff])) > 100)

      // five operations: no "查看更多"
      assert.deepEqual(await texts(page.locator('.recent-operations .el-timeline-item__content')), ['admin 操作5', 'admin 操作4', 'admin 操作3', 'admin 操作2', 'admin 操作1'])
      assert.equal(await page.locator('.operations-more').count(), 0)
      await t.screenshot('dashboard')
      await page.locator('.recent-operations').scrollIntoViewIfNeeded()
      await t.screenshot('dashboard-charts')

      // a quick link goes to its screen; coming back warns no more
      await page.locator('.quick-link', { hasText: '基础档案' }).click()
      await page.waitForFunction(() => location.hash === '#/files/baseinfo')
      runSql(t.server.appDir, [["INSERT INTO sys_oper_log (title, business_type, oper_name, status, oper_time) VALUES ('操作6', 2, 'admin', '0', '2026-05-15 09:59:00')", []]])
      await openHome(t)
      await page.locator('.recent-operations .el-timeline-item__content', { hasText: 'admin 操作6' }).waitFor()
      await page.locator('.operations-more').click()
      await page.waitForFunction(() => location.hash === '#/system/operlog')
      await page.waitForTimeout(300)
      assert.equal(await page.locator('.el-message-box').count(), 0)

      // a new login warns again; "前去处理" leads to the login log
      await call(t, 'POST:/logout')
      await begin(t)
      assert.equal(await confirmBox(t, '前去处理'), '当前登陆日志超过0条！')
      await page.waitForFunction(() => location.hash === '#/system/logininfor')
    }
  ],
  [
    'dashboard: a failed chart read draws all three charts empty and says so on the console',
    { ...office(), allowConsoleErrors: true },
    async (t) => {
      await begin(t, {
        fake: (route, body) =>
          route === 'GET:/rsda/baseinfo/getChartDataByType' && body.includes('department') ? { code: 500, msg: '读取失败' } : undefined
      })
      await t.page.locator('.chart-sex canvas').waitFor()
      await t.page.waitForTimeout(1200)
      // the sex answer came, but the pie holds one slice of nothing in its first colour
      assert.equal(await colourCount(t, '.chart-sex', [0xf5, 0x6c, 0x6c]), 0)
      assert.ok((await colourCount(t, '.chart-sex', [0x40, 0x9e, 0xff])) > 500)
      assert.ok(t.consoleErrors.some((e) => e.startsWith('获取图表数据失败')), JSON.stringify(t.consoleErrors))
      await t.page.locator('.dashboard-charts').scrollIntoViewIfNeeded()
      await t.screenshot('dashboard-empty-charts')
    }
  ],
  [
    'home: the background picture instead of the dashboard, the default one for no picture or a missing file',
    {
      ...office(),
      appFolder: (dir) => {
        writeOffice(dir)
        mkdirSync(join(dir, 'upFiles', 'background'), { recursive: true })
        writeFileSync(join(dir, 'upFiles', 'background', 'home.png'), png(64, 40, [30, 160, 90]))
      }
    },
    async (t) => {
      await begin(t)
      const page = t.page
      await page.locator('.dashboard').waitFor()
      const settings = (await call(t, 'GET:/system/setting/info')).data
      const background = async (picture) => {
        assert.equal((await call(t, 'POST:/system/setting/save', { ...settings, isPic: true, backgroundPicurl: picture })).code, 200)
        // each visit of the home page decides afresh
        await t.goto('#/user/profile')
        await page.waitForFunction(() => !document.querySelector('.dashboard, .index-background'))
        await t.goto('#/index')
        const shown = page.locator('.index-background')
        await shown.waitFor()
        await page.waitForFunction(() => /url\(/.test(document.querySelector('.index-background').style.backgroundImage))
        await page.waitForTimeout(300)
        assert.equal(await page.locator('.dashboard').count(), 0)
        return shown.evaluate((e) => e.style.backgroundImage)
      }
      assert.match(await background('/upFiles/background/home.png'), /^url\("data:image\/png;base64,iVBOR/)
      await t.screenshot('home-background')
      for (const picture of ['', '/upFiles/background/missing.png']) {
        assert.match(await background(picture), /default-background[^"]*\.svg"\)$/, picture)
      }
      await t.screenshot('home-default-background')
    }
  ],
  [
    'statistics: the choices follow the column rows, a field without answer keeps the pies, and both ways of saving the picture',
    {
      ...office(),
      appFolder: (dir) => {
        writeOffice(dir)
        runSql(dir, [
          ["DELETE FROM fieldshow WHERE t_name = 'baseinfo' AND field_name IN ('political', 'trade')", []],
          ["UPDATE fieldshow SET f_name = '所在部门' WHERE t_name = 'baseinfo' AND field_name = 'department'", []]
        ])
      }
    },
    async (t) => {
      const calls = await begin(t, {
        fake: (route, body) => (route === 'GET:/rsda/baseinfo/getChartDataByType' && body.includes('"nation"') ? { code: 200, msg: '成功', data: null } : undefined)
      })
      const page = t.page
      await page.locator('.sidebar-container .el-menu-item', { hasText: '统计分析' }).click()
      await page.locator('.statistics .chart-count canvas').waitFor()
      await page.waitForTimeout(1500)
      const routes = calls.map((c) => c.route + ' ' + c.body)
      assert.ok(routes.includes('GET:/system/custom/listCustomNoPermission {"tName":"baseinfo"}'), JSON.stringify(routes))
      assert.ok(routes.includes('GET:/rsda/baseinfo/getChartDataByType {"type":"sex"}'))
      // men and women in the first two colours of ECharts' palette
      const slices = async () => [await colourCount(t, '.chart-count', [0x50, 0x70, 0xdd]), await colourCount(t, '.chart-count', [0xb6, 0xd6, 0x34])]
      const [men, women] = await slices()
      assert.ok(men > 500 && women > 300, JSON.stringify([men, women]))

      await page.locator('.statistics-choice').click()
      const options = page.locator('.el-select-dropdown__item:visible')
      await options.first().waitFor()
      assert.deepEqual(await texts(options), [
        '按 性别', '按 民族', '按 婚姻状况', '按 文化程度', '按 所学专业', '按 所在部门', '按 职称', '按 职务', '按 岗位', '按 户口是否挂靠', '按 工龄', '按 本单位工龄', '按 年龄'
      ])
      await options.filter({ hasText: '按 民族' }).click()
      await page.waitForTimeout(1200)
      assert.ok(calls.some((c) => c.route === 'GET:/rsda/baseinfo/getChartDataByType' && c.body === '{"type":"nation"}'))
      const [menAfter, womenAfter] = await slices()
      assert.ok(menAfter > 500 && womenAfter > 300, 'the pies stay: ' + JSON.stringify([menAfter, womenAfter]))
      await t.screenshot('statistics')

      // the browser's save-file dialog, where there is one
      await page.evaluate(() => {
        window.__saved = null
        window.showSaveFilePicker = async (options) => ({
          createWritable: async () => ({
            write: async (blob) => {
              const bitmap = await createImageBitmap(blob)
              window.__saved = { options, type: blob.type, width: bitmap.width, height: bitmap.height }
            },
            close: async () => {}
          })
        })
      })
      await page.locator('.statistics-shot').click()
      await page.waitForFunction(() => window.__saved)
      const saved = await page.evaluate(() => window.__saved)
      const widths = await page.locator('.statistics-chart').evaluateAll((els) => els.map((e) => e.clientWidth))
      assert.deepEqual(saved, {
        options: { suggestedName: 'charts.png', types: [{ description: 'PNG Image', accept: { 'image/png': ['.png'] } }] },
        type: 'image/png',
        width: 2 * (widths[0] + widths[1]),
        height: 800
      })
      // without one, the picture opens in a window of its own
      await page.evaluate(() => delete window.showSaveFilePicker)
      const [popup] = await Promise.all([t.context.waitForEvent('page'), page.locator('.statistics-shot').click()])
      await popup.waitForLoadState()
      assert.match(popup.url(), /^blob:/)
      assert.equal(await popup.evaluate(() => document.contentType), 'image/png')
      await popup.close()
    }
  ]
]

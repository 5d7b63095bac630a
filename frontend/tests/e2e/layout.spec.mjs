// Screens as they are drawn: the texts of the common screens in the light and
// the dark theme, and the column editor within the window.
import assert from 'node:assert/strict'
import { begin, dialog, waitMessage } from './session.mjs'
import { office } from './dashboard-support.mjs'

// The lowest contrast (WCAG ratio) between the text of the elements a
// selector matches and the first opaque background behind each; with the count.
async function contrast(t, selector) {
  return t.page.evaluate((sel) => {
    const rgba = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number)
      return { r, g, b, a }
    }
    const luminance = ({ r, g, b }) => {
      const f = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)
      return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b)
    }
    const behind = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const bg = rgba(getComputedStyle(e).backgroundColor)
        if (bg.a > 0.5) return bg
      }
      return rgba(getComputedStyle(document.documentElement).backgroundColor)
    }
    const ratios = [...document.querySelectorAll(sel)]
      .filter((el) => el.offsetParent !== null && el.textContent.trim() !== '')
      .map((el) => {
        const [hi, lo] = [luminance(rgba(getComputedStyle(el).color)), luminance(behind(el))].sort((a, b) => b - a)
        return (hi + 0.05) / (lo + 0.05)
      })
    return { count: ratios.length, lowest: Math.min(...ratios) }
  }, selector)
}

// 3 is the least a text must stand out by; the library's own grey headers
// on white have a little more, a text of the dark theme on a light panel half.
async function readable(t, screen, selectors) {
  for (const selector of selectors) {
    await t.page.locator(selector).first().waitFor()
    const { count, lowest } = await contrast(t, selector)
    assert.ok(count > 0, `${screen}: nothing shows ${selector}`)
    assert.ok(lowest >= 3, `${screen}: ${selector} reads at a contrast of ${lowest.toFixed(2)}`)
  }
}

// The luminance of an element's own background, 0 black to 1 white.
function backgroundLuminance(t, selector) {
  return t.page.locator(selector).first().evaluate((el) => {
    const [r, g, b] = getComputedStyle(el).backgroundColor.match(/[\d.]+/g).map(Number)
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255
  })
}

async function open(t, hash, ready) {
  await t.goto(hash)
  await t.page.locator(ready).first().waitFor()
}

export const tests = [
  [
    'layout: the dashboard, a search form, a list and its tree, and the error pages read in the light theme and, switched in the navbar, in the dark one',
    office(),
    async (t) => {
      await begin(t)
      for (const theme of ['light', 'dark']) {
        if (theme === 'dark') {
          await open(t, '#/index', '.dashboard')
          await t.page.locator('.theme-switch-wrapper').click()
          await t.page.waitForFunction(() => document.documentElement.classList.contains('dark'))
          assert.equal(await t.page.evaluate(() => localStorage.getItem('vueuse-color-scheme')), 'dark')
        }
        await open(t, '#/index', '.stat-staffTotal .stat-value:text-is("13")')
        await readable(t, theme + ' dashboard', ['.stat-value', '.reminder-name', '.reminder-title', '.card-title'])
        await t.screenshot('layout-' + theme + '-dashboard')

        await open(t, '#/files/baseinfo', '.baseinfo-table .el-table__body tr')
        await t.page.locator('.el-tree-node__content', { hasText: '所有人员' }).first().click()
        await t.page.locator('.el-tree-node.is-current').first().waitFor()
        await readable(t, theme + ' personnel list', [
          '.quick-search .el-form-item__label',
          '.baseinfo-table .el-table__body td .cell',
          '.baseinfo-table th .cell',
          '.el-tree-node.is-current > .el-tree-node__content .tree-node',
          '.el-pagination__total'
        ])
        // the panes under the tree and the table take the theme's own colour
        const pane = await backgroundLuminance(t, '.splitpanes__pane')
        assert.ok(theme === 'dark' ? pane < 0.1 : pane > 0.9, `${theme}: pane luminance ${pane}`)
        await t.screenshot('layout-' + theme + '-personnel')

        await open(t, '#/system/user', '.el-table__body tr')
        await readable(t, theme + ' user list', ['.el-form-item__label', '.el-table__body td .cell'])

        await open(t, '#/401', '.text-jumbo')
        await readable(t, theme + ' 401', ['.text-jumbo', '.errPage-container h2', '.errPage-container h6'])
        await open(t, '#/no/such/screen', '.notice__headline')
        await readable(t, theme + ' 404', ['.notice__oops', '.notice__headline', '.notice__info'])
        await t.screenshot('layout-' + theme + '-404')

        // the statistics screen, kept from the light round while the theme
        // changed on the home page, draws its charts over their whole boxes
        await open(t, '#/chart', '.chart-count canvas')
        await t.page.waitForFunction(() =>
          [...document.querySelectorAll('.statistics-chart')].every((box) => {
            const canvas = box.querySelector('canvas')
            return canvas && canvas.clientWidth > 0 && Math.abs(canvas.clientWidth - box.clientWidth) <= 1
          })
        )
        await t.screenshot('layout-' + theme + '-statistics')
      }
    }
  ],
  [
    'layout: the column editor shows one line per column and scrolls its list inside the window, down to the last column',
    { testhostOnly: true },
    async (t) => {
      await begin(t)
      await open(t, '#/files/baseinfo', '.baseinfo-table')
      await t.page.locator('.toolbar button:has-text("表格设置")').click()
      const editor = dialog(t, '设置表格列')
      await editor.locator('.edit-table .el-table__body tr').first().waitFor()
      const rows = await editor.locator('.edit-table .el-table__body tr').evaluateAll((trs) =>
        trs.map((tr) => {
          const tops = [...tr.querySelectorAll('.column-actions .el-button')].map((b) => Math.round(b.getBoundingClientRect().top))
          return { height: tr.getBoundingClientRect().height, buttons: tops.length, oneLine: new Set(tops).size === 1 }
        })
      )
      assert.ok(rows.length > 40, 'the personnel list has ' + rows.length + ' columns')
      assert.ok(rows.every((r) => r.buttons === 3 && r.oneLine && r.height < 40), JSON.stringify(rows.slice(0, 3)))
      const box = await editor.boundingBox()
      const height = await t.page.evaluate(() => window.innerHeight)
      assert.ok(box.y >= 0 && box.y + box.height <= height, `the dialog spans ${box.y} to ${box.y + box.height} of ${height}`)
      await t.screenshot('layout-column-editor')
      // the last column is reached by scrolling the list, and answers its buttons
      const last = editor.locator('.edit-table .el-table__body tr').last()
      await last.scrollIntoViewIfNeeded()
      const lastBox = await last.boundingBox()
      assert.ok(lastBox.y + lastBox.height <= box.y + box.height, 'the last row shows inside the dialog')
      await last.locator('.column-down').click()
      await waitMessage(t, '已经是最后一个了，不能再下移了！')
      await editor.locator('.el-dialog__headerbtn').click()
      await editor.waitFor({ state: 'hidden' })
    }
  ]
]

// Browser tests of the picker dialogs. No screen of the program opens them yet,
// so a small page (baseset-pickers/) hosts them as the screens will, built from
// the same sources and served beside the program's page so it reaches the same bridge.
import assert from 'node:assert/strict'
import { existsSync, readFileSync } from 'node:fs'
import { dirname, extname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { basesetOptions, begin, addEntries, addDepartments, dialog, waitMessage, tableRows, real, workDir } from './baseset-support.mjs'

const here = dirname(fileURLToPath(import.meta.url))
const outDir = join(workDir, 'pickers')
let built

function buildPickerPage() {
  built ??= (async () => {
    const { build } = await import('vite')
    const { default: vue } = await import('@vitejs/plugin-vue')
    const { default: elementPlusOnDemand } = await import('../../vite/elementPlus.js')
    await build({
      configFile: false,
      root: join(here, 'baseset-pickers'),
      base: './',
      logLevel: 'warn',
      plugins: [vue(), ...elementPlusOnDemand()],
      resolve: { alias: { '@': join(here, '..', '..', 'src') } },
      build: { outDir, emptyOutDir: true }
    })
  })()
  return built
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.woff': 'font/woff', '.ttf': 'font/ttf', '.svg': 'image/svg+xml' }

async function openPickerPage(t) {
  await buildPickerPage()
  await t.context.route('**/baseset-pickers/**', (route) => {
    const file = join(outDir, new URL(route.request().url()).pathname.split('/baseset-pickers/')[1] || 'index.html')
    if (!existsSync(file)) return route.fulfill({ status: 404, body: '' })
    return route.fulfill({ status: 200, contentType: types[extname(file)] || 'application/octet-stream', body: readFileSync(file) })
  })
  // the program's own page brings the test host's bridge; this one takes the same contract
  if (real) await t.context.addInitScript({ path: join(here, 'fakeBridge.js') })
  await t.goto('baseset-pickers/index.html')
  await t.page.locator('.open-choiceNationModule').waitFor()
}

export const tests = [
  [
    'baseset: a dictionary picker searches, refuses 选择 without a row, and hands back the chosen name',
    basesetOptions,
    async (t) => {
      await begin(t, { dictionaries: ['nation', 'major'] })
      await addEntries(t, 'nation', ['汉族', '回族', '满族', ...Array.from({ length: 10 }, (_, i) => '族' + i)])
      await openPickerPage(t)
      await t.page.locator('.open-choiceNationModule').click()
      const picker = dialog(t, '选择民族类型  (可在表格内双击行选取)')
      await picker.locator('td:has-text("汉族")').waitFor()
      assert.equal(await picker.locator('.el-pagination__total').textContent(), '共 13 条')
      await picker.locator('button:has-text("选择")').click()
      await waitMessage(t, '请在表格内选择民族类型！')
      assert.equal(await t.page.locator('.el-message--warning').count(), 1)
      assert.ok(await picker.isVisible())
      await picker.locator('input[placeholder="请输入民族类型查询"]').fill('回')
      await picker.locator('input[placeholder="请输入民族类型查询"]').press('Enter')
      await picker.locator('td:has-text("满族")').waitFor({ state: 'detached' })
      assert.deepEqual(await tableRows(picker), [['1', '回族']])
      await t.screenshot('baseset-picker-dictionary')
      await picker.locator('td:has-text("回族")').click()
      await picker.locator('button:has-text("选择")').click()
      await picker.waitFor({ state: 'hidden' })
      assert.equal(await t.page.locator('.field-choiceNationModule input').inputValue(), '回族')

      // every opening starts again from an empty search on page 1
      await t.page.locator('.open-choiceNationModule').click()
      await picker.locator('td:has-text("满族")').waitFor()
      assert.equal(await picker.locator('input[placeholder="请输入民族类型查询"]').inputValue(), '')
      await picker.locator('.el-pager li:text-is("2")').click()
      await picker.locator('td:has-text("族9")').waitFor()
      assert.deepEqual((await tableRows(picker)).map((r) => r[0]), ['11', '12', '13'])
      await picker.locator('td:has-text("族9")').dblclick()
      await picker.waitFor({ state: 'hidden' })
      assert.equal(await t.page.locator('.field-choiceNationModule input').inputValue(), '族9')

      // the major picker refuses as an error
      await t.page.locator('.open-choiceMajorModule').click()
      const majors = dialog(t, '选择所学专业  (可在表格内双击行选取)')
      await majors.waitFor()
      await majors.locator('.el-table__empty-text').waitFor()
      await majors.locator('button:has-text("选择")').click()
      await t.page.locator('.el-message--error:has-text("请在表格内选择所学专业！")').waitFor()
    }
  ],
  [
    'baseset: the department picker hands back the path below the root and refuses the root',
    basesetOptions,
    async (t) => {
      await begin(t, { departments: true })
      await addDepartments(t, [['办公室', null], ['文书组', '办公室'], ['一班', '文书组'], ['生产部', null]])
      await openPickerPage(t)
      await t.page.locator('.open-choiceDepartForm').click()
      const picker = dialog(t, '选择部门  (双击节点信息可以选取)')
      await picker.locator('.el-tree-node__content:has-text("办公室")').waitFor()
      assert.equal((await picker.locator('.el-tree-node.is-current > .el-tree-node__content').textContent()).trim(), '部门列表')
      await picker.locator('button:has-text("选 择")').click()
      await waitMessage(t, '【部门列表】为系统默认，不能被选择！')
      assert.ok(await picker.isVisible())

      // a click makes a node current without opening it
      await picker.locator('.picker-node-label:text-is("办公室")').click()
      assert.equal(await picker.locator('.picker-node-label:text-is("文书组")').isVisible(), false)
      await picker.locator('button:has-text("选 择")').click()
      await picker.waitFor({ state: 'hidden' })
      assert.equal(await t.page.locator('.field-choiceDepartForm input').inputValue(), '办公室')

      await t.page.locator('.open-choiceDepartForm').click()
      await picker.locator('.picker-node-label:text-is("办公室")').waitFor()
      await picker.locator('input[placeholder="请输入部门名称搜索"]').fill('文书')
      // the filter opens what it keeps
      await picker.locator('.picker-node-label:text-is("生产部")').waitFor({ state: 'hidden' })
      await picker.locator('.picker-node-label:text-is("一班")').waitFor()
      await t.screenshot('baseset-picker-department')
      await picker.locator('.picker-node-label:text-is("一班")').dblclick()
      await picker.waitFor({ state: 'hidden' })
      assert.equal(await t.page.locator('.field-choiceDepartForm input').inputValue(), '办公室/文书组/一班')

      // loaded afresh at every opening, with an empty search
      await addDepartments(t, [['仓库', null]])
      await t.page.locator('.open-choiceDepartForm').click()
      await picker.locator('.picker-node-label:text-is("仓库")').waitFor()
      assert.equal(await picker.locator('input[placeholder="请输入部门名称搜索"]').inputValue(), '')
      await picker.locator('.el-tree-node__content:has-text("办公室") > .el-tree-node__expand-icon').click()
      await picker.locator('.picker-node-label:text-is("文书组")').dblclick()
      assert.equal(await t.page.locator('.field-choiceDepartForm input').inputValue(), '办公室/文书组')
    }
  ]
]

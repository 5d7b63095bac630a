import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'
import { mount } from '@vue/test-utils'
import { installBridge, removeBridge } from './fakeBridge'
import { global, settle, button, click, type, visibleDialog, parsedCalls } from './baseset-screen-support'

// Every message the page shows, by kind, whichever helper shows it.
const ui = vi.hoisted(() => ({ shown: [] }))
vi.mock('@/plugins/modal', () => ({
  default: {
    msgSuccess: (t) => ui.shown.push(['success', t]),
    msgError: (t) => ui.shown.push(['error', t]),
    msgWarning: (t) => ui.shown.push(['warning', t]),
    loading: () => {},
    closeLoading: () => {}
  }
}))
vi.mock('element-plus', async (original) => {
  const actual = await original()
  const ElMessage = (opts) => ui.shown.push([opts.type, opts.message])
  for (const kind of ['error', 'warning', 'success', 'info']) ElMessage[kind] = (text) => ui.shown.push([kind, text])
  return { ...actual, ElMessage, ElMessageBox: { ...actual.ElMessageBox, alert: vi.fn(async () => {}) } }
})

const { ElMessageBox } = await import('element-plus')
const { default: ImportExcelDialog } = await import('@/components/ImportExcelDialog/index.vue')
const { default: RecordPerson } = await import('@/components/RecordPerson/index.vue')
const modules = import.meta.glob('@/views/files/labor/modules/*.vue')

async function load(name) {
  const found = Object.entries(modules).find(([file]) => file.endsWith('/' + name + '.vue'))
  return (await found[1]()).default
}

let wrapper
beforeEach(() => {
  ui.shown.length = 0
  document.body.innerHTML = ''
  ElMessageBox.alert.mockClear()
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeBridge()
  vi.useRealTimers()
})

// Chooses a file in the upload's picker as the browser would.
async function choose(root, file) {
  const input = root.querySelector('input[type=file]')
  Object.defineProperty(input, 'files', { value: [file], configurable: true })
  input.dispatchEvent(new Event('change', { bubbles: true }))
  await settle()
}

describe('the import dialog', () => {
  const title = '劳动合同资料Excel导入'
  const wrongFile = '请选择后缀为 xls或xlsx的文件。'

  async function open(answer) {
    const bridge = installBridge(answer)
    wrapper = mount(ImportExcelDialog, { props: { route: 'POST:/rsda/labor/importData', wrongFileText: wrongFile }, global, attachTo: document.body })
    wrapper.vm.showModal(title)
    await settle()
    return bridge
  }

  it.each([
    [null, false],
    ['合同.csv', false],
    ['合同.xlsx.txt', false],
    ['合同.XLSX', true],
    ['旧表.xls', true]
  ])('a chosen file %s is sent: %s', async (name, sent) => {
    const { calls } = await open(() => ({ code: 200, msg: '导入成功，共 1 条数据' }))
    if (name) await choose(visibleDialog(title), new File(['PK'], name))
    await click(button(visibleDialog(title), '确 定'))
    expect(calls.length).toBe(sent ? 1 : 0)
    if (!sent) {
      expect(ui.shown).toEqual([['error', wrongFile]])
      expect(visibleDialog(title)).toBeTruthy()
    }
  })

  it('sends the workbook once however often 确 定 is pressed, then closes and shows the result as text', async () => {
    let answer
    const { calls } = await open(() => new Promise((resolve) => (answer = resolve)))
    await choose(visibleDialog(title), new File(['PK'], '合同.xlsx'))
    const ok = button(visibleDialog(title), '确 定')
    await click(ok)
    await click(ok)
    expect(calls.length).toBe(1)
    expect(JSON.parse(calls[0].body)).toEqual({ fileName: '合同.xlsx', fileData: btoa('PK') })
    answer({ code: 500, msg: '导入失败，共 1 条错误：<br/>1、第 2 行的合同编号 \'<b>x</b>\' 已存在' })
    await settle()
    expect(visibleDialog(title)).toBeFalsy()
    expect(wrapper.emitted('imported')).toHaveLength(1)
    const [content, boxTitle] = ElMessageBox.alert.mock.calls[0]
    expect(boxTitle).toBe('导入结果')
    expect(content.props.style.color).toBe('red')
    expect(content.children).toEqual(['导入失败，共 1 条错误：', expect.objectContaining({ type: 'br' }), "1、第 2 行的合同编号 '<b>x</b>' 已存在"])
  })

  it('a call that fails shows 导入失败 and keeps the dialog to try again', async () => {
    const { calls } = await open(() => {
      throw new Error('bridge gone')
    })
    vi.spyOn(console, 'error').mockImplementation(() => {})
    await choose(visibleDialog(title), new File(['PK'], '合同.xlsx'))
    await click(button(visibleDialog(title), '确 定'))
    expect(ui.shown).toEqual([['error', '导入失败']])
    expect(visibleDialog(title)).toBeTruthy()
    await click(button(visibleDialog(title), '确 定'))
    expect(calls.length).toBe(2)
    expect(wrapper.emitted('imported')).toBeUndefined()
  })
})

describe('the person part of the record dialogs', () => {
  const people = { K01: { bid: 'K01', name: '张一', sex: '男', employDate: '2015-03-01', department: '办公室', position: '经理', professional: '工程师', jobtitle: '文员', avatar: '/upFiles/person/k01.jpg' } }

  async function open(locked = false, exists = () => true) {
    const bridge = installBridge(async (route, body) => {
      if (route === 'GET:/rsda/baseinfo/getPeapleByBid') return { code: 200, msg: '成功', data: people[JSON.parse(body).bid] || { id: 0, bid: '', name: '' } }
      if (route === 'GET:/common/fileExit') return { code: 200, msg: '成功', data: await exists() }
      if (route === 'GET:/system/user/getAvatar') return { code: 200, msg: '操作成功', data: 'AAAA' }
      return { code: 200, msg: '成功', data: [{ fieldName: 'employDate', fName: '入本单位时间', isShow: true }] }
    })
    wrapper = mount(
      { components: { RecordPerson }, template: '<el-form><record-person ref="p" :form="form" :locked="locked" @found="found++" /></el-form>', data: () => ({ form: { bid: '' }, locked, found: 0 }) },
      { global, attachTo: document.body }
    )
    wrapper.vm.$refs.p.reset()
    await settle()
    return bridge
  }

  const field = (key) => document.querySelector(`.field-${key} input`)

  it('Enter looks the person up, fills the read-only fields and loads the photo once it is found on disk', async () => {
    const { calls } = await open()
    expect(document.querySelector('.field-employDate .el-form-item__label').textContent).toBe('入本单位时间')
    await type(field('bid'), ' K01 ')
    field('bid').dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }))
    await settle()
    expect(wrapper.vm.form).toMatchObject({ bid: 'K01', name: '张一', department: '办公室', jobtitle: '文员' })
    expect(wrapper.vm.found).toBe(1)
    expect(parsedCalls(calls, 'GET:/common/fileExit')[0].body).toEqual({ filename: '/upFiles/person/k01.jpg' })
    expect(document.querySelector('.person-photo img').getAttribute('src')).toBe('data:image/jpeg;base64,AAAA')
    await click(document.querySelector('.person-photo'))
    expect(visibleDialog('预览')).toBeTruthy()
  })

  it('an unknown number clears the person and the photo; no photo cannot be previewed', async () => {
    await open()
    Object.assign(wrapper.vm.form, people.K01, { bid: 'K99' })
    await wrapper.vm.$refs.p.lookUp()
    await settle()
    expect(ui.shown).toEqual([['error', '没有找到该编号的人员资料，请检查！']])
    expect(wrapper.vm.form).toMatchObject({ bid: 'K99', name: '', sex: '', department: '', jobtitle: '' })
    await click(document.querySelector('.person-photo'))
    expect(ui.shown.at(-1)).toEqual(['error', '没有图像文件，无法预览查看！'])
  })

  it('a photo whose file is gone stays empty; while it loads a click only waits', async () => {
    let answer
    await open(false, () => new Promise((resolve) => (answer = resolve)))
    wrapper.vm.form.bid = 'K01'
    await wrapper.vm.$refs.p.lookUp()
    await click(document.querySelector('.person-photo'))
    expect(ui.shown).toEqual([['warning', '图片正在加载中，请稍候！']])
    answer(false)
    await settle()
    await click(document.querySelector('.person-photo'))
    expect(ui.shown.at(-1)).toEqual(['error', '没有图像文件，无法预览查看！'])
    expect(document.querySelector('.person-photo img')).toBeNull()
  })

  it('locked (an edit) keeps the number and the picker', async () => {
    await open(true)
    expect(field('bid').readOnly).toBe(true)
    expect(document.querySelector('.choose-person').disabled).toBe(true)
  })
})

describe('the dialogs start on the local day', () => {
  // 07:30 in Beijing is 23:30 of the day before in UTC
  const morning = new Date('2025-06-15T07:30:00+08:00')
  const row = { contractId: 3, bid: 'K01', name: '张一', contractNumber: 'HT-1', result: '待审核', status: '待审批' }

  it.each([
    ['renewalApprovalModule', '合同续签审核', ['renewalDate']],
    ['renewalBatchApprovalModule', '批量合同续签审核', ['renewalDate']],
    ['terminationApprovalModule', '合同终止申请审批', ['approvedDate']],
    ['terminationBatchRejectModule', '批量拒绝合同终止申请（共 1 条）', ['approvedDate']],
    ['terminationAddModule', '合同终止申请', ['applicationDate', 'terminationDate']]
  ])('%s', async (name, title, keys) => {
    expect(process.env.TZ).toBe('Asia/Shanghai')
    vi.useFakeTimers({ now: morning, toFake: ['Date'] })
    installBridge(() => ({ code: 200, msg: '成功', rows: [], total: 0 }))
    wrapper = mount(await load(name), { global, attachTo: document.body })
    wrapper.vm.showModal(name.includes('Batch') ? [row] : row)
    await settle()
    const dialog = visibleDialog(title)
    for (const key of keys) expect(dialog.querySelector(`.field-${key} input`).value).toBe('2025-06-15')
  })
})

describe('batch decisions on termination requests', () => {
  const rows = [1, 2, 3].map((id) => ({ contractId: id, bid: 'K0' + id, name: '人' + id, contractNumber: 'HT-' + id, status: '待审批' }))

  async function decide(name, failing, title) {
    const { calls } = installBridge((route, body) =>
      failing.includes(JSON.parse(body).contractId) ? { code: 500, msg: '该合同没有终止申请记录！' } : { code: 200, msg: '成功' }
    )
    wrapper = mount(await load(name), { global, attachTo: document.body })
    wrapper.vm.showModal(rows)
    await settle()
    const dialog = visibleDialog(title)
    await type(dialog.querySelector('.field-approvedBy input'), '郑主管')
    const reason = dialog.querySelector('.field-remarks textarea')
    if (reason) await type(reason, '暂缓')
    await click(button(dialog, '确 定'))
    return calls
  }

  it.each([
    ['terminationBatchRejectModule', [], ['success', '批量拒绝完成！成功：3 条，失败：0 条'], true],
    ['terminationBatchRejectModule', [2], ['warning', '批量拒绝完成！成功：2 条，失败：1 条'], true],
    ['terminationBatchRejectModule', [1, 2, 3], ['error', '批量拒绝完成！成功：0 条，失败：3 条'], false],
    ['terminationBatchApprovalModule', [3], ['warning', '成功审批 2 条记录，失败 1 条'], true],
    ['terminationBatchApprovalModule', [1, 2, 3], ['error', '合同终止申请批量审批失败'], false]
  ])('%s with %o failing says %o and closes: %s', async (name, failing, message, closes) => {
    const title = name.includes('Reject') ? '批量拒绝合同终止申请（共 3 条）' : '合同终止申请批量审批'
    const calls = await decide(name, failing, title)
    // one call per row in table order, a failure passed over
    expect(calls.map((c) => JSON.parse(c.body).contractId)).toEqual([1, 2, 3])
    expect(ui.shown.at(-1)).toEqual(message)
    expect(!!visibleDialog(title)).toBe(!closes)
    expect(wrapper.emitted('handleOk')?.length ?? 0).toBe(closes ? 1 : 0)
  })

  it('a rejection sends its reason as the remarks and the decision key', async () => {
    const calls = await decide('terminationBatchRejectModule', [], '批量拒绝合同终止申请（共 3 条）')
    expect(JSON.parse(calls[0].body)).toEqual({ contractId: 1, approvedBy: '郑主管', approvedDate: expect.any(String), remarks: '暂缓', status: 'rejected' })
  })
})

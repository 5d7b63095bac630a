import { describe, it, expect, vi, beforeAll, beforeEach, afterEach } from 'vitest'
import { mount } from '@vue/test-utils'
import { installBridge, removeBridge } from './fakeBridge'
import { global, settle, button, click, dblclick, type, visibleDialog, parsedCalls } from './baseset-screen-support'

const ui = vi.hoisted(() => ({ shown: [] }))
vi.mock('@/plugins/modal', () => ({
  default: {
    msgSuccess: (t) => ui.shown.push(['success', t]),
    msgError: (t) => ui.shown.push(['error', t]),
    msgWarning: (t) => ui.shown.push(['warning', t])
  }
}))

// The pictures the (stubbed) cropper of a photo box is given, in order.
const cropper = vi.hoisted(() => ({ images: [] }))

const modules = import.meta.glob('@/views/files/baseinfo/modules/*.vue')
const { default: ChoiceFilesModule } = await import('@/components/choiceFilesModule/index.vue')

let wrapper
beforeEach(() => {
  ui.shown.length = 0
  document.body.innerHTML = ''
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  removeBridge()
  vi.useRealTimers()
})

async function load(name) {
  const found = Object.entries(modules).find(([file]) => file.endsWith('/' + name + '.vue'))
  return (await found[1]()).default
}

const person = { id: 3, bid: '007', name: '张三', employDate: '2020-01-01', department: '办公室', professional: '工程师', position: '经理', jobtitle: '文员', trade: '正式工', avatar: '' }

describe('transfer and resignation dialogs', () => {
  // their first import builds the dialogs and all they use, which on a busy
  // machine alone outlasts a test's time
  beforeAll(() => Promise.all(['baseInfoTransferModule', 'baseInfoBatchTransferModule', 'baseInfoResignModule', 'baseInfoBatchResignModule'].map(load)), 60000)

  // 07:30 in Beijing is 23:30 of the day before in UTC
  const morning = new Date('2025-03-10T07:30:00+08:00')

  it.each([
    ['baseInfoTransferModule', '人员调动', '调动日期', [person]],
    ['baseInfoBatchTransferModule', '批量人员调动', '调动日期', [person, { ...person, id: 4, bid: '008' }]],
    ['baseInfoResignModule', '人员离职', '离职日期', [person]],
    ['baseInfoBatchResignModule', '批量人员离职', '离职日期', [person, { ...person, id: 4, bid: '008' }]]
  ])('%s opens on today’s local date at 07:30 in Asia/Shanghai', async (name, title, dateLabel, rows) => {
    expect(process.env.TZ).toBe('Asia/Shanghai')
    vi.useFakeTimers({ now: morning, toFake: ['Date'] })
    installBridge(() => ({ code: 200, msg: '成功', rows: [], total: 0, data: false }))
    wrapper = mount(await load(name), { global, attachTo: document.body })
    wrapper.vm.showModal(rows)
    await settle()
    const dialog = visibleDialog(title)
    expect(dialog).toBeTruthy()
    const item = [...dialog.querySelectorAll('.el-form-item')].find((f) => f.querySelector('.el-form-item__label').textContent === dateLabel)
    expect(item.querySelector('input').value).toBe('2025-03-10')
  })

  const keptAfter = (p) => ({ newProfessional: p.professional, newPosition: p.position, newJobtitle: p.jobtitle, newTrade: p.trade })

  it('a transfer opens with the person’s title, position, post and trade as after, so a move of department alone keeps them', async () => {
    const { calls } = installBridge(() => ({ code: 200, msg: '成功', rows: [], total: 0 }))
    wrapper = mount(await load('baseInfoTransferModule'), { global, attachTo: document.body })
    wrapper.vm.showModal([person, { ...person, bid: '008' }])
    await settle()
    const dialog = visibleDialog('人员调动')
    expect(dialog.textContent).toContain('调动前信息')
    expect(dialog.querySelector('.field-newDepartment input').value).toBe('')
    await type(dialog.querySelector('.field-newDepartment input'), '生产部')
    await click(button(dialog, '保 存'))
    const [sent] = parsedCalls(calls, 'POST:/rsda/baseinfo/transfer')
    expect(sent.body).toEqual({
      bid: '007',
      transferDate: sent.body.transferDate,
      oldDepartment: '办公室',
      newDepartment: '生产部',
      oldProfessional: '工程师',
      oldPosition: '经理',
      oldJobtitle: '文员',
      oldTrade: '正式工',
      ...keptAfter(person),
      remark: ''
    })
    expect(ui.shown).toContainEqual(['success', '人员调动保存成功！'])
    expect(wrapper.emitted('handleOk')).toHaveLength(1)
  })

  it('a batch transfer that moves the department only sends each person’s own title, position, post and trade', async () => {
    const { calls } = installBridge(() => ({ code: 200, msg: '成功', rows: [], total: 0 }))
    const other = { ...person, id: 4, bid: '008', professional: '', position: '主任', jobtitle: '会计', trade: null }
    wrapper = mount(await load('baseInfoBatchTransferModule'), { global, attachTo: document.body })
    wrapper.vm.showModal([person, other])
    await settle()
    const dialog = visibleDialog('批量人员调动')
    // the shared form starts empty: the people's values differ
    expect([...dialog.querySelectorAll('.el-form-item input')].slice(1, 6).map((i) => i.value)).toEqual(['', '', '', '', ''])
    await type(dialog.querySelector('.field-newDepartment input'), '生产部')
    await click(button(dialog, '保 存'))
    const [sent] = parsedCalls(calls, 'POST:/rsda/baseinfo/batchTransfer')
    expect(sent.body.transferList.map((e) => [e.bid, e.newDepartment, e.newProfessional, e.newPosition, e.newJobtitle, e.newTrade])).toEqual([
      ['007', '生产部', '工程师', '经理', '文员', '正式工'],
      ['008', '生产部', '', '主任', '会计', '']
    ])
    expect(ui.shown).toContainEqual(['success', '批量调动保存成功！'])
  })

  it('a refused batch resignation keeps the dialog with its own notice after the server’s', async () => {
    installBridge((route) => (route.startsWith('POST:') ? { code: 500, msg: '当前操作没有权限' } : { code: 200, msg: '成功', rows: [] }))
    wrapper = mount(await load('baseInfoBatchResignModule'), { global, attachTo: document.body })
    wrapper.vm.showModal([person, { ...person, id: 4, bid: '008', name: '李四' }])
    await settle()
    const dialog = visibleDialog('批量人员离职')
    expect([...dialog.querySelectorAll('.el-table__body tr')].map((tr) => tr.children[1].textContent)).toEqual(['007', '008'])
    await click(button(dialog, '保 存'))
    expect(ui.shown).toEqual([['error', '请填写离职原因！']])
    const reason = dialog.querySelector('.field-remark input')
    reason.value = '个人原因'
    reason.dispatchEvent(new Event('input', { bubbles: true }))
    await click(button(dialog, '保 存'))
    expect(ui.shown.at(-1)).toEqual(['error', '提交失败，请稍后重试！'])
    expect(visibleDialog('批量人员离职')).toBeTruthy()
    expect(wrapper.emitted('handleOk')).toBeUndefined()
  })
})

describe('the person picker', () => {
  const title = '选择人员档案资料  (可在表格内双击行选取)'
  const people = [person, { ...person, id: 4, bid: '008', name: '李四', codeId: '11010519491231002X' }]

  async function open() {
    const { calls } = installBridge((route) => {
      if (route.startsWith('GET:/rsda/baseinfo/listBaseInfoNoPermission')) return { code: 200, msg: '成功', rows: people, total: 2 }
      return { code: 200, msg: '成功', data: [{ fieldName: 'cym', fName: '曾用名', isShow: true }] }
    })
    wrapper = mount(
      { components: { ChoiceFilesModule }, template: '<choice-files-module ref="p" @handleOk="(row) => chosen.push(row)" />', data: () => ({ chosen: [] }) },
      { global, attachTo: document.body }
    )
    wrapper.vm.$refs.p.showModal()
    await settle()
    return calls
  }

  it('lists people in service only and warns when "选择" finds no row', async () => {
    const calls = await open()
    expect(parsedCalls(calls, 'GET:/rsda/baseinfo/listBaseInfoNoPermission')[0].body).toEqual({ pageNum: 1, pageSize: 10, seachModle: 1, bid: '', name: '', sex: '', codeId: '' })
    expect([...visibleDialog(title).querySelectorAll('th')].map((th) => th.textContent.trim())).toContain('曾用名')
    await click(button(visibleDialog(title), '选择'))
    expect(ui.shown).toEqual([['warning', '请在表格内选择人员档案信息！']])
    expect(visibleDialog(title)).toBeTruthy()
  })

  it('hands back the whole row, by "选择" or by a double click, and closes', async () => {
    await open()
    await click(visibleDialog(title).querySelectorAll('.el-table__body tr.el-table__row')[1].querySelector('td'))
    await click(button(visibleDialog(title), '选择'))
    expect(wrapper.vm.chosen).toEqual([people[1]])
    expect(visibleDialog(title)).toBeFalsy()
    wrapper.vm.$refs.p.showModal()
    await settle()
    await dblclick(visibleDialog(title).querySelectorAll('.el-table__body tr.el-table__row')[0])
    expect(wrapper.vm.chosen).toEqual([people[1], people[0]])
  })
})

describe('the photo boxes', () => {
  // the cropper as the box drives it: the pictures it is given, and a submit
  vi.mock('@/views/system/user/profile/cropperPanel.vue', async () => {
    const { defineComponent, h, watch } = await import('vue')
    return {
      default: defineComponent({
        props: { visible: Boolean, img: { type: String, default: '' }, chooseText: { type: String, default: '' } },
        emits: ['submit'],
        setup(props, { emit, expose }) {
          watch(() => props.img, (img) => cropper.images.push(img), { immediate: true })
          expose({ croppedBase64: async () => 'Y3JvcHBlZA==', currentImage: () => props.img })
          return () => h('button', { class: 'stub-submit', onClick: () => emit('submit') }, 'submit')
        }
      })
    }
  })

  // The personnel photo box and the account picture box: how each is mounted
  // and opened, and the picture it shows once the upload has been answered.
  it.each([
    {
      box: 'the personnel photo box',
      component: () => load('peapleAvatar'),
      props: '',
      opener: '.avatar-box',
      stored: '/upFiles/person/avatar_20250101120000.png',
      shown: 'data:image/png;base64,Y3JvcHBlZA=='
    },
    {
      box: 'the account picture box',
      component: async () => (await import('@/views/system/user/profile/userAvatar.vue')).default,
      props: 'upload-only',
      opener: '.user-info-head',
      stored: '/upFiles/avatar/avatar_20250101120000.png',
      // read back from the program once stored
      shown: 'data:image/png;base64,bmV3'
    }
  ])('$box keeps the cropper on the picture it opened with while the cropped one uploads and the dialog closes', async ({ component, props, opener, stored, shown }) => {
    cropper.images.length = 0
    installBridge((route) =>
      route === 'GET:/system/user/getAvatar' ? { code: 200, msg: '操作成功', data: 'bmV3' } : { code: 200, msg: '操作成功', data: { imgUrl: stored } }
    )
    const Box = await component()
    wrapper = mount(
      { components: { Box }, template: `<box pic-url="data:image/png;base64,b2xk" ${props} @ok="(...a) => reported.push(a)" />`, data: () => ({ reported: [] }) },
      // the dialog tells of its opening and closing from its transition
      { global: { ...global, stubs: { transition: false } }, attachTo: document.body }
    )
    await settle()
    await click(document.querySelector(opener))
    await click(visibleDialog('照片选择').querySelector('.stub-submit'))
    // the dialog reports when it has closed
    await new Promise((resolve) => setTimeout(resolve, 50))
    await settle()
    expect(visibleDialog('照片选择')).toBeFalsy()
    expect(document.querySelector(opener + ' img').getAttribute('src')).toBe(shown)
    expect(wrapper.vm.reported).toEqual([[shown, stored]])
    // it took the old picture once and nothing while the new one was saved
    expect(cropper.images.filter(Boolean)).toEqual(['data:image/png;base64,b2xk'])
    // opened again, it starts from the new one
    await click(document.querySelector(opener))
    expect(cropper.images.at(-1)).toBe(shown)
  })
})

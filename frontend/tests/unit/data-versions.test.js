import { describe, it, expect, afterEach } from 'vitest'
import { defineComponent, h, KeepAlive, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { kindsWritten, stamp, useStaleReload } from '@/utils/dataVersions'
import { apiCall } from '@/bridge'
import { installBridge, removeBridge } from './fakeBridge'

afterEach(() => removeBridge())

describe('what a write may change', () => {
  it.each([
    ['GET:/rsda/baseinfo/list', []],
    ['POST:/rsda/baseinfo/addBaseInfo', ['people', 'logs']],
    ['DELETE:/rsda/baseinfo/transfer/7', ['people', 'logs']],
    // renames reach the people's records
    ['PUT:/baseset/department', ['baseset', 'people', 'logs']],
    ['POST:/baseset/nation/importData', ['baseset', 'people', 'logs']],
    ['PUT:/rsda/positionDetails/updatePositionDetails', ['positionDetails', 'people', 'logs']],
    ['PUT:/rsda/certificateReview/update', ['certificate', 'logs']],
    ['DELETE:/rsda/occupationInjury/3,4', ['occupationInjury', 'logs']],
    ['PUT:/rsda/labor/updateLabors', ['labor', 'logs']],
    ['PUT:/system/custom', ['columns', 'logs']],
    ['PUT:/system/custom/updateFieldIndex', ['columns', 'logs']],
    ['PUT:/system/user/authRole', ['accounts', 'logs']],
    ['DELETE:/system/operlog/clean', ['logs']],
    ['POST:/database/clear/clearData', ['all']],
    ['PUT:/database/restore/databaseRestore', ['all']],
    ['POST:/login', []],
    ['DELETE:/common/fileDelete', []],
    ['', []]
  ])('%s', (route, kinds) => {
    expect(kindsWritten(route)).toEqual(kinds)
  })
})

describe('versions raised by the page’s calls', () => {
  it.each([
    ['a write that succeeds', { code: 200, msg: '成功' }, true],
    ['an answer without a code', { msg: '' }, true],
    ['a refused write', { code: 500, msg: '当前操作没有权限' }, false],
    ['an answer that is no JSON', 'oops', false]
  ])('%s', async (_, answer, raised) => {
    installBridge(() => answer)
    const before = stamp(['people'])
    await apiCall('PUT:/rsda/baseinfo/updateBaseInfo', '{}')
    expect(stamp(['people']) !== before).toBe(raised)
  })

  it('clearing raises every kind', async () => {
    installBridge(() => ({ code: 200, msg: '数据清除成功' }))
    const before = stamp(['labor', 'accounts'])
    await apiCall('POST:/database/clear/clearData', '{}')
    expect(stamp(['labor', 'accounts'])).not.toBe(before)
  })
})

describe('a kept-alive screen shown again', () => {
  // two screens in a keep-alive, as the main area holds the visited tags
  function screens(kinds) {
    const reloads = []
    const List = defineComponent({
      name: 'List',
      setup() {
        useStaleReload(kinds, () => reloads.push('reload'))
        return () => h('div', 'list')
      }
    })
    const Other = defineComponent({ name: 'Other', render: () => h('div', 'other') })
    const shown = ref('List')
    const wrapper = mount(defineComponent({ render: () => h(KeepAlive, null, [h(shown.value === 'List' ? List : Other)]) }))
    const show = async (name) => {
      shown.value = name
      await nextTick()
    }
    return { wrapper, reloads, show }
  }

  it('reloads only after a write of a kind it shows, made while it was hidden', async () => {
    installBridge(() => ({ code: 200, msg: '成功' }))
    const { wrapper, reloads, show } = screens(['people', 'columns'])
    // its own writes, while shown, are its own business
    await apiCall('PUT:/rsda/baseinfo/updateBaseInfo', '{}')
    await show('Other')
    await show('List')
    expect(reloads).toEqual([])
    // a write of another kind leaves it alone
    await show('Other')
    await apiCall('POST:/rsda/leave/addLeave', '{}')
    await show('List')
    expect(reloads).toEqual([])
    // a caption renamed elsewhere, then nothing more: one reload
    await show('Other')
    await apiCall('PUT:/system/custom', '{}')
    await show('List')
    await show('Other')
    await show('List')
    expect(reloads).toEqual(['reload'])
    wrapper.unmount()
  })
})

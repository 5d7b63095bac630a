import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'

const messages = []
vi.mock('element-plus', () => {
  const ElMessage = vi.fn((opts) => messages.push({ type: opts.type, text: opts.message, duration: opts.duration }))
  for (const type of ['error', 'warning', 'success', 'info']) ElMessage[type] = vi.fn((text) => messages.push({ type, text }))
  return { ElMessage }
})

const { default: bridgeRequest } = await import('@/utils/request')
const { installBridge, removeBridge } = await import('./fakeBridge')

beforeEach(() => {
  messages.length = 0
  window.location.hash = ''
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  removeBridge()
  vi.restoreAllMocks()
})

describe('bridgeRequest: route and body texts', () => {
  it.each([
    [{ url: '/getInfo', method: 'get' }, 'GET:/getInfo', ''],
    [{ url: '/system/user/list', method: 'get', params: { pageNum: 1, pageSize: 10 } }, 'GET:/system/user/list', '{"pageNum":1,"pageSize":10}'],
    [{ url: '/x', method: 'put', data: 'abc' }, 'PUT:/x', 'abc'],
    [{ url: '/system/user/5', method: 'delete' }, 'DELETE:/system/user/5', ''],
    [{ url: '/system/user', method: 'post', data: { a: 1 } }, 'POST:/system/user', '{"a":1}'],
    [{ url: '/p', method: 'put', params: { id: 1 }, data: { id: 2 } }, 'PUT:/p', '{"id":1}'],
    [{ url: '/d' }, 'GET:/d', ''],
    [{ method: 'get' }, 'GET:', '']
  ])('%j sends %s with body %s', async (config, route, body) => {
    const { calls } = installBridge(() => ({ code: 200, msg: '成功' }))
    await bridgeRequest(config)
    expect(calls).toEqual([{ route, body }])
  })
})

describe('bridgeRequest: answers', () => {
  it('resolves with the whole answer on 200 and shows nothing', async () => {
    installBridge(() => ({ code: 200, msg: '成功', rows: [1], total: 1 }))
    await expect(bridgeRequest({ url: '/a' })).resolves.toEqual({ code: 200, msg: '成功', rows: [1], total: 1 })
    expect(messages).toEqual([])
  })

  it('counts an answer without code (or code 0) as success', async () => {
    installBridge(() => ({ msg: 'x', data: 5 }))
    await expect(bridgeRequest({ url: '/a' })).resolves.toEqual({ msg: 'x', data: 5 })
    installBridge(() => ({ code: 0, data: 6 }))
    await expect(bridgeRequest({ url: '/a' })).resolves.toEqual({ code: 0, data: 6 })
    expect(messages).toEqual([])
  })

  it.each([
    [{ code: 500, msg: '用户未登录' }, '用户未登录'],
    [{ code: 500 }, '系统未知错误，请反馈给管理员'],
    [{ code: 500, msg: '' }, '系统未知错误，请反馈给管理员'],
    [{ code: 404, msg: ': /foo' }, '访问资源不存在'],
    [{ code: 403, msg: 'whatever' }, '当前操作没有权限'],
    [{ code: 400, msg: '参数解析失败' }, '参数解析失败']
  ])('answer %j shows exactly one error "%s" and rejects with it', async (answer, text) => {
    installBridge(() => answer)
    await expect(bridgeRequest({ url: '/a' })).rejects.toThrow(text)
    expect(messages).toEqual([{ type: 'error', text, duration: undefined }])
  })

  it('401 shows the expiry message, goes to the login screen and rejects', async () => {
    installBridge(() => ({ code: 401, msg: '' }))
    await expect(bridgeRequest({ url: '/getInfo' })).rejects.toThrow('无效的会话，或者会话已过期，请重新登录。')
    expect(messages).toEqual([{ type: 'error', text: '登录状态已过期，请重新登录', duration: undefined }])
    expect(window.location.hash).toBe('#/login')
  })

  it('warns while the bridge is missing and never calls anything', async () => {
    await expect(bridgeRequest({ url: '/a' })).rejects.toThrow('应用正在初始化，请稍候...')
    expect(messages).toEqual([{ type: 'warning', text: '应用正在初始化，请稍候...', duration: undefined }])
  })

  it.each([
    ['a failing call', () => { throw new Error('boom') }],
    ['an answer that is no JSON', () => 'not json'],
    ['the empty answer text', () => ''],
    ['a JSON answer that is no object', () => 'null']
  ])('%s shows "接口调用异常" for 5 seconds and rejects', async (_, answer) => {
    installBridge(answer)
    await expect(bridgeRequest({ url: '/a' })).rejects.toBeTruthy()
    expect(messages).toEqual([{ type: 'error', text: '接口调用异常', duration: 5000 }])
    expect(console.error).toHaveBeenCalledWith('ApiCall error:', expect.anything())
  })
})

describe('permission query before a guarded action', async () => {
  const { checkActionPermission } = await import('@/utils/permission')
  it.each([
    [{ code: 200, msg: '成功', data: true }, true, []],
    [{ code: 200, msg: '成功', data: false }, false, ['您没有权限操作该功能！请联系管理员进行授权。']],
    [{ code: 200, msg: '成功', data: 'true' }, false, ['您没有权限操作该功能！请联系管理员进行授权。']],
    [{ code: 500, msg: '用户未登录' }, false, ['用户未登录', '获取权限失败，请稍后重试！']]
  ])('answer %j lets the action go on: %s', async (answer, allowed, texts) => {
    const { calls } = installBridge(() => answer)
    expect(await checkActionPermission('system:role:export')).toBe(allowed)
    expect(calls).toEqual([{ route: 'GET:/common/getMenuRoleByUserId', body: '{"roleStr":"system:role:export"}' }])
    expect(messages.map((m) => m.text)).toEqual(texts)
  })
})

import { describe, it, expect, vi, beforeEach, afterEach } from 'vitest'

const messages = []
vi.mock('element-plus', () => {
  const ElMessage = vi.fn((opts) => messages.push({ type: opts.type, text: opts.message }))
  for (const type of ['error', 'warning', 'success', 'info']) ElMessage[type] = vi.fn((text) => messages.push({ type, text }))
  return { ElMessage }
})
const saved = []
vi.mock('file-saver', () => ({
  saveAs: vi.fn(async (blob, name) => saved.push({ name, type: blob.type, bytes: new Uint8Array(await blob.arrayBuffer()) }))
}))

const { default: download, xlsxFileName, exportPath } = await import('@/utils/download')
const { installBridge, removeBridge } = await import('./fakeBridge')

const bytes = [0x50, 0x4b, 0x03, 0x04, 0xff]
const base64 = btoa(String.fromCharCode(...bytes))

beforeEach(() => {
  messages.length = 0
  saved.length = 0
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  removeBridge()
  vi.restoreAllMocks()
})

describe('download names and paths', () => {
  it.each([
    ['role_1700000000000.xlsx', 'role_1700000000000.xlsx'],
    ['user.xls', 'user.xlsx'],
    ['a.b.csv', 'a.b.xlsx'],
    ['noextension', 'noextension']
  ])('%s is saved as %s', (given, expected) => {
    expect(xlsxFileName(given)).toBe(expected)
  })

  it.each([
    ['/api/system/user/export', '/system/user/export'],
    ['/system/role/export', '/system/role/export'],
    ['/api', '']
  ])('%s calls the path %s', (url, path) => {
    expect(exportPath(url)).toBe(path)
  })
})

describe('download', () => {
  it('saves the decoded workbook and says so', async () => {
    const { calls } = installBridge(() => ({ code: 200, msg: '操作成功', data: base64 }))
    await download('/api/system/user/export', { selections: 'all' }, 'user_1.xls')
    await vi.waitFor(() => expect(saved).toHaveLength(1))
    expect(calls).toEqual([{ route: 'GET:/system/user/export', body: '{"selections":"all"}' }])
    expect(saved[0].name).toBe('user_1.xlsx')
    expect(saved[0].type).toBe('application/vnd.openxmlformats-officedocument.spreadsheetml.sheet')
    expect([...saved[0].bytes]).toEqual(bytes)
    expect(messages).toEqual([{ type: 'success', text: '导出成功' }])
  })

  it('sends the empty body without params', async () => {
    const { calls } = installBridge(() => ({ code: 200, data: base64 }))
    await download('/system/role/export', undefined, 'r.xlsx')
    expect(calls[0]).toEqual({ route: 'GET:/system/role/export', body: '' })
  })

  it.each([
    ['a failure code with its message', { code: 500, msg: '导出失败: disk' }, { type: 'error', text: '导出失败: disk' }],
    ['a failure code without message', { code: 403 }, { type: 'error', text: '导出失败' }],
    ['a 401 answer (stays on the page)', { code: 401, msg: '' }, { type: 'error', text: '导出失败' }],
    ['an answer without data', { code: 200, msg: '成功' }, { type: 'warning', text: '没有可导出的数据' }],
    ['bad Base64', { code: 200, data: '***' }, { type: 'error', text: '导出失败' }],
    ['an answer that is no JSON', 'oops', { type: 'error', text: '导出失败' }]
  ])('%s saves nothing and shows one message', async (_, answer, message) => {
    installBridge(() => answer)
    await expect(download('/api/x/export', {}, 'x.xlsx')).resolves.toBeUndefined()
    expect(saved).toEqual([])
    expect(messages).toEqual([message])
    expect(window.location.hash).not.toBe('#/login')
  })

  it('never rejects while the bridge is missing', async () => {
    await expect(download('/api/x/export', {}, 'x.xlsx')).resolves.toBeUndefined()
    expect(messages).toEqual([{ type: 'error', text: '导出失败' }])
    expect(console.error).toHaveBeenCalledWith('download error:', expect.anything())
  })
})

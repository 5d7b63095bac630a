import { vi } from 'vitest'

// A stand-in for the shell's bridge: `answer(route, body)` gives the answer
// object (or a text, sent as is; or throws to make the call fail).
export function installBridge(answer) {
  const calls = []
  const bridge = {
    ApiCall: vi.fn(async (route, body) => {
      calls.push({ route, body })
      const result = await answer(route, body)
      return typeof result === 'string' ? result : JSON.stringify(result)
    }),
    QuitApp: vi.fn(async () => {}),
    SetInMainPage: vi.fn(async () => {}),
    OpenHelpPdf: vi.fn(async () => JSON.stringify({ code: 200, msg: '操作成功' })),
    on: vi.fn(),
    off: vi.fn()
  }
  window.corvexBridge = bridge
  return { bridge, calls }
}

export function removeBridge() {
  delete window.corvexBridge
}

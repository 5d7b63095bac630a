// Runs before every page script. It watches the moment the shell (the test
// host's bridge script, or the fake below) assigns window.corvexBridge, keeps
// the page's event callbacks so a test can deliver "window:close-requested",
// and can hold the bridge back to show the page as it is during start-up.
(() => {
  const opts = window.__e2eOptions || {}
  const listeners = {}
  window.__e2eListeners = listeners
  window.__e2eEmit = (name, payload) => (listeners[name] || []).forEach((cb) => cb(payload))
  let bridge
  function wrap(b) {
    if (!b || typeof b !== 'object') return b
    const on = b.on
    const off = b.off
    const wrappedOn = function (name, cb) {
      ;(listeners[name] = listeners[name] || []).push(cb)
      return typeof on === 'function' ? on.apply(b, arguments) : undefined
    }
    const wrappedOff = function (name) {
      delete listeners[name]
      return typeof off === 'function' ? off.apply(b, arguments) : undefined
    }
    try {
      b.on = wrappedOn
      b.off = wrappedOff
      if (b.on === wrappedOn) return b
    } catch {
      // a frozen bridge: fall through to a copy
    }
    const copy = {}
    for (const key of ['ApiCall', 'QuitApp', 'SetInMainPage', 'OpenHelpPdf']) {
      if (typeof b[key] === 'function') copy[key] = b[key].bind(b)
    }
    copy.on = wrappedOn
    copy.off = wrappedOff
    return copy
  }
  Object.defineProperty(window, 'corvexBridge', {
    configurable: true,
    get: () => bridge,
    set: (value) => {
      if (!opts.withoutBridge) bridge = wrap(value)
    }
  })
})()

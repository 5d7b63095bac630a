// Stands in for the test host's bridge script when no test host is given: the
// same contract over the same /bridge/* requests, which the runner answers.
(() => {
  async function post(name, args) {
    const res = await fetch('/bridge/' + name, { method: 'POST', body: JSON.stringify(args) })
    return res.text()
  }
  const events = {}
  window.corvexBridge = {
    ApiCall: (route, body) => post('ApiCall', [route, body]),
    QuitApp: async () => {
      await post('QuitApp', [])
    },
    SetInMainPage: async (flag) => {
      await post('SetInMainPage', [flag])
    },
    OpenHelpPdf: () => post('OpenHelpPdf', []),
    on: (name, cb, count) => {
      ;(events[name] = events[name] || []).push({ cb, count })
    },
    off: (name) => {
      delete events[name]
    }
  }
})()

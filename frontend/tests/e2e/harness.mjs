import { spawn } from 'node:child_process'
import { createInterface } from 'node:readline'
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'
import { homeAnswers, makeBackend } from './backend.mjs'
import { runPython } from './session.mjs'

const here = dirname(fileURLToPath(import.meta.url))
export const frontendDir = join(here, '..', '..')
export const resultsDir = join(frontendDir, 'test-results')
const trapScript = readFileSync(join(here, 'bridgeTrap.js'), 'utf8')
const fakeScript = readFileSync(join(here, 'fakeBridge.js'), 'utf8')

// The instant at which a wall-clock text "YYYY-MM-DD hh:mm:ss" falls in a time zone.
export function zonedInstant(text, timeZone) {
  const m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(text)
  if (!m) throw new Error('not a local time: ' + text)
  const wall = Date.UTC(+m[1], m[2] - 1, +m[3], +m[4], +m[5], +m[6])
  const parts = new Intl.DateTimeFormat('en-US', {
    timeZone,
    hourCycle: 'h23',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit'
  })
  const offsetAt = (ms) => {
    const p = Object.fromEntries(parts.formatToParts(new Date(ms)).map((x) => [x.type, x.value]))
    return Date.UTC(+p.year, p.month - 1, +p.day, +p.hour, +p.minute, +p.second) - ms
  }
  // twice, for the rare wall time next to a change of offset
  let instant = wall - offsetAt(wall)
  instant = wall - offsetAt(instant)
  return instant
}

// A copy of the run's app folder (its database as the flows so far left it),
// for a flow that needs a test host of its own; removed with that host.
function copyAppFolder() {
  const appDir = process.env.TESTHOST_APP_DIR
  const copy = mkdtempSync(join(tmpdir(), 'corvex-flow-app-'))
  cpSync(appDir, copy, { recursive: true })
  return copy
}

// The weather settings of an app folder; the panel off unless a flow names local mocks.
export function writeWeatherSettings(appDir, text = 'enabled: false\n') {
  writeFileSync(join(appDir, 'weather.yaml'), text)
}

// Every app folder a test host runs on: no weather asked outside, and no
// warning about the logs' size, which the flows' logins and writes would soon
// raise on every first dashboard (the dashboard's own flow turns it on again).
function prepareAppFolder(appDir) {
  writeWeatherSettings(appDir)
  runPython(
    `
import sqlite3, sys
db = sqlite3.connect(sys.stdin.read())
db.execute('UPDATE baseset SET is_reminder_loginfo = 0, is_reminder_operinfo = 0')
db.commit()
`,
    join(appDir, 'corvexarc.db')
  )
}

// Starts the test host program on an application folder (its database is
// DIR/corvexarc.db) and answers its address and how to stop it. The folder
// is prepared first, then given to prepare(appDir) (a flow's fixture).
export async function startTestHost(bin, appDir, extraArgs = [], { env = process.env, prepare = null } = {}) {
  prepareAppFolder(appDir)
  if (prepare) await prepare(appDir)
  const startedAt = Date.now()
  const child = spawn(bin, ['--app-dir', appDir, '--port', '0', ...extraArgs], { stdio: ['ignore', 'pipe', 'inherit'], env })
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('testhost printed no address within 30 s')), 30000)
    child.once('error', reject)
    child.once('exit', (code) => reject(new Error('testhost exited early with ' + code)))
    createInterface({ input: child.stdout }).once('line', (line) => {
      clearTimeout(timer)
      resolve(line.trim())
    })
  })
  child.stdout.resume()
  const ended = new Promise((resolve) => {
    if (child.exitCode !== null) return resolve()
    child.removeAllListeners('exit')
    child.once('exit', () => resolve())
  })
  return {
    mode: 'testhost',
    url: url.endsWith('/') ? url : url + '/',
    appDir,
    startedAt,
    stop: async () => {
      if (child.exitCode !== null) return
      child.kill('SIGTERM')
      const timer = setTimeout(() => child.exitCode === null && child.kill('SIGKILL'), 5000)
      await ended
      clearTimeout(timer)
    }
  }
}

// The real test host when TESTHOST_BIN is set, else the built page over vite
// preview with a fake bridge that the runner answers. A clock {now, timeZone}
// starts the host's clock at that local time in that zone (testhost --now and
// TZ), on a copy of the app folder; the pages opened on it share that clock,
// and `restartAt(now)` starts the host again on that folder at another time.
// prepare(appDir) readies such a copy (a flow's fixture) before the host starts.
export async function startServer({ clock = null, prepare = null } = {}) {
  const bin = process.env.TESTHOST_BIN
  if (bin) {
    if (!process.env.TESTHOST_APP_DIR) throw new Error('TESTHOST_APP_DIR must name the app folder for ' + bin)
    const own = clock || prepare
    const appDir = own ? copyAppFolder() : process.env.TESTHOST_APP_DIR
    const env = clock ? { ...process.env, TZ: clock.timeZone } : process.env
    let running = clock
    let host = await startTestHost(bin, appDir, clock ? ['--now', clock.now] : [], { env, prepare })
    const server = {
      ...host,
      clock,
      // the host's clock now, in milliseconds since the epoch
      clockNow: () => zonedInstant(running.now, running.timeZone) + (Date.now() - host.startedAt),
      appDir,
      restartAt: async (now) => {
        if (!clock) throw new Error('only a host on its own clock starts again')
        await host.stop()
        running = { ...clock, now }
        host = await startTestHost(bin, appDir, ['--now', now], { env })
        server.url = host.url
      },
      stop: async () => {
        await host.stop()
        if (own) rmSync(appDir, { recursive: true, force: true })
      }
    }
    return server
  }
  if (clock || prepare) throw new Error('a flow with its own clock or app folder needs the test host')
  const { preview } = await import('vite')
  const server = await preview({
    root: frontendDir,
    logLevel: 'silent',
    preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false }
  })
  const address = server.httpServer.address()
  return {
    mode: 'fake',
    url: `http://127.0.0.1:${address.port}/`,
    stop: () => new Promise((resolve) => server.httpServer.close(() => resolve()))
  }
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_BIN || '/usr/bin/chromium',
    headless: true,
    // Playwright adds --headless, --no-sandbox and a fresh --user-data-dir itself
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync']
  })
}

// One fresh browser context per test: its own storage, bridge and back end.
export async function openPage(browser, server, testOpts = {}) {
  const { withoutBridge = false, user = null, overrides = {}, viewport = { width: 1280, height: 800 }, answerAll = false } = testOpts
  // a server with a clock gives its pages the same zone and, once they open, the same time
  const context = await browser.newContext({ viewport, ...(server.clock ? { timezoneId: server.clock.timeZone } : {}) })
  if (server.clock) await context.clock.install({ time: server.clockNow() })
  const backend = makeBackend({ user, overrides })
  const interceptAll = server.mode === 'fake' || answerAll
  // with a real test host only the routes the page needs a user for are faked
  const intercepted = new Set(['GET:/getInfo', 'GET:/getRouters', 'POST:/logout', ...Object.keys(homeAnswers), ...Object.keys(overrides)])
  const fakeAuth = server.mode === 'fake' || !!user || testOpts.fakeAuth

  await context.addInitScript({ content: `window.__e2eOptions = ${JSON.stringify({ withoutBridge })};` })
  await context.addInitScript({ content: trapScript })
  if (server.mode === 'fake') await context.addInitScript({ content: fakeScript })

  await context.route('**/bridge/**', async (route) => {
    const request = route.request()
    const name = new URL(request.url()).pathname.split('/').pop()
    let args = []
    try {
      args = JSON.parse(request.postData() || '[]')
    } catch {
      args = []
    }
    const text = (body) => route.fulfill({ status: 200, contentType: 'text/plain; charset=utf-8', body })
    if (name === 'ApiCall') {
      const [routeText = '', bodyText = ''] = args
      backend.state.calls.push({ route: routeText, body: bodyText })
      if (interceptAll || (fakeAuth && intercepted.has(routeText))) {
        if (routeText === '') return text('')
        return text(JSON.stringify(backend.answer(routeText, bodyText)))
      }
      return route.continue()
    }
    if (name === 'SetInMainPage') {
      backend.state.mainPage.push(args[0])
      return server.mode === 'fake' ? text('') : route.continue()
    }
    // never let a test quit the host or start a desktop opener
    if (name === 'QuitApp') {
      backend.state.quit++
      return text('')
    }
    if (name === 'OpenHelpPdf') return text(JSON.stringify(backend.state.helpAnswer))
    return route.continue()
  })

  const page = await context.newPage()
  // errors and warnings alike: a screen that warns fails its flow
  const consoleErrors = []
  page.on('console', (msg) => {
    if (msg.type() === 'error') consoleErrors.push(msg.text())
    else if (msg.type() === 'warning') consoleErrors.push('warning: ' + msg.text())
  })
  page.on('pageerror', (err) => consoleErrors.push('pageerror: ' + err.message))
  mkdirSync(resultsDir, { recursive: true })
  return {
    context,
    page,
    backend,
    consoleErrors,
    // the host the page talks to (a flow on its own clock may start it again)
    server,
    goto: (hash = '') => page.goto(server.url + hash),
    // after the dialogs' and menus' transitions have settled
    screenshot: async (name) => {
      await page.waitForTimeout(400)
      await page.screenshot({ path: join(resultsDir, name + '.png') })
    },
    close: () => context.close()
  }
}

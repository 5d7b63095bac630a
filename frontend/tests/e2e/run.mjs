// End-to-end tests of the page shell in headless chromium.
// With TESTHOST_BIN (and TESTHOST_APP_DIR) they run against the real test host;
// without, against the built page over vite preview with a fake bridge.
import { fork } from 'node:child_process'
import { cpSync, existsSync, mkdtempSync, readdirSync, rmSync, unlinkSync } from 'node:fs'
import { availableParallelism, tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { startServer, launchBrowser, openPage, frontendDir, resultsDir } from './harness.mjs'
import { tests as shellTests } from './shell.e2e.mjs'

// The shell's tests, then every screen module's *.spec.mjs in name order. A
// file's flows run in their order on one test host, since a flow may build on
// what the one before it left; the files are shared out among workers.
const here = dirname(fileURLToPath(import.meta.url))
const files = [{ name: 'shell.e2e.mjs', tests: shellTests }]
for (const f of readdirSync(here).filter((n) => n.endsWith('.spec.mjs')).sort()) {
  files.push({ name: f, tests: (await import(pathToFileURL(join(here, f)).href)).tests })
}

const only = process.env.E2E_ONLY
const isWorker = process.env.E2E_WORKER === '1' && typeof process.send === 'function'
let server
let browser

// A fresh load up to the mounted login form, five times: when DOMContentLoaded
// ended and when the form was mounted (from the start of the navigation), and
// the page's own script and style bytes loaded by then. Medians.
async function measureFirstLoad() {
  const runs = []
  for (let i = 0; i < 5; i++) {
    const t = await openPage(browser, server)
    await t.page.addInitScript(() => {
      new MutationObserver((records, observer) => {
        if (!document.querySelector('.login-form')) return
        window.__loginMountedAt = performance.now()
        observer.disconnect()
      }).observe(document, { childList: true, subtree: true })
    })
    await t.goto()
    await t.page.waitForFunction(() => window.__loginMountedAt !== undefined)
    runs.push(
      await t.page.evaluate(() => {
        const loaded = performance
          .getEntriesByType('resource')
          .filter((r) => r.startTime <= window.__loginMountedAt && new URL(r.name).pathname.includes('/assets/'))
        const bytes = (ext) => loaded.filter((r) => new URL(r.name).pathname.endsWith(ext)).reduce((n, r) => n + r.decodedBodySize, 0)
        const nav = performance.getEntriesByType('navigation')[0]
        const dcl = nav.domContentLoadedEventEnd
        const mounted = window.__loginMountedAt
        return { dcl, mounted, after: mounted - dcl, script: bytes('.js'), style: bytes('.css') }
      })
    )
    await t.close()
  }
  const median = (key) => runs.map((r) => r[key]).sort((a, b) => a - b)[Math.floor(runs.length / 2)]
  const kb = (n) => (n / 1024).toFixed(0) + ' KB'
  return (
    `DOMContentLoaded ${Math.round(median('dcl'))} ms, login form mounted ${Math.round(median('mounted'))} ms ` +
    `(${Math.round(median('after'))} ms after DOMContentLoaded); loaded by then: script ${kb(median('script'))}, styles ${kb(median('style'))}`
  )
}


// Runs one file's flows on the server and browser given; answers its counts
// and the lines it would print.
async function runFile(file) {
  const lines = []
  let passed = 0
  let failed = 0
  for (const [name, opts, body] of file.tests) {
    if (only && !name.includes(only)) continue
    // flows through the real program's routes cannot run over the fake bridge
    if (opts.testhostOnly && server.mode !== 'testhost') {
      lines.push('  - ' + name + ' (needs the test host)')
      continue
    }
    // A flow that fails is tried once more on a fresh page, so a moment of
    // machine load does not fail the run; a second failure counts.
    for (let attempt = 1; attempt <= 2; attempt++) {
      // a flow on its own clock or app folder gets a test host of its own
      // the host and the page are made inside the attempt, so a page that
      // could not be opened counts as that attempt's failure
      let host = server
      let t = null
      try {
        if (opts.clock || opts.appFolder) host = await startServer({ clock: opts.clock, prepare: opts.appFolder })
        t = await openPage(browser, host, opts)
        await body(t)
        if (!opts.allowConsoleErrors && t.consoleErrors.length) {
          throw new Error('console errors: ' + JSON.stringify(t.consoleErrors))
        }
        passed++
        lines.push('  ✓ ' + name + (attempt > 1 ? ' (on the second try)' : ''))
        break
      } catch (e) {
        const why = String(e && e.stack ? e.stack : e).split('\n').slice(0, 6).join('\n      ')
        if (t) await t.screenshot('FAILED-' + (attempt > 1 ? '2-' : '1-') + name.replace(/[^\w一-龥]+/g, '_').slice(0, 60)).catch(() => {})
        if (attempt === 2) {
          failed++
          lines.push('  ✗ ' + name + '\n      ' + why)
        } else {
          lines.push('  ↻ ' + name + ' failed once, trying again\n      ' + why)
        }
      } finally {
        if (t) await t.close()
        if (host !== server) await host.stop()
      }
    }
  }
  return { passed, failed, lines }
}

const wanted = files.filter((f) => f.tests.some(([name]) => !only || name.includes(only)))

// A worker: its own test host on its own copy of the app folder and its own
// browser; it runs the files it is sent and reports each when it ends.
if (isWorker) {
  try {
    server = await startServer()
    browser = await launchBrowser()
    process.on('message', async (m) => {
      if (m.file === undefined) {
        await browser.close().catch(() => {})
        await server.stop().catch(() => {})
        process.exit(0)
      }
      const started = Date.now()
      const result = await runFile(files.find((f) => f.name === m.file))
      process.send({ file: m.file, seconds: Math.round((Date.now() - started) / 1000), ...result })
    })
    process.send({ ready: true })
  } catch (e) {
    console.log('  ✗ e2e worker setup: ' + (e && e.stack ? e.stack : e))
    process.exit(1)
  }
} else {
  let passed = 0
  let failed = 0
  const began = Date.now()
  try {
    if (!process.env.TESTHOST_BIN && !existsSync(join(frontendDir, 'dist', 'index.html'))) {
      throw new Error('no built page in dist/: run "npm run build" first')
    }
    if (existsSync(resultsDir)) {
      for (const f of readdirSync(resultsDir)) if (f.startsWith('FAILED-')) unlinkSync(join(resultsDir, f))
    }
    // Over the fake bridge everything runs here; with the test host the files
    // go to workers (E2E_WORKERS, by default a third of the cores, at most 4).
    const workers = process.env.TESTHOST_BIN
      ? Math.max(1, Math.min(wanted.length, Number(process.env.E2E_WORKERS) || Math.min(4, Math.floor(availableParallelism() / 3))))
      : 0
    if (workers === 0) {
      server = await startServer()
      browser = await launchBrowser()
      console.log(`e2e against vite preview with the fake bridge at ${server.url}`)
      for (const file of wanted) {
        const r = await runFile(file)
        passed += r.passed
        failed += r.failed
        for (const line of r.lines) console.log(line)
      }
    } else {
      console.log(`e2e against the test host, ${workers} workers`)
      ;({ passed, failed } = await runWorkers(workers))
    }
    // E2E_ONLY=first-load measures alone; measured once the flows are done,
    // on a quiet machine
    if (!only || only === 'first-load') {
      if (!server) {
        server = await startServer()
        browser = await launchBrowser()
      }
      console.log(`first load of the login page (median of 5): ${await measureFirstLoad()}`)
    }
  } catch (e) {
    failed++
    console.log('  ✗ e2e setup: ' + (e && e.stack ? e.stack : e))
  } finally {
    if (browser) await browser.close().catch(() => {})
    if (server) await server.stop().catch(() => {})
  }
  console.log(`${passed} passed, ${failed} failed (${Math.round((Date.now() - began) / 1000)} s)`)
  process.exit(failed ? 1 : 0)
}

// Shares the files out among forked workers, each on a fresh copy of the app
// folder, as workers come free; prints each file's lines when it ends. A
// worker that dies fails the file it held.
async function runWorkers(count) {
  // the files of more flows first, so that no long one starts last
  const queue = [...wanted].sort((a, b) => b.tests.length - a.tests.length)
  let passed = 0
  let failed = 0
  const folders = []
  try {
    await Promise.all(
      Array.from({ length: count }, () => {
        const appDir = mkdtempSync(join(tmpdir(), 'corvex-e2e-worker-'))
        folders.push(appDir)
        cpSync(process.env.TESTHOST_APP_DIR, appDir, { recursive: true })
        const child = fork(fileURLToPath(import.meta.url), [], {
          env: { ...process.env, E2E_WORKER: '1', TESTHOST_APP_DIR: appDir }
        })
        let holding = null
        const next = () => {
          holding = queue.shift() || null
          child.send({ file: holding ? holding.name : undefined })
        }
        return new Promise((resolve) => {
          child.on('message', (m) => {
            if (m.file !== undefined) {
              passed += m.passed
              failed += m.failed
              console.log(`${m.file} (${m.seconds} s)`)
              for (const line of m.lines) console.log(line)
            }
            next()
          })
          child.on('exit', (code) => {
            if (holding) {
              failed += holding.tests.filter(([name]) => !only || name.includes(only)).length
              console.log(`  ✗ ${holding.name}: its worker ended with ${code} while running it`)
            } else if (code !== 0) {
              failed++
              console.log(`  ✗ an e2e worker ended with ${code}`)
            }
            resolve()
          })
        })
      })
    )
    for (const file of queue) {
      failed += file.tests.filter(([name]) => !only || name.includes(only)).length
      console.log(`  ✗ ${file.name}: no worker was left to run it`)
    }
  } finally {
    for (const f of folders) rmSync(f, { recursive: true, force: true })
  }
  return { passed, failed }
}

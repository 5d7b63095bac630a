// End-to-end tests of the page shell in headless chromium.
// With TESTHOST_BIN (and TESTHOST_APP_DIR) they run against the real test host;
// without, against the built page over vite preview with a fake bridge.
import { existsSync, readdirSync, unlinkSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { startServer, launchBrowser, openPage, frontendDir, resultsDir } from './harness.mjs'
import { tests as shellTests } from './shell.e2e.mjs'

// The shell's tests, then every screen module's *.spec.mjs in name order.
const here = dirname(fileURLToPath(import.meta.url))
const tests = [...shellTests]
for (const f of readdirSync(here).filter((n) => n.endsWith('.spec.mjs')).sort()) {
  tests.push(...(await import(pathToFileURL(join(here, f)).href)).tests)
}

const only = process.env.E2E_ONLY
let passed = 0
let failed = 0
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

try {
  if (!process.env.TESTHOST_BIN && !existsSync(join(frontendDir, 'dist', 'index.html'))) {
    throw new Error('no built page in dist/: run "npm run build" first')
  }
  if (existsSync(resultsDir)) {
    for (const f of readdirSync(resultsDir)) if (f.startsWith('FAILED-')) unlinkSync(join(resultsDir, f))
  }
  server = await startServer()
  browser = await launchBrowser()
  console.log(`e2e against ${server.mode === 'testhost' ? 'the test host' : 'vite preview with the fake bridge'} at ${server.url}`)
  for (const [name, opts, body] of tests) {
    if (only && !name.includes(only)) continue
    // flows through the real program's routes cannot run over the fake bridge
    if (opts.testhostOnly && server.mode !== 'testhost') {
      console.log('  - ' + name + ' (needs the test host)')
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
        console.log('  ✓ ' + name + (attempt > 1 ? ' (on the second try)' : ''))
        break
      } catch (e) {
        const why = String(e && e.stack ? e.stack : e).split('\n').slice(0, 6).join('\n      ')
        if (t) await t.screenshot('FAILED-' + (attempt > 1 ? '2-' : '1-') + name.replace(/[^\w一-龥]+/g, '_').slice(0, 60)).catch(() => {})
        if (attempt === 2) {
          failed++
          console.log('  ✗ ' + name + '\n      ' + why)
        } else {
          console.log('  ↻ ' + name + ' failed once, trying again\n      ' + why)
        }
      } finally {
        if (t) await t.close()
        if (host !== server) await host.stop()
      }
    }
  }
  // E2E_ONLY=first-load measures alone
  if (!only || only === 'first-load') console.log(`first load of the login page (median of 5): ${await measureFirstLoad()}`)
} catch (e) {
  failed++
  console.log('  ✗ e2e setup: ' + (e && e.stack ? e.stack : e))
} finally {
  if (browser) await browser.close().catch(() => {})
  if (server) await server.stop().catch(() => {})
}

console.log(`${passed} passed, ${failed} failed`)
process.exit(failed ? 1 : 0)

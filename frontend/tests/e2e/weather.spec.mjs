// The dashboard's weather panel against mocks of its outside services on
// 127.0.0.1, named by the flow's own weather.yaml: the program signs the
// token, the page asks the services in order and falls back as it must.
import assert from 'node:assert/strict'
import { begin } from './session.mjs'
import { writeWeatherSettings } from './harness.mjs'
import { office, writeOffice } from './dashboard-support.mjs'
import { startWeatherMock } from './weather-mock.mjs'

let mock = null

// The office, its weather settings naming a fresh mock.
const withMock = (settings = (m) => m.settings) => ({
  ...office(),
  appFolder: async (dir) => {
    mock = await startWeatherMock()
    writeOffice(dir)
    writeWeatherSettings(dir, settings(mock))
  }
})

const located = { location: { body: { city: '南宁市', loc: '22.82,108.37' } } }
const qweather = (now, code = '200') => ({ qweather: { body: { code, now } } })

// Opens the dashboard anew and waits for the welcome line to settle. (The
// flows log in on another screen, so that no dashboard asks before the
// first scenario is set.)
async function welcome(t, answers) {
  mock.play(answers)
  await t.goto('#/user/profile')
  await t.page.waitForFunction(() => !document.querySelector('.dashboard'))
  await t.goto('#/index')
  const line = t.page.locator('.welcome-line')
  await line.waitFor()
  await t.page.waitForFunction(() => !document.querySelector('.welcome-line').textContent.includes('正在获取天气信息...'), null, { timeout: 15000 })
  return {
    text: (await line.textContent()).trim(),
    icon: await line.locator('.weather-icon').evaluateAll((els) => els.flatMap((e) => [...e.classList]).find((c) => c.startsWith('weather-') && c !== 'weather-icon') || null),
    asked: mock.requests.map((r) => (r.preflight ? 'preflight ' + r.service : r.service))
  }
}

async function withTheMock(body) {
  try {
    await body()
  } finally {
    await mock.stop()
  }
}

export const tests = [
  [
    'weather: a signed token asked after the place, the weather of 和风天气 with its icon, else Open-Meteo',
    withMock(),
    (t) =>
      withTheMock(async () => {
        const calls = await begin(t, { hash: '#/user/profile' })
        const now = Math.floor(t.server.clockNow() / 1000)
        calls.length = 0

        const storm = await welcome(t, { ...located, ...qweather({ temp: '25.8', icon: '302', text: '雷阵雨' }) })
        assert.equal(storm.text, '雷阵雨，25°C，祝您工作愉快！')
        assert.equal(storm.icon, 'weather-Lightning')
        // (the browser's preflight is answered by the test harness, which watches the page's requests)
        assert.deepEqual(storm.asked, ['location', 'location', 'qweather'])
        const asked = mock.requests.at(-1)
        assert.deepEqual(asked.query, { location: '108.37,22.82', lang: 'zh' })
        // one token, asked once the place was known, verifying with the key's public half
        const tokenCalls = calls.filter((c) => c.route === 'GET:/rsda/baseinfo/weatherToken')
        assert.equal(tokenCalls.length, 1)
        assert.ok(calls.findIndex((c) => c.route === 'GET:/rsda/baseinfo/weatherConfig') < calls.indexOf(tokenCalls[0]))
        const { header, claims, verified } = asked.token
        assert.ok(verified, 'the token verifies')
        assert.deepEqual(header, { alg: 'EdDSA', kid: 'ABCDE12345' })
        assert.equal(claims.sub, 'PROJ123456')
        assert.equal(claims.exp, claims.iat + 540)
        assert.ok(Math.abs(claims.iat - now) < 120, 'iat on the program clock: ' + claims.iat + ' vs ' + now)
        await t.screenshot('weather-lightning')

        const odd = await welcome(t, { ...located, ...qweather({ temp: '18', icon: '888', text: '怪天气' }) })
        assert.equal(odd.text, '怪天气，18°C，祝您工作愉快！')
        assert.equal(odd.icon, 'weather-Sunny')

        const refused = await welcome(t, { ...located, ...qweather(null, '401'), forecast: { body: { current: { temperature_2m: 21.6, weather_code: 61 } } } })
        assert.equal(refused.text, '小雨，22°C，祝您工作愉快！')
        assert.equal(refused.icon, 'weather-Drizzling')
        assert.deepEqual(refused.asked.slice(-2), ['qweather', 'forecast'])
        assert.deepEqual(mock.requests.at(-1).query, { latitude: '22.82', longitude: '108.37', current: 'temperature_2m,weather_code', timezone: 'auto' })
      })
  ],
  [
    'weather: a city without coordinates is geocoded; an unknown place and a silent service end on the clock',
    withMock(),
    (t) =>
      withTheMock(async () => {
        await begin(t, { hash: '#/user/profile' })
        const geocoded = await welcome(t, {
          location: { body: { city: '广西壮族自治区南宁市' } },
          geocoding: { body: { results: [{ latitude: 22.8, longitude: 108.3 }] } },
          ...qweather({ temp: '30', icon: '100', text: '晴' })
        })
        assert.equal(geocoded.text, '晴，30°C，祝您工作愉快！')
        const search = mock.requests.find((r) => r.service === 'geocoding')
        assert.deepEqual(search.query, { name: '广西南宁', count: '1', language: 'zh', format: 'json' })
        assert.deepEqual(mock.requests.at(-1).query.location, '108.3,22.8')

        const unknown = await welcome(t, { location: { body: { city: '未知地址' } } })
        assert.match(unknown.text, /^上午 10:\d\d:\d\d ，祝您工作愉快！$/)
        assert.deepEqual(unknown.asked, ['location', 'location'])

        // no answer at all: two location time-outs of 5 s, then the clock; the cards came long before
        const started = Date.now()
        const silent = await welcome(t, { location: 'hang' })
        const took = Date.now() - started
        assert.match(silent.text, /^上午 10:\d\d:\d\d ，祝您工作愉快！$/)
        assert.ok(took > 9000 && took < 12500, 'ended after ' + took + ' ms')
        assert.equal((await t.page.locator('.stat-staffTotal .stat-value').textContent()).trim(), '13')
      })
  ],
  [
    'weather: with the panel turned off no mock is asked',
    withMock((m) => 'enabled: false\n' + m.settings),
    (t) =>
      withTheMock(async () => {
        await begin(t, { hash: '#/user/profile' })
        const off = await welcome(t, located)
        assert.match(off.text, /^上午 10:\d\d:\d\d ，祝您工作愉快！$/)
        await t.page.waitForTimeout(500)
        assert.deepEqual(mock.requests, [])
      })
  ]
]

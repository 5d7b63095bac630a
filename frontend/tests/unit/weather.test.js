import { afterEach, beforeEach, describe, it, expect, vi } from 'vitest'
import { loadWeather, weatherLine } from '@/views/home/weather'

const config = {
  enabled: true,
  ipLocationUrl: 'https://ip.test/json',
  geocodingHost: 'https://geo.test',
  forecastHost: 'https://forecast.test',
  apiHost: 'https://qweather.test'
}
const token = 'header.claims.signature'

// A fetch answering by address prefix; every request is noted in order,
// together with the token reads.
function world(answers) {
  const log = []
  const fetchFn = vi.fn((url, options = {}) => {
    log.push({ url, headers: options.headers })
    const prefix = Object.keys(answers).find((p) => url.startsWith(p))
    const answer = prefix ? answers[prefix] : { status: 404, body: {} }
    if (answer === 'hang') {
      return new Promise((resolve, reject) => {
        options.signal?.addEventListener('abort', () => reject(options.signal.reason))
      })
    }
    if (answer instanceof Error) return Promise.reject(answer)
    const { status = 200, body } = typeof answer === 'function' ? answer() : answer
    return Promise.resolve({ status, ok: status >= 200 && status < 300, json: () => Promise.resolve(body) })
  })
  const getToken = vi.fn(async () => {
    log.push({ token: true })
    return token
  })
  return { log, fetchFn, getToken, run: (over = {}) => loadWeather({ readConfig: async () => config, getToken, fetchFn, ...over }) }
}

const located = { body: { city: '南宁市', loc: '22.8170,108.3665' } }
const qweatherNow = (now, code = '200') => ({ body: { code, now } })
const openMeteo = (current) => ({ body: { current } })

let consoleLines
beforeEach(() => {
  consoleLines = []
  vi.spyOn(console, 'log').mockImplementation((...args) => consoleLines.push(args.map(String).join(' ')))
})
afterEach(() => {
  vi.restoreAllMocks()
  vi.useRealTimers()
})

describe('weather panel', () => {
  it('asks the token after the location and the weather with "lon,lat" and the token', async () => {
    const w = world({ 'https://ip.test': located, 'https://qweather.test': qweatherNow({ temp: '21.9', icon: '101', text: '多云' }) })
    expect(await w.run()).toEqual({ temperature: 21, description: '多云', icon: 'Cloudy' })
    expect(w.log.map((e) => (e.token ? 'token' : e.url))).toEqual([
      'https://ip.test/json',
      'https://ip.test/json',
      'token',
      'https://qweather.test/v7/weather/now?location=108.3665%2C22.817&lang=zh'
    ])
    expect(w.log[3].headers).toEqual({ Authorization: 'Bearer ' + token })
    expect(consoleLines).toEqual([])
  })

  it('geocodes a city without coordinates, the place words taken out', async () => {
    const w = world({
      'https://ip.test': { body: { city: '广西壮族自治区南宁市' } },
      'https://geo.test': { body: { results: [{ latitude: 22.8, longitude: 108.3 }] } },
      'https://qweather.test': qweatherNow({ temp: '30', icon: '302', text: '雷阵雨' })
    })
    expect(await w.run()).toEqual({ temperature: 30, description: '雷阵雨', icon: 'Lightning' })
    expect(w.log[2].url).toBe('https://geo.test/v1/search?name=' + encodeURIComponent('广西南宁') + '&count=1&language=zh&format=json')
    expect(w.log[4].url).toContain('location=108.3%2C22.8')
  })

  it.each([['未知地址'], ['内网地址'], ['']])('fails at once on the city %j, asking nothing further', async (city) => {
    const w = world({ 'https://ip.test': { body: { city, loc: '' } } })
    expect(await w.run()).toBeNull()
    expect(w.log.map((e) => e.url)).toEqual(['https://ip.test/json', 'https://ip.test/json'])
  })

  it('fails when the geocoding finds nothing', async () => {
    const w = world({ 'https://ip.test': { body: { city: '某地' } }, 'https://geo.test': { body: { results: [] } } })
    expect(await w.run()).toBeNull()
    expect(w.getToken).not.toHaveBeenCalled()
  })

  it.each([
    ['code 401', { 'https://qweather.test': qweatherNow(null, '401') }, ['和风天气API返回错误: code=401']],
    ['HTTP 403', { 'https://qweather.test': { status: 403, body: {} } }, ['和风天气API请求失败: HTTP 403']],
    ['an answer without now', { 'https://qweather.test': { body: { code: '200' } } }, []],
    ['a broken connection', { 'https://qweather.test': new TypeError('Failed to fetch') }, ['和风天气API调用异常: TypeError: Failed to fetch']]
  ])('falls back to Open-Meteo on %s', async (_, qweather, lines) => {
    const w = world({ 'https://ip.test': located, ...qweather, 'https://forecast.test': openMeteo({ temperature_2m: 21.6, weather_code: 3 }) })
    expect(await w.run()).toEqual({ temperature: 22, description: '阴天', icon: 'Cloudy' })
    expect(w.log.at(-1).url).toBe(
      'https://forecast.test/v1/forecast?latitude=22.817&longitude=108.3665&current=temperature_2m,weather_code&timezone=auto'
    )
    expect(consoleLines).toEqual(lines)
  })

  it.each([
    ['no token', async () => ''],
    ['a failed token call', async () => Promise.reject(new Error('接口调用异常'))]
  ])('writes the two token lines and falls back on %s', async (_, getToken) => {
    const w = world({ 'https://ip.test': located, 'https://forecast.test': openMeteo({ temperature_2m: -2.6, weather_code: 95 }) })
    expect(await w.run({ getToken })).toEqual({ temperature: -3, description: '雷暴', icon: 'Lightning' })
    expect(consoleLines[0]).toMatch(/^生成和风天气JWT失败: Error: /)
    expect(consoleLines[1]).toBe('和风天气JWT生成失败')
    expect(w.log.some((e) => e.url && e.url.startsWith('https://qweather.test'))).toBe(false)
  })

  it.each([
    ['302', '', { description: '雷阵雨', icon: 'Lightning' }],
    ['151', '', { description: '夜间晴', icon: 'MoonNight' }],
    ['777', '冰雹', { description: '冰雹', icon: 'Sunny' }],
    ['777', '', { description: '未知', icon: 'Sunny' }],
    ['', '', { description: '未知', icon: 'Sunny' }]
  ])('shows icon %j with text %j as %j', async (icon, text, shown) => {
    const w = world({ 'https://ip.test': located, 'https://qweather.test': qweatherNow({ temp: 'x', icon, text }) })
    expect(await w.run()).toEqual({ temperature: 0, ...shown })
  })

  it.each([
    ['an unknown code', { temperature_2m: 10.5, weather_code: 42 }, { temperature: 11, description: '未知', icon: 'Sunny' }],
    ['no values', {}, { temperature: 0, description: '晴', icon: 'Sunny' }]
  ])('reads Open-Meteo with %s', async (_, current, shown) => {
    const w = world({ 'https://ip.test': located, 'https://qweather.test': qweatherNow(null, '500'), 'https://forecast.test': openMeteo(current) })
    expect(await w.run()).toEqual(shown)
  })

  it('fails without a usable fallback answer', async () => {
    const w = world({ 'https://ip.test': located, 'https://qweather.test': qweatherNow(null, '500'), 'https://forecast.test': { body: {} } })
    expect(await w.run()).toBeNull()
    const broken = world({ 'https://ip.test': located, 'https://qweather.test': qweatherNow(null, '500'), 'https://forecast.test': new Error('offline') })
    expect(await broken.run()).toBeNull()
    expect(consoleLines.at(-1)).toBe('Open-Meteo天气查询失败: Error: offline')
  })

  it('asks nothing outside when the panel is off, and fails on a failed settings read', async () => {
    const w = world({})
    expect(await w.run({ readConfig: async () => ({ enabled: false }) })).toBeNull()
    expect(await w.run({ readConfig: async () => Promise.reject(new Error('接口调用异常')) })).toBeNull()
    expect(w.fetchFn).not.toHaveBeenCalled()
    expect(consoleLines).toEqual(['天气功能异常: Error: 接口调用异常'])
  })

  it('gives up on a location service that never answers after its two time-outs', async () => {
    vi.useFakeTimers()
    const w = world({ 'https://ip.test': 'hang' })
    let result = 'pending'
    w.run().then((r) => (result = r))
    await vi.advanceTimersByTimeAsync(4999)
    expect(result).toBe('pending')
    await vi.advanceTimersByTimeAsync(5001)
    expect(result).toBeNull()
    expect(w.log.length).toBe(2)
  })

  it('times the weather request out after 8 seconds', async () => {
    vi.useFakeTimers()
    const w = world({ 'https://ip.test': located, 'https://qweather.test': 'hang', 'https://forecast.test': openMeteo({ temperature_2m: 5, weather_code: 0 }) })
    let result = 'pending'
    w.run().then((r) => (result = r))
    await vi.advanceTimersByTimeAsync(7999)
    expect(result).toBe('pending')
    await vi.advanceTimersByTimeAsync(1)
    expect(result).toEqual({ temperature: 5, description: '晴', icon: 'Sunny' })
    expect(consoleLines[0]).toMatch(/^和风天气API调用异常: /)
  })

  it('never writes the token to the console', async () => {
    const w = world({ 'https://ip.test': located, 'https://qweather.test': { status: 401, body: {} }, 'https://forecast.test': { body: {} } })
    await w.run()
    expect(consoleLines.length).toBeGreaterThan(0)
    expect(consoleLines.some((l) => l.includes(token))).toBe(false)
  })

  it('reads as the welcome line', () => {
    expect(weatherLine({ description: '晴', temperature: 22 })).toBe(' 晴，22°C，祝您工作愉快！ ')
  })
})

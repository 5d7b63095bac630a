// The dashboard's weather: the machine's rough place from its public address,
// the current weather there from 和风天气 with a token the program signs, else
// from Open-Meteo. Every failure is told to the console only.

// 和风天气's condition codes (now.icon): description and icon.
const qweatherGroups = {
  Sunny: { 100: '晴', 150: '晴', 900: '热', 999: '未知' },
  MoonNight: { 151: '夜间晴', 152: '夜间少云', 153: '夜间晴间多云', 154: '夜间多云' },
  Cloudy: {
    101: '多云', 102: '少云', 103: '晴间多云', 104: '阴',
    400: '小雪', 401: '中雪', 402: '大雪', 403: '暴雪', 404: '雨夹雪', 405: '小雨转雪', 406: '中雨转雪', 407: '大雨转雪',
    408: '暴雨转雪', 409: '小到中雪', 410: '中到大雪', 411: '大到暴雪', 499: '雪',
    500: '薄雾', 501: '雾', 502: '霾', 503: '扬沙', 504: '浮尘', 507: '沙尘暴', 508: '强沙尘暴', 509: '浓雾', 510: '强浓雾',
    511: '中度霾', 512: '重度霾', 513: '严重霾', 514: '大雾', 515: '特强浓雾', 901: '冷'
  },
  Drizzling: {
    300: '阵雨', 301: '强阵雨', 305: '小雨', 306: '中雨', 307: '大雨', 308: '极端降雨', 309: '毛毛雨/细雨', 310: '暴雨',
    311: '大暴雨', 312: '特大暴雨', 313: '冻雨', 314: '小到中雨', 315: '中到大雨', 316: '大到暴雨', 317: '暴雨到大暴雨',
    318: '大暴雨到特大暴雨', 399: '雨'
  },
  Lightning: { 302: '雷阵雨', 303: '强雷阵雨', 304: '雷阵雨伴冰雹' }
}

function byCode(groups) {
  const table = {}
  for (const [icon, codes] of Object.entries(groups)) {
    for (const [code, text] of Object.entries(codes)) table[code] = { text, icon }
  }
  return table
}

export const qweatherCodes = byCode(qweatherGroups)

// Open-Meteo's WMO codes (current.weather_code).
export const wmoCodes = byCode({
  Sunny: { 0: '晴', 1: '大部晴朗' },
  Cloudy: { 2: '多云', 3: '阴天', 45: '雾', 48: '雾凇', 71: '小雪', 73: '中雪', 75: '大雪', 77: '雪粒', 85: '阵雪', 86: '大阵雪' },
  Drizzling: { 51: '小毛毛雨', 53: '中毛毛雨', 55: '大毛毛雨', 61: '小雨', 63: '中雨', 65: '大雨', 80: '阵雨', 81: '中阵雨', 82: '大阵雨' },
  Lightning: { 95: '雷暴', 96: '雷暴伴冰雹', 99: '强雷暴伴冰雹' }
})

const locationTimeout = 5000
const qweatherTimeout = 8000
const noPlace = ['内网地址', '未知地址']
const placeWords = /省|市|自治区|特别行政区|壮族|回族|维吾尔/g

// The JSON answer of a GET; a timeout aborts it.
async function getJson(fetchFn, url, { timeout = 0, headers } = {}) {
  const controller = timeout ? new AbortController() : null
  const timer = controller ? setTimeout(() => controller.abort(new Error('timeout after ' + timeout + ' ms')), timeout) : null
  try {
    const response = await fetchFn(url, { headers, signal: controller ? controller.signal : undefined })
    return { status: response.status, ok: response.ok, json: () => response.json() }
  } finally {
    if (timer) clearTimeout(timer)
  }
}

function coordinate(value) {
  const n = Number.parseFloat(value)
  return Number.isFinite(n) ? n : 0
}

// {city, latitude, longitude}: zero coordinates when none were found.
async function locate(fetchFn, config) {
  const place = { city: '', latitude: 0, longitude: 0 }
  try {
    const first = await (await getJson(fetchFn, config.ipLocationUrl, { timeout: locationTimeout })).json()
    if (first && first.city) place.city = String(first.city)
  } catch (e) {
    console.log('IP定位查询失败:', e)
  }
  try {
    const second = await (await getJson(fetchFn, config.ipLocationUrl, { timeout: locationTimeout })).json()
    if (second && typeof second.loc === 'string') {
      const [lat, lon] = second.loc.split(',')
      place.latitude = coordinate(lat)
      place.longitude = coordinate(lon)
    }
    if (!place.city && second && second.city) place.city = String(second.city)
  } catch (e) {
    console.log('IP定位查询失败:', e)
  }
  return place
}

async function geocode(fetchFn, config, place) {
  const name = place.city.replace(placeWords, '')
  const url = `${config.geocodingHost}/v1/search?name=${encodeURIComponent(name)}&count=1&language=zh&format=json`
  try {
    const answer = await (await getJson(fetchFn, url)).json()
    const first = answer && Array.isArray(answer.results) ? answer.results[0] : null
    if (first) {
      place.latitude = coordinate(first.latitude)
      place.longitude = coordinate(first.longitude)
    }
  } catch (e) {
    console.log('地理编码查询失败:', e)
  }
}

function hasCoordinates(place) {
  return place.latitude !== 0 && place.longitude !== 0
}

// The weather of 和风天气, or null for the fallback.
async function fromQweather(fetchFn, config, place, getToken) {
  let token = ''
  try {
    token = await getToken()
    if (!token) throw new Error('未配置和风天气的签名凭据')
  } catch (e) {
    console.log('生成和风天气JWT失败:', e)
    console.log('和风天气JWT生成失败')
    return null
  }
  try {
    const location = encodeURIComponent(place.longitude + ',' + place.latitude)
    // The browser chooses Accept-Encoding itself; a page may not set it.
    const response = await getJson(fetchFn, `${config.apiHost}/v7/weather/now?location=${location}&lang=zh`, {
      timeout: qweatherTimeout,
      headers: { Authorization: 'Bearer ' + token }
    })
    if (!response.ok) {
      console.log('和风天气API请求失败: HTTP ' + response.status)
      return null
    }
    const answer = await response.json()
    if (!answer || answer.code !== '200') {
      console.log('和风天气API返回错误: code=' + (answer ? answer.code : answer))
      return null
    }
    if (!answer.now) return null
    const temp = Number.parseFloat(answer.now.temp)
    const code = answer.now.icon || '999'
    const known = qweatherCodes[code]
    return {
      temperature: Number.isFinite(temp) ? Math.trunc(temp) : 0,
      description: known ? known.text : answer.now.text || '未知',
      icon: known ? known.icon : 'Sunny'
    }
  } catch (e) {
    console.log('和风天气API调用异常:', e)
    return null
  }
}

async function fromOpenMeteo(fetchFn, config, place) {
  const url =
    `${config.forecastHost}/v1/forecast?latitude=${place.latitude}&longitude=${place.longitude}` +
    '&current=temperature_2m,weather_code&timezone=auto'
  try {
    const answer = await (await getJson(fetchFn, url)).json()
    if (!answer || !answer.current) return null
    const known = wmoCodes[answer.current.weather_code ?? 0]
    const temp = Number(answer.current.temperature_2m ?? 0)
    return {
      temperature: Number.isFinite(temp) ? Math.round(temp) : 0,
      description: known ? known.text : '未知',
      icon: known ? known.icon : 'Sunny'
    }
  } catch (e) {
    console.log('Open-Meteo天气查询失败:', e)
    return null
  }
}

// Resolves with {temperature, description, icon}, or null when no weather can
// be shown. config: the program's weather settings (read with readConfig);
// getToken: a new signed token per call, "" when there is none.
export async function loadWeather({ readConfig, getToken, fetchFn = (...args) => window.fetch(...args) }) {
  try {
    const config = await readConfig()
    if (!config || !config.enabled) return null
    const place = await locate(fetchFn, config)
    if (!hasCoordinates(place)) {
      if (!place.city || noPlace.includes(place.city)) return null
      await geocode(fetchFn, config, place)
      if (!hasCoordinates(place)) return null
    }
    return (await fromQweather(fetchFn, config, place, getToken)) || (await fromOpenMeteo(fetchFn, config, place))
  } catch (e) {
    console.log('天气功能异常:', e)
    return null
  }
}

// The welcome line's weather text after the icon.
export function weatherLine(weather) {
  return ' ' + weather.description + '，' + weather.temperature + '°C，祝您工作愉快！ '
}

// The weather panel's outside services as one mock on 127.0.0.1: IP location,
// geocoding, 和风天气 and the Open-Meteo forecast, each answering what the
// flow's scenario says, with CORS for a page of another origin (the
// Authorization header brings a preflight). Every request is noted.
import { createServer } from 'node:http'
import { createPrivateKey, createPublicKey, verify } from 'node:crypto'

// The Ed25519 example key of RFC 8037 (public; for tests only).
export const testKeyPem = '-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g\n-----END PRIVATE KEY-----\n'
const publicKey = createPublicKey(createPrivateKey(testKeyPem))

const base64url = (text) => Buffer.from(text, 'base64url')

// What a Bearer token says: its header and claims, and whether it verifies.
function readToken(authorization) {
  const token = String(authorization || '').replace(/^Bearer /, '')
  const [header, claims, signature] = token.split('.')
  if (!signature) return { token, verified: false }
  return {
    token,
    header: JSON.parse(base64url(header).toString()),
    claims: JSON.parse(base64url(claims).toString()),
    verified: verify(null, Buffer.from(header + '.' + claims), publicKey, base64url(signature))
  }
}

const services = { '/json': 'location', '/v1/search': 'geocoding', '/v7/weather/now': 'qweather', '/v1/forecast': 'forecast' }

export async function startWeatherMock() {
  const requests = []
  // service name → answer body, or 'hang' to never answer
  const scenario = {}
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1')
    const service = services[url.pathname]
    res.setHeader('Access-Control-Allow-Origin', '*')
    if (req.method === 'OPTIONS') {
      requests.push({ service, preflight: true, asks: req.headers['access-control-request-headers'] || '' })
      res.setHeader('Access-Control-Allow-Methods', 'GET')
      res.setHeader('Access-Control-Allow-Headers', 'Authorization')
      res.writeHead(204)
      return res.end()
    }
    const seen = { service, query: Object.fromEntries(url.searchParams) }
    if (service === 'qweather') seen.token = readToken(req.headers.authorization)
    requests.push(seen)
    const answer = scenario[service]
    if (answer === 'hang') return
    if (answer === undefined) {
      res.writeHead(404)
      return res.end()
    }
    res.writeHead(answer.status || 200, { 'Content-Type': 'application/json; charset=utf-8' })
    res.end(JSON.stringify(answer.body))
  })
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  const origin = 'http://127.0.0.1:' + server.address().port
  return {
    origin,
    requests,
    // the flow's weather.yaml: every service on the mock, the test account
    settings:
      `ipLocationUrl: ${origin}/json\ngeocodingHost: ${origin}\nforecastHost: ${origin}\napiHost: ${origin}\n` +
      'apiKey: ABCDE12345\nprojectId: PROJ123456\nprivateKey: |\n' +
      testKeyPem
        .trim()
        .split('\n')
        .map((line) => '  ' + line)
        .join('\n') +
      '\n',
    play(answers) {
      for (const key of Object.keys(scenario)) delete scenario[key]
      Object.assign(scenario, answers)
      requests.length = 0
    },
    stop: () =>
      new Promise((resolve) => {
        server.closeAllConnections()
        server.close(() => resolve())
      })
  }
}

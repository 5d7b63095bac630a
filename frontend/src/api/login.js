import bridgeRequest from '@/utils/request'

export function login(username, password) {
  return bridgeRequest({ url: '/login', method: 'post', data: { username, password } })
}

export function getInfo() {
  return bridgeRequest({ url: '/getInfo', method: 'get' })
}

export function logout() {
  return bridgeRequest({ url: '/logout', method: 'post' })
}

import bridgeRequest from '@/utils/request'
import { apiCall, hasBridge } from '@/bridge'
import { emptyIfUnset } from '@/utils/common'
import { imageTypeOf } from '@/utils/avatar'

export function listUser(query) {
  return bridgeRequest({ url: '/system/user/list', method: 'get', params: query })
}

// Without an id the answer carries only the roles a new account can be given.
export function getUser(userId) {
  return bridgeRequest({ url: '/system/user/' + emptyIfUnset(userId), method: 'get' })
}

export function uploadOwnAvatar(data) {
  return bridgeRequest({ url: '/system/user/userAvatar', method: 'post', data })
}

export function uploadAvatar(data) {
  return bridgeRequest({ url: '/system/user/uploadAvatar', method: 'post', data })
}

export function deleteUserAvatar(userId) {
  return bridgeRequest({ url: '/system/user/deleteUserAvatar', method: 'put', data: { userId } })
}

export function addUser(data) {
  return bridgeRequest({ url: '/system/user', method: 'post', data })
}

export function updateUser(data) {
  return bridgeRequest({ url: '/system/user', method: 'put', data })
}

export function delUser(ids) {
  const list = Array.isArray(ids) ? ids.join(',') : ids
  return bridgeRequest({ url: '/system/user/' + list, method: 'delete' })
}

export function editUserPwdById(userId, oldPassword, newPassword) {
  return bridgeRequest({ url: '/system/user/editUserPwdById', method: 'put', data: { userId, oldPassword, newPassword } })
}

export function resetPwdBatchByIds(ids, password) {
  return bridgeRequest({ url: '/system/user/resetPwdBatchByIds', method: 'put', data: { ids, password } })
}

export function resetUserPwd(userId, password) {
  return bridgeRequest({ url: '/system/user/resetPwd', method: 'put', data: { userId, password } })
}

export function changeUserStatus(userId, status) {
  return bridgeRequest({ url: '/system/user/changeStatus', method: 'put', data: { userId, status } })
}

export function getUserProfile() {
  return bridgeRequest({ url: '/system/user/profile', method: 'get' })
}

export function updateUserProfile({ nickName, phonenumber, email, sex }) {
  return bridgeRequest({ url: '/system/user/profile', method: 'put', data: { nickName, phonenumber, email, sex } })
}

export function updateUserPwd(oldPassword, newPassword) {
  return bridgeRequest({ url: '/system/user/profile/updatePwd', method: 'put', data: { oldPassword, newPassword } })
}

export function getAuthRole(userId) {
  return bridgeRequest({ url: '/system/user/authRole/' + userId, method: 'get' })
}

export function updateAuthRole(data) {
  return bridgeRequest({ url: '/system/user/authRole', method: 'put', data })
}

// A stored picture as a data address, or "" when it cannot be read; called on
// the bridge itself so a missing file shows no error message.
export async function loadLocalImage(path) {
  try {
    if (!hasBridge()) throw new Error('bridge not ready')
    const answer = JSON.parse(await apiCall('GET:/system/user/getAvatar', JSON.stringify({ path })))
    if (answer && answer.code === 200 && answer.data) return `data:${imageTypeOf(path)};base64,${answer.data}`
    return ''
  } catch (e) {
    console.error('loadLocalImage error:', e)
    return ''
  }
}

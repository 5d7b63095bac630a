import { apiCall, hasBridge } from '@/bridge'
import { defaultAvatar } from '@/store/modules/user'

const imageTypes = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', webp: 'image/webp' }

export function imageTypeOf(path) {
  const ext = String(path).split('.').pop().toLowerCase()
  return imageTypes[ext] || 'image/png'
}

// Stored pictures come through the bridge as Base64; anything else is an address.
export async function avatarSource(avatar) {
  if (!avatar) return defaultAvatar
  if (!String(avatar).startsWith('/upFiles')) return avatar
  try {
    if (!hasBridge()) throw new Error('bridge not ready')
    const answer = JSON.parse(await apiCall('GET:/system/user/getAvatar', JSON.stringify({ path: avatar })))
    if (!answer || !answer.data) return defaultAvatar
    return `data:${imageTypeOf(avatar)};base64,${answer.data}`
  } catch (e) {
    console.error('loadLocalAvatar error:', e)
    return defaultAvatar
  }
}

import bridgeRequest from '@/utils/request'
import { loadLocalImage } from '@/api/system/user'

export function fileExit(params) {
  return bridgeRequest({ url: '/common/fileExit', method: 'get', params })
}

export function fileDelete(params) {
  return bridgeRequest({ url: '/common/fileDelete', method: 'delete', params })
}

// A stored picture as a data address while its file still exists, else "".
export async function existingPicture(path) {
  if (!path || !(await fileExit({ filename: path })).data) return ''
  return loadLocalImage(path)
}

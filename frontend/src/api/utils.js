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

// A stored file's content: `data` in Base64 with its `mime` and `ext`.
export function getFileBase64(filePath) {
  return bridgeRequest({ url: '/common/getFileBase64', method: 'get', params: { filePath } })
}

// Opens a stored file with the desktop's program for its kind.
export function openFile(filePath) {
  return bridgeRequest({ url: '/common/openFile', method: 'get', params: { filePath } })
}

// The stored picture files of a record dialog, through the common file routes.
import { fileDelete, fileExit } from '@/api/utils'
import { loadLocalImage } from '@/api/system/user'
import { pictureReference, storedPictureEntry } from './records'

// The list entries of a record's stored pictures; `ids` are their row ids.
// Without a code-200 answer the record shows no pictures.
export async function readStoredPictures(readRows, recordId) {
  let answer
  try {
    answer = await readRows(recordId)
  } catch {
    return { entries: [], ids: [] }
  }
  const rows = answer && answer.code === 200 && Array.isArray(answer.data) ? answer.data : []
  const entries = await Promise.all(rows.map(async (row) => storedPictureEntry(row, await loadLocalImage(row.PicUrl))))
  return { entries, ids: rows.map((r) => r.ID) }
}

// Removes the files of the pictures uploaded in the dialog and never saved.
export async function removeUnsavedPictures(entries, storedIds) {
  for (const entry of entries) {
    const reference = pictureReference(entry)
    if (!reference || storedIds.includes(entry.uid)) continue
    try {
      if ((await fileExit({ filename: reference })).data) await fileDelete({ filename: reference })
    } catch (e) {
      console.error('清除未保存的图片失败:', reference, e)
    }
  }
}

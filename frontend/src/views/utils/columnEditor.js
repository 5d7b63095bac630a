import { checkActionPermission } from '@/utils/permission'
import { listCustomNoPermission } from '@/api/system/custom'
import { columnEditorPerms } from './editTableLogic'

// For the list screens: opens their column editor (the editTable view) after
// asking the list's own permission; resolves true when it opened.
export async function openColumnEditor(editor, tName, columns) {
  const perm = columnEditorPerms[tName]
  if (!perm) throw new Error('no column editor for the list ' + tName)
  if (!(await checkActionPermission(perm))) return false
  editor.showModal(columns)
  return true
}

// What a list screen reads again on the editor's handleOk to redraw its columns.
export async function readColumns(tName) {
  const answer = await listCustomNoPermission(tName)
  return Array.isArray(answer.data) ? answer.data : []
}

// Pure pieces of the user screens, kept apart so they can be tested alone.

export function sexText(sex) {
  if (sex === '0') return '男'
  if (sex === '1') return '女'
  return ''
}

// Export command "0" is the current page; "1" the selected users, or all.
export function exportQuery(query, command, selectedIds) {
  const { selections, ...params } = query
  if (command === '1') params.selections = selectedIds && selectedIds.length ? selectedIds.join(',') : 'all'
  return params
}

export { isWorkbookName } from '@/utils/importResult'

// The checks of the user dialog's "确 定", in their order: the first failing one
// as {field, message}, or null.
export function userFormError(form, isAdd, password) {
  if (!String(form.userName ?? '').trim()) return { field: 'userName', message: '用户账号不能为空！' }
  if (!String(form.nickName ?? '').trim()) return { field: 'nickName', message: '用户昵称不能为空！' }
  if (isAdd) {
    if (!password) return { field: 'password', message: '用户密码不能为空！' }
    const length = String(password).trim().length
    if (length < 3 || length > 20) return { field: 'password', message: '密码长度在 3 到 20 个字符！' }
  }
  return null
}

// The checks of the password dialog's "修改", in their order.
export function editPwdError(oldPassword, newPassword, confirmPassword) {
  const outside = (text) => {
    const n = String(text).trim().length
    return n < 3 || n > 20
  }
  if (!oldPassword) return { field: 'old', message: '请输入原旧密码！' }
  if (!newPassword) return { field: 'new', message: '请输入准备设置的新密码！' }
  if (outside(newPassword)) return { field: 'new', message: '新密码长度在 3 到 20 个字符！' }
  if (!confirmPassword) return { field: 'confirm', message: '请输入确认密码！' }
  if (outside(confirmPassword)) return { field: 'confirm', message: '确认密码长度在 3 到 20 个字符！' }
  if (String(newPassword).trim() !== String(confirmPassword).trim()) return { field: 'confirm', message: '两次输入的密码不一样！' }
  return null
}

// The shown placeholder of a stored password in the edit dialog: 5 to 10 digits.
export function randomPasswordMask(random = Math.random) {
  const length = 5 + Math.floor(random() * 6)
  let text = ''
  for (let i = 0; i < length; i++) text += String(Math.floor(random() * 10))
  return text
}

// One page of a list that is paged on the screen itself.
export function pageOf(rows, pageNum, pageSize) {
  const start = (pageNum - 1) * pageSize
  return (rows || []).slice(start, start + pageSize)
}

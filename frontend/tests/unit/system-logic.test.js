import { describe, it, expect } from 'vitest'
import { maskedInput, maskOf, resetPasswordError, illegalPasswordText } from '@/views/system/user/passwordMask'
import { exportQuery, isWorkbookName, userFormError, editPwdError, pageOf, randomPasswordMask, sexText } from '@/views/system/user/userScreen'
import { filterMenuTree, checkedMenuIds, roleExportQuery } from '@/views/system/role/roleScreen'
import { menuFieldsShown, filterIconNames } from '@/views/system/menu/menuScreen'
import { logExportQuery } from '@/views/system/operlog/logScreen'
import { applyRange } from '@/utils/common'
import { settingsFromInfo, saveRequest, backgroundFileError } from '@/views/system/others/settingsLogic'

describe('the hidden password box', () => {
  // each edit: [real before, selection before the edit, box text after it, caret after it, real after]
  it.each([
    ['typing at the end appends', 'ab', [2, 2], '●●c', 3, 'abc'],
    ['typing in the middle inserts there', 'ab', [1, 1], '●x●', 2, 'axb'],
    ['typing over the whole text replaces it', 'abc', [0, 3], 'x', 1, 'x'],
    ['typing over part of the text replaces that part', 'abcd', [1, 3], '●x●', 2, 'axd'],
    ['backspace removes the character before the caret', 'abc', [1, 1], '●●', 0, 'bc'],
    ['delete removes the character after the caret', 'abc', [1, 1], '●●', 1, 'ac'],
    ['deleting a selection removes it', 'abcd', [1, 3], '●●', 1, 'ad'],
    ['a paste over a selection replaces it', 'abcd', [1, 3], '●xyz●', 4, 'axyzd'],
    ['a paste at the start puts it in front', 'ab', [0, 0], 'xy●●', 2, 'xyab'],
    ['a typed mask character is a character like any other', 'ab', [2, 2], '●●●', 3, 'ab●'],
    ['clearing the box empties the password', 'abc', [0, 0], '', 0, ''],
    ['without the selection, an insertion begins at the first unmasked character', 'ab', null, '●x●', 2, 'axb'],
    ['without the selection, a deletion ends at the caret', 'abc', null, '●●', 1, 'ac']
  ])('%s', (_, real, selection, text, caret, expected) => {
    const before = selection && { start: selection[0], end: selection[1] }
    const next = maskedInput(real, text, caret, before)
    expect(next).toEqual({ real: expected, shown: maskOf(expected), caret })
  })

  it('a caret reported before what was added still keeps the unchanged end, and moves after the addition', () => {
    expect(maskedInput('ab', 'xy●●', 0)).toEqual({ real: 'xyab', shown: '●●●●', caret: 2 })
  })

  it('abc, all selected and typed over with xyz, is xyz', () => {
    let state = { real: '' }
    for (const ch of 'abc') state = maskedInput(state.real, maskOf(state.real) + ch, state.real.length + 1, { start: state.real.length, end: state.real.length })
    expect(state).toMatchObject({ real: 'abc', shown: '●●●' })
    state = maskedInput(state.real, 'x', 1, { start: 0, end: 3 })
    for (const ch of 'yz') state = maskedInput(state.real, maskOf(state.real) + ch, state.real.length + 1, { start: state.real.length, end: state.real.length })
    expect(state).toMatchObject({ real: 'xyz', shown: '●●●' })
  })

  it.each([
    ['ab', '用户密码长度必须介于 3 和 20 之间'],
    ['a'.repeat(21), '用户密码长度必须介于 3 和 20 之间'],
    ['abc<', illegalPasswordText],
    ['ab|c', illegalPasswordText],
    ['a\\bc', illegalPasswordText],
    ["ab'c", illegalPasswordText],
    ['abc', ''],
    ['a'.repeat(20), '']
  ])('the reset prompt checks %j', (text, message) => {
    expect(resetPasswordError(text)).toBe(message)
  })

  it('names the forbidden characters in their order', () => {
    expect(illegalPasswordText).toBe('不能包含非法字符：< > " \' \\ |')
  })
})

describe('the user screens', () => {
  it('export command "0" is the current page, "1" the selection or all', () => {
    const query = { pageNum: 2, pageSize: 10, userName: 'a', selections: 'stale', isTemplate: false }
    expect(exportQuery(query, '0', [3, 5])).toEqual({ pageNum: 2, pageSize: 10, userName: 'a', isTemplate: false })
    expect(exportQuery(query, '1', [3, 5]).selections).toBe('3,5')
    expect(exportQuery(query, '1', []).selections).toBe('all')
    expect(query.selections).toBe('stale')
  })

  it.each([
    ['users.XLSX', true],
    ['old.xls', true],
    ['users.csv', false],
    ['xlsx', false],
    ['', false]
  ])('the import accepts %j: %s', (name, ok) => {
    expect(isWorkbookName(name)).toBe(ok)
  })

  it('checks the user dialog in its order, the password only when adding', () => {
    expect(userFormError({ userName: ' ', nickName: 'n' }, true, 'abc')).toEqual({ field: 'userName', message: '用户账号不能为空！' })
    expect(userFormError({ userName: 'u', nickName: '' }, true, 'abc').message).toBe('用户昵称不能为空！')
    expect(userFormError({ userName: 'u', nickName: 'n' }, true, '').message).toBe('用户密码不能为空！')
    expect(userFormError({ userName: 'u', nickName: 'n' }, true, ' ab ').message).toBe('密码长度在 3 到 20 个字符！')
    expect(userFormError({ userName: 'u', nickName: 'n' }, true, 'abc')).toBeNull()
    expect(userFormError({ userName: 'u', nickName: 'n' }, false, '')).toBeNull()
  })

  it('checks the password dialog in its order', () => {
    expect(editPwdError('', 'abc', 'abc').message).toBe('请输入原旧密码！')
    expect(editPwdError('o', '', 'abc').message).toBe('请输入准备设置的新密码！')
    expect(editPwdError('o', 'ab', 'abc').message).toBe('新密码长度在 3 到 20 个字符！')
    expect(editPwdError('o', 'abc', '').message).toBe('请输入确认密码！')
    expect(editPwdError('o', 'abc', 'a'.repeat(21)).message).toBe('确认密码长度在 3 到 20 个字符！')
    expect(editPwdError('o', 'abc', 'abd').message).toBe('两次输入的密码不一样！')
    expect(editPwdError('o', 'abc', 'abc')).toBeNull()
  })

  it('pages a list on the screen, and shows sexes and stored-password marks', () => {
    const rows = Array.from({ length: 23 }, (_, i) => i + 1)
    expect(pageOf(rows, 3, 10)).toEqual([21, 22, 23])
    expect(pageOf(rows, 4, 10)).toEqual([])
    expect([sexText('0'), sexText('1'), sexText('2')]).toEqual(['男', '女', ''])
    const lengths = new Set(Array.from({ length: 200 }, () => randomPasswordMask().length))
    expect([...lengths].every((n) => n >= 5 && n <= 10)).toBe(true)
    expect(randomPasswordMask(() => 0.999)).toBe('9999999999')
  })
})

describe('the role screens', () => {
  it('the role editor hides the message and menu entries at every depth, with their subtrees', () => {
    const tree = [
      { id: 3, label: '系统管理', children: [{ id: 100, label: '用户管理', children: [] }, { id: 102, label: '菜单管理', children: [{ id: 9, label: '菜单新增' }] }] },
      { id: 7, label: '我的消息', children: [{ id: 8, label: 'x' }] }
    ]
    expect(filterMenuTree(tree)).toEqual([{ id: 3, label: '系统管理', children: [{ id: 100, label: '用户管理', children: [] }] }])
  })

  it('sends half-ticked parents before the ticked nodes', () => {
    const tree = { getHalfCheckedKeys: () => [3, 100], getCheckedKeys: () => [1005] }
    expect(checkedMenuIds(tree)).toEqual([3, 100, 1005])
  })

  it('export command 2 sends the selected ids or all; command 1 none', () => {
    const q = { pageNum: 1, pageSize: 10, selections: 'x' }
    expect(roleExportQuery(q, 1, [3, 5])).toEqual({ pageNum: 1, pageSize: 10, isTemplate: false })
    expect(roleExportQuery(q, 2, [3, 5]).selections).toBe('3,5')
    expect(roleExportQuery(q, 2, []).selections).toBe('all')
  })
})

describe('the menu screen', () => {
  it.each([
    ['M', { icon: true, path: true, component: false, perms: false, isCache: false }],
    ['C', { icon: true, path: true, component: true, perms: true, isCache: true }],
    ['F', { icon: false, path: false, component: false, perms: true, isCache: false, visible: false }]
  ])('type %s shows its fields', (type, expected) => {
    expect(menuFieldsShown(type)).toMatchObject(expected)
  })

  it('filters the icon names by the typed text, and shows all for none', () => {
    expect(filterIconNames(['user', 'peoples', 'tree'], 'e')).toEqual(['user', 'peoples', 'tree'])
    expect(filterIconNames(['user', 'peoples', 'tree'], 'pe')).toEqual(['peoples'])
    expect(filterIconNames(['user', 'tree'], '')).toEqual(['user', 'tree'])
  })
})

describe('the log screens', () => {
  it('a search sends both ends of the range, and neither once it is cleared', () => {
    const q = { pageNum: 1 }
    applyRange(q, ['2024-01-01 00:00:00', '2024-01-31 23:59:59'], 'operTimeBegin', 'operTimeEnd')
    expect(q).toMatchObject({ operTimeBegin: '2024-01-01 00:00:00', operTimeEnd: '2024-01-31 23:59:59' })
    applyRange(q, null, 'operTimeBegin', 'operTimeEnd')
    expect(q).toEqual({ pageNum: 1 })
  })

  it('export "1" drops the selection, "2" sends the ids or all', () => {
    expect(logExportQuery({ pageNum: 1, selections: '9' }, '1', [3, 5])).toEqual({ pageNum: 1 })
    expect(logExportQuery({ pageNum: 1 }, '2', [3, 5]).selections).toBe('3,5')
    expect(logExportQuery({ pageNum: 1 }, '2', []).selections).toBe('all')
  })
})

describe('the settings screen', () => {
  it('puts defaults in place of missing or 0 numbers, and saves the fourteen keys', () => {
    const values = settingsFromInfo({ loginfoNumber: 0, operNumber: 80, isPic: 1, backgroundPicurl: null, id: 1, lastBackDate: null })
    expect(values).toMatchObject({ loginfoNumber: 50, operNumber: 80, leftWidth: 16, idLength: 1, birthdayReminderDays: 7, laborReminderDays: 10, isPic: true, isadd: false, backgroundPicurl: '' })
    const body = saveRequest({ ...values, extra: 1 })
    expect(Object.keys(body).sort()).toEqual(
      ['isadd', 'idLength', 'isReminderLoginfo', 'isReminderOperinfo', 'loginfoNumber', 'operNumber', 'leftWidth', 'birthdayReminderDays', 'laborReminderDays', 'reviewReminderDays', 'leaveReminderDays', 'isNickName', 'isPic', 'backgroundPicurl'].sort()
    )
    expect(body.loginfoNumber).toBe(50)
  })

  it.each([
    [{ type: 'image/gif', size: 10 }, '只能上传 JPG/PNG 格式的图片！'],
    [{ type: 'image/png', size: 5 * 1024 * 1024 }, '图片大小不能超过 5MB！'],
    [{ type: 'image/jpeg', size: 5 * 1024 * 1024 - 1 }, ''],
    [{ type: 'image/jpg', size: 1 }, '']
  ])('the background upload checks %j', (file, message) => {
    expect(backgroundFileError(file)).toBe(message)
  })
})

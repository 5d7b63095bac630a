import { describe, it, expect } from 'vitest'
import { parseTime, handleTree, emptyIfUnset, dateOnlyText, resetForm } from '@/utils/common'
import { getLightColor, getDarkColor, handleThemeStyle } from '@/utils/theme'
import cache from '@/plugins/cache'

describe('parseTime', () => {
  const local = new Date(2024, 0, 5, 8, 30, 0)
  it.each([
    ['an ISO text with milliseconds', '2024-01-05T08:30:00.000', undefined, '2024-01-05 08:30:00'],
    ['a date object', local, undefined, '2024-01-05 08:30:00'],
    ['10 digits as seconds', Math.floor(local.getTime() / 1000), undefined, '2024-01-05 08:30:00'],
    ['13 digits as milliseconds', local.getTime(), undefined, '2024-01-05 08:30:00'],
    ['a text of digits', String(local.getTime()), '{y}/{m}/{d}', '2024/01/05'],
    ['the weekday (a Friday)', '2024-01-05', '{y}年{m}月{d}日 星期{a}', '2024年01月05日 星期五'],
    ['repeated placeholder letters', local, '{yyyy}-{mm}-{dd} {hh}:{ii}', '2024-01-05 08:30'],
    ['a Sunday', new Date(2024, 0, 7), '{a}', '日']
  ])('%s', (_, time, pattern, expected) => {
    expect(parseTime(time, pattern)).toBe(expected)
  })

  it('gives none for no time or an empty one', () => {
    expect(parseTime()).toBeNull()
    expect(parseTime('')).toBeNull()
    expect(parseTime(null)).toBeNull()
  })
})

describe('handleTree', () => {
  it('hangs each item under its parent and keeps orphans as roots', () => {
    const list = [{ id: 1, parentId: 0 }, { id: 2, parentId: 1 }, { id: 3, parentId: 9 }, { id: 4, parentId: 1 }]
    const roots = handleTree(list)
    expect(roots.map((r) => r.id)).toEqual([1, 3])
    expect(roots[0].children.map((c) => c.id)).toEqual([2, 4])
    expect(roots[1].children).toEqual([])
    expect(list[1].children).toEqual([])
  })

  it('takes other key names and never makes an item its own child', () => {
    const list = [{ deptId: 'a', pid: 'a' }, { deptId: 'b', pid: 'a' }]
    const roots = handleTree(list, 'deptId', 'pid', 'kids')
    expect(roots.map((r) => r.deptId)).toEqual(['a'])
    expect(roots[0].kids.map((k) => k.deptId)).toEqual(['b'])
  })
})

describe('text helpers', () => {
  it.each([[undefined, ''], [null, ''], ['', ''], ['null', ''], ['undefined', ''], [0, 0], ['5', '5']])(
    'emptyIfUnset(%j) = %j',
    (v, expected) => expect(emptyIfUnset(v)).toBe(expected)
  )
  it.each([['2024-01-05T00:00:00', '2024-01-05'], ['', '-'], [null, '-'], ['2024-01-05', '2024-01-05']])(
    'dateOnlyText(%j) = %j',
    (v, expected) => expect(dateOnlyText(v)).toBe(expected)
  )
  it('resetForm resets a named form of the calling screen and ignores other names', () => {
    let reset = 0
    const screen = { $refs: { queryRef: { resetFields: () => reset++ } } }
    resetForm.call(screen, 'queryRef')
    resetForm.call(screen, 'nope')
    expect(reset).toBe(1)
  })
})

describe('theme colours', () => {
  it('mixes towards white and darkens in tenths', () => {
    expect(getLightColor('#409EFF', 1)).toBe('#53a7ff')
    expect(getLightColor('#409EFF', 9)).toBe('#ebf5ff')
    expect(getDarkColor('#409EFF', 1)).toBe('#398ee5')
    expect(getDarkColor('#409EFF', 2)).toBe('#337ecc')
  })
  it('sets the primary colour variables', () => {
    handleThemeStyle('#ff4500')
    const style = document.documentElement.style
    expect(style.getPropertyValue('--el-color-primary')).toBe('#ff4500')
    expect(style.getPropertyValue('--el-color-primary-light-9')).toBe(getLightColor('#ff4500', 9))
    expect(style.getPropertyValue('--el-color-primary-dark-2')).toBe(getDarkColor('#ff4500', 2))
    expect(style.getPropertyValue('--current-color')).toBe('#ff4500')
  })
  it('on the dark theme fades the shades into the dark background, as the library\'s own dark colours do, and back on the light one', () => {
    const style = document.documentElement.style
    handleThemeStyle('#409EFF', true)
    const shades = ['light-3', 'light-5', 'light-7', 'light-8', 'dark-2'].map((s) => style.getPropertyValue('--el-color-primary-' + s))
    expect(shades).toEqual(['#3375b9', '#2a598a', '#213d5b', '#1d3043', '#66b1ff'])
    handleThemeStyle('#409EFF', false)
    expect(style.getPropertyValue('--el-color-primary-light-9')).toBe('#ebf5ff')
    expect(style.getPropertyValue('--el-color-primary-dark-2')).toBe('#337ecc')
  })
})

describe('$cache', () => {
  it.each([['local', localStorage], ['session', sessionStorage]])('%s storage', (name, storage) => {
    const c = cache[name]
    c.set('k', 'v')
    c.set('none', undefined)
    expect(storage.getItem('k')).toBe('v')
    expect(c.get('none')).toBeNull()
    c.setJSON('j', { a: [1] })
    expect(c.getJSON('j')).toEqual({ a: [1] })
    storage.setItem('bad', '{')
    expect(c.getJSON('bad')).toBeNull()
    c.remove('k')
    expect(c.get('k')).toBeNull()
  })
})

import { describe, it, expect } from 'vitest'
import { mount } from '@vue/test-utils'
import elementPlus from '@/plugins/elementPlus'
import { MaskedPasswordInput, maskChar } from '@/views/system/user/passwordMask.js'

describe('masked password box', () => {
  it('keeps every typed character when keystrokes come faster than the parent renders', async () => {
    // The parent never passes the new value back: each keystroke must build on
    // what the box itself made, not on a stale model value.
    const wrapper = mount(MaskedPasswordInput, { props: { modelValue: '' }, global: { plugins: [elementPlus] } })
    const input = wrapper.find('input')
    let shown = ''
    for (const ch of 'Ab3x') {
      shown = maskChar.repeat(shown.length) + ch
      input.element.value = shown
      input.element.setSelectionRange(shown.length, shown.length)
      await input.trigger('input')
    }
    const emitted = wrapper.emitted('update:modelValue').map((e) => e[0])
    expect(emitted.at(-1)).toBe('Ab3x')
    expect(emitted.at(-1)).not.toContain(maskChar)
    expect(input.element.value).toBe(maskChar.repeat(4))
  })

  it('replaces the selection it had before the edit, typed over or pasted over', async () => {
    const wrapper = mount(MaskedPasswordInput, { props: { modelValue: 'abc' }, global: { plugins: [elementPlus] } })
    const input = wrapper.find('input')
    // what the browser does: the selection stands when beforeinput fires, the
    // input event comes with the new text and the caret after the insertion
    async function edit([start, end], text, caret) {
      input.element.setSelectionRange(start, end)
      input.element.dispatchEvent(new InputEvent('beforeinput', { bubbles: true }))
      input.element.value = text
      input.element.setSelectionRange(caret, caret)
      await input.trigger('input')
      return wrapper.emitted('update:modelValue').at(-1)[0]
    }
    expect(await edit([0, 3], 'x', 1)).toBe('x')
    expect(await edit([1, 1], '●y', 2)).toBe('xy')
    expect(await edit([2, 2], '●●z', 3)).toBe('xyz')
    expect(await edit([1, 2], '●PQ●', 3)).toBe('xPQz')
    expect(await edit([2, 2], '●●●', 1)).toBe('xQz')
    expect(input.element.value).toBe(maskChar.repeat(3))
    // only the selection tells a typed mask character from a kept one
    expect(await edit([0, 3], maskChar, 1)).toBe(maskChar)
  })

  it('takes a reset from outside', async () => {
    const wrapper = mount(MaskedPasswordInput, { props: { modelValue: 'abc' }, global: { plugins: [elementPlus] } })
    await wrapper.setProps({ modelValue: '' })
    expect(wrapper.find('input').element.value).toBe('')
    await wrapper.setProps({ modelValue: 'xy' })
    expect(wrapper.find('input').element.value).toBe(maskChar.repeat(2))
  })
})

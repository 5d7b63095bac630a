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

  it('takes a reset from outside', async () => {
    const wrapper = mount(MaskedPasswordInput, { props: { modelValue: 'abc' }, global: { plugins: [elementPlus] } })
    await wrapper.setProps({ modelValue: '' })
    expect(wrapper.find('input').element.value).toBe('')
    await wrapper.setProps({ modelValue: 'xy' })
    expect(wrapper.find('input').element.value).toBe(maskChar.repeat(2))
  })
})

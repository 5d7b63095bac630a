import { defineComponent, h, nextTick, ref, watch } from 'vue'
import { ElInput } from 'element-plus'
import SvgIcon from '@/components/SvgIcon/index.vue'

export const maskChar = '●'

// Hidden password boxes never hold the typed text: the real text is kept apart
// and the box shows one mask character per character of it. An edit replaced a
// range of the box by what was inserted, so the real text does the same: the
// range begins where the selection began before the edit (or where the caret
// is now, for a deletion before it) and the box's text after the caret is the
// untouched end. Without the selection before the edit, the first unmasked
// character marks where the insertion began.
export function maskedInput(real, text, caret, before) {
  const old = String(real ?? '')
  const now = String(text ?? '')
  const growth = now.length - old.length
  let at = caret == null ? now.length : Math.min(Math.max(caret, 0), now.length)
  // the caret stands at least after what the edit added
  at = Math.max(at, growth)
  const keptEnd = now.length - at
  let start = before && before.start != null ? before.start : firstUnmasked(now, at)
  start = Math.max(0, Math.min(start, at, old.length - keptEnd))
  const next = old.slice(0, start) + now.slice(start, at) + old.slice(old.length - keptEnd)
  return { real: next, shown: maskOf(next), caret: at }
}

function firstUnmasked(text, end) {
  for (let i = 0; i < end; i++) if (text[i] !== maskChar) return i
  return end
}

export function maskOf(real) {
  return maskChar.repeat(String(real ?? '').length)
}

// The one password box of the page: a plain text input (never the browser's
// password type) over the masking above, with an optional eye toggle.
export const MaskedPasswordInput = defineComponent({
  name: 'MaskedPasswordInput',
  inheritAttrs: false,
  props: {
    modelValue: { type: String, default: '' },
    placeholder: { type: String, default: '' },
    disabled: { type: Boolean, default: false },
    // what a disabled box shows instead of a password that is never sent
    disabledText: { type: String, default: '' },
    eye: { type: Boolean, default: true },
    // an Element Plus icon name, or an icon of the page's own set with svgPrefix
    prefixIcon: { type: [String, Object], default: undefined },
    svgPrefix: { type: String, default: '' },
    size: { type: String, default: undefined },
    clearable: { type: Boolean, default: false }
  },
  emits: ['update:modelValue', 'enter'],
  setup(props, { emit, attrs, expose }) {
    const inputRef = ref()
    const visible = ref(false)
    const shown = ref(maskOf(props.modelValue))
    // The real text as this box last made it: the model value reaches the
    // props only after the parent's next render, and keystrokes that arrive
    // before it must not read the stale value (a mask character would slip in).
    const real = ref(String(props.modelValue ?? ''))

    // a reset of the form from outside (to "" or another value) redraws the box
    watch(
      () => props.modelValue,
      (value) => {
        if (String(value ?? '') === real.value) return
        real.value = String(value ?? '')
        const expected = visible.value ? value : maskOf(value)
        if (shown.value !== expected) shown.value = expected
      }
    )

    // the selection as it stood before the edit the next input event reports
    let selectionBefore = null
    function onBeforeInput(e) {
      const el = e.target
      selectionBefore = { start: el.selectionStart, end: el.selectionEnd }
    }

    function onInput(text) {
      const before = selectionBefore
      selectionBefore = null
      if (visible.value) {
        shown.value = text
        real.value = String(text ?? '')
        emit('update:modelValue', text)
        return
      }
      const el = inputRef.value && inputRef.value.input
      const caret = el ? el.selectionStart : String(text).length
      const next = maskedInput(real.value, text, caret, before)
      real.value = next.real
      shown.value = next.shown
      emit('update:modelValue', next.real)
      nextTick(() => {
        if (el && document.activeElement === el) el.setSelectionRange(next.caret, next.caret)
      })
    }

    function toggle() {
      visible.value = !visible.value
      shown.value = visible.value ? real.value : maskOf(real.value)
    }

    function hide() {
      visible.value = false
      shown.value = maskOf(real.value)
    }

    expose({ focus: () => inputRef.value && inputRef.value.focus(), hide, isVisible: () => visible.value })

    return () => {
      const slots = {}
      if (props.svgPrefix) slots.prefix = () => h(SvgIcon, { iconClass: props.svgPrefix, className: 'el-input__icon input-icon' })
      if (props.eye && !props.disabled) {
        slots.suffix = () =>
          h(
            'span',
            { class: 'password-eye', title: visible.value ? '隐藏密码' : '显示密码', style: 'cursor:pointer;display:inline-flex', onClick: toggle },
            [h(SvgIcon, { iconClass: visible.value ? 'eye-open' : 'eye', className: 'el-input__icon input-icon' })]
          )
      }
      return h(
        ElInput,
        {
          ...attrs,
          ref: inputRef,
          modelValue: props.disabled && props.disabledText ? props.disabledText : shown.value,
          'onUpdate:modelValue': onInput,
          onBeforeinput: onBeforeInput,
          onKeyup: (e) => {
            if (e.key === 'Enter') emit('enter', e)
          },
          type: 'text',
          autocomplete: 'off',
          placeholder: props.placeholder,
          disabled: props.disabled,
          prefixIcon: props.svgPrefix ? undefined : props.prefixIcon,
          size: props.size,
          clearable: props.clearable
        },
        slots
      )
    }
  }
})

export const illegalPasswordChars = ['<', '>', '"', "'", '\\', '|']
export const illegalPasswordText = '不能包含非法字符：' + illegalPasswordChars.join(' ')

export function hasIllegalPasswordChar(text) {
  return illegalPasswordChars.some((c) => String(text ?? '').includes(c))
}

// The rule of the reset prompts: "" when the text passes, else the message.
export function resetPasswordError(text) {
  const value = String(text ?? '')
  if (value.length < 3 || value.length > 20) return '用户密码长度必须介于 3 和 20 之间'
  if (hasIllegalPasswordChar(value)) return illegalPasswordText
  return ''
}

// Copies through a hidden text area and the browser's copy command, then gives
// back the selection and the focus the user had.
export function copyTextToClipboard(input, { target = document.body } = {}) {
  const element = document.createElement('textarea')
  const previouslyFocused = document.activeElement
  element.value = input
  element.setAttribute('readonly', '')
  element.style.contain = 'strict'
  element.style.position = 'absolute'
  element.style.left = '-9999px'
  element.style.fontSize = '12pt'
  const selection = document.getSelection()
  const originalRange = selection && selection.rangeCount > 0 ? selection.getRangeAt(0) : null
  target.append(element)
  element.select()
  element.selectionStart = 0
  element.selectionEnd = input.length
  let ok = false
  try {
    ok = document.execCommand('copy')
  } catch {
    ok = false
  }
  element.remove()
  if (originalRange && selection) {
    selection.removeAllRanges()
    selection.addRange(originalRange)
  }
  if (previouslyFocused && typeof previouslyFocused.focus === 'function') previouslyFocused.focus()
  return ok
}

export default {
  beforeMount(el, { value, arg }) {
    if (arg === 'callback') {
      el.$copyCallback = value
      return
    }
    el.$copyValue = value
    el.$copyHandler = () => {
      copyTextToClipboard(String(el.$copyValue))
      if (typeof el.$copyCallback === 'function') el.$copyCallback(el.$copyValue)
    }
    el.addEventListener('click', el.$copyHandler)
  },
  updated(el, { value, arg }) {
    if (arg === 'callback') el.$copyCallback = value
    else el.$copyValue = value
  },
  unmounted(el) {
    if (el.$copyHandler) el.removeEventListener('click', el.$copyHandler)
  }
}

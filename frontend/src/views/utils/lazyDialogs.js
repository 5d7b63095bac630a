import { reactive, ref } from 'vue'

// The dialogs of a list screen, mounted on their first use: `refs[name]` is
// bound as the dialog's ref, `mounted[name]` as its v-if. `openDialog(name,
// call)` mounts it and calls `call(dialog)` once it exists.
export function useLazyDialogs(names) {
  const refs = Object.fromEntries(names.map((n) => [n, ref()]))
  const mounted = reactive(Object.fromEntries(names.map((n) => [n, false])))
  function openDialog(name, call) {
    mounted[name] = true
    const tryOpen = (left) =>
      setTimeout(() => {
        if (refs[name].value) call(refs[name].value)
        else if (left > 0) tryOpen(left - 1)
      }, 100)
    tryOpen(50)
  }
  return { refs, mounted, openDialog }
}

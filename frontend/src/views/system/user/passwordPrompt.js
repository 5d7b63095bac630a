import { h, ref } from 'vue'
import { ElMessageBox } from 'element-plus'
import { Lock } from '@element-plus/icons-vue'
import { MaskedPasswordInput, resetPasswordError } from './passwordMask'

// A prompt for a new password whose box is masked like every other password
// box. Resolves with the password; rejects when cancelled.
export function passwordPrompt(message) {
  const password = ref('')
  const error = ref('')
  const inputRef = ref()
  const body = () =>
    h('div', { class: 'password-prompt' }, [
      h('p', { style: 'margin:0 0 10px' }, message),
      h(MaskedPasswordInput, {
        ref: inputRef,
        class: 'password-prompt-input',
        modelValue: password.value,
        'onUpdate:modelValue': (v) => {
          password.value = v
          if (error.value) error.value = resetPasswordError(v)
        },
        prefixIcon: Lock
      }),
      h('div', { class: 'password-prompt-error', style: 'color:var(--el-color-danger);font-size:12px;min-height:18px;padding-top:4px' }, error.value)
    ])
  return ElMessageBox({
    title: '提示',
    message: body,
    showCancelButton: true,
    confirmButtonText: '确定',
    cancelButtonText: '取消',
    closeOnClickModal: false,
    customClass: 'password-prompt-box',
    beforeClose(action, instance, done) {
      if (action !== 'confirm') return done()
      error.value = resetPasswordError(password.value)
      if (!error.value) done()
    }
  }).then(() => password.value)
}

import { escapeHtml } from '@/utils/html'

// The print preview of a built HTML document, through the print library: the
// document goes in as an object URL, which is released when the preview closes.

const closeButtonClass = 'corvex-preview-close'
const crossIcon =
  '<svg viewBox="0 0 1024 1024" width="14" height="14" style="vertical-align: -2px; margin-right: 4px" aria-hidden="true">' +
  '<path fill="currentColor" d="M764.288 214.592 512 466.88 259.712 214.592a31.936 31.936 0 0 0-45.12 45.12L466.752 512 214.528 ' +
  '764.224a31.936 31.936 0 1 0 45.12 45.184L512 557.184l252.288 252.288a31.936 31.936 0 0 0 45.12-45.12L557.12 512.064l252.288-' +
  '252.352a31.936 31.936 0 1 0-45.12-45.184z"></path></svg>'

function previewBox() {
  return document.getElementById('vue-print-next-previewBox')
}

// The red "关闭预览" beside the preview's own print button; one at a time.
export function addCloseButton() {
  const box = previewBox()
  const printButton = box && box.querySelector('.previewBodyUtilPrintBtn')
  if (!printButton) return null
  document.querySelectorAll('.' + closeButtonClass).forEach((b) => b.remove())
  const button = document.createElement('button')
  button.type = 'button'
  button.className = closeButtonClass
  button.innerHTML = crossIcon + '关闭预览'
  button.setAttribute(
    'style',
    'margin-left: 12px; padding: 6px 16px; border: 0; border-radius: 4px; background: #ff4d4f; color: #fff; cursor: pointer; font-size: 14px;'
  )
  button.addEventListener('click', () => {
    const close = box.querySelector('.previewClose')
    if (close) close.click()
  })
  printButton.insertAdjacentElement('afterend', button)
  return button
}

// Opens the preview about 100 ms later; resolves once it is asked for.
export function openPrintPreview(html, { title, orientation = 'portrait' }) {
  const url = URL.createObjectURL(new Blob([html], { type: 'text/html;charset=utf-8' }))
  return new Promise((resolve, reject) => {
    setTimeout(async () => {
      try {
        const { VuePrintNext } = await import('vue-print-next')
        let released = false
        const release = () => {
          if (released) return
          released = true
          URL.revokeObjectURL(url)
        }
        new VuePrintNext({
          url,
          preview: true,
          previewTitle: escapeHtml(title),
          paperSize: 'A4',
          orientation,
          defaultScale: 0.9,
          previewOpenCallback: () => {
            setTimeout(addCloseButton, 300)
            const close = previewBox() && previewBox().querySelector('.previewClose')
            if (close) close.addEventListener('click', release, { once: true })
          }
        })
        resolve()
      } catch (e) {
        URL.revokeObjectURL(url)
        reject(e)
      }
    }, 100)
  })
}

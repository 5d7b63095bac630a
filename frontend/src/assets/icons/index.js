// The icon set: one hidden inline sheet of symbols ("icon-" + key) for svg-icon,
// and each icon as its own lazily loaded picture for the menu screen's icon picker.
const rawIcons = import.meta.glob('./svg/*.svg', { query: '?raw', import: 'default', eager: true })
const iconPictures = import.meta.glob('./svg/*.svg', { query: '?url', import: 'default' })

const keyOf = (file) => file.slice('./svg/'.length, -'.svg'.length)

export const iconKeys = Object.keys(rawIcons).map(keyOf).sort()

export function loadIconPicture(key) {
  const load = iconPictures['./svg/' + key + '.svg']
  return load ? load() : Promise.resolve(undefined)
}

export function symbolMarkup(key, svgText) {
  const viewBox = (svgText.match(/viewBox="([^"]+)"/) || [])[1] || '0 0 24 24'
  const inner = svgText.replace(/^[\s\S]*?<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '')
  return `<symbol id="icon-${key}" viewBox="${viewBox}">${inner}</symbol>`
}

export function mountIconSprite(doc = document) {
  if (doc.getElementById('__svg__icons__dom__')) return
  const symbols = Object.entries(rawIcons).map(([file, text]) => symbolMarkup(keyOf(file), text)).join('')
  const holder = doc.createElement('div')
  holder.innerHTML =
    '<svg id="__svg__icons__dom__" xmlns="http://www.w3.org/2000/svg" aria-hidden="true" ' +
    'style="position:absolute;width:0;height:0" width="0" height="0">' + symbols + '</svg>'
  doc.body.insertBefore(holder.firstChild, doc.body.firstChild)
}

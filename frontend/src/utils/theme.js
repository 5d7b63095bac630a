function channels(color) {
  const hex = color.replace('#', '')
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16))
}

function toHex(values) {
  return '#' + values.map((v) => v.toString(16).padStart(2, '0')).join('')
}

// Mixes each channel towards white by level tenths.
export function getLightColor(color, level) {
  return toHex(channels(color).map((v) => Math.floor((255 - v) * level / 10 + v)))
}

// Darkens each channel by level tenths.
export function getDarkColor(color, level) {
  return toHex(channels(color).map((v) => Math.floor(v * (1 - level / 10))))
}

export function handleThemeStyle(theme) {
  const style = document.documentElement.style
  style.setProperty('--el-color-primary', theme)
  for (let i = 1; i <= 9; i++) {
    style.setProperty(`--el-color-primary-light-${i}`, getLightColor(theme, i))
    style.setProperty(`--el-color-primary-dark-${i}`, getDarkColor(theme, i))
  }
  style.setProperty('--current-color', theme)
}

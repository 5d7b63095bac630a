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

// The dark theme's own background, which its lighter shades fade into.
export const darkBackground = '#141414'

// Mixes each channel towards the dark background by level tenths.
export function getDimColor(color, level) {
  const ground = channels(darkBackground)
  return toHex(channels(color).map((v, i) => Math.round((ground[i] - v) * level / 10 + v)))
}

// The primary colour and its shades. On the dark theme the "light" shades
// (the fills behind plain buttons, tags, the current tree row) fade into the
// dark background and the "dark" ones (hover) turn lighter, as the library's
// own dark colours do; shades towards white would put light text on light.
export function handleThemeStyle(theme, dark = document.documentElement.classList.contains('dark')) {
  const style = document.documentElement.style
  style.setProperty('--el-color-primary', theme)
  for (let i = 1; i <= 9; i++) {
    style.setProperty(`--el-color-primary-light-${i}`, dark ? getDimColor(theme, i) : getLightColor(theme, i))
    style.setProperty(`--el-color-primary-dark-${i}`, dark ? getLightColor(theme, i) : getDarkColor(theme, i))
  }
  style.setProperty('--current-color', theme)
}

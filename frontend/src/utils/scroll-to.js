// Quadratic ease-in-out: t current time, b start, c change, d duration.
export function easeInOutQuad(t, b, c, d) {
  t /= d / 2
  if (t < 1) return (c / 2) * t * t + b
  t--
  return (-c / 2) * (t * (t - 2) - 1) + b
}

function position() {
  return document.documentElement.scrollTop || document.body.parentNode.scrollTop || document.body.scrollTop
}

function move(amount) {
  document.documentElement.scrollTop = amount
  document.body.parentNode.scrollTop = amount
  document.body.scrollTop = amount
}

export function scrollTo(to, duration = 500, callback) {
  const start = position()
  const change = to - start
  const increment = 20
  let currentTime = 0
  const step = () => {
    currentTime += increment
    move(easeInOutQuad(currentTime, start, change, duration))
    if (currentTime < duration) setTimeout(step, increment)
    else if (typeof callback === 'function') callback()
  }
  step()
}

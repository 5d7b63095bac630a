// Grows (or, leaving dark mode, shrinks) a circle from the click point over the
// window while the theme switches; without view transitions it switches at once.
export function toggleThemeAnimated(event, toggle, isDark) {
  const reduced = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches
  if (!document.startViewTransition || reduced) {
    toggle()
    return
  }
  const x = event && event.clientX !== undefined ? event.clientX : window.innerWidth / 2
  const y = event && event.clientY !== undefined ? event.clientY : window.innerHeight / 2
  const endRadius = Math.hypot(Math.max(x, window.innerWidth - x), Math.max(y, window.innerHeight - y))
  let toggled = false
  try {
    const transition = document.startViewTransition(
      () =>
        new Promise((resolve) => {
          setTimeout(() => {
            toggled = true
            toggle()
            resolve()
          }, 10)
        })
    )
    transition.ready
      .then(() => {
        const clipPath = [`circle(0px at ${x}px ${y}px)`, `circle(${endRadius}px at ${x}px ${y}px)`]
        document.documentElement.animate(
          { clipPath: isDark ? [...clipPath].reverse() : clipPath },
          {
            duration: 650,
            easing: 'cubic-bezier(0.4, 0, 0.2, 1)',
            fill: 'forwards',
            pseudoElement: isDark ? '::view-transition-old(root)' : '::view-transition-new(root)'
          }
        )
      })
      .catch(() => {})
  } catch {
    if (!toggled) toggle()
  }
}

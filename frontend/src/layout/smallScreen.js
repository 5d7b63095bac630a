// Below this width the page uses the small-screen layout.
export const smallScreenWidth = 992

export function isSmallScreen(windowWidth) {
  return windowWidth - 1 < smallScreenWidth
}

// How many top entries fit before the rest go under "更多菜单".
export function visibleMenuCount(windowWidth) {
  return Math.max(1, Math.floor(windowWidth / 3 / 85))
}

// Where the tags row scrolls to show a tag: the first tag at the left end, the
// last at the right end, otherwise both neighbours in view with a small margin.
export const tagAndTagSpacing = 4

export function scrollLeftFor({ index, count, containerWidth, scrollLeft, scrollWidth, prevTag, nextTag }) {
  if (count === 0 || index < 0) return scrollLeft
  if (index === 0) return 0
  if (index === count - 1) return scrollWidth - containerWidth
  if (!prevTag || !nextTag) return scrollLeft
  const afterNextTagOffsetLeft = nextTag.offsetLeft + nextTag.offsetWidth + tagAndTagSpacing
  const beforePrevTagOffsetLeft = prevTag.offsetLeft - tagAndTagSpacing
  if (afterNextTagOffsetLeft > scrollLeft + containerWidth) return afterNextTagOffsetLeft - containerWidth
  if (beforePrevTagOffsetLeft < scrollLeft) return beforePrevTagOffsetLeft
  return scrollLeft
}

// Which menu entries a tag offers beside "刷新页面", "关闭其他" and "全部关闭".
export function tagMenuChoices(tag, visitedViews) {
  const index = visitedViews.findIndex((v) => v.path === tag.path)
  return {
    closeCurrent: !(tag.meta && tag.meta.affix),
    closeLeft: !(tag.path === '/index' || index <= 1),
    closeRight: index >= 0 && index < visitedViews.length - 1
  }
}

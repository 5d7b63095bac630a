// Pure pieces of the menu screen.

export function filterIconNames(names, text) {
  const needle = String(text ?? '')
  return needle ? names.filter((name) => name.includes(needle)) : [...names]
}

export function emptyMenuForm() {
  return {
    menuId: undefined,
    parentId: 0,
    menuName: undefined,
    icon: undefined,
    menuType: 'M',
    orderNum: undefined,
    isFrame: 1,
    isCache: 0,
    visible: '0',
    status: '0'
  }
}

// Which fields a menu type shows: buttons have no icon, address or display flag;
// only screens have a component, route name, parameters and caching.
export function menuFieldsShown(menuType) {
  return {
    icon: menuType !== 'F',
    isFrame: menuType !== 'F',
    path: menuType !== 'F',
    visible: menuType !== 'F',
    component: menuType === 'C',
    routeName: menuType === 'C',
    query: menuType === 'C',
    isCache: menuType === 'C',
    perms: menuType !== 'M'
  }
}

// A page on the window's custom scheme gets no cookies in WebKitGTK, so the two
// values the layout keeps as cookies ("sidebarStatus", "size") live in local
// storage instead; the page then behaves alike in the window and in a browser.
function storage() {
  try {
    return window.localStorage
  } catch {
    return null
  }
}

const Cookies = {
  get(name) {
    const s = storage()
    const value = s ? s.getItem(name) : null
    return value === null ? undefined : value
  },
  set(name, value) {
    const s = storage()
    if (s) s.setItem(name, String(value))
  },
  remove(name) {
    const s = storage()
    if (s) s.removeItem(name)
  }
}

export default Cookies

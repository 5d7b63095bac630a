export function isHttp(url) {
  return /^https?:\/\//i.test(String(url || ''))
}

// Addresses that open outside the page.
export function isExternal(path) {
  return /^(https?:|mailto:|tel:)/.test(String(path || ''))
}

const entities = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }

// Text written into a printed or previewed HTML document: every record text,
// caption and template value comes from outside, so none is read as markup.
export function escapeHtml(value) {
  if (value === undefined || value === null) return ''
  return String(value).replace(/[&<>"']/g, (c) => entities[c])
}

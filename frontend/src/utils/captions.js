// The captions of the screens: the no-break spaces that line short captions
// up with longer ones, and the configured caption of a record key.

export const nbsp = (n) => '\u00a0'.repeat(n)

// A two-character caption spread to the width of four characters.
export const spread = (text, n = 7) => text[0] + nbsp(n) + text.slice(1)

// The column caption of a record key, from the list's column rows.
export function captionOf(columns, key) {
  const row = (columns || []).find((c) => c.fieldName === key)
  return row ? row.fName : ''
}

import { onActivated, onDeactivated } from 'vue'

// A version per kind of stored data, raised by every write that may change it,
// so that a kept-alive screen shown again can tell whether what it shows was
// changed elsewhere while it was hidden. `all` is raised by the writes that
// may change anything (clearing, restoring).
const versions = { all: 0 }

// What the writes of a route family may change: the first entry whose path
// starts the route's path wins. Renames of base settings reach the people's
// records; the people's records reach every record screen, which shows their
// names and departments; a current post is the person's post too.
const writeKinds = [
  ['/database/clear/', 'all'],
  ['/database/restore/', 'all'],
  ['/baseset/', ['baseset', 'people']],
  ['/rsda/baseinfo/', ['people']],
  ['/rsda/positionDetails/', ['positionDetails', 'people']],
  ['/rsda/certificateReview/', ['certificate']],
  ['/rsda/', (segment) => [segment]],
  ['/system/custom', ['columns']],
  ['/system/user', ['accounts']],
  ['/system/role', ['accounts']],
  ['/system/operlog', []],
  ['/system/logininfor', []]
]

// The kinds a route text ("METHOD:/path") may change; none for reads.
export function kindsWritten(route) {
  const text = String(route ?? '')
  const colon = text.indexOf(':')
  if (colon < 0 || text.slice(0, colon) === 'GET') return []
  const path = '/' + text.slice(colon + 1).replace(/^\/+/, '')
  const entry = writeKinds.find(([prefix]) => path.startsWith(prefix))
  if (!entry) return []
  const [prefix, kinds] = entry
  if (kinds === 'all') return ['all']
  const named = typeof kinds === 'function' ? kinds(path.slice(prefix.length).split('/')[0]) : kinds
  // the operation log grows with nearly every write
  return [...named, 'logs']
}

export function bump(kinds) {
  for (const kind of kinds) versions[kind] = (versions[kind] || 0) + 1
}

// Raises the kinds of a route whose answer text tells of success (code 200,
// or no code); a refused write changed nothing.
export function noteAnswer(route, text) {
  const kinds = kindsWritten(route)
  if (!kinds.length) return
  let code
  try {
    code = JSON.parse(text).code
  } catch {
    return
  }
  if (code === undefined || code === 200) bump(kinds)
}

export function stamp(kinds) {
  return [versions.all, ...kinds.map((kind) => versions[kind] || 0)].join(',')
}

// For a kept-alive screen that shows data of these kinds: when it is shown
// again after any of them was written while it was hidden, `reload` runs.
// While it is shown, it keeps itself up to date after its own writes.
export function useStaleReload(kinds, reload) {
  let seen = null
  onDeactivated(() => {
    seen = stamp(kinds)
  })
  onActivated(() => {
    if (seen === null || seen === stamp(kinds)) return
    seen = null
    reload()
  })
}

// Pure pieces of the column editor, shared by every configurable list.

export function alignText(align) {
  if (align === 'center') return '居中'
  if (align === 'left') return '左侧'
  return '右侧'
}

// A row's place is that of the first row with the same order value.
export function placeOf(rows, row) {
  return rows.findIndex((r) => r.indexId === row.indexId)
}

// The move of one row: {error} when it cannot move, else the request body and
// the two places to swap once the program has taken it.
export function moveRequest(rows, row, upType) {
  const at = placeOf(rows, row)
  if (upType === 'up' && at === 0) return { error: '已经是第一个了，不能再上移了！' }
  if (upType === 'down' && at === rows.length - 1) return { error: '已经是最后一个了，不能再下移了！' }
  if (at < 0) return { error: '数据格式错误，请检查！' }
  if (upType === 'up') {
    return { body: { currentColumn: rows[at], previousColumn: rows[at - 1], upType: 'up' }, swap: [at - 1, at] }
  }
  return { body: { currentColumn: rows[at], nextColumn: rows[at + 1], upType: 'down' }, swap: [at, at + 1] }
}

// The table after the program took a move: the two rows change places and
// their order values follow, as the program changed them.
export function applyMove(rows, { swap: [a, b] }) {
  const next = [...rows]
  const upper = { ...next[a], indexId: next[a].indexId + 1 }
  const lower = { ...next[b], indexId: next[b].indexId - 1 }
  next[a] = lower
  next[b] = upper
  return next
}

// The permission string each list asks before it opens its column editor.
export const columnEditorPerms = {
  baseinfo: 'files:baseinfo:table',
  transferInfo: 'files:baseinfo:diaodonginfo_table',
  resignInfo: 'files:baseinfo:lizhiinfo_table',
  contracts: 'files:labor:table',
  certificate: 'files:certificate:table',
  training: 'files:training:table',
  positionDetails: 'files:positionDetails:table',
  occupationInjury: 'files:occupationInjury:table',
  leave: 'files:leave:table',
  partyFee: 'files:partyFee:table'
}

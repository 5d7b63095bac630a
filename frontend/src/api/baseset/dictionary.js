import bridgeRequest from '@/utils/request'

// The ten dictionaries. The segment names the routes and is also the key of the
// entry's name in every body and row; the label is the display name that every
// caption and message of a dictionary screen and picker carries.
export const dictionaries = [
  { segment: 'nation', label: '民族类型' },
  { segment: 'marriage', label: '婚姻状况' },
  { segment: 'political', label: '政治面貌' },
  { segment: 'educational', label: '文化程度', pickerNotice: 'warning', pickerPagerMargin: false },
  { segment: 'major', label: '所学专业', pickerNotice: 'error' },
  { segment: 'professional', label: '职称级别' },
  { segment: 'position', label: '职务类型' },
  { segment: 'trade', label: '工种类型' },
  { segment: 'jobtitle', label: '岗位名称' },
  { segment: 'resignation', label: '离职原因', pickerNotice: 'error' }
].map((d) => ({ pickerNotice: 'warning', pickerPagerMargin: true, ...d }))

export function dictionary(segment) {
  const found = dictionaries.find((d) => d.segment === segment)
  if (!found) throw new Error('unknown dictionary: ' + segment)
  return found
}

// "nation" → "Nation", as the add and picker-list routes spell it
export function capitalised(segment) {
  return segment.charAt(0).toUpperCase() + segment.slice(1)
}

export function listDictionary(segment, query) {
  return bridgeRequest({ url: `/baseset/${segment}/list`, method: 'get', params: query })
}

export function listDictionaryNoPermission(segment, query) {
  return bridgeRequest({ url: `/baseset/${segment}/list${capitalised(segment)}NoPermission`, method: 'get', params: query })
}

export function getDictionaryEntry(segment, id) {
  return bridgeRequest({ url: `/baseset/${segment}/${id}`, method: 'get' })
}

export function addDictionaryEntry(segment, data) {
  return bridgeRequest({ url: `/baseset/${segment}/add${capitalised(segment)}`, method: 'post', data })
}

export function updateDictionaryEntry(segment, data) {
  return bridgeRequest({ url: `/baseset/${segment}`, method: 'put', data })
}

// One id gives a path ending in that number, several a comma list.
export function delDictionaryEntries(segment, ids) {
  return bridgeRequest({ url: `/baseset/${segment}/${[].concat(ids).join(',')}`, method: 'delete' })
}

// `download` takes the address of the old web build and drops "/api" itself.
export function exportUrl(segment) {
  return `/api/baseset/${segment}/export`
}

// The import goes straight through the bridge, not through bridgeRequest.
export function importRoute(segment) {
  return `POST:/baseset/${segment}/importData`
}

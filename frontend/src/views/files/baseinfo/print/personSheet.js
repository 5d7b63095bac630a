// The printed personnel sheet: one A4 page per person, a bordered table of the
// person's fields with the photo at the top right, and five boxed long texts.
// The personnel list prints it in the default layout or a user's template;
// the resigned-people screen prints its own variant of the default layout.
import { escapeHtml } from '@/utils/html'
import { loadLocalImage } from '@/api/system/user'

// Rows of cells {field, colspan}; the shipped sample template holds the same.
export const defaultTableRows = [
  [{ field: 'bid' }, { field: 'name' }, { field: 'cym' }],
  [{ field: 'sex' }, { field: 'birthDate' }, { field: 'nativePlace' }],
  [{ field: 'nation' }, { field: 'political' }, { field: 'politicalDate' }],
  [{ field: 'marriage' }, { field: 'educational' }, { field: 'jiankang' }],
  [{ field: 'mobile' }, { field: 'address', colspan: 4 }],
  [{ field: 'hukou' }, { field: 'codeId', colspan: 2 }, { field: 'gl' }],
  [{ field: 'school', colspan: 2 }, { field: 'major', colspan: 3 }],
  [{ field: 'bysj' }, { field: 'jobDate' }, { field: 'gongzi', colspan: 2 }],
  [{ field: 'employDate' }, { field: 'bdwgl' }, { field: 'dah', colspan: 2 }],
  [{ field: 'interest', colspan: 3 }, { field: 'trade', colspan: 2 }],
  [{ field: 'department', colspan: 3 }, { field: 'jobtitle', colspan: 2 }],
  [{ field: 'professional', colspan: 3 }, { field: 'professionalDate', colspan: 2 }],
  [{ field: 'position', colspan: 3 }, { field: 'positionDate', colspan: 2 }],
  [{ field: 'hksfgk' }, { field: 'hkgksj' }, { field: 'hkqcsj', colspan: 2 }],
  [{ field: 'zzdjqk', colspan: 6 }],
  [{ field: 'ndkhqk', colspan: 6 }]
]

export const defaultSections = ['grjl', 'jtcy', 'xljy', 'jckh', 'gzjl'].map((field) => ({ field, show: true }))

// The resigned-people sheet differs in rows 6 and 9.
const resignedTableRows = defaultTableRows.map((row, i) => {
  if (i === 5) return [{ field: 'hukou' }, { field: 'codeId', colspan: 4 }]
  if (i === 8) return [{ field: 'employDate' }, { field: 'dah', colspan: 4 }]
  return row
})

export const fixedCaptions = { bid: '编 号', name: '姓 名', sex: '性 别', codeId: '身份证号' }

function columnRow(columns, key) {
  return (columns || []).find((c) => c.fieldName === key)
}

// What differs between the personnel list's sheet and the resigned people's.
export const sheetVariants = {
  baseinfo: {
    tableRows: defaultTableRows,
    fixedCaptions,
    // the column caption when it is not empty, else the key
    caption: (columns, key) => (columnRow(columns, key) && columnRow(columns, key).fName) || key,
    // working years print as numbers, 0 included
    numbers: ['gl', 'bdwgl'],
    defaults: { printTitle: '人事档案信息表', printTitleSize: 22, labelFontSize: 14, contentFontSize: 14 },
    previewTitle: '人事档案信息表打印预览'
  },
  resigned: {
    tableRows: resignedTableRows,
    fixedCaptions: { ...fixedCaptions, codeId: '身份证号码' },
    // the key only where the list has no column row for it
    caption: (columns, key) => (columnRow(columns, key) ? columnRow(columns, key).fName : key),
    numbers: [],
    defaults: { printTitle: '离职人员历史档案信息表', printTitleSize: 22, labelFontSize: 14, contentFontSize: 14 },
    previewTitle: '离职人员历史档案信息表打印预览'
  }
}

export const settingsKey = 'baseinfo-print-settings'

// Each stored value counts when it is there and neither empty nor zero.
export function loadPrintSettings(defaults = sheetVariants.baseinfo.defaults) {
  const settings = { ...defaults }
  let stored = null
  try {
    stored = JSON.parse(localStorage.getItem(settingsKey) || 'null')
  } catch {
    stored = null
  }
  if (stored && typeof stored === 'object') {
    for (const key of Object.keys(defaults)) if (stored[key]) settings[key] = stored[key]
  }
  return settings
}

export function savePrintSettings(settings) {
  const { printTitle, printTitleSize, labelFontSize, contentFontSize } = settings
  localStorage.setItem(settingsKey, JSON.stringify({ printTitle, printTitleSize, labelFontSize, contentFontSize }))
}

// Loads the photos of the records to print that the cache lacks, all at once.
export async function loadPhotos(records, cache) {
  const paths = [...new Set(records.map((r) => r.avatar).filter((p) => p && !cache.has(p)))]
  const pictures = await Promise.all(paths.map((p) => loadLocalImage(p)))
  paths.forEach((p, i) => {
    if (pictures[i]) cache.set(p, pictures[i])
  })
}

function hksfgkText(value) {
  return value === true ? '是' : ''
}

function lines(text) {
  return escapeHtml(text).replace(/\r?\n/g, '<br>')
}

function photoCell(record, photos) {
  const inner = record.avatar
    ? `<img class="photo" src="${escapeHtml(photos.get(record.avatar) || '')}" alt="">`
    : '<div class="no-photo">暂无照片</div>'
  return `<td class="photo-cell" rowspan="4">${inner}</td>`
}

// One page per record; cells are {caption, captionClass, value, colspan, rowspan, valueWidth}.
function documentOf(records, settings, { rowsOf, sectionsOf, photos }) {
  const pages = records
    .map((record, i) => {
      const rows = rowsOf(record)
        .map((cells, r) => {
          const tds = cells
            .map((c) => {
              const span = (c.colspan > 1 ? ` colspan="${c.colspan}"` : '') + (c.rowspan > 1 ? ` rowspan="${c.rowspan}"` : '')
              const width = c.valueWidth ? ` style="width: ${c.valueWidth}px"` : ''
              const cls = ['label', c.captionClass].filter(Boolean).join(' ')
              return `<td class="${escapeHtml(cls)}">${escapeHtml(c.caption)}</td><td class="value"${span}${width}>${escapeHtml(c.value)}</td>`
            })
            .join('')
          return `<tr>${tds}${r === 0 ? photoCell(record, photos) : ''}</tr>`
        })
        .join('')
      const sections = sectionsOf(record)
        .map((s) => `<div class="section"><div class="section-title">${escapeHtml(s.caption)}</div><div class="section-body">${lines(s.text)}</div></div>`)
        .join('')
      return `<div class="sheet"${i > 0 ? ' style="page-break-before: always"' : ''}>
<div class="title">${escapeHtml(settings.printTitle)}</div>
<div class="print-head">打印时间：${escapeHtml(new Date().toLocaleString('zh-CN'))}</div>
<table>${rows}</table>${sections}</div>`
    })
    .join('')
  return `<!DOCTYPE html><html lang="zh"><head><meta charset="utf-8"><title>${escapeHtml(settings.printTitle)}</title><style>
@page { size: A4 portrait; margin: 0; }
body { margin: 0; font-size: ${settings.contentFontSize}px; font-family: "SimSun", "STSong", "Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Source Han Sans SC", "Source Han Serif SC", serif; }
.sheet { width: 100%; min-height: 277mm; padding: 15mm; box-sizing: border-box; }
.title { text-align: center; font-weight: bold; font-size: ${settings.printTitleSize}px; margin-bottom: 12px; }
.print-head { text-align: right; font-size: 13px; color: #666; padding-bottom: 8px; border-bottom: 1px solid #000; margin-bottom: 8px; }
table { width: 100%; border-collapse: collapse; }
td { border: 1px solid #000; padding: 4px 6px; vertical-align: middle; }
td.label { background: #f5f5f5; font-weight: bold; width: 70px; font-size: ${settings.labelFontSize}px; }
td.label.bid-cell { width: 90px; }
td.label.name-cell { width: 100px; }
td.photo-cell { width: 100px; text-align: center; }
img.photo { width: 100px; height: 133px; object-fit: cover; border: 1px solid #ccc; }
.no-photo { width: 100px; height: 133px; box-sizing: border-box; background: #f5f5f5; border: 1px solid #ccc; color: #999; font-size: 11px; display: flex; align-items: center; justify-content: center; margin: 0 auto; }
.section { border: 1px solid #000; margin-top: 8px; }
.section-title { background: #f5f5f5; font-weight: bold; font-size: ${settings.labelFontSize}px; padding: 4px 8px; border-bottom: 1px solid #000; }
.section-body { padding: 8px; min-height: 20px; font-size: ${settings.contentFontSize}px; line-height: 1.6; }
</style></head><body>${pages}</body></html>`
}

// The default layout of a variant: fixed captions, the 80 and 100 px value
// cells of number and name, "是" for an attached registration.
export function buildDefaultPrintHtml(records, settings, { columns = [], photos = new Map(), variant = sheetVariants.baseinfo } = {}) {
  const caption = (key) => variant.fixedCaptions[key] || variant.caption(columns, key)
  const valueOf = (record, key) => {
    const v = record[key]
    if (key === 'hksfgk') return hksfgkText(v)
    if (variant.numbers.includes(key)) return v === undefined || v === null ? '' : String(v)
    return v === undefined || v === null || v === false ? '' : String(v)
  }
  const valueWidths = { bid: 80, name: 100 }
  return documentOf(records, settings, {
    photos,
    rowsOf: (record) =>
      variant.tableRows.map((cells) =>
        cells.map((c) => ({ caption: caption(c.field), value: valueOf(record, c.field), colspan: c.colspan, valueWidth: valueWidths[c.field] }))
      ),
    sectionsOf: (record) => defaultSections.map((s) => ({ caption: caption(s.field), text: record[s.field] || '' }))
  })
}

// A user's template: its rows and cells in its order, fixed cells with their
// own label and value, style classes for the captions, its sections.
export function buildTemplatePrintHtml(records, settings, template, { columns = [], photos = new Map() } = {}) {
  const variant = sheetVariants.baseinfo
  const fieldCaption = (key) => fixedCaptions[key] || variant.caption(columns, key)
  const cellOf = (record, c) => {
    const fixed = c.label !== undefined && c.label !== null
    const caption = fixedCaptions[c.field] || (fixed ? String(c.label) : fieldCaption(c.field))
    const captionClass = c.cellClass !== undefined ? c.cellClass : c.field === 'bid' ? 'bid-cell' : c.field === 'name' ? 'name-cell' : ''
    let value
    if (fixed) value = c.value === undefined || c.value === null ? '' : String(c.value)
    else if (c.field === 'hksfgk') value = hksfgkText(record.hksfgk)
    else value = record[c.field] ? String(record[c.field]) : ''
    return { caption, captionClass, value, colspan: c.colspan, rowspan: c.rowspan }
  }
  return documentOf(records, settings, {
    photos,
    rowsOf: (record) => template.tableRows.map((cells) => cells.map((c) => cellOf(record, c))),
    sectionsOf: (record) =>
      (template.sections || []).filter((s) => s.show !== false).map((s) => ({ caption: fieldCaption(s.field), text: record[s.field] || '' }))
  })
}

import { escapeHtml } from '@/utils/html'

// The printed text of one cell of a list report; with `zeroAsEmpty` a number 0 prints nothing.
export function reportCellText(value, zeroAsEmpty = false) {
  if (value === true) return '是'
  if (value === false || value === undefined || value === null) return ''
  if (zeroAsEmpty && value === 0) return ''
  return String(value)
}

// One HTML document: the title, the optional print time, one table of the
// printed columns and the optional record count, on A4.
export function buildReportHtml({ title, rows, columns, settings, now = new Date(), zeroAsEmpty = false }) {
  const shown = (columns || []).filter((c) => c.isShow)
  const share = shown.length ? Math.floor(100 / shown.length) + '%' : ''
  const width = (c) => (c.width ? c.width + 'px' : share)
  const head = shown.map((c) => `<th style="width: ${width(c)}">${escapeHtml(c.fName)}</th>`).join('')
  const body = (rows || [])
    .map((row) => '<tr>' + shown.map((c) => `<td>${escapeHtml(reportCellText(row[c.fieldName], zeroAsEmpty))}</td>`).join('') + '</tr>')
    .join('')
  const time = settings.showPrintTime ? `<div class="print-time">打印时间：${escapeHtml(now.toLocaleString('zh-CN'))}</div>` : ''
  const count = settings.showRecordCount ? `<div class="record-count">共 ${(rows || []).length} 条记录</div>` : ''
  return `<!DOCTYPE html><html lang="zh"><head><meta charset="utf-8"><title>${escapeHtml(title)}</title><style>
@page { size: A4 ${settings.orientation === 'landscape' ? 'landscape' : 'portrait'}; margin: 0; }
body { margin: 0; font-family: "SimSun", "STSong", serif; font-size: ${settings.contentFontSize}px; }
.report { padding: 20mm; }
.report-header { text-align: center; margin-bottom: 15px; }
.report-title { font-weight: bold; font-size: ${settings.titleFontSize}px; margin-bottom: 10px; }
.print-time { color: #666; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; font-size: ${settings.contentFontSize}px; }
th { background: #f5f7fa; font-weight: bold; }
th, td { border: 1px solid #000; padding: 4px 3px; text-align: center; vertical-align: middle; word-break: break-all; }
.record-count { text-align: center; color: #666; margin-top: 15px; }
</style></head><body><div class="report"><div class="report-header"><div class="report-title">${escapeHtml(title)}</div>${time}</div>
<table><thead><tr>${head}</tr></thead><tbody>${body}</tbody></table>${count}</div></body></html>`
}

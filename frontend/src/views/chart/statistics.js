// The statistics screen: its field choices, its two pies, and the picture
// "截图保存" saves.
import { escapeHtml } from '@/utils/html'

const fieldOrder = ['sex', 'nation', 'political', 'marriage', 'educational', 'major', 'department', 'trade', 'professional', 'position', 'jobtitle', 'hksfgk', 'gl', 'bdwgl']

export const ageChoice = { label: '按 年龄', type: 'nl' }
export const firstChoice = { label: '按 性别', type: 'sex' }

// The personnel list's column rows that can be charted, in chart order, then age.
export function fieldChoices(columnRows) {
  const rows = Array.isArray(columnRows) ? columnRows : []
  return rows
    .filter((row) => fieldOrder.includes(row.fieldName))
    .sort((a, b) => fieldOrder.indexOf(a.fieldName) - fieldOrder.indexOf(b.fieldName))
    .map((row) => ({ label: '按 ' + row.fName, type: row.fieldName }))
    .concat(ageChoice)
}

export function chartTitles(label) {
  return [label + ' 统计人数', label + ' 统计所占百分比']
}

function pie(title, seriesName, data, label, tooltip) {
  return {
    title: { text: title, left: 'center', textStyle: { fontWeight: 'bold', fontSize: 18 } },
    tooltip: { trigger: 'item', formatter: tooltip },
    legend: { orient: 'horizontal', bottom: 0, left: 'center' },
    series: [
      {
        name: seriesName,
        type: 'pie',
        radius: ['40%', '65%'],
        center: ['50%', '55%'],
        itemStyle: { borderRadius: 8, borderColor: '#fff', borderWidth: 2, shadowBlur: 10, shadowColor: 'rgba(0, 0, 0, 0.2)' },
        label: { show: true, position: 'outside', formatter: label },
        labelLine: { show: true },
        animationType: 'scale',
        animationEasing: 'elasticOut',
        data
      }
    ]
  }
}

// The tooltip is HTML: the bucket's name and the series name are escaped.
export function countChartOption(title, buckets) {
  const data = (buckets || []).map((b) => ({ name: b.name, value: b.count }))
  return pie(title, '人数', data, '{b}\n{c}人 ({d}%)', (p) =>
    escapeHtml(p.name) + '<br/>' + escapeHtml(p.seriesName) + ': ' + p.value + '人<br/>占比: ' + p.percent + '%'
  )
}

export function shareChartOption(title, buckets) {
  const data = (buckets || []).map((b) => ({ name: b.name, value: b.percentage }))
  return pie(title, '所占百分比', data, '{b}\n{d}%', (p) =>
    escapeHtml(p.name) + '<br/>' + escapeHtml(p.seriesName) + ': ' + Number(p.value).toFixed(2) + '%'
  )
}

function loadImage(url) {
  return new Promise((resolve, reject) => {
    const image = new Image()
    image.onload = () => resolve(image)
    image.onerror = () => reject(new Error('图片加载失败'))
    image.src = url
  })
}

// The charts as one PNG picture at twice the pixel density on the background
// given (white unless named): {url, fileName}; two or more side by side on one canvas.
export async function chartsPicture(charts, background = '#fff') {
  const urls = charts.map((chart) => chart.getDataURL({ type: 'png', pixelRatio: 2, backgroundColor: background }))
  if (urls.length === 1) return { url: urls[0], fileName: 'chart.png' }
  const images = await Promise.all(urls.map(loadImage))
  const canvas = document.createElement('canvas')
  canvas.width = images.reduce((sum, image) => sum + image.width, 0)
  canvas.height = Math.max(...images.map((image) => image.height))
  const context = canvas.getContext('2d')
  context.fillStyle = background
  context.fillRect(0, 0, canvas.width, canvas.height)
  let x = 0
  for (const image of images) {
    context.drawImage(image, x, 0)
    x += image.width
  }
  return { url: canvas.toDataURL('image/png'), fileName: 'charts.png' }
}

// Through the save-file dialog where the browser has one; else the picture
// opens in a window of its own. A dialog the user cancels saves nothing.
export async function savePicture({ url, fileName }) {
  const picture = await (await fetch(url)).blob()
  if (typeof window.showSaveFilePicker === 'function') {
    try {
      const handle = await window.showSaveFilePicker({
        suggestedName: fileName,
        types: [{ description: 'PNG Image', accept: { 'image/png': ['.png'] } }]
      })
      const writable = await handle.createWritable()
      await writable.write(picture)
      await writable.close()
      return
    } catch (e) {
      if (e && e.name === 'AbortError') return
    }
  }
  // An object address: browsers refuse to open a data: address in a window.
  const address = URL.createObjectURL(picture)
  window.open(address, '_blank')
  setTimeout(() => URL.revokeObjectURL(address), 60000)
}

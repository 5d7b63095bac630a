// ECharts with only what the program's charts draw: pies and bars with their
// titles, tooltips, legends and axes. Imported by the screens that chart, so
// it loads with them.
import { watch } from 'vue'
import * as echarts from 'echarts/core'
import { BarChart, PieChart } from 'echarts/charts'
import { GridComponent, LegendComponent, TitleComponent, TooltipComponent } from 'echarts/components'
import { CanvasRenderer } from 'echarts/renderers'
import useSettingsStore from '@/store/modules/settings'

echarts.use([PieChart, BarChart, TitleComponent, TooltipComponent, LegendComponent, GridComponent, CanvasRenderer])

export default echarts

// A chart draws on a canvas, which no style of the page reaches: on the dark
// page it takes ECharts' own dark theme for its texts and axes, and is made
// anew when the page changes theme. Each follows the size of its element, so
// that one made while its screen was hidden (kept alive) fills it once shown.
// `elements` names the charts' elements; draw(charts) gives each its option
// through `setChartOption`.
export function themedCharts(elements, draw) {
  const settings = useSettingsStore()
  const charts = {}
  function make() {
    for (const [key, element] of Object.entries(elements)) {
      if (charts[key]) charts[key].dispose()
      charts[key] = echarts.init(element, settings.isDark ? 'dark' : null)
    }
    draw(charts)
  }
  make()
  const stop = watch(() => settings.isDark, make)
  const observer = new ResizeObserver(() => Object.values(charts).forEach((chart) => chart.resize()))
  Object.values(elements).forEach((element) => observer.observe(element))
  return {
    charts,
    dispose() {
      stop()
      observer.disconnect()
      Object.values(charts).forEach((chart) => chart.dispose())
    }
  }
}

// The option drawn over the page's own background, not the theme's.
export function setChartOption(chart, option) {
  chart.setOption({ backgroundColor: 'transparent', ...option }, true)
}

// What a saved picture of a chart lies on: white, or the dark page's colour,
// on which the dark theme's light texts stay readable.
export function pictureBackground() {
  return useSettingsStore().isDark ? getComputedStyle(document.body).backgroundColor : '#fff'
}

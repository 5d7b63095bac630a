// The dashboard's three charts: sex and education pies, department bars.
// Tooltip templates are filled by ECharts, which escapes what it puts in.
export const chartTypes = ['sex', 'educational', 'department']

const pieTooltip = { trigger: 'item', formatter: '{b}: {c}人 ({d}%)' }
const pieLegend = { bottom: 0, left: 'center' }

function pieData(buckets) {
  const list = Array.isArray(buckets) ? buckets : []
  return list.length ? list.map((b) => ({ name: b.name, value: b.count })) : [{ name: '暂无数据', value: 0 }]
}

export function sexChartOption(buckets) {
  return {
    color: ['#409EFF', '#F56C6C', '#E6A23C', '#67C23A', '#909399'],
    tooltip: pieTooltip,
    legend: pieLegend,
    series: [
      {
        type: 'pie',
        radius: ['40%', '65%'],
        center: ['50%', '45%'],
        label: { formatter: '{b}\n{c}人' },
        data: pieData(buckets)
      }
    ]
  }
}

export function educationChartOption(buckets) {
  return {
    color: ['#409EFF', '#67C23A', '#E6A23C', '#F56C6C', '#909399'],
    tooltip: pieTooltip,
    legend: pieLegend,
    series: [
      {
        type: 'pie',
        roseType: 'radius',
        radius: ['35%', '60%'],
        center: ['50%', '45%'],
        label: { formatter: '{b}\n{c}' },
        data: pieData(buckets)
      }
    ]
  }
}

export function departmentChartOption(buckets) {
  const list = Array.isArray(buckets) && buckets.length ? buckets : [{ name: '', count: 0 }]
  return {
    tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } },
    grid: { left: 40, right: 20, top: 30, bottom: 50 },
    xAxis: {
      type: 'category',
      data: list.map((b) => b.name),
      axisLabel: { interval: 0, rotate: list.length > 6 ? 20 : 0 }
    },
    yAxis: { type: 'value', minInterval: 1 },
    series: [
      {
        type: 'bar',
        barWidth: '45%',
        data: list.map((b) => b.count),
        itemStyle: {
          borderRadius: [4, 4, 0, 0],
          color: {
            type: 'linear',
            x: 0,
            y: 0,
            x2: 0,
            y2: 1,
            colorStops: [
              { offset: 0, color: '#409EFF' },
              { offset: 1, color: '#79bbff' }
            ]
          }
        }
      }
    ]
  }
}

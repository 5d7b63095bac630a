// The occupational-injury screen's table: its texts, search fields, dialog
// fields with their Enter order, and save checks.
import { occupationInjury } from '@/api/rsda/occupationInjury'
import { filled, given, notBefore, personChecks, screenPerms } from '@/views/files/records/records'
import { spread } from '@/utils/captions'

export const injurySeverities = ['轻微伤', '轻伤', '重伤']
export const filingStatuses = ['待上报', '已上报', '已备案', '已撤销']
export const recoveryStatuses = ['已康复', '部分康复', '未康复', '持续治疗']

export const injuryChecks = [
  ...personChecks('工伤情况'),
  given('injuryDate', '请填写受伤时间！'),
  filled('injuryPlace', '请填写受伤地点！'),
  filled('accidentSummary', '请填写事故简述！'),
  notBefore('startDate', 'endDate', '停工留薪结束日期不能小于停工留薪起始日期！')
]

export default {
  listKey: 'occupationInjury',
  api: occupationInjury,
  perms: screenPerms('files:occupationInjury:'),
  excel: {
    items: ['查看Excel导入模板文件', '导入Excel工伤情况资料', '导出当前页工伤情况资料', '导出所有或选中工伤情况资料'],
    importTitle: '工伤情况资料Excel导入',
    wrongFile: '请选择后缀为 xls或xlsx的文件。',
    nothing: '表格内没有可导出的工伤情况资料数据！',
    template: '工伤情况资料导入模板.xlsx',
    exportPrefix: 'occupationInjury_'
  },
  deleteOne: (row) => '确认要删除这条工伤情况记录 (受伤时间：' + row.injuryDate + '，受伤地点：' + row.injuryPlace + ') 吗？',
  deleteMany: (count) => '确认删除选中的工伤情况记录吗？共 ' + count + ' 条。',
  report: { title: '工伤情况报表', prefix: 'occupationinjury' },
  search: {
    fields: [
      { key: 'bid', label: spread('编号') },
      { key: 'hospitalAttended', label: '就医医院' },
      { key: 'name', label: spread('姓名') },
      { key: 'injuryNumber', label: '工伤认定书编号' },
      { key: 'employDate', label: '入本单位时间', kind: 'range' },
      { key: 'diagnosis', label: '诊断结果' },
      { key: 'department', label: '所属部门', kind: 'department' },
      { key: 'startDate', label: '停工留薪起始日', kind: 'range' },
      { key: 'injuryDate', label: '受伤时间', kind: 'range' },
      { key: 'endDate', label: '停工留薪结束日', kind: 'range' },
      { key: 'injuryPlace', label: '受伤地点' },
      { key: 'injuryFilingStatus', label: '工伤备案状态', options: filingStatuses },
      { key: 'injuryLocation', label: '受伤部位' },
      { key: 'recoveryStatus', label: '康复状态', options: recoveryStatuses },
      { key: 'accidentSummary', label: '事故简述' },
      { key: 'returnDate', label: '上岗时间', kind: 'range' },
      { key: 'injurySeverity', label: '伤害程度', options: injurySeverities, fixed: true },
      { key: 'remarks', label: spread('备注') }
    ]
  },
  dialog: {
    titles: ['工伤情况信息录入', '修改工伤情况信息'],
    person: true,
    saveKeys: [
      'id', 'bid', 'injuryDate', 'injuryPlace', 'injuryLocation', 'accidentSummary', 'injurySeverity', 'hospitalAttended',
      'diagnosis', 'startDate', 'endDate', 'injuryNumber', 'injuryFilingStatus', 'recoveryStatus', 'returnDate', 'remarks'
    ],
    // in the order Enter moves through them
    fields: [
      { key: 'injuryDate', label: '受伤时间', type: 'datetime', required: true },
      { key: 'injuryPlace', label: '受伤地点', required: true },
      { key: 'injuryLocation', label: '受伤部位' },
      { key: 'accidentSummary', label: '事故简述', required: true },
      { key: 'injurySeverity', label: '伤害程度', options: injurySeverities },
      { key: 'hospitalAttended', label: '就医医院' },
      { key: 'injuryNumber', label: '工伤认定书编号' },
      { key: 'diagnosis', label: '诊断结果' },
      { key: 'startDate', label: '停工留薪起始日', type: 'date' },
      { key: 'endDate', label: '停工留薪结束日', type: 'date' },
      { key: 'injuryFilingStatus', label: '工伤备案状态', options: filingStatuses },
      { key: 'recoveryStatus', label: '康复状态', options: recoveryStatuses },
      { key: 'returnDate', label: '上岗时间', type: 'date' },
      { key: 'remarks', label: spread('备注', 5), span: 24 }
    ],
    checks: injuryChecks,
    trim: ['bid', 'injuryPlace', 'accidentSummary'],
    saved: ['工伤情况信息新增成功', '工伤情况信息修改成功'],
    pictures: '相关照片'
  }
}

// The training screen's table: its texts, search fields, dialog fields with
// their Enter order and save checks. A training record names no person.
import { training } from '@/api/rsda/training'
import { blankText, filled, screenPerms } from '@/views/files/records/records'
import { spread } from '@/utils/captions'

export const trainingChecks = [
  filled('trainingId', '请填写培训编号！'),
  // the name takes the focus a moment after the message
  (f) => (blankText(f.trainingName) ? { message: '请填写培训名称！', focus: 'trainingName', focusLater: true } : null)
]

export default {
  listKey: 'training',
  api: training,
  perms: screenPerms('files:training:'),
  excel: {
    items: ['查看Excel导入模板文件', '导入Excel日常培训资料', '导出当前页培训资料', '导出所有或选中培训资料'],
    importTitle: '日常培训资料Excel导入',
    wrongFile: '请选择后缀为 xls或xlsx的文件。',
    nothing: '表格内没有可导出的培训资料数据！',
    template: '日常培训资料导入模板.xlsx',
    exportPrefix: 'training_'
  },
  deleteOne: (row) => '确认要删除该日常培训资料 (编号：' + row.trainingId + '，名称：' + row.trainingName + ') 吗？',
  deleteMany: (count) => '确认删除选中的日常培训资料吗？共 ' + count + ' 项。',
  report: { title: '日常培训报表', prefix: 'training' },
  search: {
    // the program reads this kind's mode as a text
    modes: ['1', '2'],
    fields: [
      { key: 'trainingId', label: '培训编号' },
      { key: 'trainingLocation', label: '培训地点' },
      { key: 'trainingName', label: '培训名称' },
      { key: 'trainingTopic', label: '培训主题' },
      { key: 'trainingAttendees', label: '参培人员' },
      { key: 'lecturer', label: '主讲人' },
      { key: 'startTime', label: '起始时间', kind: 'range' },
      { key: 'endTime', label: '结束时间', kind: 'range' },
      { key: 'trainingScore', label: '培训成绩' },
      { key: 'trainingContent', label: '培训内容及评价' }
    ]
  },
  dialog: {
    titles: ['新增日常培训资料', '修改日常培训资料'],
    width: '600px',
    span: 12,
    saveKeys: [
      'id', 'trainingId', 'trainingName', 'trainingLocation', 'trainingTopic', 'trainingAttendees', 'startTime', 'endTime',
      'lecturer', 'trainingScore', 'trainingContent'
    ],
    // in the order Enter moves through them
    fields: [
      { key: 'trainingId', label: '培训编号', required: true },
      { key: 'trainingLocation', label: '培训地点' },
      { key: 'trainingName', label: '培训名称', required: true },
      { key: 'trainingTopic', label: '培训主题' },
      { key: 'trainingAttendees', label: '参培人员' },
      { key: 'startTime', label: '起始时间', type: 'date' },
      { key: 'endTime', label: '结束时间', type: 'date' },
      { key: 'lecturer', label: '主讲人' },
      { key: 'trainingScore', label: '培训成绩' },
      { key: 'trainingContent', label: '培训内容及评价', type: 'textarea', rows: 4, span: 24 }
    ],
    checks: trainingChecks,
    trim: ['trainingId', 'trainingName'],
    // the number the record had when the dialog opened: the program checks a changed one for repeats
    extras: ({ record, isEdit }) => (isEdit ? { oldTrainingId: record.trainingId } : {}),
    savingMask: '正在提交数据，请稍候！',
    saved: ['日常培训资料新增成功', '日常培训资料修改成功']
  }
}

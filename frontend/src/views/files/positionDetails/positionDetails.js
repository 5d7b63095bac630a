// The position-details screen's table: its texts, search fields, dialog
// fields with their Enter order and save checks.
import { positionDetails } from '@/api/rsda/positionDetails'
import { filled, given, notBefore, personChecks, screenPerms } from '@/views/files/records/records'
import { spread } from '@/utils/captions'

export const postCategories = ['管理类', '技术类', '销售类', '操作类']
export const changeTypes = ['入职分配', '内部调动', '晋升', '降职', '借调']
export const currentChoices = ['是', '否']

export const positionChecks = [
  ...personChecks('岗位情况信息'),
  filled('positionName', '请填写岗位名称！'),
  given('positionStartTime', '请填写岗位起始时间！'),
  notBefore('positionStartTime', 'positionEndTime', '岗位结束时间不能小于岗位起始时间！')
]

export default {
  listKey: 'positionDetails',
  api: positionDetails,
  perms: screenPerms('files:positionDetails:'),
  excel: {
    items: ['查看Excel导入模板文件', '导入Excel岗位情况资料', '导出当前页岗位情况资料', '导出所有或选中岗位情况资料'],
    importTitle: '岗位情况资料Excel导入',
    wrongFile: '请选择后缀为 xls或xlsx的文件。',
    nothing: '表格内没有可导出的岗位情况资料数据！',
    template: '岗位情况资料导入模板.xlsx',
    exportPrefix: 'positionDetails_'
  },
  deleteOne: (row) => '确认要删除这条岗位情况记录 (岗位名称：' + row.positionName + '，起始时间：' + row.positionStartTime + ') 吗？',
  deleteMany: (count) => '确认删除选中的岗位情况记录吗？共 ' + count + ' 条。',
  report: { title: '岗位情况报表', prefix: 'positiondetails' },
  search: {
    fields: [
      { key: 'bid', label: spread('编号') },
      { key: 'positionDescription', label: '岗位说明' },
      { key: 'name', label: spread('姓名') },
      { key: 'changeType', label: '变动类型', options: changeTypes },
      { key: 'employDate', label: '入本单位时间', kind: 'range' },
      { key: 'positionStartTime', label: '岗位起始时间', kind: 'range' },
      { key: 'positionName', label: '岗位名称', kind: 'post' },
      { key: 'positionEndTime', label: '岗位结束时间', kind: 'range' },
      { key: 'positionCategory', label: '岗位类别', options: postCategories },
      { key: 'changeReason', label: '变动原因' },
      { key: 'isCurrent', label: '是否当前岗位', options: currentChoices, fixed: true },
      { key: 'remarks', label: spread('备注') }
    ]
  },
  dialog: {
    titles: ['岗位情况信息录入', '修改岗位情况信息'],
    width: '850px',
    person: true,
    saveKeys: [
      'id', 'bid', 'positionName', 'positionCategory', 'positionDescription', 'changeType', 'positionStartTime',
      'positionEndTime', 'changeReason', 'remarks', 'isCurrent'
    ],
    fromRecord: (record) => ({ isCurrent: record.isCurrent === true ? '是' : '' }),
    // in the order Enter moves through them
    fields: [
      { key: 'positionName', label: '岗位名称', type: 'post', required: true },
      { key: 'positionCategory', label: '岗位类别', options: postCategories },
      { key: 'isCurrent', label: '是否当前岗位', options: currentChoices, fixed: true, placeholder: '请选择是或否' },
      { key: 'positionDescription', label: '岗位说明' },
      { key: 'changeType', label: '变动类型', options: changeTypes },
      { key: 'positionStartTime', label: '岗位起始时间', type: 'date', required: true },
      { key: 'positionEndTime', label: '岗位结束时间', type: 'date' },
      { key: 'changeReason', label: '变动原因' },
      { key: 'remarks', label: spread('备注', 5), span: 24 }
    ],
    checks: positionChecks,
    trim: ['bid', 'positionName'],
    extras: ({ form }) => ({ isCurrent: form.isCurrent === '是' }),
    saved: ['岗位情况信息新增成功', '岗位情况信息修改成功']
  }
}

// The leave screen's table: its texts, search fields, dialog fields with
// their Enter order, save checks, the day count and the return from leave.
import { Finished } from '@element-plus/icons-vue'
import { leave } from '@/api/rsda/leave'
import modal from '@/plugins/modal'
import { filled, given, leaveDayCount, missing, personChecks, screenPerms } from '@/views/files/records/records'
import { spread } from '@/utils/captions'

export const leaveTypes = ['事假', '病假', '婚假', '产假', '丧假', '年假', '调休']
export const leaveStatuses = ['审批中', '已批准', '已驳回', '已销假']

const endBeforeStart = '请假结束时间不能早于起始时间！'

export const leaveChecks = [
  ...personChecks('请销假情况'),
  filled('leaveReason', '请填写请假原因！'),
  given('leaveStartDate', '请填写请假起始时间！'),
  given('leaveEndDate', '请填写请假结束时间！'),
  // by calendar day, as the day count reckons it
  (f) => (leaveDayCount(f.leaveStartDate, f.leaveEndDate) === 'before' ? { message: endBeforeStart, focus: 'leaveEndDate' } : null),
  given('calculatedDays', '请填写请假天数！'),
  (f) =>
    Number(f.calculatedDays) !== leaveDayCount(f.leaveStartDate, f.leaveEndDate) ? { question: '您修改过“请假天数”，确认天数正确吗？' } : null
]

// A stored day count as the number box takes it.
export function storedDays(value) {
  const n = missing(value) ? NaN : Number(value)
  return Number.isFinite(n) ? n : null
}

// The day count after a date changed, and what to say about it.
export function dayCountAfterChange(form) {
  const days = leaveDayCount(form.leaveStartDate, form.leaveEndDate)
  if (days === 'before') return { days: null, message: endBeforeStart }
  return { days, message: '' }
}

async function returnFromLeave({ selected, reload, clearSelection }) {
  try {
    await modal.confirm('确认要将选中的请假记录进行销假吗？共 ' + selected.length + ' 条。')
  } catch {
    return
  }
  try {
    await leave.batchActualReturn(selected.map((r) => r.id))
  } catch {
    return
  }
  reload()
  clearSelection()
  modal.msgSuccess('所选记录销假成功！')
}

export default {
  listKey: 'leave',
  api: leave,
  perms: screenPerms('files:leave:'),
  excel: {
    items: ['查看Excel导入模板文件', '导入Excel请销假情况资料', '导出当前页请销假情况资料', '导出所有或选中请销假情况资料'],
    importTitle: '请销假情况资料Excel导入',
    wrongFile: '请选择后缀为 xls或xlsx的文件。',
    nothing: '表格内没有可导出的请销假情况资料数据！',
    template: '请销假情况资料导入模板.xlsx',
    exportPrefix: 'leave_'
  },
  deleteOne: (row) => '确认要删除这条请销假情况记录 (请假原因：' + row.leaveReason + '，假期类型：' + row.leaveType + ') 吗？',
  deleteMany: (count) => '确认删除选中的请销假情况记录吗？共 ' + count + ' 条。',
  report: { title: '请销假情况报表', prefix: 'leave' },
  actions: [
    {
      name: 'actualReturn',
      label: '销假',
      icon: Finished,
      afterDelete: true,
      needsSelection: true,
      perm: 'files:leave:actualReturn',
      run: returnFromLeave
    }
  ],
  search: {
    fields: [
      { key: 'bid', label: spread('编号') },
      { key: 'leaveStartDate', label: '请假起始时间', kind: 'range' },
      { key: 'name', label: spread('姓名') },
      { key: 'leaveEndDate', label: '请假结束时间', kind: 'range' },
      { key: 'department', label: '所属部门', kind: 'department' },
      { key: 'calculatedDays', label: '请假天数', kind: 'bounds' },
      { key: 'leaveType', label: '假期类型', options: leaveTypes, fixed: true },
      { key: 'currentStatus', label: '当前状态', options: leaveStatuses },
      { key: 'leaveReason', label: '请假原因' },
      { key: 'actualReturnDate', label: '销假日期', kind: 'range' },
      { key: 'approvingLeader', label: '审核领导' }
    ]
  },
  dialog: {
    titles: ['请销假情况信息录入', '修改请销假情况信息'],
    person: true,
    saveKeys: [
      'id', 'bid', 'leaveType', 'leaveStartDate', 'leaveEndDate', 'calculatedDays', 'leaveReason', 'approvingLeader',
      'currentStatus', 'actualReturnDate'
    ],
    blank: () => ({ currentStatus: '已批准', calculatedDays: null }),
    fromRecord: (record) => ({ calculatedDays: storedDays(record.calculatedDays) }),
    // in the order Enter moves through them
    fields: [
      { key: 'leaveReason', label: '请假原因', required: true },
      { key: 'leaveType', label: '假期类型', options: leaveTypes },
      { key: 'leaveStartDate', label: '请假起始时间', type: 'date', required: true },
      { key: 'leaveEndDate', label: '请假结束时间', type: 'date', required: true },
      { key: 'calculatedDays', label: '请假天数', type: 'number', required: true },
      { key: 'approvingLeader', label: '审核领导' },
      { key: 'currentStatus', label: '当前状态', options: leaveStatuses }
    ],
    changed(key, form) {
      if (key !== 'leaveStartDate' && key !== 'leaveEndDate') return
      const { days, message } = dayCountAfterChange(form)
      form.calculatedDays = days
      if (message) modal.msgError(message)
    },
    checks: leaveChecks,
    trim: ['bid', 'leaveReason'],
    saved: ['请销假情况信息新增成功', '请销假情况信息修改成功'],
    pictures: '相关材料图片'
  }
}

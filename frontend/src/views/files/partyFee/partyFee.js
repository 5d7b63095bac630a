// The party-fee screen's table: its texts, search fields, dialog fields with
// their Enter order, save checks, the proposed payment and the page's sum.
import { partyFee } from '@/api/rsda/partyFee'
import { given, missing, notBefore, personChecks, screenPerms } from '@/views/files/records/records'
import { spread } from '@/utils/captions'
import { todayText } from '@/utils/common'

export const partyFeeChecks = [
  ...personChecks('党费信息'),
  given('feeStartDate', '请填写缴费起始日期！'),
  given('feeEndDate', '请填写缴费截止日期！'),
  given('paymentDate', '请填写缴费日期！'),
  // 0 is an amount
  given('amountPaid', '请填写缴费金额！'),
  notBefore('feeStartDate', 'feeEndDate', '缴费截止日期不能小于缴费起始日期！')
]

// The proposal for a new payment from the person's payments so far: the
// previous payment date and the number of payments stored.
export function proposedPayment(info) {
  return { lastPaymentDate: (info && info.lastPaymentDate) || '', totalPaymentCount: (info && info.totalCount) || 0 }
}

export default {
  listKey: 'partyFee',
  api: partyFee,
  perms: screenPerms('files:partyFee:'),
  excel: {
    items: ['查看Excel导入模板文件', '导入Excel党费信息资料', '导出当前页党费信息', '导出所有或选中党费信息'],
    importTitle: '党费信息Excel导入',
    wrongFile: '请选择后缀为 “xls”或“xlsx”的文件。',
    nothing: '表格内没有可导出的党费信息数据！',
    template: '党费信息导入模板.xlsx',
    exportPrefix: 'partyFee_'
  },
  deleteOne: (row) => '确认要删除该党费信息 (缴费人员：' + row.name + '，缴费日期：' + row.paymentDate + ') 吗？',
  deleteMany: (count) => '确认删除选中的党费信息吗？共 ' + count + ' 项。',
  report: { title: '党费信息报表', prefix: 'partyfee', defaultsWithoutExtras: true, zeroAsEmpty: true },
  summary: { label: '本页合计', field: 'amountPaid' },
  search: {
    fields: [
      { key: 'bid', label: spread('编号') },
      { key: 'amountPaid', label: '缴费金额', kind: 'bounds' },
      { key: 'name', label: spread('姓名') },
      { key: 'paymentDate', label: '缴费日期', kind: 'range' },
      { key: 'employDate', label: '入本单位时间', kind: 'range' },
      { key: 'lastPaymentDate', label: '上次缴费日期', kind: 'range' },
      { key: 'department', label: '所在部门', kind: 'department' },
      { key: 'totalPaymentCount', label: '当前缴费次数', kind: 'bounds', whole: true },
      // the end key of this range repeats "Date", as the program reads it
      { key: 'feeStartDate', label: '缴费周期起始日', kind: 'range', end: 'feeStartDateDateEnd' },
      { key: 'remarks', label: spread('备注') },
      { key: 'feeEndDate', label: '缴费周期截止日', kind: 'range' }
    ]
  },
  dialog: {
    titles: ['党费信息录入', '修改党费信息'],
    person: true,
    span: 8,
    saveKeys: ['id', 'bid', 'feeStartDate', 'feeEndDate', 'amountPaid', 'paymentDate', 'lastPaymentDate', 'totalPaymentCount', 'remarks'],
    blank: () => ({ paymentDate: todayText(), totalPaymentCount: 0, amountPaid: null }),
    fromRecord: (record) => ({ amountPaid: missing(record.amountPaid) ? null : Number(record.amountPaid) }),
    // in the order Enter moves through them (the count is read-only)
    fields: [
      { key: 'feeStartDate', label: '缴费起始日', type: 'date', required: true },
      { key: 'feeEndDate', label: '缴费截止日', type: 'date', required: true },
      { key: 'amountPaid', label: '缴费金额', type: 'number', precision: 2, required: true },
      { key: 'paymentDate', label: '缴费日期', type: 'date', required: true },
      { key: 'lastPaymentDate', label: '上次缴费日期', type: 'date' },
      { key: 'totalPaymentCount', label: '当前缴费次数', readonly: true },
      { key: 'remarks', label: spread('备注', 5), span: 24 }
    ],
    // a new payment proposes the previous one of the person found
    async found(form, { isEdit }) {
      if (isEdit) return
      try {
        Object.assign(form, proposedPayment((await partyFee.paymentInfo(form.bid)).data))
      } catch {
        // the request wrapper has shown why
      }
    },
    checks: partyFeeChecks,
    trim: ['bid'],
    extras: ({ form }) => (missing(form.totalPaymentCount) ? {} : { totalPaymentCount: Number(form.totalPaymentCount) }),
    saved: ['党费信息新增成功', '党费信息修改成功']
  }
}

// The certificate screen's table: its texts, search fields, dialog fields
// with their Enter order, save checks, the status refresh and the reviews.
import { defineAsyncComponent } from 'vue'
import { ElMessageBox } from 'element-plus'
import { RefreshRight } from '@element-plus/icons-vue'
import { certificate } from '@/api/rsda/certificate'
import modal from '@/plugins/modal'
import { filled, notBefore, personChecks, screenPerms } from '@/views/files/records/records'
import { spread } from '@/utils/captions'

export const certificateTypes = ['身份证', '驾驶证', '学历证书', '职业资格证', '特种作业证', '健康证']
export const certificateStatuses = ['有效', '即将到期', '已过期', '待复审']
export const reviewPerm = 'files:certificateReview:list'

const tagTypes = { 有效: 'success', 即将到期: 'warning', 已过期: 'danger' }
export const statusTagType = (status) => tagTypes[status] || 'info'

export const certificateChecks = [
  ...personChecks('证件信息'),
  filled('cName', '请填写证件名称！'),
  notBefore('startDate', 'endDate', '证件有效期截止日期不能小于证件的发证日期！')
]

// What a save adds to the certificate: every review row of the dialog (the
// stored ones are applied again); a new certificate with an unsaved review
// starts as "待复审".
export function certificateExtras(reviews, isEdit) {
  const extra = { certificateReviews: reviews }
  if (!isEdit && reviews.some((r) => r.id < 0)) extra.currentStatus = '待复审'
  return extra
}

async function refreshStatuses({ reload }) {
  try {
    await ElMessageBox.confirm('确定要更新所有证件的状态吗？', '提示', { confirmButtonText: '确定', cancelButtonText: '取消', type: 'warning' })
  } catch {
    return
  }
  try {
    await certificate.refreshStatus()
  } catch {
    return
  }
  modal.msgSuccess('证件状态更新成功')
  reload()
}

export default {
  listKey: 'certificate',
  api: certificate,
  perms: screenPerms('files:certificate:'),
  excel: {
    items: ['查看Excel导入模板文件', '导入Excel证件信息资料', '导出当前页证件信息资料', '导出所有或选中证件信息资料'],
    importTitle: '证件信息资料Excel导入',
    wrongFile: '请选择后缀为 xls或xlsx的文件。',
    nothing: '表格内没有可导出的证件信息资料数据！',
    template: '证件信息资料导入模板.xlsx',
    exportPrefix: 'certificate_'
  },
  deleteOne: (row) => '确认要删除这条证件信息记录 (证件名称：' + row.cName + ') 吗？',
  deleteMany: (count) => '确认删除选中的证件信息记录吗？共 ' + count + ' 条。',
  report: { title: '证件资料报表', prefix: 'certificate', defaultsWithoutExtras: true },
  statusTags: { field: 'currentStatus', type: statusTagType },
  rowReview: { label: '复审', perm: reviewPerm },
  actions: [
    {
      name: 'refreshStatus',
      label: '更新状态',
      icon: RefreshRight,
      perm: 'files:certificate:edit',
      denial: '您没有修改权限，无法操作该功能！请联系管理员进行授权。',
      run: refreshStatuses
    }
  ],
  search: {
    fields: [
      { key: 'bid', label: spread('编号') },
      { key: 'startDate', label: '发证日期', kind: 'range' },
      { key: 'name', label: spread('姓名') },
      { key: 'endDate', label: '有效期至', kind: 'range' },
      { key: 'cName', label: '证件名称' },
      { key: 'plannedDate', label: '计划复审日期', kind: 'range' },
      { key: 'cNumber', label: '证件编号' },
      { key: 'reviewDate', label: '实际复审日期', kind: 'range' },
      { key: 'cType', label: '证件类型', options: certificateTypes },
      { key: 'currentStatus', label: spread('状态'), options: certificateStatuses },
      { key: 'cLssuingDepart', label: '发证部门' },
      { key: 'remarks', label: spread('备注') }
    ]
  },
  dialog: {
    titles: ['证件信息录入', '修改证件信息'],
    person: true,
    saveKeys: ['id', 'bid', 'cName', 'cNumber', 'cType', 'cLssuingDepart', 'startDate', 'endDate', 'currentStatus', 'remarks'],
    // in the order Enter moves through them
    fields: [
      { key: 'cName', label: '证件名称', required: true },
      { key: 'cNumber', label: '证件编号' },
      { key: 'cType', label: '证件类型', options: certificateTypes },
      { key: 'cLssuingDepart', label: '发证部门' },
      { key: 'startDate', label: '发证日期', type: 'date' },
      { key: 'endDate', label: '有效期至', type: 'date' },
      { key: 'currentStatus', label: spread('状态', 5), options: certificateStatuses },
      { key: 'remarks', label: spread('备注', 5), span: 24 }
    ],
    checks: certificateChecks,
    trim: ['bid', 'cName'],
    saved: ['证件信息新增成功', '证件信息修改成功'],
    pictures: '相关照片',
    picturesNeedPerson: true,
    tab: {
      name: 'reviews',
      label: '证件复审',
      perm: reviewPerm,
      component: defineAsyncComponent(() => import('./certificateReviews.vue')),
      // the rows as stored, from a code-200 answer only
      async read(id) {
        try {
          const answer = await certificate.openingReviews(id)
          return answer.code === 200 && Array.isArray(answer.data) ? answer.data : []
        } catch {
          return []
        }
      }
    },
    extras: ({ rows, isEdit }) => certificateExtras(rows, isEdit),
    // a moved end date shows in the statuses only after a refresh; the list reloads either way
    async afterEdit({ rows }) {
      if (!rows.some((r) => r.newEndDate)) return
      try {
        await certificate.refreshStatus()
      } catch {
        // the request wrapper has shown why
      }
    }
  }
}

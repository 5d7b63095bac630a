// The kinds the clearing page offers, in the order of the request.

export const kindOptions = [
  { key: 'isNation', label: '清除民族类型数据' },
  { key: 'isMarriage', label: '清除婚姻状况数据' },
  { key: 'isPolitical', label: '清除政治面貌数据' },
  { key: 'isEducational', label: '清除文化程度数据' },
  { key: 'isMajor', label: '清除所学专业数据' },
  { key: 'isProfessional', label: '清除职称级别数据' },
  { key: 'isPosition', label: '清除职务类型数据' },
  { key: 'isTrade', label: '清除工种类型数据' },
  { key: 'isJobtitle', label: '清除岗位名称数据' },
  { key: 'isDepartment', label: '清除部门类型数据' },
  { key: 'isResignation', label: '清除离职原因数据' },
  { key: 'isBaseInfo', label: '清除基础档案数据' },
  { key: 'isLabor', label: '清除劳动合同数据' },
  { key: 'isTraining', label: '清除日常培训数据' },
  { key: 'isCertificate', label: '清除证件资料数据' },
  { key: 'isPositionDetail', label: '清除岗位情况数据' },
  { key: 'isOccupationInjury', label: '清除工伤情况数据' },
  { key: 'isLeave', label: '清除请销假情况数据' },
  { key: 'isPartyFee', label: '清除党费管理数据' },
  { key: 'isTransfer', label: '清除人员调动数据' },
  { key: 'isResign', label: '清除人员离职数据' },
  { key: 'isResignHistory', label: '清除离职人员历史档案' },
  { key: 'isUsers', label: '清除用户资料数据' },
  { key: 'isRole', label: '清除角色管理数据' },
  { key: 'isOperLog', label: '清除操作日志数据' },
  { key: 'isLoginLog', label: '清除登陆日志数据' }
]

// What hangs off the personnel records goes with them.
export const personnelDependents = [
  'isLabor',
  'isTraining',
  'isCertificate',
  'isPositionDetail',
  'isOccupationInjury',
  'isLeave',
  'isPartyFee',
  'isTransfer',
  'isResign',
  'isResignHistory'
]

export const dateOptions = [
  { key: 'isTransferByDate', label: '清除指定日期内的人员调动数据', note: '(根据调动日期删除)' },
  { key: 'isResignByDate', label: '清除指定日期内的人员离职数据', note: '(根据离职日期删除)' },
  { key: 'isLaborByDate', label: '清除指定日期内的劳动合同数据', note: '(根据合同到期时间删除)' },
  { key: 'isTrainingByDate', label: '清除指定日期内的日常培训数据', note: '(根据培训结束时间删除)' },
  { key: 'isCertificateByDate', label: '清除指定日期内的证件资料数据', note: '(根据有效期至时间删除)' },
  { key: 'isPositionDetailByDate', label: '清除指定日期内的岗位情况数据', note: '(根据岗位起始时间删除)' },
  { key: 'isOccupationInjuryByDate', label: '清除指定日期内的工伤情况数据', note: '(根据受伤时间删除)' },
  { key: 'isLeaveByDate', label: '清除指定日期内的请销假情况数据', note: '(根据请假结束时间删除)' },
  { key: 'isPartyFeeByDate', label: '清除指定日期内的党费缴纳数据', note: '(根据缴费日期删除)' }
]

export function allFlags(options, value) {
  return Object.fromEntries(options.map((o) => [o.key, value]))
}

// Ticks the ten dependent kinds while the personnel records are ticked.
export function tieDependents(flags) {
  if (flags.isBaseInfo) for (const key of personnelDependents) flags[key] = true
}

function dayText(date) {
  const pad = (n) => String(n).padStart(2, '0')
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`
}

// The thirty days up to today, as local dates.
export function defaultRange(today = new Date()) {
  const start = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 30)
  return [dayText(start), dayText(today)]
}

export function rangeProblem(start, end) {
  if (!start || !end) return '请选择完整的时间范围（开始日期和结束日期）'
  if (start > end) return '开始日期不能晚于结束日期'
  return ''
}

// The dashboard's flows share one small office on Friday 15 May 2026: people
// with birthdays, contracts, certificate reviews and leave around that day,
// a few training events and operations, written straight into a copy of the
// run's database before the flow's own test host opens it.
import { runPython } from './session.mjs'

export const today = { now: '2026-05-15 10:00:00', timeZone: 'Asia/Shanghai' }

// [bid, name, sex, birth date, department, education]
const people = [
  ['D001', '张三', '男', '1990-05-15', '人事部', '本科'],
  ['D002', '李四', '女', '1985-05-16', '人事部/招聘组', '大专'],
  ['D003', '<b>x</b>', '女', '1992-05-17', '财务部', '本科'],
  ['D004', '王五', '男', '1988-05-19', '财务部', '硕士'],
  ['D005', '赵六', '男', '1979-05-20', '财务部', '本科'],
  ['D006', '钱七', '女', '1991-05-20', '人事部', '大专'],
  ['D007', '孙八', '男', '1993-05-21', '', '本科'],
  ['D008', '周九', '男', '1980-05-21', '财务部', ''],
  ['D009', '吴十', '女', '1987-05-22', '人事部', '本科'],
  ['D010', '郑一', '男', '1995-05-22', '人事部', '本科'],
  ['D011', '冯二', '女', '1996-05-22', '财务部', '大专'],
  ['D012', '陈三', '男', '1970-05-22', '财务部', '本科'],
  ['D013', '褚四', '男', '1975-09-01', '财务部', '本科']
]
// [bid, number, type, sign date, expiry date, status]
const contracts = [
  ['D001', 'HT-001', '固定期限', '2024-05-15', '2026-05-15', '履行中'],
  ['D002', 'HT-002', '固定期限', '2023-05-25', '2026-05-25', '履行中'],
  ['D003', 'HT-003', '无固定期限', '2025-06-10', '2026-06-10', '履行中'],
  ['D004', 'HT-004', '固定期限', '2024-06-13', '2026-06-13', '履行中'],
  ['D005', 'HT-005', '固定期限', '2021-05-05', '2026-05-05', '已到期']
]
// [bid, certificate, number, type, issue date, valid until, planned review]
const reviews = [
  ['D004', '电工证', 'Z-01', '特种作业', '2020-05-18', '2027-05-18', '2026-05-18'],
  ['D005', '焊工证', 'Z-02', '特种作业', '2021-05-23', '2027-05-23', '2026-05-23'],
  ['D006', '叉车证', 'Z-03', '特种设备', '2022-06-04', '2028-06-04', '2026-06-04'],
  ['D007', '会计证', 'Z-04', '职业资格', '2019-06-14', '2029-06-14', '2026-06-14T00:00:00+08:00']
]
// [bid, type, start, end, status]
const leave = [
  ['D003', '病假', '2026-05-11', '2026-05-15', '已批准'],
  ['D008', '事假', '2026-05-14', '2026-05-16', '已批准'],
  ['D009', '年假', '2026-05-12', '2026-05-19', '审批中'],
  ['D010', '婚假', '2026-05-08', '2026-05-21', '已批准'],
  ['D011', '事假', '2026-05-01', '2026-05-03', '已销假']
]

// The office, with the settings row's windows and log warnings as given.
export function writeOffice(appDir, { operations = 5, loginWarning = false } = {}) {
  runPython(
    `
import json, sys, sqlite3
req = json.load(sys.stdin)
db = sqlite3.connect(req['db'])
for table in ['baseinfo', 'contracts', 'certificate', 'certificate_review', 'leave_manage', 'training', 'sys_oper_log', 'department_set', 'educational_set']:
    db.execute('DELETE FROM ' + table + (' WHERE dept_id <> 100' if table == 'department_set' else ''))
db.execute("INSERT INTO educational_set (educational) VALUES ('硕士'), ('本科'), ('大专')")
db.execute("INSERT INTO department_set (dept_id, parent_id, ancestors, dept_name, order_num) VALUES (101, 100, '0,100', '人事部', 1), (102, 100, '0,100', '财务部', 2)")
for bid, name, sex, birth, dept, edu in req['people']:
    db.execute('INSERT INTO baseinfo (bid, name, sex, birth_date, department, educational, sflz, create_time) VALUES (?, ?, ?, ?, ?, ?, 0, ?)',
               (bid, name, sex, birth, dept, edu, '2026-05-02'))
for bid, number, kind, sign, expiry, status in req['contracts']:
    db.execute('INSERT INTO contracts (bid, contract_number, contract_type, sign_date, expiry_date, status) VALUES (?, ?, ?, ?, ?, ?)',
               (bid, number, kind, sign, expiry, status))
for bid, name, number, kind, start, end, planned in req['reviews']:
    cid = db.execute("INSERT INTO certificate (bid, c_name, c_number, c_type, start_date, end_date, current_status) VALUES (?, ?, ?, ?, ?, ?, '有效')",
                     (bid, name, number, kind, start, end)).lastrowid
    db.execute('INSERT INTO certificate_review (c_id, planned_review_date) VALUES (?, ?)', (cid, planned))
for bid, kind, start, end, status in req['leave']:
    db.execute('INSERT INTO leave_manage (bid, leave_type, leave_start_date, leave_end_date, current_status) VALUES (?, ?, ?, ?, ?)',
               (bid, kind, start, end, status))
db.execute("INSERT INTO training (training_name, start_time) VALUES ('消防培训', '2026-05-06'), ('入职培训', '2026-04-20')")
for i in range(req['operations']):
    db.execute("INSERT INTO sys_oper_log (title, business_type, oper_name, status, oper_time) VALUES (?, 1, 'admin', '0', ?)",
               ('操作' + str(i + 1), '2026-05-14 09:%02d:00' % i))
db.execute('UPDATE baseset SET birthday_reminder_days = 7, labor_reminder_days = 30, review_reminder_days = 30, leave_reminder_days = 7, '
           'isPic = 0, background_picurl = ?, is_reminder_loginfo = ?, loginfo_number = 0, is_reminder_operinfo = 0', ('', int(req['loginWarning'])))
db.commit()
`,
    JSON.stringify({ db: appDir + '/corvexarc.db', people, contracts, reviews, leave, operations, loginWarning })
  )
}

// Statements run on an app folder's database, also while its host runs.
export function runSql(appDir, statements) {
  runPython(
    `
import json, sys, sqlite3
req = json.load(sys.stdin)
db = sqlite3.connect(req['db'], timeout=10)
for sql, args in req['statements']:
    db.execute(sql, args)
db.commit()
`,
    JSON.stringify({ db: appDir + '/corvexarc.db', statements })
  )
}

export const office = (more = {}) => ({ testhostOnly: true, clock: today, appFolder: (dir) => writeOffice(dir, more) })

// The card of a reminder kind ("birthdayReminders", …) as shown.
export async function reminderCard(t, key) {
  const card = t.page.locator('.reminder-' + key)
  await card.waitFor()
  return {
    card,
    count: (await card.locator('.reminder-badge sup').textContent()).trim(),
    more: await card.locator('.reminder-more').count(),
    entries: await card.locator('.reminder-entry').evaluateAll((rows) =>
      rows.map((r) => [r.querySelector('.reminder-name').textContent, r.querySelector('.reminder-time').textContent, r.querySelector('.reminder-time').classList.contains('urgent')])
    )
  }
}

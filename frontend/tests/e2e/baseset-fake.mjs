// A stand-in for the program's base-settings routes when the browser tests run
// over the fake bridge: the same answers, texts and workbooks (written and read
// by openpyxl) for the ten dictionaries, the department tree and its picker route.
import { runPython } from './session.mjs'

export const dictionaryLabels = {
  nation: '民族类型',
  marriage: '婚姻状况',
  political: '政治面貌',
  educational: '文化程度',
  major: '所学专业',
  professional: '职称级别',
  position: '职务类型',
  trade: '工种类型',
  jobtitle: '岗位名称',
  resignation: '离职原因'
}

const cap = (s) => s[0].toUpperCase() + s.slice(1)

// The sidebar of the base settings as the shipped menus give it.
export const basesetMenu = {
  name: 'Baseset', path: '/baseset', hidden: false, redirect: 'noRedirect', component: 'Layout', alwaysShow: true,
  meta: { title: '基础设置', icon: 'dict', noCache: false, link: null },
  children: [
    { name: 'Department', path: 'department', hidden: false, component: 'baseset/department/index', meta: { title: '部门设置', icon: 'tree', noCache: false, link: null } },
    ...Object.entries(dictionaryLabels).map(([segment, title]) => ({
      name: cap(segment), path: segment, hidden: false, component: `baseset/${segment}/index`, meta: { title, icon: 'dict', noCache: false, link: null }
    }))
  ]
}

const exportScript = `
import base64, io, json, sys
import openpyxl
from openpyxl.styles import Font, PatternFill
req = json.load(sys.stdin)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Sheet1'
ws['A1'] = req['caption']
ws['A1'].font = Font(bold=True, size=12, color='FF000000')
ws['A1'].fill = PatternFill('solid', fgColor='FFE7E7ED')
for i, name in enumerate(req['names']):
    ws.cell(row=i + 2, column=1, value=name).data_type = 's'
ws.column_dimensions['A'].width = req['width']
buf = io.BytesIO()
wb.save(buf)
print(base64.b64encode(buf.getvalue()).decode())
`

const readRowsScript = `
import base64, io, json, sys
import openpyxl
data = base64.b64decode(sys.stdin.read())
try:
    wb = openpyxl.load_workbook(io.BytesIO(data))
except Exception as e:
    print(json.dumps({'error': str(e)}))
    sys.exit(0)
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows(values_only=True):
    cells = ['' if v is None else str(v) for v in row]
    while cells and cells[-1] == '':
        cells.pop()
    rows.append(cells)
while rows and not rows[-1]:
    rows.pop()
print(json.dumps({'rows': rows}))
`

const ok = (extra = {}) => ({ code: 200, msg: '成功', ...extra })
const fail = (msg) => ({ code: 500, msg })

// granted: whether the user holds baseset:department:clean
export function makeBasesetFake({ granted = true } = {}) {
  let nextId = 1
  const dictionaries = Object.fromEntries(Object.keys(dictionaryLabels).map((s) => [s, []]))
  let nextDept = 101
  let departments = [{ deptId: 100, parentId: 0, ancestors: '0', deptName: '部门列表', orderNum: 0, leader: '', phone: '' }]
  const byOrder = (a, b) => a.orderNum - b.orderNum || a.deptId - b.deptId
  const dept = (id) => departments.find((d) => d.deptId === id)
  const hasChildren = (id) => departments.some((d) => d.parentId === id)
  const sibling = (name, parentId) => departments.find((d) => d.deptName === name && d.parentId === parentId)

  function dictionaryRoute(method, segment, second, data) {
    const rows = dictionaries[segment]
    const label = dictionaryLabels[segment]
    const byName = (name) => [...rows].reverse().find((r) => r[segment] === name)
    if (second === 'list' || second === `list${cap(segment)}NoPermission`) {
      const filter = String(data[segment] ?? '').toLowerCase()
      const kept = rows.filter((r) => r[segment].toLowerCase().includes(filter))
      const from = Math.max(0, (data.pageNum - 1) * data.pageSize)
      return ok({ rows: kept.slice(from, from + (data.pageSize || 0)), total: kept.length })
    }
    if (second === `add${cap(segment)}`) {
      const name = data[segment] ?? ''
      if (byName(name)) {
        const prefix = segment === 'trade' ? '新增工种' : '新增' + label
        return fail(prefix + name + (segment === 'nation' ? '失败，该类型已经存在！' : '失败，该名称已经存在！'))
      }
      rows.push({ id: nextId++, [segment]: name })
      return ok()
    }
    if (second === 'export') {
      let chosen = rows.filter((r) => r[segment].toLowerCase().includes(String(data[segment] ?? '').toLowerCase()))
      if (!data.selections) chosen = chosen.slice((data.pageNum - 1) * data.pageSize, data.pageNum * data.pageSize)
      else if (data.selections !== 'all') {
        const ids = data.selections.split(',').map((s) => s.trim()).filter((s) => /^[+-]?\d+$/.test(s)).map(Number)
        if (ids.length) chosen = chosen.filter((r) => ids.includes(r.id))
      }
      const request = { caption: label, width: segment === 'major' ? 30 : 20, names: chosen.map((r) => r[segment]) }
      return { code: 200, msg: '操作成功', data: runPython(exportScript, JSON.stringify(request)).trim() }
    }
    if (second === 'importData') {
      if (!data.fileData) return fail('上传文件不能为空')
      const read = JSON.parse(runPython(readRowsScript, data.fileData))
      if (read.error) return fail('打开Excel文件失败: ' + read.error)
      const header = (read.rows[0]?.[0] ?? '').trim()
      if (!header) return fail('读取的Excel表头为空！请检查。')
      if (header !== label) return fail(`Excel表头不正确，期望第一列的表头名称为 ${label}，而实际为 ${header}，请修改成期望的名称。`)
      if (read.rows.length < 2) return fail('导入的Excel数据不能为空！请检查。')
      const errors = []
      const names = []
      read.rows.slice(1).forEach((cells, i) => {
        const value = (cells[0] ?? '').trim()
        if (!value) errors.push(`第 ${i + 2} 行的 ${label} 列数据为空！`)
        else if (byName(value)) errors.push(`第 ${i + 2} 行的${label} ${value} 已存在`)
        else names.push(value)
      })
      if (errors.length) return fail(`导入失败，共 ${errors.length} 条数据错误，错误如下：<br/>` + errors.map((e, i) => `${i + 1}、错误：${e}`).join('<br/>'))
      for (const name of names) rows.push({ id: nextId++, [segment]: name })
      return ok({ msg: `成功导入${names.length}条数据` })
    }
    if (/^\d+$/.test(second) && method === 'GET') return ok({ data: rows.find((r) => r.id === Number(second)) || { id: 0, [segment]: '' } })
    if (method === 'PUT') {
      const row = rows.find((r) => r.id === data.id)
      const name = data[segment] ?? ''
      if (row && row[segment] !== name && byName(name)) {
        return fail('修改' + label + name + (segment === 'nation' ? '失败，该类型名称已存在！' : '失败，该名称已存在！'))
      }
      if (!row) return fail('record not found')
      row[segment] = name
      return ok()
    }
    if (method === 'DELETE') {
      const ids = second.split(',').map((s) => Number(s.trim())).filter((n) => n > 0)
      dictionaries[segment] = rows.filter((r) => !ids.includes(r.id))
      return ok()
    }
    return ok()
  }

  function departmentRoute(method, second, data) {
    if (second === 'list') {
      const all = [...departments].sort(byOrder)
      const filter = String(data.deptName ?? '').toLowerCase()
      if (!filter) return ok({ rows: all, total: all.length })
      const kept = all.filter((d) => d.deptName.toLowerCase().includes(filter))
      if (!kept.some((d) => d.deptId === 100) && dept(100)) kept.unshift(dept(100))
      return ok({ rows: kept, total: kept.length })
    }
    if (second === 'clean' && method === 'DELETE') {
      if (!granted) return { code: 403, msg: '当前操作没有权限' }
      departments = departments.filter((d) => d.deptId === 100)
      return ok()
    }
    if (method === 'DELETE') {
      const id = Number(second)
      if (hasChildren(id)) return fail('准备删除的部门还存在下级部门，暂时不允许删除！')
      if (id === 100) return fail('【部门列表】为系统默认，不能被删除！')
      departments = departments.filter((d) => d.deptId !== id)
      return ok()
    }
    if (method === 'GET' && /^\d+$/.test(second)) return ok({ data: dept(Number(second)) || { deptId: 0 } })
    if (method === 'POST') {
      if (sibling(data.deptName, data.parentId)) return fail('新增部门' + data.deptName + '失败，该部门名称已存在！')
      const parent = dept(data.parentId) || { ancestors: '', deptId: 0 }
      departments.push({ ...data, deptId: nextDept++, ancestors: parent.ancestors + ',' + parent.deptId })
      return ok()
    }
    if (method === 'PUT') {
      const stored = dept(data.deptId)
      if (!stored) return fail('record not found')
      if (data.parentId === data.deptId) return fail('上级部门不能选择自己！')
      if (stored.deptName !== data.deptName || stored.parentId !== data.parentId) {
        const taken = sibling(data.deptName, data.parentId)
        if (taken && taken.deptId !== data.deptId) return fail('修改部门：' + data.deptName + ' 失败，该部门名称已存在！')
      }
      let ancestors = data.ancestors
      if (stored.parentId !== data.parentId) {
        if (hasChildren(data.deptId)) return fail('存在子级部门，无法直接修改其所属部门！')
        const parent = dept(data.parentId) || { ancestors: '', deptId: 0 }
        ancestors = parent.ancestors + ',' + parent.deptId
      }
      Object.assign(stored, { ...data, ancestors })
      return ok()
    }
    return ok()
  }

  function tree(parentId) {
    return [...departments]
      .sort(byOrder)
      .filter((d) => d.parentId === parentId)
      .map((d) => ({ id: d.deptId, label: d.deptName, children: tree(d.deptId) }))
  }

  // Answers a route text, or undefined for routes this fake does not keep.
  return function answer(routeText, bodyText) {
    const colon = routeText.indexOf(':')
    const method = routeText.slice(0, colon)
    const path = routeText.slice(colon + 1)
    let data = {}
    try {
      data = bodyText ? JSON.parse(bodyText) : {}
    } catch {
      data = {}
    }
    if (path === '/rsda/baseinfo/deptTree') return ok({ data: tree(0) })
    if (path === '/common/getMenuRoleByUserId') return ok({ data: granted })
    const segs = path.split('/')
    if (segs[1] !== 'baseset') return undefined
    const [entity, second = ''] = [segs[2], segs[3]]
    if (entity === 'department') return departmentRoute(method, second, data)
    if (dictionaries[entity]) return dictionaryRoute(method, entity, second, data)
    return fail(': ' + entity)
  }
}

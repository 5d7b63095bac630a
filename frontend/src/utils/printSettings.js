export const fontSettingsKey = 'print-font-settings'
export const columnSettingsKey = 'print-column-settings'

export const defaultFontSettings = Object.freeze({
  titleFontSize: 16,
  contentFontSize: 11,
  orientation: 'portrait',
  showPrintTime: false,
  showRecordCount: false
})

// the three choices the use-default box stands for
export const defaultKeys = ['titleFontSize', 'contentFontSize', 'orientation']

function readJSON(key) {
  try {
    const text = localStorage.getItem(key)
    return text ? JSON.parse(text) : null
  } catch {
    return null
  }
}

// Unreadable stored settings count as none.
export function loadFontSettings() {
  const stored = readJSON(fontSettingsKey)
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) {
    return { settings: { ...defaultFontSettings }, useDefault: true }
  }
  const settings = { ...defaultFontSettings }
  for (const key of Object.keys(defaultFontSettings)) if (key in stored) settings[key] = stored[key]
  return { settings, useDefault: isDefault(settings) }
}

export function isDefault(settings) {
  return defaultKeys.every((key) => settings[key] === defaultFontSettings[key])
}

export function loadColumnSettings() {
  const stored = readJSON(columnSettingsKey)
  return Array.isArray(stored) ? stored : []
}

export function initPrintColumnSettings(columns, widths = {}, stored = loadColumnSettings()) {
  return (columns || []).map((col) => {
    const saved = stored.find((s) => s && s.fieldName === col.fieldName)
    return {
      fieldName: col.fieldName,
      fName: col.fName,
      align: col.align,
      isShow: saved ? saved.isShow : col.isShow !== undefined ? col.isShow : true,
      width: saved ? saved.width : widths[col.fieldName] || 80
    }
  })
}

export function resetColumnSettings(columns, widths = {}) {
  return (columns || []).map((col) => ({ ...col, isShow: true, width: widths[col.fieldName] || 80 }))
}

export function saveSettings(fontSettings, columnSettings) {
  localStorage.setItem(fontSettingsKey, JSON.stringify(fontSettings))
  localStorage.setItem(columnSettingsKey, JSON.stringify(columnSettings))
}

// The coupling of the use-default box with the three values it stands for,
// shared by every print-settings dialog: a value changed away from its
// default clears the box; ticking the box puts the three defaults back.
export function afterValueChange(settings, key) {
  return settings[key] === defaultFontSettings[key]
}

export function putDefaultsBack(settings) {
  for (const key of defaultKeys) settings[key] = defaultFontSettings[key]
  return settings
}

// ---- the list-report print of a screen, its settings under the screen's prefix ----

// `target` is the screen's prefix, or its two keys {settings, columns} whole
// where they do not follow the prefix form.
export function reportStorageKeys(target) {
  if (target && typeof target === 'object') return { settings: target.settings, columns: target.columns }
  return { settings: target + '-print-settings', columns: target + '-print-col-settings' }
}

export function defaultReportSettings() {
  return { ...defaultFontSettings, useDefault: false }
}

// The print's columns from the screen's own column rows.
export function reportColumnsFrom(columns) {
  return (columns || []).map((c) => ({
    fieldName: c.fieldName,
    fName: c.fName,
    isShow: c.isShow,
    width: c.fWidth || 80,
    align: c.align || 'center'
  }))
}

function storedColumnList(key) {
  const stored = readJSON(key)
  return Array.isArray(stored) ? stored : null
}

// What the settings dialog opens with: the stored columns, else the screen's;
// the stored page settings over the screen's current ones.
export function openReportSettings(target, screenColumns, current = defaultReportSettings()) {
  const keys = reportStorageKeys(target)
  let columns = storedColumnList(keys.columns) || reportColumnsFrom(screenColumns)
  const settings = { ...current }
  const stored = readJSON(keys.settings)
  if (stored && typeof stored === 'object' && !Array.isArray(stored)) {
    if (!stored.useDefault) {
      for (const key of Object.keys(defaultFontSettings)) settings[key] = stored[key] || defaultFontSettings[key]
    }
    settings.useDefault = !!stored.useDefault
    columns = storedColumnList(keys.columns) || columns
  }
  return { settings, columns }
}

// With `defaultsWithoutExtras` the ticked defaults box also switches off the
// print time and the record count.
export function saveReportSettings(target, settings, columns, { defaultsWithoutExtras = false } = {}) {
  const keys = reportStorageKeys(target)
  if (settings.useDefault) {
    putDefaultsBack(settings)
    if (defaultsWithoutExtras) settings.showPrintTime = settings.showRecordCount = false
  }
  const page = {}
  for (const key of [...Object.keys(defaultFontSettings), 'useDefault']) page[key] = settings[key]
  localStorage.setItem(keys.settings, JSON.stringify(page))
  localStorage.setItem(keys.columns, JSON.stringify(columns))
  return page
}

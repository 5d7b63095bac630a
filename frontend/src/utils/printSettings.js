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

import { defineStore } from 'pinia'
import { useDark, useToggle } from '@vueuse/core'
import defaultSettings from '@/settings'
import { useDynamicTitle } from '@/utils/dynamicTitle'

export const layoutSettingKey = 'layout-setting-corvexfile'

// An unreadable stored object counts as none.
export function readStoredLayout() {
  try {
    const value = JSON.parse(localStorage.getItem(layoutSettingKey) || '')
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {}
  } catch {
    return {}
  }
}

let darkRef = null
function dark() {
  // vueuse keeps the choice under "vueuse-color-scheme" by default
  if (!darkRef) darkRef = useDark()
  return darkRef
}

const storedKeys = ['navType', 'tagsView', 'tagsIcon', 'fixedHeader', 'sidebarLogo', 'dynamicTitle', 'footerVisible']

const useSettingsStore = defineStore('settings', {
  state: () => {
    const stored = readStoredLayout()
    const state = {
      title: '',
      theme: stored.theme || '#409EFF',
      sideTheme: stored.sideTheme || defaultSettings.sideTheme,
      showSettings: defaultSettings.showSettings,
      footerContent: defaultSettings.footerContent,
      isDark: dark().value,
      isNickName: false
    }
    for (const key of storedKeys) {
      state[key] = Object.prototype.hasOwnProperty.call(stored, key) ? stored[key] : defaultSettings[key]
    }
    return state
  },
  actions: {
    changeSetting({ key, value }) {
      if (Object.prototype.hasOwnProperty.call(this.$state, key)) this[key] = value
    },
    setTitle(title) {
      this.title = title
      useDynamicTitle()
    },
    toggleTheme() {
      this.isDark = !this.isDark
      useToggle(dark())(this.isDark)
    }
  }
})

export default useSettingsStore

import defaultSettings from '@/settings'
import useSettingsStore from '@/store/modules/settings'

export function useDynamicTitle() {
  const settingsStore = useSettingsStore()
  document.title = settingsStore.dynamicTitle && settingsStore.title
    ? settingsStore.title + ' - ' + defaultSettings.title
    : defaultSettings.title
}

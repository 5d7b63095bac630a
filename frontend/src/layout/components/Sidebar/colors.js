// Sidebar colours by side theme; dark mode overrides both.
export function sidebarColors(sideTheme, isDark) {
  if (isDark) return { background: '#141414', text: '#ffffff', title: '#ffffff' }
  if (sideTheme === 'theme-light') return { background: '#ffffff', text: '#303133', title: '#303133' }
  return { background: '#304156', text: '#bfcbd9', title: '#fff' }
}

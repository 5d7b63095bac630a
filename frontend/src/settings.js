export default {
  title: '人事档案管理系统',
  sideTheme: 'theme-dark',
  showSettings: true,
  // 1 side menu, 2 mixed (top menu fills the sidebar), 3 top bar only
  navType: 1,
  tagsView: true,
  tagsIcon: false,
  fixedHeader: true,
  sidebarLogo: true,
  dynamicTitle: false,
  footerVisible: false,
  footerContent: 'Copyright © Corvex 人事档案管理系统 单机版'
}

import { createApp } from 'vue'
import ElementPlus from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn'
import * as ElementPlusIconsVue from '@element-plus/icons-vue'
import 'element-plus/dist/index.css'
import 'element-plus/theme-chalk/dark/css-vars.css'
import '@/assets/styles/index.css'

import App from './App.vue'
import store from './store'
import router from './router'
import directive from './directive'
import plugins from './plugins'
import { mountIconSprite } from '@/assets/icons'
import './permission'

import useAppStore from '@/store/modules/app'
import { parseTime, resetForm, handleTree } from '@/utils/common'
import Pagination from '@/components/Pagination/index.vue'
import RightToolbar from '@/components/RightToolbar/index.vue'
import SvgIcon from '@/components/SvgIcon/index.vue'

const app = createApp(App)

app.config.globalProperties.parseTime = parseTime
app.config.globalProperties.resetForm = resetForm
app.config.globalProperties.handleTree = handleTree

app.component('Pagination', Pagination)
app.component('RightToolbar', RightToolbar)
app.component('svg-icon', SvgIcon)
for (const [key, component] of Object.entries(ElementPlusIconsVue)) {
  app.component(key, component)
}

app.use(store)
app.use(router)
app.use(plugins)
directive(app)

// the size choice applies at start; changing it reloads the page
app.use(ElementPlus, { locale: zhCn, size: useAppStore().size })

mountIconSprite()
app.mount('#app')

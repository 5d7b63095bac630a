import { createApp } from 'vue'
import 'element-plus/theme-chalk/dark/css-vars.css'
import '@/assets/styles/index.css'

import App from './App.vue'
import store from './store'
import router from './router'
import directive from './directive'
import plugins from './plugins'
import elementPlus from './plugins/elementPlus'
import { mountIconSprite } from '@/assets/icons'
import './permission'

import useAppStore from '@/store/modules/app'
import { parseTime, resetForm, handleTree } from '@/utils/common'

const app = createApp(App)

app.config.globalProperties.parseTime = parseTime
app.config.globalProperties.resetForm = resetForm
app.config.globalProperties.handleTree = handleTree

app.use(store)
app.use(router)
app.use(plugins)
directive(app)

// the size choice applies at start; changing it reloads the page
app.use(elementPlus, { size: useAppStore().size })

mountIconSprite()
app.mount('#app')

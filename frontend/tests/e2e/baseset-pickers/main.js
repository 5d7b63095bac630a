// A page that only hosts the picker dialogs, as the screens that use them will:
// a button opens a picker and the handed-back text lands in a field.
import { createApp } from 'vue'
import ElementPlus from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn'
import * as ElementPlusIconsVue from '@element-plus/icons-vue'
import 'element-plus/dist/index.css'
import '@/assets/styles/index.css'
import PickerHost from './PickerHost.vue'

const app = createApp(PickerHost)
for (const [key, component] of Object.entries(ElementPlusIconsVue)) app.component(key, component)
app.use(ElementPlus, { locale: zhCn })
app.mount('#app')

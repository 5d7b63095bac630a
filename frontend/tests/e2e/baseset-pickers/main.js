// A page that only hosts the picker dialogs, as the screens that use them will:
// a button opens a picker and the handed-back text lands in a field. Built
// like the program's page, with Element Plus imported on demand.
import { createApp } from 'vue'
import 'element-plus/theme-chalk/dark/css-vars.css'
import '@/assets/styles/index.css'
import elementPlus from '@/plugins/elementPlus'
import PickerHost from './PickerHost.vue'

createApp(PickerHost).use(elementPlus).mount('#app')

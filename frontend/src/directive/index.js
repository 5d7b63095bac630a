import { hasPermi, hasRole } from './permission'
import copyText from './copyText'

// The print library loads with the first element that uses v-print, not with
// the login page.
const print = {
  mounted(el, binding) {
    import('vue-print-next').then(({ vPrint }) => vPrint.mounted(el, binding))
  }
}

export default function directive(app) {
  app.directive('hasPermi', hasPermi)
  app.directive('hasRole', hasRole)
  app.directive('copyText', copyText)
  app.directive('print', print)
}

import { vPrint } from 'vue-print-next'
import { hasPermi, hasRole } from './permission'
import copyText from './copyText'

export default function directive(app) {
  app.directive('hasPermi', hasPermi)
  app.directive('hasRole', hasRole)
  app.directive('copyText', copyText)
  app.directive('print', vPrint)
}

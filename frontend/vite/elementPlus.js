// Element Plus on demand. Every screen, loaded at start or lazily, imports the
// components, directives, icons and services that it uses, each with its own
// styles, at build time; nothing is registered on the application, so the
// login page loads only what it shows.
//   <el-button>, <el-table>, v-loading …     → the component or directive and its styles
//   ElMessage, ElMessageBox, ElNotification  → imported where used, with their styles
//   import { ElMessage } from 'element-plus' → the same styles added
//   <el-icon><Search /></el-icon>            → the icon
//   icon="Search", prefix-icon="Lock" …      → the icon (a name no longer resolves at run time)
import { fileURLToPath, URL } from 'node:url'
import { parse } from 'vue/compiler-sfc'
import AutoImport from 'unplugin-auto-import/vite'
import Components from 'unplugin-vue-components/vite'
import { ElementPlusResolver } from 'unplugin-vue-components/resolvers'
import ElementPlusStyles from 'unplugin-element-plus/vite'
import * as icons from '@element-plus/icons-vue'

const iconNames = new Set(Object.keys(icons))

// Icon components written by their own names inside templates.
function iconTagResolver(name) {
  if (iconNames.has(name)) return { name, from: '@element-plus/icons-vue' }
}

// A static icon attribute (icon="Search", prefix-icon="Lock") names an icon.
// It becomes a binding to that icon, imported into the component under the
// name with the "ElIcon" prefix, which never stands for one of its own names.
const iconAttribute = /(\s)((?:[\w-]+-)?icon)="([A-Z][A-Za-z0-9]*)"/g

export function bindStaticIcons(code, filename) {
  const { template, scriptSetup, script } = parse(code, { filename }).descriptor
  if (!template) return code
  const used = new Set()
  const { start, end } = template.loc
  const bound = code.slice(start.offset, end.offset).replace(iconAttribute, (whole, space, attr, name) => {
    if (!iconNames.has(name)) return whole
    used.add(name)
    return `${space}:${attr}="ElIcon${name}"`
  })
  if (!used.size) return code
  const imports = `\nimport { ${[...used].map((n) => `${n} as ElIcon${n}`).join(', ')} } from '@element-plus/icons-vue'\n`
  const edits = [{ at: start.offset, to: end.offset, text: bound }]
  if (scriptSetup) {
    edits.push({ at: scriptSetup.loc.start.offset, to: scriptSetup.loc.start.offset, text: imports })
  } else {
    const lang = script && script.lang ? ` lang="${script.lang}"` : ''
    edits.push({ at: code.length, to: code.length, text: `\n<script setup${lang}>${imports}</script>\n` })
  }
  // from the end, so that earlier offsets stay right
  edits.sort((a, b) => b.at - a.at)
  return edits.reduce((text, e) => text.slice(0, e.at) + e.text + text.slice(e.to), code)
}

function staticIconAttributes() {
  return {
    name: 'corvex-static-icon-attributes',
    enforce: 'pre',
    transform(code, id) {
      if (!id.endsWith('.vue')) return
      const out = bindStaticIcons(code, id)
      if (out !== code) return { code: out, map: null }
    }
  }
}

export default function elementPlusOnDemand() {
  return [
    staticIconAttributes(),
    AutoImport({ resolvers: [ElementPlusResolver()], dts: false }),
    Components({
      // the page's shared components (Pagination, RightToolbar, svg-icon …) by their tags
      dirs: [fileURLToPath(new URL('../src/components', import.meta.url))],
      resolvers: [ElementPlusResolver(), iconTagResolver],
      dts: false
    }),
    ElementPlusStyles()
  ]
}

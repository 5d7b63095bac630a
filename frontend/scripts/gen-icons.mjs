// Writes src/assets/icons/svg/<key>.svg for every key of icon-map.json from the
// Material Design Icons set (@iconify-json/mdi, Apache-2.0).
// Run: node scripts/gen-icons.mjs
import { readFileSync, writeFileSync, mkdirSync, readdirSync, unlinkSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const require = createRequire(import.meta.url)
const set = require('@iconify-json/mdi/icons.json')
const map = JSON.parse(readFileSync(join(root, 'src/assets/icons/icon-map.json'), 'utf8'))
const out = join(root, 'src/assets/icons/svg')

function resolve(name) {
  if (set.icons[name]) return set.icons[name]
  const alias = set.aliases && set.aliases[name]
  if (alias) return resolve(alias.parent)
  throw new Error('icon not in the set: ' + name)
}

mkdirSync(out, { recursive: true })
for (const f of readdirSync(out)) if (f.endsWith('.svg')) unlinkSync(join(out, f))
for (const [key, name] of Object.entries(map)) {
  const icon = resolve(name)
  const w = icon.width || set.width || 24
  const h = icon.height || set.height || 24
  // without an own fill the symbol takes the fill of the svg-icon that uses it
  const body = icon.body.replaceAll(' fill="currentColor"', '')
  writeFileSync(join(out, key + '.svg'),
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${w} ${h}">${body}</svg>\n`)
}
console.log('icons written:', Object.keys(map).length)

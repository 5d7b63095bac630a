import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { fileURLToPath, URL } from 'node:url'
import elementPlusOnDemand from './vite/elementPlus.js'

export default defineConfig({
  // relative addresses work both at corvex://app/ and at the test host's root
  base: './',
  plugins: [vue(), ...elementPlusOnDemand()],
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) }
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // pictures stay files: the 401 page adds a query to its picture's address
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        manualChunks(id) {
          if (id.includes('node_modules/echarts') || id.includes('node_modules/zrender')) return 'echarts'
        }
      }
    }
  },
  test: {
    environment: 'jsdom',
    include: ['tests/unit/**/*.test.js'],
    // the zone the program's users work in, whatever the machine's
    env: { TZ: 'Asia/Shanghai' },
    // bundled into the tests, so its form validation loads its validator properly
    server: { deps: { inline: ['element-plus'] } }
  }
})

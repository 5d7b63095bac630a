import { defineStore } from 'pinia'
import Cookies from '@/utils/cookies'

const useAppStore = defineStore('app', {
  state: () => {
    const status = Cookies.get('sidebarStatus')
    return {
      sidebar: {
        opened: status !== undefined ? status === '1' : true,
        withoutAnimation: false,
        hide: false
      },
      device: 'desktop',
      size: Cookies.get('size') || 'default'
    }
  },
  actions: {
    toggleSideBar(withoutAnimation) {
      if (this.sidebar.hide) return false
      this.sidebar.opened = !this.sidebar.opened
      this.sidebar.withoutAnimation = !!withoutAnimation
      Cookies.set('sidebarStatus', this.sidebar.opened ? '1' : '0')
    },
    closeSideBar({ withoutAnimation } = {}) {
      Cookies.set('sidebarStatus', '0')
      this.sidebar.opened = false
      this.sidebar.withoutAnimation = !!withoutAnimation
    },
    toggleDevice(device) {
      this.device = device
    },
    setSize(size) {
      this.size = size
      Cookies.set('size', size)
    },
    toggleSideBarHide(status) {
      this.sidebar.hide = status
    }
  }
})

export default useAppStore

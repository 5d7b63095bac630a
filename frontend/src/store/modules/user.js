import { defineStore } from 'pinia'
import { login, getInfo, logout } from '@/api/login'
import usePermissionStore from '@/store/modules/permission'
import defAva from '@/assets/images/profile.svg'

export const defaultAvatar = defAva

const useUserStore = defineStore('user', {
  state: () => ({
    id: '',
    name: '',
    nickName: '',
    avatar: '',
    roles: [],
    permissions: []
  }),
  actions: {
    // The user's data arrive with getInfo; the login itself stores nothing.
    async login({ username, password }) {
      await login(String(username ?? '').trim(), password)
    },
    async getInfo() {
      const answer = await getInfo()
      const user = answer.user || {}
      this.id = user.userId || ''
      this.name = user.userName || ''
      this.nickName = user.nickName || ''
      this.avatar = user.avatar || defAva
      if (Array.isArray(answer.roles) && answer.roles.length > 0) {
        this.roles = answer.roles
        this.permissions = Array.isArray(answer.permissions) ? answer.permissions : []
      } else {
        this.roles = ['ROLE_DEFAULT']
      }
      return answer
    },
    async logOut() {
      await logout()
      this.roles = []
      this.permissions = []
      usePermissionStore().resetRoutes()
    }
  }
})

export default useUserStore

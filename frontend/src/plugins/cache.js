function over(storage) {
  return {
    set(key, value) {
      if (!storage()) return
      if (key != null && value != null) storage().setItem(key, value)
    },
    get(key) {
      if (!storage() || key == null) return null
      return storage().getItem(key)
    },
    setJSON(key, value) {
      if (value != null) this.set(key, JSON.stringify(value))
    },
    getJSON(key) {
      const value = this.get(key)
      if (value == null) return null
      try {
        return JSON.parse(value)
      } catch {
        return null
      }
    },
    remove(key) {
      if (storage()) storage().removeItem(key)
    }
  }
}

export default {
  session: over(() => window.sessionStorage),
  local: over(() => window.localStorage)
}

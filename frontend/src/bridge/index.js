// The only module that knows the JavaScript names of the bridge the shell puts
// into the page (the native window and the test host provide the same object).
import { noteAnswer } from '@/utils/dataVersions'

function bound() {
  return typeof window !== 'undefined' ? window.corvexBridge : undefined
}

// The shell defines the object before the page's scripts run, but its methods
// may be missing while the program is still starting.
export function hasBridge() {
  const b = bound()
  return !!b && typeof b.ApiCall === 'function'
}

// Every call of the page passes here, so every write that succeeds raises the
// versions of the data it changed (see dataVersions).
export async function apiCall(route, body) {
  const text = await bound().ApiCall(route, body)
  noteAnswer(route, text)
  return text
}

export function quitApp() {
  return bound().QuitApp()
}

export function hasSetInMainPage() {
  const b = bound()
  return !!b && typeof b.SetInMainPage === 'function'
}

export function setInMainPage(flag) {
  return bound().SetInMainPage(!!flag)
}

export function openHelpPdf() {
  return bound().OpenHelpPdf()
}

export function hasEvents() {
  const b = bound()
  return !!b && typeof b.on === 'function' && typeof b.off === 'function'
}

// A count of -1 asks the shell to deliver every occurrence.
export function subscribe(eventName, callback) {
  return bound().on(eventName, callback, -1)
}

export function unsubscribe(eventName) {
  return bound().off(eventName)
}

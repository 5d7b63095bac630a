import bridgeRequest, { parseAnswer } from '@/utils/request'
import { apiCall, hasBridge } from '@/bridge'

// The routes that every personnel sub-record kind has under /rsda/<segment>:
// its list, detail, add, update and delete, and, with `pictures`, the rows
// and the upload of its pictures. Exports go through `download` with
// `exportUrl`; the import and the picture upload go straight over the bridge
// with their route texts.
export function recordRoutes(segment, routeName, { pictures = false } = {}) {
  const base = '/rsda/' + segment
  const routes = {
    segment,
    list: (query) => bridgeRequest({ url: base + '/list', method: 'get', params: query }),
    get: (id) => bridgeRequest({ url: base + '/' + id, method: 'get' }),
    add: (data) => bridgeRequest({ url: base + '/add' + routeName, method: 'post', data }),
    update: (data) => bridgeRequest({ url: base + '/update' + routeName, method: 'put', data }),
    remove: (ids) => bridgeRequest({ url: base + '/' + [].concat(ids).join(','), method: 'delete' }),
    exportUrl: '/api' + base + '/export',
    importRoute: 'POST:' + base + '/importData'
  }
  if (!pictures) return routes
  return {
    ...routes,
    pictures: (id) => bridgeRequest({ url: base + '/pictures/' + id, method: 'get' }),
    deletePicture: (id) => bridgeRequest({ url: base + '/pictures/' + id, method: 'delete' }),
    uploadRoute: 'POST:' + base + '/uploadPicture'
  }
}

// A call straight over the bridge that judges its answer itself: resolves
// with the answer whatever its code, rejects only when no answer came.
export async function directCall(route, body) {
  if (!hasBridge()) throw new Error('bridge not ready')
  return parseAnswer(await apiCall(route, body === undefined ? '' : JSON.stringify(body)))
}

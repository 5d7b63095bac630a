import bridgeRequest from '@/utils/request'
import { directCall, recordRoutes } from './records'

// The certificate routes, with their pictures, the status refresh and the
// review rows. The dialog reads the pictures and the reviews it opens with
// straight over the bridge and keeps its lists when no code-200 answer comes.
export const certificate = {
  ...recordRoutes('certificate', 'Certificate', { pictures: true }),
  pictures: (id) => directCall('GET:/rsda/certificate/pictures/' + id),
  refreshStatus: () => bridgeRequest({ url: '/rsda/certificate/refreshStatus', method: 'post' }),
  openingReviews: (id) => directCall('GET:/rsda/certificateReview/list/' + id),
  reviews: (id) => bridgeRequest({ url: '/rsda/certificateReview/list/' + id, method: 'get' }),
  updateReview: (data) => bridgeRequest({ url: '/rsda/certificateReview/update', method: 'put', data }),
  deleteReview: (id) => bridgeRequest({ url: '/rsda/certificateReview/' + id, method: 'delete' })
}

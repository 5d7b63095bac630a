import bridgeRequest from '@/utils/request'
import { recordRoutes } from './records'

// The leave routes, with their pictures and the return from leave of several records.
export const leave = {
  ...recordRoutes('leave', 'Leave', { pictures: true }),
  batchActualReturn: (ids) => bridgeRequest({ url: '/rsda/leave/batchActualReturn/' + [].concat(ids).join(','), method: 'put' })
}

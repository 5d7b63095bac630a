import { recordRoutes } from './records'

// The position-details routes.
export const positionDetails = recordRoutes('positionDetails', 'PositionDetails')

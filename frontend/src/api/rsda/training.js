import { recordRoutes } from './records'

// The training routes.
export const training = recordRoutes('training', 'Training')

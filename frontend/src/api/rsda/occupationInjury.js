import { recordRoutes } from './records'

// The occupational-injury routes, with their pictures.
export const occupationInjury = recordRoutes('occupationInjury', 'OccupationInjury', { pictures: true })

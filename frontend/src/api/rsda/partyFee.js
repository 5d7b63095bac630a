import bridgeRequest from '@/utils/request'
import { recordRoutes } from './records'

// The party-fee routes, and a person's payments so far.
export const partyFee = {
  ...recordRoutes('partyFee', 'PartyFee'),
  paymentInfo: (bid) => bridgeRequest({ url: '/rsda/partyFee/getPaymentInfoByBid', method: 'get', params: { bid } })
}

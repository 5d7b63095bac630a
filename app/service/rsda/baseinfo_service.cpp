#include "app/service/rsda/baseinfo_service.h"

namespace corvex {

BaseInfo BaseInfoService::GetBaseInfoByBid(const std::string& bid) {
    if (!DB_) return BaseInfo{};
    auto found = DB_->Last<BaseInfo>(Query("bid = ? AND sflz = ?", {bid, false}));
    return found ? std::move(*found) : BaseInfo{};
}

}  // namespace corvex

#pragma once
// The home dashboard's numbers: the four stat cards and the four reminder cards.
#include <cstdint>
#include <string>

#include "app/dto/rsda/statistics_dto.h"
#include "framework/dal/database.h"

namespace corvex {

// A card with a total: "本月新增%d，上月新增%d".
DashboardStatItem buildStatItemWithTotal(int64_t total, int64_t current, int64_t previous);
// A card of this month's count: the change against last month, or prefix + "持平".
DashboardStatItem buildStatItem(int64_t current, int64_t previous, const std::string& prefix);

class DashboardService {
public:
    explicit DashboardService(DB db) : DB_(std::move(db)) {}

    // Nothing is reported: a failed count stays 0.
    DashboardStatsResponse GetDashboardStats();
    // The events 0 to N days ahead of each kind, in the order read; a failed
    // read leaves out what it would have given.
    DashboardRemindersResponse GetDashboardReminders();

    DB DB_;
};

}  // namespace corvex

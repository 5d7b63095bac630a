#pragma once
// The four paged reminder lists (birthdays, contract expiries, certificate
// reviews, leave ends) and the per-kind reminder windows of the settings row.
#include <cstdint>
#include <string>
#include <vector>

#include "app/dto/rsda/reminder_dto.h"
#include "framework/dal/database.h"

namespace corvex {

template <typename Row>
struct ReminderPage {
    std::vector<Row> rows;
    int64_t total = 0;  // rows kept before paging
};

class ReminderService {
public:
    explicit ReminderService(DB db) : DB_(std::move(db)) {}

    // Each list reports no failure of its own: a failed read leaves out what it would have given.
    ReminderPage<BirthdayReminderListItem> GetBirthdayRemindersList(const BirthdayReminderListRequest& req);
    ReminderPage<LaborReminderListItem> GetLaborRemindersList(const LaborReminderListRequest& req);
    ReminderPage<ReviewReminderListItem> GetReviewRemindersList(const ReviewReminderListRequest& req);
    ReminderPage<LeaveReminderListItem> GetLeaveRemindersList(const LeaveReminderListRequest& req);

    // Stores any integer as the kind's window.
    Status SetReminderDays(const SetReminderDaysRequest& req);
    // The kind's stored window, unchanged.
    Result<int64_t> GetReminderDays(const std::string& type);

    DB DB_;
};

}  // namespace corvex

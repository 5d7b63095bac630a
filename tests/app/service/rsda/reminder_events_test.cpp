// The calendar-day count of the reminders and the readers of their stored dates.
#include "app/service/rsda/reminder_events.h"

#include <gtest/gtest.h>

#include "tests/support/zone_guard.h"

namespace corvex {
namespace {

using testing::ZoneGuard;

// The hours never enter the count: 23:59 to 00:01 the next day is two minutes but counts 1, while
// 00:01 to 23:59 of one day counts 0. The result is signed, negative when the second date is the
// earlier one.
TEST(DaysBetweenDates, CountsCalendarDaysWhateverTheTimeOrZone) {
    ZoneGuard zone("Asia/Shanghai");
    struct Case {
        TimeValue from, to;
        int64_t days;
    };
    // Leap days show in the numbers: 2028-03-01 back to 2028-02-28 is -2 because February 29 lies
    // between, and 2024-05-15 to 2026-05-15 is 2 * 365 = 730 because the leap day of 2024 falls
    // before the start.
    const std::vector<Case> cases = {
        {TimeValue::FromLocal(2025, 12, 31, 12), TimeValue::FromLocal(2026, 1, 1, 8), 1},
        {TimeValue::FromLocal(2026, 1, 1), TimeValue::FromLocal(2025, 12, 31), -1},
        {TimeValue::FromLocal(2026, 3, 1), TimeValue::FromLocal(2026, 2, 28), -1},
        {TimeValue::FromLocal(2028, 3, 1), TimeValue::FromLocal(2028, 2, 28), -2},
        {TimeValue::FromLocal(2026, 5, 15, 23, 59), TimeValue::FromLocal(2026, 5, 16, 0, 1), 1},
        {TimeValue::FromLocal(2026, 5, 15, 0, 1), TimeValue::FromLocal(2026, 5, 15, 23, 59), 0},
        {TimeValue::FromLocal(2024, 5, 15), TimeValue::FromLocal(2026, 5, 15), 730},
        // The same instant written in two zones: each counts as the day it names.
        {TimeValue::FromZoned(2026, 5, 1, 0, 0, 0, 0, 8 * 3600), TimeValue::FromZoned(2026, 4, 30, 16, 0, 0, 0, 0), -1},
        {TimeValue::FromZoned(2026, 4, 30, 23, 0, 0, 0, -5 * 3600), TimeValue::FromLocal(2026, 5, 1, 9), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daysBetweenDates(c.from, c.to), c.days) << c.from.DatetimeText() << " to " << c.to.DatetimeText();
}

TEST(StoredDates, ReadEveryFormAColumnHoldsAndSkipTheRest) {
    // In this zone 2026-05-20T01:00:00Z is still the evening of May 19, so expecting May 20 proves
    // that the written date is taken and not converted to local time.
    ZoneGuard zone("America/New_York");
    struct Case {
        SqlValue stored;
        std::string day;  // "" when skipped
    };
    const std::vector<Case> cases = {
        {std::string("2026-05-20"), "2026-05-20"},
        {std::string("2026-05-20 23:30:00"), "2026-05-20"},
        {std::string("2026-05-20T23:30:00+08:00"), "2026-05-20"},
        {std::string("2026-05-20T01:00:00Z"), "2026-05-20"},
        {std::string("2024-02-29"), "2024-02-29"},
        {std::string("2026-02-29"), ""},
        {std::string("2026-13-01"), ""},
        {std::string("0001-05-20"), ""},
        {std::string("0002-05-20"), "0002-05-20"},
        {std::string(""), ""},
        {std::string("明天"), ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        auto d = storedDay(c.stored);
        EXPECT_EQ(d ? d->Text() : "", c.day) << (std::holds_alternative<std::string>(c.stored) ? std::get<std::string>(c.stored) : "NULL");
    }
}

// Stricter than storedDay: a date followed by a blank and a time is skipped here, and a time after
// "T" needs an offset. The offset only has to be present; it does not shift the day.
TEST(StoredDates, PlannedReviewTextsTakeAnOffsetOrADate) {
    struct Case {
        std::string text;
        std::string day;
    };
    const std::vector<Case> cases = {
        {"2026-05-01", "2026-05-01"},
        {"2026-05-01T00:00:00+08:00", "2026-05-01"},
        {"2026-05-01T23:59:59.5-05:00", "2026-05-01"},
        {"2026-05-01T00:00:00Z", "2026-05-01"},
        {"2026-05-01 00:00:00", ""},
        {"2026-05-01T00:00:00", ""},
        {" 2026-05-01", ""},
        {"2026/05/01", ""},
    };
    for (const auto& c : cases) {
        auto d = plannedReviewDay(c.text);
        EXPECT_EQ(d ? d->Text() : "", c.day) << c.text;
    }
}

}  // namespace
}  // namespace corvex

/*
 * Computes the figures for the dashboard's stat cards and reminder cards. For the stats,
 * MonthCounts fixes this month and last month from one clock reading, runs counts over a table and
 * a condition, and the buildStatItem functions turn the numbers into a change and a text. For the
 * reminders, each kind's events are read up to its own number of days, people or certificates are
 * looked up for those events in a second read, and the matches become card items in the order
 * read. A list that ends up empty is answered as null.
 */
#include "app/service/rsda/dashboard_service.h"

#include "app/service/rsda/reminder_events.h"

namespace corvex {

namespace {

struct MonthWindow {
    std::string first;      // "YYYY-MM-01"
    std::string nextFirst;  // the first day of the month after
};

// December rolls into the next year: monthOf(2024, 12) gives "2024-12-01" and "2025-01-01". The
// second date is the excluded end of the range, so month lengths and leap years need no handling.
MonthWindow monthOf(int year, int month) {
    const int nextYear = month == 12 ? year + 1 : year;
    const int nextMonth = month == 12 ? 1 : month + 1;
    return {CalendarDay{year, month, 1}.Text(), CalendarDay{nextYear, nextMonth, 1}.Text()};
}

// The rows of a table that meet a condition: all of them, and those whose date
// column falls in this month and in last month.
class MonthCounts {
public:
    struct Months {
        int64_t current = 0, previous = 0;
    };

    // Both windows come from the same day, so they are always adjacent months. In January, last
    // month is December of the year before.
    MonthCounts(Database& db, const TimeValue& now) : db_(db) {
        const CalendarDay today = CalendarDay::Of(now);
        thisMonth_ = monthOf(today.year, today.month);
        lastMonth_ = today.month == 1 ? monthOf(today.year - 1, 12) : monthOf(today.year, today.month - 1);
    }

    // The table and condition are spliced into the SQL text and must come from code; values travel
    // in args, one per placeholder. A failed query gives 0, which the caller cannot tell from no
    // matching rows.
    int64_t total(const std::string& table, const std::string& where, const SqlArgs& args) {
        std::string sql = "SELECT count(*) FROM " + table;
        if (!where.empty()) sql += " WHERE " + where;
        return db_.QueryInt(sql, args).value_or(0);
    }
    Months months(const std::string& table, const std::string& where, const SqlArgs& args,
                  const std::string& dateColumn) {
        return {inMonth(table, where, args, dateColumn, thisMonth_), inMonth(table, where, args, dateColumn, lastMonth_)};
    }

private:
    // A half-open range, so that a date stored with a time of day counts on its day too.
    int64_t inMonth(const std::string& table, const std::string& where, SqlArgs args, const std::string& dateColumn,
                    const MonthWindow& w) {
        // The args parameter is a copy, so the two bounds added below do not reach the caller's
        // list, which withTotal uses again for the overall count.
        std::string cond = dateColumn + " >= ? AND " + dateColumn + " < ?";
        // The caller's condition goes first because its values are already at the front of args
        // and the month bounds are appended after them. A condition with OR at its top level would
        // need its own parentheses here.
        if (!where.empty()) cond = where + " AND " + cond;
        args.push_back(w.first);
        args.push_back(w.nextFirst);
        return total(table, cond, args);
    }

    Database& db_;
    MonthWindow thisMonth_, lastMonth_;
};

// Values replace the "%d" marks from left to right, and inserted digits can never form a new mark.
// The pattern needs at least one mark per value, as replace throws when find comes back with npos.
std::string fill(std::string pattern, std::initializer_list<int64_t> values) {
    for (int64_t v : values) pattern.replace(pattern.find("%d"), 2, std::to_string(v));
    return pattern;
}

std::optional<std::vector<DashboardReminderItem>> orNull(std::vector<DashboardReminderItem> items) {
    if (items.empty()) return std::nullopt;
    return items;
}

}  // namespace

// The change may be negative although the text lists both counts as they are: 3 this month and 5
// last month give -2 and "本月新增3，上月新增5".
DashboardStatItem buildStatItemWithTotal(int64_t total, int64_t current, int64_t previous) {
    return {total, current - previous, fill("本月新增%d，上月新增%d", {current, previous})};
}

// The prefix shows only when both months are equal. With 4 now and 7 before, the change is -3
// while the text reads "较上月减少3", because the subtraction is turned round to keep the printed
// number positive.
DashboardStatItem buildStatItem(int64_t current, int64_t previous, const std::string& prefix) {
    std::string text = prefix + "持平";
    if (current > previous) text = fill("较上月新增%d", {current - previous});
    if (current < previous) text = fill("较上月减少%d", {previous - current});
    return {current, current - previous, text};
}

DashboardStatsResponse DashboardService::GetDashboardStats() {
    MonthCounts counts(*DB_, TimeValue::Now());
    // The total has no date bound, so a row whose date column is NULL counts in the total but in
    // neither month.
    auto withTotal = [&](const std::string& table, const std::string& where, const SqlArgs& args,
                         const std::string& dateColumn) {
        const auto m = counts.months(table, where, args, dateColumn);
        return buildStatItemWithTotal(counts.total(table, where, args), m.current, m.previous);
    };
    DashboardStatsResponse out;
    out.StaffTotal = withTotal("baseinfo", "sflz = ?", {false}, "create_time");
    out.LaborContract = withTotal("contracts", "status = ?", {"履行中"}, "sign_date");
    out.TrainingCount = withTotal("training", "", {}, "start_time");
    // Whatever its status: one that ran out earlier this month is still due this month.
    const auto expiring = counts.months("certificate", "", {}, "end_date");
    out.CertExpiryCount = buildStatItem(expiring.current, expiring.previous, "需尽快处理");
    return out;
}

DashboardRemindersResponse DashboardService::GetDashboardReminders() {
    const TimeValue now = TimeValue::Now();
    const ReminderWindows windows(*DB_);
    // Only the upper bound is set here; the other fields of the filter keep their defaults.
    auto ahead = [&](ReminderKind kind) {
        ReminderFilter f;
        f.highest = windows.days(kind, reminderKind(kind).dashboardDefault);
        return f;
    };
    ReminderEvents events(*DB_, now);
    DashboardRemindersResponse out;

    // Birthday events already carry name and department, so this card needs no second read.
    std::vector<DashboardReminderItem> birthdays;
    for (auto& b : events.birthdays(ahead(ReminderKind::Birthday)))
        birthdays.push_back({std::move(b.name), std::move(b.department), b.daysUntil});
    out.BirthdayReminders = orNull(std::move(birthdays));

    // Contracts and leave of a number that nobody holds are left out, and all
    // of them when the people cannot be read.
    auto contracts = events.contracts(ahead(ReminderKind::Labor));
    std::vector<DashboardReminderItem> labor;
    // The people of all contracts are asked for in one call, not one per contract.
    if (auto people = events.people(bidsOf(contracts))) {
        for (const auto& c : contracts) {
            if (const PersonRef* p = people->find(c.bid)) labor.push_back({p->name, p->department, c.daysUntil});
        }
    }
    out.LaborReminders = orNull(std::move(labor));

    auto reviews = events.reviews(ahead(ReminderKind::Review));
    std::vector<DashboardReminderItem> review;
    if (auto certificates = events.certificates(certificateIdsOf(reviews))) {
        // Unlike the certificates, people that cannot be read only leave the names empty.
        auto people = events.people(holdersOf(reviews, *certificates));
        for (const auto& r : reviews) {
            // A review whose certificate is not found is dropped, since the item's second field is
            // the certificate's name.
            const CertificateRef* c = certificates->find(r.certificateId);
            if (!c) continue;
            const PersonRef* p = people ? people->find(c->bid) : nullptr;
            review.push_back({p ? p->name : std::string(), c->name, r.daysUntil});
        }
    }
    out.ReviewReminders = orNull(std::move(review));

    auto leaves = events.leaves(ahead(ReminderKind::Leave));
    std::vector<DashboardReminderItem> leave;
    if (auto people = events.people(bidsOf(leaves))) {
        // The second field of these items holds the leave type, where the contract card puts the
        // department.
        for (const auto& l : leaves) {
            if (const PersonRef* p = people->find(l.bid)) leave.push_back({p->name, l.leaveType, l.daysUntil});
        }
    }
    out.LeaveReminders = orNull(std::move(leave));
    return out;
}

}  // namespace corvex

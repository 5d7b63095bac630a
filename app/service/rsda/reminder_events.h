#pragma once
// What the dashboard's reminder cards and the four reminder lists share: the
// calendar-day count, the reminder windows of the settings row, the events of
// each kind as read from their tables, and the look-ups of the people and
// certificates behind them.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/system/baseset.h"
#include "framework/dal/database.h"

namespace corvex {

// A calendar date as its year, month and day, whatever zone it was read in.
struct CalendarDay {
    int year = 0, month = 0, day = 0;

    static CalendarDay Of(const TimeValue& t);
    int64_t Number() const { return CivilDayNumber(year, month, day); }
    std::string Text() const;  // "YYYY-MM-DD"
};

// Calendar days from the date of `from` to the date of `to`, each taken as its
// own year, month and day; negative when `to` lies before `from`.
int64_t daysBetweenDates(const TimeValue& from, const TimeValue& to);

// A date column's value; nothing for NULL, empty or unreadable text, or a year below 2.
std::optional<CalendarDay> storedDay(const SqlValue& v);
std::optional<CalendarDay> storedDay(const RowView& row, int col);
// A planned review text: an RFC 3339 date-time with zone offset, else a date text.
std::optional<CalendarDay> plannedReviewDay(std::string_view text);

enum class ReminderKind { Birthday, Labor, Review, Leave };

// A kind's window column and its defaults, which the lists and the dashboard differ on.
struct ReminderKindInfo {
    const char* key;  // the `type` of the window routes
    int64_t BaseSet::*window;
    int64_t listDefault;
    int64_t dashboardDefault;
};
// The kind of a window route's `type`, compared exactly.
const ReminderKindInfo* findReminderKind(const std::string& key);
const ReminderKindInfo& reminderKind(ReminderKind kind);

// The settings row as the reminders read it: a stored window below 1, or no
// row at all, gives the default.
class ReminderWindows {
public:
    explicit ReminderWindows(Database& db);
    int64_t days(ReminderKind kind, int64_t fallback) const;

private:
    std::optional<BaseSet> row_;
};

// Calendar days by their CivilDayNumber, both ends included; empty when the
// last lies before the first.
struct DayRange {
    int64_t first = 0;
    int64_t last = -1;

    bool holds(int64_t day) const { return day >= first && day <= last; }
};

// Which events a reminder keeps: those in the month-day range ("MM-DD") when a
// bound is given, else those `lowest` to `highest` days ahead.
struct ReminderFilter {
    int64_t lowest = 0;
    int64_t highest = 0;
    std::string startDay;
    std::string endDay;

    // Birthdays come back every year, so their range compares the month-day
    // alone, whatever the year of birth.
    bool keeps(const CalendarDay& event, int64_t daysUntil) const;
    // Contracts, reviews and leave fall on one date: the range is its days in
    // today's year, the end rolling into the next year when it falls before the
    // start, and an open end stopping at that year's first or last day. A bound
    // that names no month-day keeps nothing.
    DayRange days(const CalendarDay& today) const;
};

struct BirthdayEvent {
    std::string bid, name, sex, department;
    CalendarDay birth;
    int64_t daysUntil = 0;  // to the next birthday, never negative
};
struct ContractEvent {
    std::string bid, contractNumber, contractType;
    std::optional<CalendarDay> sign;
    CalendarDay expiry;
    int64_t daysUntil = 0;
};
struct ReviewEvent {
    int64_t certificateId = 0;
    std::string planned;  // as stored
    CalendarDay day;
    int64_t daysUntil = 0;
};
struct LeaveEvent {
    std::string bid, leaveType;
    std::optional<CalendarDay> start;
    CalendarDay end;
    int64_t daysUntil = 0;
};

// The rows a look-up by key gave, ordered by key; where several rows share a
// key, the last one read (the highest id) speaks for it.
template <typename Key, typename Value>
class KeyedRows {
public:
    void add(Key key, Value value) { rows_.emplace_back(std::move(key), std::move(value)); }
    void reserve(size_t n) { rows_.reserve(n); }
    // SQLite hands the rows over in key order already; a stable sort keeps the
    // rows of one key in the order they were read otherwise.
    void sortByKey() {
        auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(rows_.begin(), rows_.end(), byKey)) std::stable_sort(rows_.begin(), rows_.end(), byKey);
    }
    // Nothing for a key that no row holds.
    const Value* find(const Key& key) const {
        auto past = std::upper_bound(rows_.begin(), rows_.end(), key,
                                     [](const Key& k, const auto& row) { return k < row.first; });
        if (past == rows_.begin() || std::prev(past)->first != key) return nullptr;
        return &std::prev(past)->second;
    }

private:
    std::vector<std::pair<Key, Value>> rows_;
};

struct PersonRef {
    std::string name, department;
};
using People = KeyedRows<std::string, PersonRef>;  // by employee number

struct CertificateRef {
    std::string bid, name, number, type;
    std::optional<CalendarDay> issued, validUntil;
};
using Certificates = KeyedRows<int64_t, CertificateRef>;  // by certificate id

// The events of each kind that a filter keeps, in key order, counted from
// `today`. A failed read gives no events.
class ReminderEvents {
public:
    ReminderEvents(Database& db, const TimeValue& today);

    std::vector<BirthdayEvent> birthdays(const ReminderFilter& filter);  // people in service
    std::vector<ContractEvent> contracts(const ReminderFilter& filter);  // contracts in force
    std::vector<ReviewEvent> reviews(const ReminderFilter& filter);      // planned reviews not yet held
    std::vector<LeaveEvent> leaves(const ReminderFilter& filter);        // leave not yet returned

    // By employee number, resigned people included.
    Result<People> people(const std::vector<std::string>& bids);
    Result<Certificates> certificates(const std::vector<int64_t>& ids);

private:
    Database& db_;
    CalendarDay today_;
    int64_t todayNumber_;
};

template <typename Event>
std::vector<std::string> bidsOf(const std::vector<Event>& events) {
    std::vector<std::string> out;
    out.reserve(events.size());
    for (const auto& e : events) out.push_back(e.bid);
    return out;
}
// The employee numbers of the reviews' certificates, in the reviews' order.
std::vector<std::string> holdersOf(const std::vector<ReviewEvent>& reviews, const Certificates& certificates);
std::vector<int64_t> certificateIdsOf(const std::vector<ReviewEvent>& reviews);

// The page of a list: (pageNum − 1) × pageSize rows skipped, pageSize taken;
// a page past the end is empty. Both numbers are at least 1.
template <typename Row>
std::vector<Row> pageOf(std::vector<Row> rows, int64_t pageNum, int64_t pageSize) {
    const int64_t total = static_cast<int64_t>(rows.size());
    // Compared before multiplying, so no page number can overflow the product.
    if (pageNum - 1 > total / pageSize) return {};
    const int64_t start = (pageNum - 1) * pageSize;
    const int64_t end = start + std::min(pageSize, total - start);
    return std::vector<Row>(std::make_move_iterator(rows.begin() + start),
                            std::make_move_iterator(rows.begin() + end));
}

// The positions of the events by `daysUntil`, nearest first; events of one day
// keep the order they were read in, so that pages neither repeat nor skip one.
template <typename Event>
std::vector<size_t> orderByDaysUntil(const std::vector<Event>& events) {
    std::vector<std::pair<int64_t, size_t>> keyed(events.size());
    for (size_t i = 0; i < events.size(); ++i) keyed[i] = {events[i].daysUntil, i};
    std::sort(keyed.begin(), keyed.end());  // the position breaks ties, so the sort is stable
    std::vector<size_t> order(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
    return order;
}

}  // namespace corvex

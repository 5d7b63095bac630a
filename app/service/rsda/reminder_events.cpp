#include "app/service/rsda/reminder_events.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace corvex {

namespace {

// In the order of ReminderKind.
constexpr ReminderKindInfo kKinds[] = {
    {"birthday", &BaseSet::BirthdayReminderDays, 7, 7},
    {"labor", &BaseSet::LaborReminderDays, 30, 30},
    {"review", &BaseSet::ReviewReminderDays, 30, 30},
    {"leave", &BaseSet::LeaveReminderDays, 7, 1},
};

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int monthLength(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

int digits(std::string_view s, size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "YYYY-MM-DD" exactly, the form every date column is written in; read
// without the C library's zone look-ups, which cost more than the rest of a list.
std::optional<CalendarDay> plainDateText(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    CalendarDay d{digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2)};
    if (d.year < 0 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > monthLength(d.year, d.month))
        return std::nullopt;
    return d;
}

// "MM-DD" as the month and day it names; nothing for another text.
std::optional<std::pair<int, int>> monthDay(std::string_view s) {
    if (s.size() != 5 || s[2] != '-') return std::nullopt;
    const int month = digits(s, 0, 2), day = digits(s, 3, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return std::pair{month, day};
}

// "MM-DD", written without the formatting machinery: a whole-year range asks for it of every event.
std::array<char, 5> monthDayChars(const CalendarDay& d) {
    auto digit = [](int v) { return static_cast<char>('0' + v % 10); };
    return {digit(d.month / 10), digit(d.month), '-', digit(d.day / 10), digit(d.day)};
}

std::string text(const RowView& r, int col) { return std::string(r.text(col)); }

int64_t integer(const RowView& r, int col) {
    int64_t out = 0;
    detail::intFromSql(out, r.value(col)).ok();
    return out;
}

// Every other form that the date reader of the records takes.
std::optional<CalendarDay> anyDateForm(const SqlValue& v) {
    Date d;
    if (!d.FromDb(detail::timeInput(v)).ok() || d.IsZero()) return std::nullopt;
    return CalendarDay::Of(d);
}

// A date of year 1 or before stands for no date.
std::optional<CalendarDay> inUse(std::optional<CalendarDay> day) {
    if (day && day->year < 2) return std::nullopt;
    return day;
}

}  // namespace

CalendarDay CalendarDay::Of(const TimeValue& t) {
    const CivilTime c = t.Civil();
    return {c.year, c.month, c.day};
}

std::string CalendarDay::Text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

int64_t daysBetweenDates(const TimeValue& from, const TimeValue& to) {
    return CalendarDay::Of(to).Number() - CalendarDay::Of(from).Number();
}

std::optional<CalendarDay> storedDay(const SqlValue& v) {
    const auto* text = std::get_if<std::string>(&v);
    auto day = text ? plainDateText(*text) : std::nullopt;
    return inUse(day ? day : anyDateForm(v));
}

std::optional<CalendarDay> storedDay(const RowView& row, int col) {
    if (!row.isText(col)) return storedDay(row.value(col));
    const std::string_view text = row.text(col);
    auto day = plainDateText(text);
    return inUse(day ? day : anyDateForm(std::string(text)));
}

std::optional<CalendarDay> plannedReviewDay(std::string_view text) {
    if (auto d = plainDateText(text)) return d;
    for (std::string_view layout : {"YYYY-MM-DDThh:mm:ss±hh:mm", "YYYY-MM-DD"}) {
        if (auto t = parseTimeLayout(text, layout)) return CalendarDay::Of(*t);
    }
    return std::nullopt;
}

const ReminderKindInfo* findReminderKind(const std::string& key) {
    for (const auto& k : kKinds)
        if (key == k.key) return &k;
    return nullptr;
}

const ReminderKindInfo& reminderKind(ReminderKind kind) { return kKinds[static_cast<int>(kind)]; }

ReminderWindows::ReminderWindows(Database& db) {
    auto row = db.First<BaseSet>();
    if (row) row_ = std::move(*row);
}

int64_t ReminderWindows::days(ReminderKind kind, int64_t fallback) const {
    if (!row_) return fallback;
    const int64_t stored = (*row_).*reminderKind(kind).window;
    return stored < 1 ? fallback : stored;
}

bool ReminderFilter::keeps(const CalendarDay& event, int64_t daysUntil) const {
    if (startDay.empty() && endDay.empty()) return daysUntil >= lowest && daysUntil <= highest;
    const auto chars = monthDayChars(event);
    const std::string_view md(chars.data(), chars.size());
    if (endDay.empty()) return md >= startDay;
    if (startDay.empty()) return md <= endDay;
    if (startDay <= endDay) return md >= startDay && md <= endDay;
    return md >= startDay || md <= endDay;  // over the year's end
}

DayRange ReminderFilter::days(const CalendarDay& today) const {
    const int64_t todayNumber = today.Number();
    if (startDay.empty() && endDay.empty()) return {todayNumber + lowest, todayNumber + highest};
    const auto start = startDay.empty() ? std::pair{1, 1} : monthDay(startDay);
    const auto end = endDay.empty() ? std::pair{12, 31} : monthDay(endDay);
    if (!start || !end) return {};
    const int endYear = *end < *start ? today.year + 1 : today.year;
    // A day past the month's end starts the range on the day after the month
    // (02-29 of a common year on 1 March) and ends it on the month's last day.
    return {CivilDayNumber(today.year, start->first, start->second),
            CivilDayNumber(endYear, end->first, std::min(end->second, monthLength(endYear, end->first)))};
}

ReminderEvents::ReminderEvents(Database& db, const TimeValue& today)
    : db_(db), today_(CalendarDay::Of(today)), todayNumber_(today_.Number()) {}

std::vector<BirthdayEvent> ReminderEvents::birthdays(const ReminderFilter& filter) {
    std::vector<BirthdayEvent> out;
    Status read = db_.ForEachRow(
        "SELECT bid, name, sex, birth_date, department FROM baseinfo "
        "WHERE sflz = ? AND birth_date IS NOT NULL ORDER BY id",
        {false}, [&](const RowView& r) {
            auto birth = storedDay(r, 3);
            if (!birth) return;
            // This year's birthday, or next year's once it has passed; 29 February
            // falls on 1 March in a common year.
            int64_t next = CivilDayNumber(today_.year, birth->month, birth->day);
            if (next < todayNumber_) next = CivilDayNumber(today_.year + 1, birth->month, birth->day);
            const int64_t days = next - todayNumber_;
            if (!filter.keeps(*birth, days)) return;
            out.push_back({text(r, 0), text(r, 1), text(r, 2), text(r, 4), *birth, days});
        });
    if (!read.ok()) out.clear();
    return out;
}

std::vector<ContractEvent> ReminderEvents::contracts(const ReminderFilter& filter) {
    std::vector<ContractEvent> out;
    const DayRange range = filter.days(today_);
    Status read = db_.ForEachRow(
        "SELECT bid, expiry_date, contract_number, contract_type, sign_date FROM contracts "
        "WHERE status = ? AND expiry_date IS NOT NULL ORDER BY id",
        {"履行中"}, [&](const RowView& r) {
            auto expiry = storedDay(r, 1);
            if (!expiry || !range.holds(expiry->Number())) return;
            const int64_t days = expiry->Number() - todayNumber_;
            out.push_back({text(r, 0), text(r, 2), text(r, 3), storedDay(r, 4), *expiry, days});
        });
    if (!read.ok()) out.clear();
    return out;
}

std::vector<ReviewEvent> ReminderEvents::reviews(const ReminderFilter& filter) {
    std::vector<ReviewEvent> out;
    const DayRange range = filter.days(today_);
    // A review that took place (it holds its review date) is done with.
    Status read = db_.ForEachRow(
        "SELECT c_id, planned_review_date FROM certificate_review "
        "WHERE planned_review_date IS NOT NULL AND (review_date IS NULL OR review_date = '') ORDER BY id",
        {}, [&](const RowView& r) {
            const std::string_view planned = r.text(1);
            if (planned.empty()) return;
            auto day = plannedReviewDay(planned);
            if (!day || !range.holds(day->Number())) return;
            const int64_t days = day->Number() - todayNumber_;
            out.push_back({integer(r, 0), std::string(planned), *day, days});
        });
    if (!read.ok()) out.clear();
    return out;
}

std::vector<LeaveEvent> ReminderEvents::leaves(const ReminderFilter& filter) {
    std::vector<LeaveEvent> out;
    const DayRange range = filter.days(today_);
    Status read = db_.ForEachRow(
        "SELECT bid, leave_type, leave_start_date, leave_end_date FROM leave_manage "
        "WHERE current_status <> ? AND leave_end_date IS NOT NULL ORDER BY id",
        {"已销假"}, [&](const RowView& r) {
            auto end = storedDay(r, 3);
            if (!end || !range.holds(end->Number())) return;
            const int64_t days = end->Number() - todayNumber_;
            out.push_back({text(r, 0), text(r, 1), storedDay(r, 2), *end, days});
        });
    if (!read.ok()) out.clear();
    return out;
}

Result<People> ReminderEvents::people(const std::vector<std::string>& bids) {
    People out;
    if (bids.empty()) return out;
    out.reserve(bids.size());
    // By the employee-number index, whose order of bytes is std::string's, and
    // by id within a number. The last row kept of a number speaks for it; a
    // resigned row that follows a serving one is passed over, so that is the
    // row the record lists join (IsOnePersonOfItsNumber): the person in
    // service, the newest when several, else the newest row. Deciding here
    // spares the look-up a second index read per row.
    std::string lastBid;
    bool lastServing = false;
    Status read = db_.ForEachRow("SELECT bid, name, department, sflz FROM baseinfo WHERE bid IN ? ORDER BY bid, id",
                                 {bids}, [&](const RowView& r) {
                                     std::string bid = text(r, 0);
                                     const bool serving = integer(r, 3) == 0;
                                     if (!serving && lastServing && bid == lastBid) return;
                                     lastBid = bid;
                                     lastServing = serving;
                                     out.add(std::move(bid), {text(r, 1), text(r, 2)});
                                 });
    if (!read.ok()) return read.error();
    out.sortByKey();
    return out;
}

Result<Certificates> ReminderEvents::certificates(const std::vector<int64_t>& ids) {
    Certificates out;
    if (ids.empty()) return out;
    out.reserve(ids.size());
    Status read = db_.ForEachRow(
        "SELECT id, bid, c_name, c_number, c_type, start_date, end_date FROM certificate WHERE id IN ? ORDER BY id",
        {ids}, [&](const RowView& r) {
            out.add(integer(r, 0),
                    {text(r, 1), text(r, 2), text(r, 3), text(r, 4), storedDay(r, 5), storedDay(r, 6)});
        });
    if (!read.ok()) return read.error();
    out.sortByKey();
    return out;
}

std::vector<std::string> holdersOf(const std::vector<ReviewEvent>& reviews, const Certificates& certificates) {
    std::vector<std::string> out;
    out.reserve(reviews.size());
    for (const auto& r : reviews)
        if (const CertificateRef* c = certificates.find(r.certificateId)) out.push_back(c->bid);
    return out;
}

std::vector<int64_t> certificateIdsOf(const std::vector<ReviewEvent>& reviews) {
    std::vector<int64_t> out;
    out.reserve(reviews.size());
    for (const auto& r : reviews) out.push_back(r.certificateId);
    return out;
}

}  // namespace corvex

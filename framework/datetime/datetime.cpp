/*
 * Turns texts, JSON and database values into instants and back. Reading a text ends in
 * parseTimeLayout, which checks the fields and hands them to FromLocal or FromZoned; printing goes
 * through civilAt, which adds an offset to the UTC seconds and splits the sum into calendar
 * fields. An instant is held as UTC seconds plus 0 to 999999999 nanoseconds, and its offset
 * decides only which digits are shown. Local conversions follow the process's TZ through the C
 * library, while fixed offsets use the day arithmetic here.
 */
#include "framework/datetime/datetime.h"

#include "framework/datetime/clock.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace corvex {
namespace {

using Json = nlohmann::ordered_json;

constexpr int64_t kSecondsPerDay = 86400;
constexpr int32_t kNanosPerSecond = 1'000'000'000;

// The two parse messages get the refused text appended. In the two kind messages %T is a marker
// that kindError replaces, not a printf conversion.
constexpr const char* kDateParseError = "无法解析日期字符串: ";
constexpr const char* kDatetimeParseError = "无法解析时间字符串: ";
constexpr const char* kDateKindError = "无法将值 %T 转换为日期";
constexpr const char* kDatetimeKindError = "无法将值 %T 转换为时间戳";

// The forms of each reader, tried in this order against the whole trimmed
// text. The literal-Z form comes before the zoned one on purpose: a trailing
// Z is read as local wall-clock time, only an explicit offset is honoured.
// The last form is the one plain time values were stored in by earlier
// versions of the database (the last backup time, the login time), which a
// restore can bring back.
constexpr std::string_view kDateForms[] = {
    "YYYY-MM-DD",
    "YYYY-MM-DD hh:mm:ss",
    "YYYY-MM-DDThh:mm:ssZ",
    "YYYY-MM-DDThh:mm:ss",
    "YYYY-MM-DDThh:mm:ss±hh:mm",
    "YYYY-MM-DD hh:mm:ss±hh:mm",
};
constexpr std::string_view kDatetimeForms[] = {
    "YYYY-MM-DD hh:mm:ss",
    "YYYY-MM-DDThh:mm:ssZ",
    "YYYY-MM-DDThh:mm:ss",
    "YYYY-MM-DDThh:mm:ss±hh:mm",
    "YYYY-MM-DD",
    "YYYY-MM-DD hh:mm:ss±hh:mm",
};
// JSON texts are matched untrimmed and against fewer forms than database texts.
constexpr std::string_view kDateJsonForm = "YYYY-MM-DD";
constexpr std::string_view kDatetimeJsonForms[] = {
    "YYYY-MM-DD hh:mm:ss",
    "YYYY-MM-DDThh:mm:ss±hh:mm",
};
constexpr std::string_view kRfc3339Form = "YYYY-MM-DDThh:mm:ss±hh:mm";

// Rounds toward minus infinity, so the remainder is never negative for a positive b: floorDiv(-1,
// 86400) is -1, leaving second 86399 of the day before, where plain division would give day 0 and
// second -1.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

// Proleptic Gregorian day numbers relative to 1970-01-01 (H. Hinnant's
// algorithms), so fixed-zone values need no C library and have no year limit.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the last months of the previous year, which puts the leap day
    // at the year's end. For 1970-01-01 the year becomes 1969, so era is 4, yoe 369, doy 306 and
    // doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // The inverse of daysFromCivil: the shift makes day 0 fall on 0000-03-01, the start of a
    // 400-year era of 146097 days. Day 0 of 1970 gives era 4 and doe 135080, then yoe 369, doy 306
    // and mp 10, which is January; the last line moves the year from 1969 to 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count first, so that dividing by 365 gives the right year
    // up to the last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m from 1 to 12, since it indexes the table directly.
int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Seconds of a wall-clock reading counted as if it were UTC; out-of-range
// months, days and times carry over like mktime does.
int64_t wallSeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                    int64_t second) {
    // Brings the month into 0 to 11 and moves the rest into the year: month 14 of 2023 becomes
    // February 2024, month 0 becomes December of the year before.
    int64_t m0 = month - 1;
    year += floorDiv(m0, 12);
    m0 -= floorDiv(m0, 12) * 12;
    // The day is added outside daysFromCivil, whose day parameter is unsigned, so that zero,
    // negative or overlong days carry over too.
    const int64_t days = daysFromCivil(year, static_cast<unsigned>(m0 + 1), 1) + (day - 1);
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

CivilTime civilAt(int64_t unixSeconds, int32_t offset, int32_t nanos) {
    // Split before adding the offset so extreme seconds cannot overflow.
    int64_t days = floorDiv(unixSeconds, kSecondsPerDay);
    int64_t rest = unixSeconds - days * kSecondsPerDay + offset;
    // The offset can push the time out of its day, so the split is done again. 82800 s (23:00 UTC)
    // at offset 28800 gives 111600, which becomes the next day and 25200 s, 07:00.
    days += floorDiv(rest, kSecondsPerDay);
    rest -= floorDiv(rest, kSecondsPerDay) * kSecondsPerDay;
    int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    CivilTime c;
    c.year = static_cast<int>(y);
    c.month = static_cast<int>(m);
    c.day = static_cast<int>(d);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest % 3600 / 60);
    c.second = static_cast<int>(rest % 60);
    c.nanos = nanos;
    return c;
}

// The local zone's offset at an instant; TZ is looked at again each time.
int32_t localOffsetAt(int64_t unixSeconds) {
    // localtime_r is not required to read TZ by itself, so a changed TZ might otherwise go
    // unnoticed.
    tzset();
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // An instant the C library cannot convert is shown in UTC.
    if (localtime_r(&t, &tm) == nullptr) return 0;
    return static_cast<int32_t>(tm.tm_gmtoff);
}

// Uses the local zone's offset at that instant, not the one stored in the value; the two differ
// for a value read with an explicit offset.
CivilTime localCivil(const TimeValue& t) {
    return civilAt(t.Unix(), localOffsetAt(t.Unix()), t.Nanos());
}

std::string formatDate(const CivilTime& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
    return buf;
}

std::string formatDatetime(const CivilTime& c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return buf;
}

// Blanks as the readers understand them: ASCII white space and the Unicode
// space characters, which pasted or exported texts sometimes carry.
constexpr std::string_view kBlanks[] = {
    " ", "\t", "\n", "\v", "\f", "\r",
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F",
    "\u3000",
};

std::string trimBlanks(std::string_view s) {
    // Different blanks can be mixed at either end, so passes repeat until one removes nothing.
    // Each blank is removed as a whole byte sequence, which keeps multi-byte characters intact.
    for (bool changed = true; changed && !s.empty();) {
        changed = false;
        for (std::string_view b : kBlanks) {
            if (s.starts_with(b)) {
                s.remove_prefix(b.size());
                changed = true;
            }
            if (s.ends_with(b)) {
                s.remove_suffix(b.size());
                changed = true;
            }
        }
    }
    return std::string(s);
}

template <size_t N>
std::optional<TimeValue> parseFirstForm(std::string_view text, const std::string_view (&forms)[N]) {
    // The first form that fits wins, so the order of the array decides how a text that fits two
    // forms is read.
    for (std::string_view form : forms) {
        if (auto t = parseTimeLayout(text, form)) return t;
    }
    return std::nullopt;
}

// JSON "" (any two-character value) and null leave the value as it is.
bool jsonKeepsValue(const Json& v) {
    if (v.is_null()) return true;
    // The length is that of the serialized value, quotes included, so {}, [] and the number 10
    // count as two characters as well. The replace handler keeps invalid UTF-8 from throwing.
    return v.dump(-1, ' ', false, Json::error_handler_t::replace).size() == 2;
}

std::string jsonText(const Json& v) {
    // A string goes into the error message without its JSON quotes; other values appear as compact
    // JSON.
    if (v.is_string()) return v.get_ref<const std::string&>();
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string kindError(const char* pattern, std::string_view kind) {
    std::string msg = pattern;
    // The pattern must contain %T: without it find returns npos and replace throws.
    msg.replace(msg.find("%T"), 2, kind);
    return msg;
}

using TextReader = Result<TimeValue> (*)(const std::string&);

// What the database layer hands over, read the same way for every type;
// the zero value stands for "no date".
Result<TimeValue> readDbValue(const DbTimeInput& v, TextReader reader, const char* kindPattern) {
    if (std::holds_alternative<std::monostate>(v)) return TimeValue{};
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (s->empty()) return TimeValue{};
        return reader(*s);
    }
    if (const auto* blob = std::get_if<DbBlob>(&v)) {
        // Trimmed before the empty test, so a blob of nothing but blanks counts as no date.
        const std::string text =
            trimBlanks(std::string(blob->bytes.begin(), blob->bytes.end()));
        if (text.empty()) return TimeValue{};
        return reader(text);
    }
    // Passed through with its own offset, while the numbers below get the local one.
    if (const auto* t = std::get_if<TimeValue>(&v)) return *t;
    if (const auto* n = std::get_if<int64_t>(&v)) return TimeValue::FromUnix(*n);
    if (const auto* f = std::get_if<double>(&v)) {
        // Drops the fraction toward zero, so -1.5 becomes -1. The range test below is written as a
        // negation because comparisons with NaN are false, and its upper bound is exclusive
        // because 2^63 itself does not fit int64_t.
        const double whole = std::trunc(*f);
        // NaN, infinities and values past 64 bits have no second count.
        if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) {
            return Error(kindError(kindPattern, "float64"));
        }
        return TimeValue::FromUnix(static_cast<int64_t>(whole));
    }
    // Only a bool is left here.
    return Error(kindError(kindPattern, "bool"));
}

// Layout tokens, longest first where one is the prefix of another.
enum class Token { Year4, Year2, Month2, Month, Day2, Day, Zone, Hour2, Hour, Minute2, Second2 };
struct TokenName {
    std::string_view name;
    Token token;
};
// The first match is taken, so with YY ahead of YYYY the text 2024 would be read as two separate
// years. Case matters: MM is the month, mm the minute.
constexpr TokenName kTokens[] = {
    {"YYYY", Token::Year4}, {"YY", Token::Year2},   {"MM", Token::Month2}, {"M", Token::Month},
    {"DD", Token::Day2},    {"D", Token::Day},      {"±hh:mm", Token::Zone}, {"hh", Token::Hour2},
    {"H", Token::Hour},     {"mm", Token::Minute2}, {"ss", Token::Second2},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads minDigits..maxDigits digits (greedy) at pos.
std::optional<int> readNumber(std::string_view text, size_t& pos, int minDigits, int maxDigits) {
    // On failure pos may already have moved, so callers give up on the text and do not retry from
    // there. At most four digits are asked for in this file, which keeps the value far from
    // overflow.
    int value = 0, count = 0;
    while (count < maxDigits && pos < text.size() && isDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count < minDigits) return std::nullopt;
    return value;
}

}  // namespace

int64_t CivilDayNumber(int64_t year, int month, int day) {
    // Only the day carries over; the month is passed on unchecked and must be 1 to 12.
    return daysFromCivil(year, static_cast<unsigned>(month), 1) + (day - 1);
}

// ---- TimeValue ----

TimeValue TimeValue::Now() {
    const int64_t n = ClockNowNanos();
    // Rounding down keeps the nanoseconds non-negative before 1970: -1 ns becomes second -1 with
    // 999999999 ns.
    const int64_t seconds = floorDiv(n, kNanosPerSecond);
    return FromUnix(seconds, static_cast<int32_t>(n - seconds * kNanosPerSecond));
}

TimeValue TimeValue::FromLocal(int year, int month, int day, int hour, int minute, int second,
                               int32_t nanos) {
    // Nanoseconds outside one second are moved into the seconds, so nanos_ stays within 0 to
    // 999999999, as comparison and printing need.
    const int64_t carry = floorDiv(nanos, kNanosPerSecond);
    nanos = static_cast<int32_t>(nanos - carry * kNanosPerSecond);
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = static_cast<int>(second + carry);
    // Lets mktime find out whether daylight saving time applies on that date. It also carries over
    // out-of-range months and days, which AddDate relies on.
    tm.tm_isdst = -1;
    tzset();
    // mktime returns -1 both on failure and for the valid instant one second before the epoch.
    // Clearing errno first lets the test below tell them apart.
    errno = 0;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && errno != 0) {
        // Beyond what the C library can place: keep the digits at today's offset.
        return FromZoned(year, month, day, hour, minute, static_cast<int>(second + carry), nanos,
                         localOffsetAt(std::time(nullptr)));
    }
    TimeValue v;
    v.set_ = true;
    v.seconds_ = static_cast<int64_t>(t);
    v.nanos_ = nanos;
    // mktime has filled in the offset valid at that instant, which can differ from today's.
    v.offset_ = static_cast<int32_t>(tm.tm_gmtoff);
    return v;
}

TimeValue TimeValue::FromZoned(int year, int month, int day, int hour, int minute, int second,
                               int32_t nanos, int32_t offsetSeconds) {
    const int64_t carry = floorDiv(nanos, kNanosPerSecond);
    TimeValue v;
    v.set_ = true;
    // Local digits minus the offset give UTC: 1970-01-01 08:00 at offset 28800 is second 0.
    v.seconds_ = wallSeconds(year, month, day, hour, minute, second) + carry - offsetSeconds;
    v.nanos_ = static_cast<int32_t>(nanos - carry * kNanosPerSecond);
    v.offset_ = offsetSeconds;
    return v;
}

TimeValue TimeValue::FromUnix(int64_t seconds, int32_t nanos) {
    const int64_t carry = floorDiv(nanos, kNanosPerSecond);
    TimeValue v;
    v.set_ = true;
    v.seconds_ = seconds + carry;
    v.nanos_ = static_cast<int32_t>(nanos - carry * kNanosPerSecond);
    // Looked up after the carry, so that the offset belongs to the final second.
    v.offset_ = localOffsetAt(v.seconds_);
    return v;
}

CivilTime TimeValue::Civil() const {
    // A zero value shows the defaults, 0001-01-01 00:00:00; use IsZero to tell it from that real
    // date.
    if (!set_) return CivilTime{};
    return civilAt(seconds_, offset_, nanos_);
}

TimeValue TimeValue::AddDate(int years, int months, int days) const {
    if (!set_) return *this;  // no date stays no date
    const CivilTime c = localCivil(*this);
    // Rebuilding from wall-clock fields keeps the time of day across a daylight saving change, so
    // one day may last 23 or 25 hours. The result carries the local offset even if the source had
    // another.
    return FromLocal(c.year + years, c.month + months, c.day + days, c.hour, c.minute, c.second,
                     c.nanos);
}

TimeValue TimeValue::StartOfDay() const {
    if (!set_) return *this;
    const CivilTime c = localCivil(*this);
    // Going back through FromLocal gives midnight its own offset, which may differ from the one
    // later that day.
    return FromLocal(c.year, c.month, c.day);
}

// Prints in the value's own zone, so a text read with an explicit offset keeps its calendar day.
std::string TimeValue::DateText() const { return set_ ? formatDate(Civil()) : std::string(); }

std::string TimeValue::DatetimeText() const {
    return set_ ? formatDatetime(Civil()) : std::string();
}

// ---- layout reader ----

std::optional<TimeValue> parseTimeLayout(std::string_view text, std::string_view layout) {
    // A field without a token in the layout keeps its value from here, so a date-only form gives
    // midnight. An offset still unset at the end means local time.
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int32_t nanos = 0;
    std::optional<int32_t> offset;
    size_t pos = 0;
    size_t li = 0;
    while (li < layout.size()) {
        const TokenName* tok = nullptr;
        for (const TokenName& t : kTokens) {
            if (layout.substr(li).starts_with(t.name)) {
                tok = &t;
                break;
            }
        }
        // No token starts here, so the text must hold this very byte. The Z of the literal-Z forms
        // is matched this way and leaves the offset unset.
        if (tok == nullptr) {
            if (pos >= text.size() || text[pos] != layout[li]) return std::nullopt;
            ++pos;
            ++li;
            continue;
        }
        li += tok->name.size();
        std::optional<int> n;
        switch (tok->token) {
            case Token::Year4:
                if (!(n = readNumber(text, pos, 4, 4))) return std::nullopt;
                year = *n;
                break;
            case Token::Year2:
                if (!(n = readNumber(text, pos, 2, 2))) return std::nullopt;
                year = *n >= 69 ? 1900 + *n : 2000 + *n;
                break;
            case Token::Month2:
            case Token::Month:
                // The one-letter token also takes a single digit, the two-letter one needs both;
                // days and hours work the same way.
                if (!(n = readNumber(text, pos, tok->token == Token::Month ? 1 : 2, 2)))
                    return std::nullopt;
                month = *n;
                break;
            case Token::Day2:
            case Token::Day:
                if (!(n = readNumber(text, pos, tok->token == Token::Day ? 1 : 2, 2)))
                    return std::nullopt;
                day = *n;
                break;
            case Token::Hour2:
            case Token::Hour:
                if (!(n = readNumber(text, pos, tok->token == Token::Hour ? 1 : 2, 2)))
                    return std::nullopt;
                hour = *n;
                break;
            case Token::Minute2:
                if (!(n = readNumber(text, pos, 2, 2))) return std::nullopt;
                minute = *n;
                break;
            case Token::Second2: {
                if (!(n = readNumber(text, pos, 2, 2))) return std::nullopt;
                second = *n;
                // A point or comma counts as a fraction only with a digit behind it; otherwise it
                // is left for the layout or the end check to refuse.
                if (pos + 1 < text.size() && (text[pos] == '.' || text[pos] == ',') &&
                    isDigit(text[pos + 1])) {
                    ++pos;
                    int digits = 0;
                    while (pos < text.size() && isDigit(text[pos])) {
                        // Digits after the ninth are read but dropped, without rounding, so nanos
                        // cannot overflow.
                        if (digits < 9) {
                            nanos = nanos * 10 + (text[pos] - '0');
                            ++digits;
                        }
                        ++pos;
                    }
                    // Scales a short fraction to nanoseconds: .5 is read as 5 and multiplied by
                    // ten eight times, giving 500000000.
                    for (; digits < 9; ++digits) nanos *= 10;
                }
                break;
            }
            case Token::Zone: {
                if (pos < text.size() && text[pos] == 'Z') {
                    ++pos;
                    // An offset of 0 is not the same as none: it selects FromZoned and so UTC,
                    // where an unset one means local time.
                    offset = 0;
                    break;
                }
                if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return std::nullopt;
                const int sign = text[pos] == '-' ? -1 : 1;
                ++pos;
                const auto oh = readNumber(text, pos, 2, 2);
                if (!oh || pos >= text.size() || text[pos] != ':') return std::nullopt;
                ++pos;
                const auto om = readNumber(text, pos, 2, 2);
                if (!om || *oh > 23 || *om > 59) return std::nullopt;
                // The sign covers hours and minutes together: -05:30 gives -(18000 + 1800) =
                // -19800.
                offset = sign * (*oh * 3600 + *om * 60);
                break;
            }
        }
    }
    // Text left over means the form does not fit. This makes the date-only form refuse a text with
    // a time and lets a longer form have it.
    if (pos != text.size()) return std::nullopt;
    // The month is tested first, because daysInMonth may only be called with a valid one.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    // The readers take no sign, so upper limits are enough. Second 60 and hour 24 are refused.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    if (offset) return TimeValue::FromZoned(year, month, day, hour, minute, second, nanos, *offset);
    return TimeValue::FromLocal(year, month, day, hour, minute, second, nanos);
}

Result<TimeValue> parseDateString(const std::string& text) {
    const std::string trimmed = trimBlanks(text);
    if (auto t = parseFirstForm(trimmed, kDateForms)) return *t;
    // The message shows the text after trimming, as the forms saw it.
    return Error(kDateParseError + trimmed);
}

Result<TimeValue> parseDatetimeString(const std::string& text) {
    const std::string trimmed = trimBlanks(text);
    if (auto t = parseFirstForm(trimmed, kDatetimeForms)) return *t;
    return Error(kDatetimeParseError + trimmed);
}

// ---- Date ----

Json Date::ToJson() const { return set_ ? Json(DateText()) : Json(nullptr); }

Status Date::FromJson(const Json& v) {
    if (jsonKeepsValue(v)) return Status::Ok();
    std::optional<TimeValue> t;
    // Only the plain date is accepted, with no blanks and no time; values other than strings fail
    // as well.
    if (v.is_string()) t = parseTimeLayout(v.get_ref<const std::string&>(), kDateJsonForm);
    if (!t) return Status(kDateParseError + jsonText(v));
    // Assigned only after a successful read, so a failed one leaves the old value in place.
    static_cast<TimeValue&>(*this) = *t;
    return Status::Ok();
}

std::optional<std::string> Date::ToDb() const {
    if (!set_) return std::nullopt;
    return DateText();
}

Status Date::FromDb(const DbTimeInput& v) {
    // Here NULL or an empty text resets the value to zero, whereas FromJson keeps the old value
    // for null and "".
    auto t = readDbValue(v, parseDateString, kDateKindError);
    if (!t) return t.status();
    static_cast<TimeValue&>(*this) = *t;
    return Status::Ok();
}

// ---- Datetime ----

Json Datetime::ToJson() const { return set_ ? Json(DatetimeText()) : Json(nullptr); }

Status Datetime::FromJson(const Json& v) {
    if (jsonKeepsValue(v)) return Status::Ok();
    std::optional<TimeValue> t;
    // The second form has a zone token, so a trailing Z means UTC here, while parseDatetimeString
    // reads it as local time.
    if (v.is_string()) t = parseFirstForm(v.get_ref<const std::string&>(), kDatetimeJsonForms);
    if (!t) return Status(kDatetimeParseError + jsonText(v));
    static_cast<TimeValue&>(*this) = *t;
    return Status::Ok();
}

std::optional<std::string> Datetime::ToDb() const {
    if (!set_) return std::nullopt;
    // Writes the digits of the value's own zone, without the offset; Timestamp::ToDb converts to
    // local digits first.
    return DatetimeText();
}

Status Datetime::FromDb(const DbTimeInput& v) {
    auto t = readDbValue(v, parseDatetimeString, kDatetimeKindError);
    if (!t) return t.status();
    static_cast<TimeValue&>(*this) = *t;
    return Status::Ok();
}

// ---- Timestamp ----

Json Timestamp::ToJson() const {
    if (!set_) return nullptr;
    const CivilTime c = Civil();
    std::string out = formatDatetime(c);
    // With a four-digit year, index 10 is the blank between date and time.
    out[10] = 'T';
    if (c.nanos != 0) {
        char frac[16];
        // Nine padded digits keep the place value, then trailing zeros go: 500000000 becomes .5.
        // As nanos is not 0, the trimming stops at a digit before it reaches the point.
        std::snprintf(frac, sizeof frac, ".%09d", c.nanos);
        std::string f = frac;
        while (f.back() == '0') f.pop_back();
        out += f;
    }
    if (offset_ == 0) return out + "Z";
    // Splitting the absolute value keeps the minus sign out of the minutes: -19800 becomes -05:30.
    const int32_t abs = offset_ < 0 ? -offset_ : offset_;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset_ < 0 ? '-' : '+', abs / 3600,
                  abs % 3600 / 60);
    return out + zone;
}

Status Timestamp::FromJson(const Json& v) {
    // Only null keeps the value; unlike in Date and Datetime, an empty string is an error.
    if (v.is_null()) return Status::Ok();
    std::optional<TimeValue> t;
    if (v.is_string()) t = parseTimeLayout(v.get_ref<const std::string&>(), kRfc3339Form);
    if (!t) return Status(kDatetimeParseError + jsonText(v));
    static_cast<TimeValue&>(*this) = *t;
    return Status::Ok();
}

std::optional<std::string> Timestamp::ToDb() const {
    // Fractions of a second are not written, so a value read back has whole seconds.
    if (!set_) return std::nullopt;
    // Local digits, so the readers (which take a zone-less text as local) get the same instant.
    return formatDatetime(localCivil(*this));
}

Status Timestamp::FromDb(const DbTimeInput& v) {
    // Both readers have the same six forms; only their order differs, and no
    // text fits two forms with different results, so one reader covers both.
    auto t = readDbValue(v, parseDatetimeString, kDatetimeKindError);
    if (!t) return t.status();
    static_cast<TimeValue&>(*this) = *t;
    return Status::Ok();
}

void PinLocalZone() {
    // The leading colon makes the C library take the rest as a file and not as a zone rule.
    // Threads must not be running yet, since setenv may not race with other reads of the
    // environment.
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace corvex

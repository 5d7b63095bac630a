#pragma once
// Time values of the records. Everything travels and is stored as text in
// local time; a zero value (no date) travels as JSON null and is stored NULL.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/result/result.h"

namespace corvex {

struct CivilTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int32_t nanos = 0;
};

// A point in time together with the zone offset its wall-clock fields are
// written in. Values made by the program or read from plain text are local;
// a value read with an explicit offset keeps that offset, so its digits come
// back unchanged.
class TimeValue {
public:
    TimeValue() = default;

    static TimeValue Now();
    // Wall-clock fields in the local zone; no validation (callers check ranges).
    static TimeValue FromLocal(int year, int month, int day, int hour = 0, int minute = 0,
                               int second = 0, int32_t nanos = 0);
    // Wall-clock fields in a fixed zone given as seconds east of UTC.
    static TimeValue FromZoned(int year, int month, int day, int hour, int minute, int second,
                               int32_t nanos, int32_t offsetSeconds);
    // Seconds since 1970-01-01 00:00:00 UTC, shown in local time.
    static TimeValue FromUnix(int64_t seconds, int32_t nanos = 0);

    bool IsZero() const { return !set_; }
    int64_t Unix() const { return seconds_; }
    int32_t Nanos() const { return nanos_; }
    int32_t Offset() const { return offset_; }
    CivilTime Civil() const;  // fields in the value's own zone
    int Year() const { return Civil().year; }
    int Month() const { return Civil().month; }
    int Day() const { return Civil().day; }

    // Calendar arithmetic in local time (keeps the wall-clock time of day;
    // overflowing days carry over, 01-31 plus one month is 03-02 or 03-03).
    // A zero value stays zero, here and in StartOfDay.
    TimeValue AddDate(int years, int months, int days) const;
    // Local midnight of the same local calendar day.
    TimeValue StartOfDay() const;

    std::string DateText() const;      // YYYY-MM-DD, "" when zero
    std::string DatetimeText() const;  // YYYY-MM-DD hh:mm:ss, "" when zero

    friend bool operator==(const TimeValue& a, const TimeValue& b) {
        return a.set_ == b.set_ && (!a.set_ || (a.seconds_ == b.seconds_ && a.nanos_ == b.nanos_));
    }
    friend std::strong_ordering operator<=>(const TimeValue& a, const TimeValue& b) {
        if (a.set_ != b.set_) return a.set_ ? std::strong_ordering::greater : std::strong_ordering::less;
        if (auto c = a.seconds_ <=> b.seconds_; c != 0) return c;
        return a.nanos_ <=> b.nanos_;
    }

protected:
    bool set_ = false;
    int64_t seconds_ = 0;
    int32_t nanos_ = 0;
    int32_t offset_ = 0;
};

// What the database layer hands over when a time column is read.
struct DbBlob {
    std::vector<uint8_t> bytes;
};
using DbTimeInput = std::variant<std::monostate, std::string, DbBlob, TimeValue, int64_t, double, bool>;

// Time value that prints as a date (YYYY-MM-DD). The time of day it may carry
// stays in memory and is dropped from every text form.
class Date : public TimeValue {
public:
    Date() = default;
    explicit Date(const TimeValue& t) : TimeValue(t) {}

    std::string Text() const { return DateText(); }
    nlohmann::ordered_json ToJson() const;                       // null or "YYYY-MM-DD"
    Status FromJson(const nlohmann::ordered_json& v);            // "" and null keep the value
    std::optional<std::string> ToDb() const;                     // nullopt = NULL
    Status FromDb(const DbTimeInput& v);
};

// Time value that prints as YYYY-MM-DD hh:mm:ss.
class Datetime : public TimeValue {
public:
    Datetime() = default;
    explicit Datetime(const TimeValue& t) : TimeValue(t) {}
    static Datetime Now() { return Datetime(TimeValue::Now()); }

    std::string Text() const { return DatetimeText(); }
    nlohmann::ordered_json ToJson() const;
    Status FromJson(const nlohmann::ordered_json& v);
    std::optional<std::string> ToDb() const;
    Status FromDb(const DbTimeInput& v);
};

// A plain time value as the database layer stores it itself ("YYYY-MM-DD hh:mm:ss"
// in local time, NULL when zero). In JSON it is an RFC 3339 text with the zone
// offset ("Z" for UTC, a fraction only when there is one), null when zero.
class Timestamp : public TimeValue {
public:
    Timestamp() = default;
    explicit Timestamp(const TimeValue& t) : TimeValue(t) {}
    static Timestamp Now() { return Timestamp(TimeValue::Now()); }

    nlohmann::ordered_json ToJson() const;
    Status FromJson(const nlohmann::ordered_json& v);
    std::optional<std::string> ToDb() const;
    Status FromDb(const DbTimeInput& v);  // accepts every form the two readers accept
};

// Days from 1970-01-01 to a calendar date (proleptic Gregorian). A day past
// the month's end carries over: 29 February of a common year is 1 March.
int64_t CivilDayNumber(int64_t year, int month, int day);

// Text readers: the text is trimmed, then six forms are tried in order.
Result<TimeValue> parseDateString(const std::string& text);
Result<TimeValue> parseDatetimeString(const std::string& text);

// Reads the whole text against one layout, in local time unless the text
// names its zone. Tokens: YYYY, YY (69-99 = 19xx, else 20xx), MM, M, DD, D,
// hh, H, mm, ss (a fraction "." or "," plus digits may follow), ±hh:mm (Z or
// an offset); every other character must appear as written. Month, real day
// of month, hour, minute and second are range-checked.
std::optional<TimeValue> parseTimeLayout(std::string_view text, std::string_view layout);

// With TZ unset the C library reads the system's zone file again on every
// local conversion, a file look-up per date read. Naming that file in TZ
// keeps the same zone without the look-ups. The entry points call it first,
// before any thread runs; a TZ that is set stays as it is.
void PinLocalZone();

}  // namespace corvex

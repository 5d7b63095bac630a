/*
 * Writes times as cell text, with a fixed text for the zero time, and stamps file names.
 */
#include "app/service/system/export_support.h"

#include "framework/datetime/clock.h"

namespace corvex {

std::string ExportTimeText(const TimeValue& t) { return t.IsZero() ? "0001-01-01 00:00:00" : t.DatetimeText(); }

std::string MillisFileName(const std::string& prefix) {
    return prefix + std::to_string(ClockNowMillis());
}

}  // namespace corvex

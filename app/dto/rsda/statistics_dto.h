#pragma once
// The statistics charts and the dashboard's stat cards and reminder cards.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/dal/record.h"

namespace corvex {

// A body that names a kind: the chart's field, a reminder window's kind.
struct TypeRequest {
    std::string Type;

    static const RecordDef& Def();
};

// One bucket of a chart.
struct ChartStatResponse {
    std::string Name;
    int64_t Count = 0;
    double Percentage = 0;  // count / people in service × 100, unrounded

    static const RecordDef& Def();
};

struct DashboardStatItem {
    int64_t Value = 0;
    int64_t Trend = 0;  // this month's count minus last month's
    std::string TrendText;

    static const RecordDef& Def();
};

struct DashboardStatsResponse {
    DashboardStatItem StaffTotal;
    DashboardStatItem LaborContract;
    DashboardStatItem TrainingCount;
    DashboardStatItem CertExpiryCount;

    static const RecordDef& Def();
};

struct DashboardReminderItem {
    std::string Name;
    std::string Desc;
    int64_t Days = 0;

    static const RecordDef& Def();
};

// Each list travels as null when it holds nothing.
struct DashboardRemindersResponse {
    std::optional<std::vector<DashboardReminderItem>> BirthdayReminders;
    std::optional<std::vector<DashboardReminderItem>> LaborReminders;
    std::optional<std::vector<DashboardReminderItem>> ReviewReminders;
    std::optional<std::vector<DashboardReminderItem>> LeaveReminders;

    static const RecordDef& Def();
};

// A card travels as an object under its key.
template <>
struct FieldCodec<DashboardStatItem> : NestedRecordCodec<DashboardStatItem> {};
}  // namespace corvex

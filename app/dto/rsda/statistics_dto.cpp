/*
 * Builds the record definitions for the chart buckets and for the dashboard's stat and reminder
 * cards. The two dashboard answers are containers: one holds four stat items, the other four lists
 * of reminder items.
 */
#include "app/dto/rsda/statistics_dto.h"

namespace corvex {

const RecordDef& TypeRequest::Def() {
    using S = TypeRequest;
    static const RecordDef def = RecordBuilder<S>("", "TypeRequest").REC_FIELD(S, Type).build();
    return def;
}

const RecordDef& ChartStatResponse::Def() {
    using S = ChartStatResponse;
    // Percentage is a double and unrounded: a Count of 25 among 200 people in service stands for
    // 12.5.
    static const RecordDef def = RecordBuilder<S>("", "ChartStatResponse")
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Count)
                                     .REC_FIELD(S, Percentage)
                                     .build();
    return def;
}

const RecordDef& DashboardStatItem::Def() {
    using S = DashboardStatItem;
    // Trend is signed, so 3 this month after 5 last month is carried as -2.
    static const RecordDef def = RecordBuilder<S>("", "DashboardStatItem")
                                     .REC_FIELD(S, Value)
                                     .REC_FIELD(S, Trend)
                                     .REC_FIELD(S, TrendText)
                                     .build();
    return def;
}

const RecordDef& DashboardStatsResponse::Def() {
    using S = DashboardStatsResponse;
    // The four members are structs, listed as fields thanks to the FieldCodec specialization for
    // DashboardStatItem in the header, which must be visible before this chain uses it.
    static const RecordDef def = RecordBuilder<S>("", "DashboardStatsResponse")
                                     .REC_FIELD(S, StaffTotal)
                                     .REC_FIELD(S, LaborContract)
                                     .REC_FIELD(S, TrainingCount)
                                     .REC_FIELD(S, CertExpiryCount)
                                     .build();
    return def;
}

const RecordDef& DashboardReminderItem::Def() {
    using S = DashboardReminderItem;
    static const RecordDef def = RecordBuilder<S>("", "DashboardReminderItem")
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Desc)
                                     .REC_FIELD(S, Days)
                                     .build();
    return def;
}

const RecordDef& DashboardRemindersResponse::Def() {
    using S = DashboardRemindersResponse;
    // The lists are std::optional, so a list without a value is a different state from a vector
    // with no elements. All four share DashboardReminderItem, and only the member name tells the
    // kind.
    static const RecordDef def = RecordBuilder<S>("", "DashboardRemindersResponse")
                                     .REC_FIELD(S, BirthdayReminders)
                                     .REC_FIELD(S, LaborReminders)
                                     .REC_FIELD(S, ReviewReminders)
                                     .REC_FIELD(S, LeaveReminders)
                                     .build();
    return def;
}

}  // namespace corvex

/*
 * Describes injuries, leave, party fees, training and position details to the generic record
 * service, and holds the rules particular to them. Each store is a function-local static, built by
 * a lambda on the first call and shared read-only afterwards. It names the tables and columns of
 * the list, maps request keys to filters, and lists the columns an update writes. Hooks add a
 * kind's own checks or follow-up writes; those given a tx must use it for their queries, so that
 * they see and join the write in progress.
 */
#include "app/service/rsda/record_kinds.h"

#include "app/service/rsda/baseinfo_query.h"

namespace corvex {

namespace {

// Days since 1970-01-01 of a civil date.
int64_t daysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end. January and February
    // therefore belong to the year before.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted by 399 first to round
    // down: year -1 falls in era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. The 153/5 slope reproduces the 31 and 30 day pattern of
    // the months: March 1 gives 0 and February 29 gives 337 + 28 = 365.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // The 400-year leap rule needs no term here, because yoe stops at 399.
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 itself the era is 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468
    // gives 0.
    return era * 146097 + doe - 719468;
}

// The post goes to the one row the number names: the person in service, else
// the newest row, so a resigned namesake keeps the post it had.
Status applyCurrentPost(Database& tx, const std::string& bid, const std::string& positionName) {
    // The arguments follow the placeholders: the post for SET, then the number for the condition.
    // Only the status is passed on, so the caller does not learn whether a row matched.
    return tx.Exec(std::string("UPDATE baseinfo SET jobtitle = ? WHERE ") + kOnePersonOfBid, {positionName, bid}).status();
}

}  // namespace

// Cut to the start of the day, so the stamped value carries no time of day.
Date todayDate() { return Date(TimeValue::Now().StartOfDay()); }

// Only the calendar dates matter; times of day are dropped. From 2024-02-28 18:00 to 2024-03-01
// 08:00 is 3 days: the 28th, the 29th and the 1st. Subtracting day numbers instead of timestamps
// also keeps clock changes out of the result. The same day gives 1, and an end one day before the
// start gives 0.
double leaveDays(const TimeValue& start, const TimeValue& end) {
    CivilTime a = start.Civil(), b = end.Civil();
    return static_cast<double>(daysFromCivil(b.year, b.month, b.day) - daysFromCivil(a.year, a.month, a.day) + 1);
}

// ---- occupational injuries ----

const RecordStore<OccupationInjury>& InjuryStore() {
    static const RecordStore<OccupationInjury> store = [] {
        RecordStore<OccupationInjury> s;
        // The list joins the person's table, so columns are qualified; a bare name that both
        // tables have would be ambiguous in the SQL.
        const std::string t = "occupation_injury.";
        s.list.from = JoinedToPerson("occupation_injury", "occupation_injury.bid");
        // Name, employment date and department are read from the person's record at list time, so
        // they show its present values and not those at the time of the injury.
        s.list.select = "occupation_injury.*, baseinfo.name, baseinfo.employ_date, baseinfo.department";
        s.list.order = "occupation_injury.id DESC";
        s.list.idColumn = "occupation_injury.id";
        // The first argument is the request key, or its stem for a range, and the second is the
        // SQL column. The suffix on injuryDate lets the last day count in full: an end of
        // "2024-05-10" is bound as "2024-05-10 23:59:59", so an injury at 14:00 that day is found.
        // The other date ranges bind their end as sent.
        s.list.filters = {
            textFilter("bid", t + "bid"),
            textFilter("name", "baseinfo.name"),
            textFilter("department", "baseinfo.department"),
            textFilter("injuryPlace", t + "injury_place"),
            textFilter("accidentSummary", t + "accident_summary"),
            textFilter("injuryLocation", t + "injury_location"),
            textFilter("injurySeverity", t + "injury_severity"),
            textFilter("hospitalAttended", t + "hospital_attended"),
            textFilter("diagnosis", t + "diagnosis"),
            textFilter("injuryNumber", t + "injury_number"),
            textFilter("injuryFilingStatus", t + "injury_filing_status"),
            textFilter("recoveryStatus", t + "recovery_status"),
            textFilter("remarks", t + "remarks"),
            dateRange("employDate", "baseinfo.employ_date"),
            dateRange("injuryDate", t + "injury_date", " 23:59:59"),
            dateRange("startDate", t + "start_date"),
            dateRange("endDate", t + "end_date"),
            dateRange("returnDate", t + "return_date"),
        };
        // The bid is not listed, so an edit through these columns cannot move an injury to another
        // person.
        s.updateColumns = {"injury_date",  "injury_place",         "accident_summary", "injury_location",
                           "injury_severity", "hospital_attended", "diagnosis",        "start_date",
                           "end_date",     "injury_number",        "injury_filing_status", "recovery_status",
                           "return_date",  "remarks"};
        s.pictures = PictureTable{"injury_picture", "injury_id", "injury", &InjuryPicture::Def()};
        return s;
    }();
    return store;
}

// ---- leave ----

const RecordStore<Leave>& LeaveStore() {
    static const RecordStore<Leave> store = [] {
        RecordStore<Leave> s;
        const std::string t = "leave_manage.";
        s.list.from = JoinedToPerson("leave_manage", "leave_manage.bid");
        s.list.select = "leave_manage.*, baseinfo.name, baseinfo.department";
        s.list.order = "leave_manage.id DESC";
        s.list.idColumn = "leave_manage.id";
        // The calculatedDays range may be open at one end, while the date ranges apply only when
        // both ends are sent.
        s.list.filters = {
            textFilter("bid", t + "bid"),
            textFilter("name", "baseinfo.name"),
            textFilter("department", "baseinfo.department"),
            textFilter("leaveType", t + "leave_type"),
            textFilter("leaveReason", t + "leave_reason"),
            textFilter("approvingLeader", t + "approving_leader"),
            textFilter("currentStatus", t + "current_status"),
            dateRange("leaveStartDate", t + "leave_start_date"),
            dateRange("leaveEndDate", t + "leave_end_date"),
            dateRange("actualReturnDate", t + "actual_return_date"),
            numberRange("calculatedDays", t + "calculated_days"),
        };
        // As with injuries, the bid is left out and the record stays with its person.
        s.updateColumns = {"leave_type",      "leave_start_date", "leave_end_date", "calculated_days",
                           "leave_reason",    "approving_leader", "current_status", "actual_return_date"};
        s.pictures = PictureTable{"leave_picture", "leave_id", "leave", &LeavePicture::Def()};
        // A return date the page sends is kept; without one the return is today.
        s.hooks.prepareUpdate = [](Leave& rec) {
            // Any other status leaves the date as it came, even when it is empty.
            if (rec.CurrentStatus == "已销假" && rec.ActualReturnDate.IsZero()) rec.ActualReturnDate = todayDate();
        };
        return s;
    }();
    return store;
}

// The test on actual_return_date lives in the UPDATE itself, so no separate read is needed to
// spare finished records. Repeating the call with the same ids changes nothing more, because the
// first run filled the date that the condition looks for.
Status BatchActualReturn(Database& db, const std::vector<int64_t>& ids) {
    return db.Transaction([&](Database& tx) -> Status {
        return tx
            .Exec("UPDATE leave_manage SET current_status = ?, actual_return_date = ? "
                  "WHERE id IN ? AND actual_return_date IS NULL",
                  {"已销假", todayDate(), ids})
            .status();
    });
}

// ---- party fees ----

const RecordStore<PartyFee>& PartyFeeStore() {
    static const RecordStore<PartyFee> store = [] {
        RecordStore<PartyFee> s;
        const std::string t = "party_fee_records.";
        s.list.from = JoinedToPerson("party_fee_records", "party_fee_records.bid");
        s.list.select = "party_fee_records.*, baseinfo.name, baseinfo.employ_date, baseinfo.department";
        s.list.order = "party_fee_records.id DESC";
        s.list.idColumn = "party_fee_records.id";
        // The amountPaid range accepts fractions. The final true on totalPaymentCount makes that
        // range whole numbers only, so a bound such as 2.5 is recorded as a type error.
        s.list.filters = {
            textFilter("bid", t + "bid"),
            textFilter("name", "baseinfo.name"),
            textFilter("department", "baseinfo.department"),
            textFilter("remarks", t + "remarks"),
            dateRange("employDate", "baseinfo.employ_date"),
            // The end key of this range repeats "Date", as the page sends it.
            rangeCondition("feeStartDateBegin", "feeStartDateDateEnd", t + "fee_start_date BETWEEN ? AND ?"),
            dateRange("feeEndDate", t + "fee_end_date"),
            dateRange("paymentDate", t + "payment_date"),
            dateRange("lastPaymentDate", t + "last_payment_date"),
            numberRange("amountPaid", t + "amount_paid"),
            numberRange("totalPaymentCount", t + "total_payment_count", true),
        };
        // The running number is among these columns, so an edit writes the value it is given; the
        // hook below fills it only for new rows.
        s.updateColumns = {"fee_start_date",    "fee_end_date",        "amount_paid", "payment_date",
                           "last_payment_date", "total_payment_count", "remarks"};
        // The payment's running number among the person's rows, counted in the
        // write's transaction so that overlapping saves get consecutive numbers.
        s.hooks.fillInsert = [](Database& tx, PartyFee& rec) -> Status {
            // A person with four rows gets 5 for the new one, whatever number the request carried.
            // If the count fails, its status is returned and no number is set.
            auto n = tx.Count<PartyFee>("bid = ?", {rec.Bid});
            if (!n) return n.status();
            rec.TotalPaymentCount = *n + 1;
            return {};
        };
        return s;
    }();
    return store;
}

// A failed read and a person without payments give the same default result, so the caller cannot
// tell them apart.
PartyFeePaymentInfo GetPaymentInfoByBid(Database& db, const std::string& bid) {
    PartyFeePaymentInfo info;
    auto rows = db.Find<PartyFee>(Query("bid = ?", {bid}).Order("id DESC"));
    if (!rows || rows->empty()) return info;
    info.TotalCount = static_cast<int64_t>(rows->size());
    // Rows come by descending id, so this is the payment date of the row with the highest id,
    // which need not be the latest date.
    info.LastPaymentDate = rows->front().PaymentDate.Text();
    return info;
}

// ---- training ----

const RecordStore<Training>& TrainingStore() {
    static const RecordStore<Training> store = [] {
        RecordStore<Training> s;
        // Training stands alone without a join to a person, so its column names need no table
        // prefix.
        s.list.from = {"training"};
        s.list.select = "training.*";
        s.list.order = "id DESC";
        s.list.idColumn = "id";
        // Makes ListArgs::like expect the search mode as the string "1"; the stores that leave
        // this unset expect the number 1.
        s.list.textSearchMode = true;
        s.list.filters = {
            textFilter("trainingId", "training_id"),
            textFilter("trainingName", "training_name"),
            textFilter("trainingLocation", "training_location"),
            textFilter("trainingTopic", "training_topic"),
            textFilter("trainingAttendees", "training_attendees"),
            textFilter("lecturer", "lecturer"),
            textFilter("trainingScore", "training_score"),
            textFilter("trainingContent", "training_content"),
            dateRange("startTime", "start_time"),
            dateRange("endTime", "end_time"),
        };
        s.updateColumns = {"training_id",        "training_name", "training_location", "training_topic",
                           "training_attendees", "start_time",    "end_time",          "lecturer",
                           "training_score",     "training_content"};
        // The number stays unique: checked inside the write's transaction.
        s.hooks.checkCreate = [](Database& tx, const Training& rec, std::string& refusal) -> Status {
            // A duplicate is reported through the refusal text with an OK status; an error status
            // is kept for a query that failed. Callers have to look at both.
            auto n = tx.Count<Training>("training_id = ?", {rec.TrainingId});
            if (!n) return n.status();
            if (*n > 0) refusal = "培训编号：" + rec.TrainingId + "已经存在！";
            return {};
        };
        // Against the stored number, whatever the page believes it was; another
        // row bearing the new number refuses the edit.
        s.hooks.checkUpdate = [](Database& tx, const Training& rec, std::string& refusal) -> Status {
            auto stored = tx.Find<Training>(Query("id = ?", {rec.Id}));
            if (!stored) return stored.status();
            // An edit that keeps its number passes without counting, so a row can still be edited
            // even if another row already shares that number.
            if (!stored->empty() && stored->front().TrainingId == rec.TrainingId) return {};
            // The row's own id is excluded, so only other rows can refuse the new number.
            auto n = tx.Count<Training>("training_id = ? AND id <> ?", {rec.TrainingId, rec.Id});
            if (!n) return n.status();
            if (*n > 0) refusal = "培训编号：" + rec.TrainingId + " 重复！";
            return {};
        };
        return s;
    }();
    return store;
}

// ---- position details ----

const RecordStore<PositionDetails>& PositionDetailsStore() {
    static const RecordStore<PositionDetails> store = [] {
        RecordStore<PositionDetails> s;
        const std::string t = "position_details.";
        s.list.from = JoinedToPerson("position_details", "position_details.bid");
        s.list.select = "position_details.*, baseinfo.name, baseinfo.employ_date";
        s.list.order = "position_details.id DESC";
        s.list.idColumn = "position_details.id";
        // The isCurrent filter takes the words 是 and 否, not a JSON boolean; any other text adds no
        // condition.
        s.list.filters = {
            textFilter("bid", t + "bid"),
            textFilter("name", "baseinfo.name"),
            textFilter("positionName", t + "position_name"),
            textFilter("positionCategory", t + "position_category"),
            textFilter("positionDescription", t + "position_description"),
            textFilter("changeType", t + "change_type"),
            textFilter("changeReason", t + "change_reason"),
            textFilter("remarks", t + "remarks"),
            yesNoFilter("isCurrent", t + "is_current"),
            dateRange("employDate", "baseinfo.employ_date"),
            dateRange("positionStartTime", t + "position_start_time"),
            dateRange("positionEndTime", t + "position_end_time"),
        };
        // The bid is missing here too, which is why the hook below reads the stored row to learn
        // whose post it is.
        s.updateColumns = {"position_name",       "position_category", "position_description",
                           "change_type",         "position_start_time", "position_end_time",
                           "change_reason",       "remarks",           "is_current"};
        // The update carries the post of a current row into the person's record
        // by the stored row's number; an add does not.
        s.hooks.afterUpdate = [](Database& tx, const PositionDetails& rec, const RecordWriteExtras&) -> Status {
            // Saving a row that is not current leaves the person's post alone; clearing the flag
            // does not clear the post.
            if (!rec.IsCurrent) return {};
            auto stored = tx.Find<PositionDetails>(Query("id = ?", {rec.Id}));
            if (!stored) return stored.status();
            // With no stored row there is no person to update, and the hook ends as a success.
            if (stored->empty()) return {};
            // The number comes from the stored row but the post name from the incoming record, so
            // a different bid sent by the page cannot change someone else's post.
            return applyCurrentPost(tx, stored->front().Bid, rec.PositionName);
        };
        // An imported row is applied under its own bid without reading it back. When several
        // current rows name the same person, the one handled last decides the post.
        s.hooks.afterImportRow = [](Database& tx, const PositionDetails& rec) -> Status {
            return rec.IsCurrent ? applyCurrentPost(tx, rec.Bid, rec.PositionName) : Status();
        };
        return s;
    }();
    return store;
}

}  // namespace corvex

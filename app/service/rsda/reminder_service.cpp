/*
 * Answers the four paged reminder lists and reads or stores the number of days each kind looks
 * ahead. A list call first fixes its time, filter and paging, then reads the matching events,
 * looks up the people or certificates they refer to, and finally sorts, pages and converts them to
 * rows. Events are dropped before paging, so the total agrees with what can be paged through. The
 * window calls work on the settings row and pick its field through the entry found for the
 * reminder type.
 */
#include "app/service/rsda/reminder_service.h"

#include <algorithm>

#include "app/service/rsda/reminder_events.h"

namespace corvex {

namespace {

constexpr const char* kNoSettings = "未找到系统配置记录";
constexpr const char* kBadKind = "无效的提醒类型: ";

// What every list does before reading its events: today, the kind's window
// or the request's month-day range, and the paging defaults.
struct ListRun {
    TimeValue now = TimeValue::Now();
    ReminderFilter filter;
    int64_t pageNum = 1;
    int64_t pageSize = 10;

    ListRun(Database& db, const ReminderListRequest& req, ReminderKind kind) {
        // Birthdays begin at today, while the other kinds keep a lower bound of -365 so that
        // overdue entries can be listed with a negative day count.
        filter.lowest = kind == ReminderKind::Birthday ? 0 : -365;
        filter.highest = ReminderWindows(db).days(kind, reminderKind(kind).listDefault);
        filter.startDay = req.StartDay;
        filter.endDay = req.EndDay;
        // Zero or negative values leave the defaults, so page 0 with size 0 is read as page 1 with
        // 10 rows. The size has no upper limit here.
        if (req.PageNum >= 1) pageNum = req.PageNum;
        if (req.PageSize >= 1) pageSize = req.PageSize;
    }

    // Sorts and pages the events; only the rows of the page are made.
    template <typename Event, typename MakeRow>
    auto page(const std::vector<Event>& events, MakeRow makeRow) const {
        // The call inside decltype is never run; it only names the row type, so an empty events
        // vector is fine here.
        ReminderPage<decltype(makeRow(events.front()))> out;
        out.total = static_cast<int64_t>(events.size());
        // The ordering yields indexes into events, not moved events, so the vector stays const and
        // makeRow gets the original entry.
        for (size_t i : pageOf(orderByDaysUntil(events), pageNum, pageSize)) out.rows.push_back(makeRow(events[i]));
        return out;
    }
};

std::string dayText(const std::optional<CalendarDay>& d) { return d ? d->Text() : std::string(); }

// A failed look-up leaves every name empty.
People peopleOrNone(ReminderEvents& events, const std::vector<std::string>& bids) {
    auto found = events.people(bids);
    return found ? std::move(*found) : People{};
}

// Returns a reference into people, or to one shared empty person when the bid is unknown, so
// people must outlive the result. A missing person thus blanks the name and department but keeps
// the row.
const PersonRef& personOf(const People& people, const std::string& bid) {
    static const PersonRef nobody;
    const PersonRef* p = people.find(bid);
    return p ? *p : nobody;
}

}  // namespace

ReminderPage<BirthdayReminderListItem> ReminderService::GetBirthdayRemindersList(const BirthdayReminderListRequest& req) {
    ListRun run(*DB_, req, ReminderKind::Birthday);
    // Uses the run's own time, so every read of this request counts days from the same moment even
    // if midnight passes meanwhile.
    ReminderEvents events(*DB_, run.now);
    return run.page(events.birthdays(run.filter), [](const BirthdayEvent& e) {
        return BirthdayReminderListItem{e.bid, e.name, e.sex, e.birth.Text(), e.department, e.daysUntil};
    });
}

ReminderPage<LaborReminderListItem> ReminderService::GetLaborRemindersList(const LaborReminderListRequest& req) {
    ListRun run(*DB_, req, ReminderKind::Labor);
    ReminderEvents events(*DB_, run.now);
    const auto contracts = events.contracts(run.filter);
    const auto people = peopleOrNone(events, bidsOf(contracts));
    return run.page(contracts, [&](const ContractEvent& c) {
        const PersonRef& p = personOf(people, c.bid);
        return LaborReminderListItem{c.bid,           p.name,           p.department, c.contractNumber,
                                     c.contractType, dayText(c.sign), c.expiry.Text(), c.daysUntil};
    });
}

ReminderPage<ReviewReminderListItem> ReminderService::GetReviewRemindersList(const ReviewReminderListRequest& req) {
    ListRun run(*DB_, req, ReminderKind::Review);
    ReminderEvents events(*DB_, run.now);
    auto reviews = events.reviews(run.filter);
    // Without its certificate a review is not listed, so a failed read lists none.
    auto certificates = events.certificates(certificateIdsOf(reviews));
    if (!certificates) return ReminderPage<ReviewReminderListItem>{};
    // Has to run before the paging: it keeps total in step with the listed rows, and it guarantees
    // that the unchecked find in the row function below succeeds.
    std::erase_if(reviews, [&](const ReviewEvent& r) { return !certificates->find(r.certificateId); });
    const auto people = peopleOrNone(events, holdersOf(reviews, *certificates));
    return run.page(reviews, [&](const ReviewEvent& r) {
        const CertificateRef& c = *certificates->find(r.certificateId);
        // The person is the certificate's holder, not a field of the review. The planned date is
        // cut to its first ten characters; a shorter or empty text passes whole.
        return ReviewReminderListItem{c.bid,           personOf(people, c.bid).name, c.name,
                                      c.number,        c.type,                       dayText(c.issued),
                                      dayText(c.validUntil), r.planned.substr(0, 10), r.daysUntil};
    });
}

ReminderPage<LeaveReminderListItem> ReminderService::GetLeaveRemindersList(const LeaveReminderListRequest& req) {
    ListRun run(*DB_, req, ReminderKind::Leave);
    ReminderEvents events(*DB_, run.now);
    const auto leaves = events.leaves(run.filter);
    const auto people = peopleOrNone(events, bidsOf(leaves));
    return run.page(leaves, [&](const LeaveEvent& l) {
        const PersonRef& p = personOf(people, l.bid);
        // Both ends are days of leave, as the leave list counts them.
        const int64_t leaveDays = l.start ? std::max<int64_t>(0, l.end.Number() - l.start->Number() + 1) : 0;
        // Leave from the 1st to the 3rd gives 3 - 1 + 1 = 3 days, and a single day gives 1. An end
        // before the start is held at 0, and a missing start also gives 0.
        return LeaveReminderListItem{l.bid,           p.name,         p.department, l.leaveType,
                                     dayText(l.start), l.end.Text(), leaveDays,    l.daysUntil};
    });
}

Status ReminderService::SetReminderDays(const SetReminderDaysRequest& req) {
    // Reading and saving share one transaction because the whole settings row is written back, not
    // just the one window.
    return DB_->Transaction([&](Database& tx) -> Status {
        auto row = tx.First<BaseSet>();
        if (!row) return Status(kNoSettings);
        // The type is looked up before anything is changed, so an unknown one leaves the row as it
        // was.
        const ReminderKindInfo* kind = findReminderKind(req.Type);
        if (!kind) return Status(kBadKind + req.Type);
        (*row).*(kind->window) = req.Days;
        return tx.Save(*row);
    });
}

Result<int64_t> ReminderService::GetReminderDays(const std::string& type) {
    auto row = DB_->First<BaseSet>();
    if (!row) return Error(kNoSettings);
    const ReminderKindInfo* kind = findReminderKind(type);
    if (!kind) return Error(kBadKind + type);
    // kind->window is a pointer to a member of BaseSet, so one line serves every kind without a
    // switch.
    return (*row).*(kind->window);
}

}  // namespace corvex

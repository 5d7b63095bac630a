#pragma once
// One service for the ten dictionaries: the members differ only by table,
// name column, the personnel column a rename follows into and their captions,
// so the operations are written once and each member binds its row of the
// member table.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/dto/baseset/dictionary_dto.h"
#include "app/service/baseset/entity_service.h"
#include "framework/dal/database.h"

namespace corvex {

struct DictionaryMember {
    std::string segment;          // "nation": the route segment
    std::string displayName;      // "民族类型": export caption, import header, message word
    std::string table;            // "nation_set"
    std::string column;           // "nation": name column, also the JSON key
    std::string personnelColumn;  // baseinfo column a rename follows into; "" for none
    const DictionaryRecordDefs* records = nullptr;
    bool printsListRequest = false;  // writes one console line per list
};

// The ten members, in the order the system lists them.
const std::vector<DictionaryMember>& DictionaryMembers();
const DictionaryMember* FindDictionaryMember(const std::string& segment);

struct DictionaryPage {
    std::vector<DictionaryEntry> rows;
    int64_t total = 0;
};

struct DictionaryBatchResult {
    int64_t count = 0;  // rows inserted before the failure, or all of them
    Status status;
};

// A duplicate check and its write, made as one transaction.
struct DictionaryAddOutcome {
    bool duplicate = false;  // the name is taken; nothing written
    Status status;
};
struct DictionaryRenameOutcome {
    std::string storedName;  // the name before the edit, "" for a missing id
    bool duplicate = false;
    Status status;
};

// One value of an import, with its sheet row.
struct DictionaryImportCell {
    int64_t row = 0;
    std::string value;  // trimmed
};
struct DictionaryImportProblem {
    enum Kind { Empty, Exists, TooLong, Repeated };
    int64_t row = 0;
    Kind kind = Empty;
    std::string value;
    int64_t firstRow = 0;  // of a repeated value: the accepted row that holds it
};
struct DictionaryImportOutcome {
    bool refused = false;  // some value had a problem; nothing inserted
    int64_t inserted = 0;
    Status status;
};

class DictionaryService : public EntityService {
public:
    DictionaryService(DB db, const DictionaryMember& member) : DB_(std::move(db)), member_(&member) {}

    DictionaryService* dictionary() override { return this; }
    const DictionaryMember& Member() const { return *member_; }

    // Rows by id ascending; never fails (a failed read gives what was read).
    DictionaryPage List(const DictionaryListRequest& req, bool paged);
    // The entry with exactly that name and the highest id; {0, ""} when none.
    DictionaryEntry GetByName(const std::string& name);
    // {0, ""} when none.
    DictionaryEntry GetById(int64_t id);
    Status Create(const DictionaryEntry& entry);
    // Every entry in order in one transaction; a failure keeps none of them.
    DictionaryBatchResult BatchCreate(const std::vector<DictionaryEntry>& entries);
    Status Delete(const std::vector<int64_t>& ids);
    // Renames the entry and, unless its old name is empty, every personnel
    // value equal to the old name; one transaction.
    Status Update(const DictionaryEntry& entry);

    // Refuses a name that is taken, else inserts it.
    DictionaryAddOutcome CreateUnique(const std::string& name);
    // Refuses a changed name that is taken, else renames.
    DictionaryRenameOutcome UpdateUnique(const DictionaryEntry& entry);
    // Checks every value (empty, too long for a cell, already stored: the
    // table is read once for all of them), then inserts all or none. Each
    // problem goes to onProblem, in row order.
    DictionaryImportOutcome ImportNames(const std::vector<DictionaryImportCell>& cells,
                                        const std::function<void(const DictionaryImportProblem&)>& onProblem);

    DB DB_;

private:
    const DictionaryMember* member_;
};

// A neutral entry as the member's own record type.
template <typename Typed>
std::vector<Typed> AsTypedEntries(std::vector<DictionaryEntry> entries) {
    std::vector<Typed> out;
    out.reserve(entries.size());
    for (auto& e : entries) {
        Typed t;
        static_cast<DictionaryEntry&>(t) = std::move(e);
        out.push_back(std::move(t));
    }
    return out;
}
template <typename Typed>
Typed AsTypedEntry(DictionaryEntry e) {
    Typed t;
    static_cast<DictionaryEntry&>(t) = std::move(e);
    return t;
}

// The members' own service types and operation names, each bound to its member:
// member, its table record, the names of its lookups and of its batch insert.
#define CORVEX_DICTIONARY_SERVICES(X)                                                               \
    X(Nation, NationSet, GetNationByNationName, GetNationByNationId, BatchCreateNation)             \
    X(Marriage, MarriageSet, GetMarriageByName, GetMarriageById, BatchCreateMarriage)               \
    X(Political, PoliticalSet, GetPoliticalByName, GetPoliticalById, BatchCreatePolitical)          \
    X(Educational, EducationalSet, GetEducationalByName, GetEducationalById, BatchCreateEducationl) \
    X(Major, MajorSet, GetMajorByName, GetMajorById, BatchCreateMajor)                              \
    X(Professional, ProfessionalSet, GetProfessionalByName, GetProfessionalById, BatchCreateProfessional) \
    X(Position, PositionSet, GetPositionByName, GetPositionById, BatchCreatePosition)               \
    X(Trade, TradeSet, GetTradeByName, GetTradeById, BatchCreateTrade)                              \
    X(Jobtitle, JobtitleSet, GetJobtitleByName, GetJobtitleById, BatchCreateJobtitle)               \
    X(Resignation, ResignationSet, GetResignationByName, GetResignationById, BatchCreateResignation)

#define CORVEX_DECLARE_DICTIONARY_SERVICE(M, TableRecord, LookupByName, LookupById, BatchInsert)          \
    class M##Service : public DictionaryService {                                                          \
    public:                                                                                                \
        explicit M##Service(DB db);                                                                        \
        std::pair<std::vector<M##ListResponse>, int64_t> Get##M##List(const M##ListRequest& req, bool paged) { \
            DictionaryPage page = List(req, paged);                                                        \
            return {AsTypedEntries<M##ListResponse>(std::move(page.rows)), page.total};                   \
        }                                                                                                  \
        M##ListResponse LookupByName(const std::string& name) { return AsTypedEntry<M##ListResponse>(GetByName(name)); } \
        M##ListResponse LookupById(int64_t id) { return AsTypedEntry<M##ListResponse>(GetById(id)); }     \
        Status Create##M(const Save##M& req) { return Create(req); }                                       \
        DictionaryBatchResult BatchInsert(const std::vector<Save##M>& reqs) {                              \
            return BatchCreate(std::vector<DictionaryEntry>(reqs.begin(), reqs.end()));                    \
        }                                                                                                  \
        Status Delete##M(const std::vector<int64_t>& ids) { return Delete(ids); }                          \
        Status Update##M(const Save##M& req) { return Update(req); }                                       \
    };                                                                                                     \
    std::shared_ptr<M##Service> New##M##Service(DB db);

CORVEX_DICTIONARY_SERVICES(CORVEX_DECLARE_DICTIONARY_SERVICE)

#undef CORVEX_DECLARE_DICTIONARY_SERVICE

// A new service of the member named by the segment; none for other texts.
std::shared_ptr<DictionaryService> NewDictionaryService(const std::string& segment, DB db);

}  // namespace corvex

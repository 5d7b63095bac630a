/*
 * Runs the same SQL for ten small name tables, taking table and column from the DictionaryMember
 * each service points to. The member list is built on first use, and the generated service types
 * find their row in it through memberOf. Reads give an empty result when there is no database or
 * the query fails, while writes return a Status. The checked operations put a lookup and the plain
 * write inside one outer transaction and report a refusal as a flag beside an OK status, so
 * callers must look at both.
 */
#include "app/service/baseset/dictionary_service.h"

#include <iostream>
#include <map>

#include "app/model/rsda/baseinfo.h"
#include "app/service/baseset/text_helpers.h"
#include "common/utils/text_limits.h"
#include "framework/dal/stored_values.h"

namespace corvex {

namespace {

template <typename T>
DictionaryMember makeMember(const std::string& personnelColumn, bool printsListRequest = false) {
    const RecordDef& def = T::Def();
    // The name field is taken by position: it must be the second field of the record definition,
    // and at() throws if there is none.
    const FieldDef& name = def.fields.at(1);
    DictionaryMember m;
    m.segment = name.column;  // "nation", "jobtitle", …: the column is the member in lower case
    m.displayName = name.caption;
    m.table = def.table;
    m.column = name.column;
    m.personnelColumn = personnelColumn;
    m.records = &DictionaryDefsOf<T>();
    m.printsListRequest = printsListRequest;
    return m;
}

// The search runs once per record type and the pointer is then kept, which holds because the
// member list is a static that never changes. The result is dereferenced without a test, so a
// record type used here needs its row in DictionaryMembers().
template <typename T>
const DictionaryMember& memberOf() {
    static const DictionaryMember* found = [] {
        for (const auto& m : DictionaryMembers())
            if (m.table == T::TableName()) return &m;
        return static_cast<const DictionaryMember*>(nullptr);
    }();
    return *found;
}

// Shared by the writes, so a service built on a null handle reports an error instead of
// dereferencing it.
Status noDatabase() { return Error("sql: database is closed"); }

// Expects the id first and the name second, the column order of the SELECTs here. A shorter row
// gives the default entry, and a failed conversion is not reported.
DictionaryEntry entryFromRow(const std::vector<SqlValue>& row) {
    DictionaryEntry e;
    if (row.size() >= 2) {
        detail::intFromSql(e.Id, row[0]).ok();
        detail::textFromSql(e.Name, row[1]).ok();
    }
    return e;
}

}  // namespace

const std::vector<DictionaryMember>& DictionaryMembers() {
    // The personnel column of the same name follows a rename; a resignation
    // reason is kept in no personnel column.
    static const std::vector<DictionaryMember> members = {
        makeMember<NationSet>("nation"),
        makeMember<MarriageSet>("marriage"),
        makeMember<PoliticalSet>("political"),
        makeMember<EducationalSet>("educational"),
        makeMember<MajorSet>("major"),
        makeMember<ProfessionalSet>("professional"),
        makeMember<PositionSet>("position", true),
        makeMember<TradeSet>("trade"),
        makeMember<JobtitleSet>("jobtitle"),
        makeMember<ResignationSet>(""),
    };
    return members;
}

const DictionaryMember* FindDictionaryMember(const std::string& segment) {
    for (const auto& m : DictionaryMembers())
        if (m.segment == segment) return &m;
    return nullptr;
}

DictionaryPage DictionaryService::List(const DictionaryListRequest& req, bool paged) {
    const DictionaryMember& m = *member_;
    if (m.printsListRequest) {
        std::cout << "param: {PageNum:" << req.Page.PageNum << " PageSize:" << req.Page.PageSize << " "
                  << m.records->listRequest.fields.at(1).name << ":" << req.Name << " Selections:" << req.Selections
                  << "}" << std::endl;
    }
    DictionaryPage page;
    if (!DB_) return page;

    std::string where;
    SqlArgs args;
    // Condition text and argument are added together, so the placeholders and args stay in the
    // same order. The count and the row query below both use the pair.
    auto addCondition = [&](const std::string& cond, SqlArg arg) {
        where += where.empty() ? " WHERE " : " AND ";
        where += cond;
        args.push_back(std::move(arg));
    };
    // Bound without escaping: "%" and "_" in the filter stay wildcards.
    if (!req.Name.empty()) addCondition(m.column + " LIKE ?", "%" + req.Name + "%");

    std::string tail;
    // A list of ids takes precedence over paging: that branch sets no LIMIT and runs no count. The
    // word "all" counts as no id filter.
    const bool bySelection = !req.Selections.empty() && req.Selections != "all";
    if (bySelection) {
        std::vector<int64_t> ids = ParseIdList(req.Selections, false);
        if (!ids.empty()) addCondition("id IN ?", std::move(ids));
    } else if (paged) {
        // Counted before the LIMIT is built, so the total covers all matches and not just this
        // page.
        if (auto n = DB_->QueryInt("SELECT count(*) FROM " + m.table + where, args)) page.total = *n;
        int64_t skip = 0;
        // Page 3 of size 20 skips 40 rows. Page 0 would give -20, and that, like a product too
        // large for int64_t, falls back to the first row.
        if (__builtin_mul_overflow(req.Page.PageNum - 1, req.Page.PageSize, &skip) || skip < 0) skip = 0;
        tail = " LIMIT " + std::to_string(req.Page.PageSize >= 0 ? req.Page.PageSize : -1);
        if (skip > 0) tail += " OFFSET " + std::to_string(skip);
    }

    auto rows = DB_->QueryRows("SELECT id, " + m.column + " FROM " + m.table + where + " ORDER BY id ASC" + tail, args);
    if (rows) {
        for (const auto& row : rows->values) page.rows.push_back(entryFromRow(row));
    }
    // With a selection the total is the number of rows found: ids "3,5,9" with 9 missing give 2.
    // An unpaged list without a selection reports 0 even though it has rows.
    if (!req.Selections.empty()) page.total = static_cast<int64_t>(page.rows.size());
    else if (!paged) page.total = 0;
    return page;
}

// Names may be stored twice; with ids 3 and 8 the entry 8 is returned. No match and a failed read
// look the same, so callers test for Id > 0.
DictionaryEntry DictionaryService::GetByName(const std::string& name) {
    if (!DB_) return {};
    auto rows = DB_->QueryRows("SELECT id, " + member_->column + " FROM " + member_->table + " WHERE " +
                                   member_->column + " = ? ORDER BY id DESC LIMIT 1",
                               {name});
    if (!rows || rows->values.empty()) return {};
    return entryFromRow(rows->values.front());
}

DictionaryEntry DictionaryService::GetById(int64_t id) {
    if (!DB_) return {};
    auto rows = DB_->QueryRows(
        "SELECT id, " + member_->column + " FROM " + member_->table + " WHERE id = ? ORDER BY id DESC LIMIT 1", {id});
    if (!rows || rows->values.empty()) return {};
    return entryFromRow(rows->values.front());
}

// Inserts without looking for an existing name; CreateUnique adds that check. The id in the entry
// is ignored.
Status DictionaryService::Create(const DictionaryEntry& entry) {
    if (!DB_) return noDatabase();
    const std::string sql = "INSERT INTO " + member_->table + " (" + member_->column + ") VALUES (?)";
    return DB_->Transaction([&](Database& tx) { return tx.Exec(sql, {entry.Name}).status(); });
}

DictionaryBatchResult DictionaryService::BatchCreate(const std::vector<DictionaryEntry>& entries) {
    DictionaryBatchResult result;
    if (!DB_) {
        result.status = noDatabase();
        return result;
    }
    const std::string sql = "INSERT INTO " + member_->table + " (" + member_->column + ") VALUES (?)";
    result.status = DB_->Transaction([&](Database& tx) -> Status {
        for (const auto& e : entries) {
            if (auto st = tx.Exec(sql, {e.Name}).status(); !st.ok()) return st;
            // Counted only after a successful insert, so a failure on the third of five entries
            // leaves 2 here although the transaction keeps none.
            ++result.count;
        }
        return {};
    });
    return result;
}

// Touches the dictionary table alone: personnel records that hold a deleted name keep it.
Status DictionaryService::Delete(const std::vector<int64_t>& ids) {
    if (!DB_) return noDatabase();
    const std::string sql = "DELETE FROM " + member_->table + " WHERE id IN ?";
    return DB_->Transaction([&](Database& tx) { return tx.Exec(sql, {ids}).status(); });
}

Status DictionaryService::Update(const DictionaryEntry& entry) {
    if (!DB_) return noDatabase();
    const DictionaryMember& m = *member_;
    return DB_->Transaction([&](Database& tx) -> Status {
        // The old name has to be read before the UPDATE overwrites it, because personnel records
        // are matched by name and not by id. Renaming "A" to "B" turns each personnel value "A"
        // into "B". A missing id ends here with NotFoundError and nothing written.
        auto rows = tx.QueryRows("SELECT id, " + m.column + " FROM " + m.table + " WHERE id = ? LIMIT 1", {entry.Id});
        if (!rows) return rows.status();
        if (rows->values.empty()) return NotFoundError();
        const std::string oldName = entryFromRow(rows->values.front()).Name;

        auto renamed = tx.Exec("UPDATE " + m.table + " SET " + m.column + " = ? WHERE id = ?", {entry.Name, entry.Id});
        if (!renamed) return renamed.status();
        // An empty old name would hand the new name to every record whose field is empty.
        if (m.personnelColumn.empty() || oldName.empty()) return {};
        // Only this column: update_by and update_time of the records stay as they are.
        return tx.Exec("UPDATE " + BaseInfo::TableName() + " SET " + m.personnelColumn + " = ? WHERE " +
                           m.personnelColumn + " = ?",
                       {entry.Name, oldName})
            .status();
    });
}

// A taken name comes back as duplicate with an OK status, so the status alone does not tell that a
// row was added.
DictionaryAddOutcome DictionaryService::CreateUnique(const std::string& name) {
    DictionaryAddOutcome out;
    if (!DB_) {
        out.status = noDatabase();
        return out;
    }
    // One transaction holds the connection, so no other add runs between check and insert.
    out.status = DB_->Transaction([&](Database&) -> Status {
        if (GetByName(name).Id > 0) {
            out.duplicate = true;
            return {};
        }
        return Create(DictionaryEntry{0, name});
    });
    return out;
}

DictionaryRenameOutcome DictionaryService::UpdateUnique(const DictionaryEntry& entry) {
    DictionaryRenameOutcome out;
    if (!DB_) {
        out.status = noDatabase();
        return out;
    }
    out.status = DB_->Transaction([&](Database&) -> Status {
        // A missing id gives "" here. If the new name is not taken, Update then reports the
        // missing id as NotFoundError.
        out.storedName = GetById(entry.Id).Name;
        // Saving an entry unchanged is allowed.
        if (entry.Name != out.storedName && GetByName(entry.Name).Id > 0) {
            out.duplicate = true;
            return {};
        }
        return Update(entry);
    });
    return out;
}

DictionaryImportOutcome DictionaryService::ImportNames(
    const std::vector<DictionaryImportCell>& cells, const std::function<void(const DictionaryImportProblem&)>& onProblem) {
    DictionaryImportOutcome out;
    if (!DB_) {
        out.status = noDatabase();
        return out;
    }
    // The stored names are read in the same transaction as the insert, so the check and the write
    // belong together.
    out.status = DB_->Transaction([&](Database& tx) -> Status {
        std::vector<std::string> values;
        for (const auto& c : cells)
            if (!c.value.empty()) values.push_back(c.value);
        auto stored = StoredValues(tx, member_->table, member_->column, values);
        if (!stored) return stored.status();
        std::vector<DictionaryEntry> names;
        // Maps each accepted value to the sheet row where it first appeared.
        std::map<std::string, int64_t> acceptedAt;
        // The order of the tests decides which single problem a cell gets. Only a value that
        // passes the first three enters acceptedAt, and emplace keeps the earlier row: "A" in rows
        // 2, 3 and 4 accepts row 2 and reports 3 and 4 as Repeated with firstRow 2.
        for (const auto& c : cells) {
            DictionaryImportProblem::Kind problem;
            int64_t firstRow = 0;
            if (c.value.empty()) problem = DictionaryImportProblem::Empty;
            else if (!FitsInCell(c.value)) problem = DictionaryImportProblem::TooLong;
            else if (stored->count(c.value)) problem = DictionaryImportProblem::Exists;
            else if (auto [at, fresh] = acceptedAt.emplace(c.value, c.row); !fresh) {
                // The add never lets one name in twice; neither does one file.
                problem = DictionaryImportProblem::Repeated;
                firstRow = at->second;
            } else {
                names.push_back(DictionaryEntry{0, c.value});
                continue;
            }
            // The loop goes on after a problem so that one run reports them all. onProblem is
            // called while the transaction is open and must not be an empty function.
            out.refused = true;
            onProblem({c.row, problem, c.value, firstRow});
        }
        if (out.refused) return {};
        DictionaryBatchResult batch = BatchCreate(names);
        // The batch count can be partial after a failure, so it is copied only on success and
        // inserted otherwise stays 0.
        if (batch.status.ok()) out.inserted = batch.count;
        return batch.status;
    });
    return out;
}

// The list macro passes five arguments to whatever it is given, so all five are named here
// although only the first two are used.
#define CORVEX_DEFINE_DICTIONARY_SERVICE(M, TableRecord, LookupByName, LookupById, BatchInsert) \
    M##Service::M##Service(DB db) : DictionaryService(std::move(db), memberOf<TableRecord>()) {} \
    std::shared_ptr<M##Service> New##M##Service(DB db) { return std::make_shared<M##Service>(std::move(db)); }

CORVEX_DICTIONARY_SERVICES(CORVEX_DEFINE_DICTIONARY_SERVICE)

#undef CORVEX_DEFINE_DICTIONARY_SERVICE

std::shared_ptr<DictionaryService> NewDictionaryService(const std::string& segment, DB db) {
// Expands to one test per member. The handle is moved only in the branch that returns, so later
// tests still have it.
#define CORVEX_MAKE_IF_SEGMENT(M, TableRecord, LookupByName, LookupById, BatchInsert) \
    if (segment == memberOf<TableRecord>().segment) return New##M##Service(std::move(db));
    CORVEX_DICTIONARY_SERVICES(CORVEX_MAKE_IF_SEGMENT)
#undef CORVEX_MAKE_IF_SEGMENT
    return nullptr;
}

}  // namespace corvex

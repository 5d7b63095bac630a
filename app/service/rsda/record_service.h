#pragma once
// One service for every personnel sub-record kind: the list, the single read,
// writes with their picture rows in the record's transaction, deletes that
// remove the picture files after the commit, and the batch insert of imports.
// A kind differs only by its declaration (RecordKind) and its hooks.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dto/rsda/record_dto.h"
#include "app/service/rsda/record_list.h"
#include "framework/dal/database.h"

namespace corvex {

// A list row: the record and the person's columns beside it.
template <class R>
struct RecordRow {
    R rec;
    PersonColumns person;

    static const RecordDef& Def() {
        static const RecordDef def = RecordBuilder<RecordRow>("", R::Def().typeName + "ListResponse")
                                         .embed(&RecordRow::rec, "Rec")
                                         .embed(&RecordRow::person, "Person")
                                         .build();
        return def;
    }
};

template <class R>
struct RecordPage {
    std::vector<RecordRow<R>> rows;
    int64_t total = 0;
};

// A kind's picture table: rows (id, parent, bid, pic_url) answered under the
// picture record's own field names; files below upFiles/<folder>.
struct PictureTable {
    std::string table;
    std::string parentColumn;
    std::string folder;
    const RecordDef* def = nullptr;
};

// The upload folder of a kind's pictures, relative to the application folder.
std::string pictureFolder(const PictureTable& pictures);

// Picture rows as the picture routes answer them.
Json pictureRowsJson(const PictureTable& pictures, const Rows& rows);

// Removes the files of deleted picture rows, each only inside the kind's folder.
void removePictureFiles(const PictureTable& pictures, const std::vector<std::string>& refs);

// The outcome of a create or update: a refusal (nothing written, no log row),
// or the transaction's status.
struct WriteOutcome {
    std::string refusal;
    Status status;
};

template <class R>
struct RecordHooks {
    using Tx = Database;
    // Applied to the body before an update is written (the leave's return rule).
    std::function<void(R&)> prepareUpdate;
    // Inside the insert's transaction, before each row of a create or an import.
    std::function<Status(Tx&, R&)> fillInsert;
    // Inside a create's or update's transaction, before the row: a set refusal
    // rolls back without a log row.
    std::function<Status(Tx&, const R&, std::string& refusal)> checkCreate;
    std::function<Status(Tx&, const R&, std::string& refusal)> checkUpdate;
    // Inside the transaction, after the row of a create or an update.
    std::function<Status(Tx&, const R&, const RecordWriteExtras&)> afterCreate;
    std::function<Status(Tx&, const R&, const RecordWriteExtras&)> afterUpdate;
    // Inside an import's transaction, after each row.
    std::function<Status(Tx&, const R&)> afterImportRow;
    // Inside a delete's transaction, after the records are gone.
    std::function<Status(Tx&, const std::vector<int64_t>&)> afterDelete;
};

template <class R>
struct RecordStore {
    ListShape list;
    std::vector<std::string> updateColumns;
    std::optional<PictureTable> pictures;
    RecordHooks<R> hooks;
};

template <class R>
constexpr bool hasBid = requires(R r) { r.Bid; };

template <class R>
class RecordService {
public:
    using Row = RecordRow<R>;

    RecordService(DB db, const RecordStore<R>& store) : DB_(std::move(db)), store_(store) {}

    Result<RecordPage<R>> List(const ListArgs& args, bool paged) {
        auto raw = RunListQuery(*DB_, store_.list, args, paged);
        if (!raw) return raw.error();
        RecordPage<R> page;
        page.total = raw->total;
        page.rows = mapRows(std::move(raw->rows));
        return page;
    }

    // The list's select and join on one id, the last match; the zero row when none.
    Row GetById(int64_t id) {
        const auto& l = store_.list;
        auto rows = DB_->QueryRows("SELECT " + l.select + " FROM " + l.from.rows() + " WHERE " + l.idColumn +
                                       " = ? ORDER BY " + l.idColumn + " DESC LIMIT 1",
                                   {id});
        if (!rows) return Row{};
        auto mapped = mapRows(std::move(*rows));
        return mapped.empty() ? Row{} : mapped.front();
    }

    WriteOutcome Create(R rec, const RecordWriteExtras& extras) {
        WriteOutcome out;
        const auto& h = store_.hooks;
        out.status = DB_->Transaction([&](Database& tx) -> Status {
            if (h.checkCreate) {
                if (Status st = h.checkCreate(tx, rec, out.refusal); !st || !out.refusal.empty())
                    return st ? Status("refused") : st;
            }
            if (Status st = insertOne(tx, rec); !st) return st;
            if (Status st = insertPictures(tx, rec.Id, bidOf(rec), extras.pictureRefs()); !st) return st;
            return h.afterCreate ? h.afterCreate(tx, rec, extras) : Status();
        });
        return out;
    }

    // Writes the kind's update columns by id, empty values included; id and bid
    // stay. An id that names no record is the not-found error.
    WriteOutcome Update(R rec, const RecordWriteExtras& extras) {
        WriteOutcome out;
        const auto& h = store_.hooks;
        if (h.prepareUpdate) h.prepareUpdate(rec);
        out.status = DB_->Transaction([&](Database& tx) -> Status {
            if (h.checkUpdate) {
                if (Status st = h.checkUpdate(tx, rec, out.refusal); !st || !out.refusal.empty())
                    return st ? Status("refused") : st;
            }
            ColumnMap cols;
            for (const auto& column : store_.updateColumns) {
                const FieldDef* f = R::Def().findByColumn(column);
                cols.emplace_back(column, SqlArg(f->toSql(&rec)));
            }
            auto written = tx.Update<R>(cols, store_.list.idColumn + " = ?", {rec.Id});
            if (!written) return written.status();
            // No record, so no pictures or review rows hang off it either.
            if (*written == 0) return NotFoundError();
            if (Status st = insertPictures(tx, rec.Id, bidOf(rec), extras.pictureRefs()); !st) return st;
            return h.afterUpdate ? h.afterUpdate(tx, rec, extras) : Status();
        });
        return out;
    }

    // The rows of an import, in order, in one transaction.
    Result<int64_t> BatchCreate(std::vector<R>& recs) {
        int64_t count = 0;
        Status st = DB_->Transaction([&](Database& tx) -> Status {
            for (auto& rec : recs) {
                if (Status s = insertOne(tx, rec); !s) return s;
                if (store_.hooks.afterImportRow)
                    if (Status s = store_.hooks.afterImportRow(tx, rec); !s) return s;
                ++count;
            }
            return {};
        });
        if (!st) return st.error();
        return count;
    }

    // Records, their picture rows and what the kind adds, in one transaction;
    // the picture files go after the commit.
    Status Delete(const std::vector<int64_t>& ids) {
        std::vector<std::string> refs;
        const auto& pics = store_.pictures;
        Status st = DB_->Transaction([&](Database& tx) -> Status {
            if (pics) {
                auto rows = tx.QueryRows("SELECT pic_url FROM " + pics->table + " WHERE " + pics->parentColumn +
                                             " IN ?",
                                         {ids});
                if (!rows) return rows.status();
                for (const auto& r : rows->values)
                    if (const auto* s = std::get_if<std::string>(&r[0])) refs.push_back(*s);
            }
            auto gone = tx.Delete<R>("id IN ?", {ids});
            if (!gone) return gone.status();
            if (pics) {
                auto r = tx.Exec("DELETE FROM " + pics->table + " WHERE " + pics->parentColumn + " IN ?", {ids});
                if (!r) return r.status();
            }
            return store_.hooks.afterDelete ? store_.hooks.afterDelete(tx, ids) : Status();
        });
        if (st && pics) removePictureFiles(*pics, refs);
        return st;
    }

    Result<Json> Pictures(int64_t parentId) {
        const auto& pics = *store_.pictures;
        auto rows = DB_->QueryRows("SELECT * FROM " + pics.table + " WHERE " + pics.parentColumn + " = ? ORDER BY id",
                                   {parentId});
        if (!rows) return rows.error();
        return pictureRowsJson(pics, *rows);
    }

    // The row only; the page removes the file through the common file routes.
    Status DeletePicture(int64_t pictureId) {
        return DB_->Exec("DELETE FROM " + store_.pictures->table + " WHERE id = ?", {pictureId}).status();
    }

    static std::string bidOf(const R& rec) {
        if constexpr (hasBid<R>) return rec.Bid;
        else return "";
    }

    DB DB_;

private:
    Status insertOne(Database& tx, R& rec) {
        rec.Id = 0;
        if (store_.hooks.fillInsert)
            if (Status st = store_.hooks.fillInsert(tx, rec); !st) return st;
        return tx.Insert(rec);
    }

    Status insertPictures(Database& tx, int64_t parentId, const std::string& bid, const std::vector<std::string>& refs) {
        if (!store_.pictures) return {};
        const auto& pics = *store_.pictures;
        for (const auto& ref : refs) {
            auto r = tx.Exec("INSERT INTO " + pics.table + " (" + pics.parentColumn + ", bid, pic_url) VALUES (?, ?, ?)",
                             {parentId, bid, ref});
            if (!r) return r.status();
        }
        return {};
    }

    // Each column's field is found once for the whole read, and each distinct
    // date text is read once: long lists repeat their dates.
    std::vector<Row> mapRows(Rows&& rows) {
        struct Target {
            const FieldDef* field = nullptr;
            bool person = false;
        };
        std::vector<Target> targets;
        for (const auto& column : rows.columns) {
            Target t{R::Def().findByColumn(column), false};
            if (!t.field) t = {PersonColumns::Def().findByColumn(column), true};
            targets.push_back(t);
        }
        std::map<std::pair<FieldKind, std::string>, std::optional<TimeValue>> times;
        std::vector<Row> out;
        out.reserve(rows.values.size());
        for (auto& values : rows.values) {
            Row row;
            for (size_t i = 0; i < targets.size() && i < values.size(); ++i) {
                const FieldDef* f = targets[i].field;
                if (!f) continue;
                void* owner = targets[i].person ? static_cast<void*>(&row.person) : static_cast<void*>(&row.rec);
                const auto* text = std::get_if<std::string>(&values[i]);
                if (!f->setTime || !text) {
                    // A value that cannot be read leaves its field empty; the rest of the row stands.
                    f->fromSql(owner, std::move(values[i])).ok();
                    continue;
                }
                auto [at, fresh] = times.try_emplace({f->kind, *text});
                if (fresh && f->fromSql(owner, std::move(values[i])).ok())
                    at->second = std::visit([](const auto& v) -> std::optional<TimeValue> {
                        if constexpr (std::is_base_of_v<TimeValue, std::decay_t<decltype(v)>>) return TimeValue(v);
                        else return std::nullopt;
                    }, f->value(owner));
                else if (at->second)
                    f->setTime(owner, *at->second);
            }
            out.push_back(std::move(row));
        }
        return out;
    }

    const RecordStore<R>& store_;
};

}  // namespace corvex

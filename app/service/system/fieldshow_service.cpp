/*
 * Reads and edits the fieldshow rows that say how list columns look. f_name is the caption in use
 * and old_name the default, so a restore copies old_name over f_name. One field_name can occur in
 * several lists, so a caption change on one row is carried to the others in the same transaction,
 * while width, alignment, order and visibility stay with the single row. Reads turn a failure into
 * an empty result; writes return it as a Status.
 */
#include "app/service/system/fieldshow_service.h"

#include "app/model/system/fieldshow.h"
#include "common/utils/text_limits.h"

namespace corvex {

namespace {
const char* const kColumns =
    "SELECT id, t_name, field_name, f_name, is_show, f_width, index_id, align, is_modify, old_name FROM fieldshow";
}  // namespace

std::vector<FieldShowStruct> FieldShowService::GetFieldShowList(const FieldShowListRequest& req) {
    std::string sql = kColumns;
    SqlArgs args;
    if (!req.TName.empty()) {
        sql += " WHERE t_name = ?";
        args.push_back(req.TName);
    }
    sql += " ORDER BY index_id";
    auto rows = DB_->Select<FieldShowStruct>(sql, args);
    return rows ? std::move(*rows) : std::vector<FieldShowStruct>{};
}

std::string FieldShowService::CaptionOf(const std::string& tName, const std::string& key) {
    // An empty caption is passed over, so a later row with the same key can still supply one.
    for (const auto& c : GetFieldShowList(tName))
        if (c.FieldName == key && !c.FName.empty()) return c.FName;
    return key;
}

Status FieldShowService::CheckTexts(const std::string& tName, const RecordDef& def, const void* rec,
                                    std::initializer_list<std::string_view> skip) {
    // The captions are read only for a text that does not fit.
    return CheckRecordTexts(def, rec, [&](const std::string& key) { return CaptionOf(tName, key); }, skip);
}

FieldShowStruct FieldShowService::GetCustomFiledById(int64_t id) {
    auto rows = DB_->Select<FieldShowStruct>(std::string(kColumns) + " WHERE id = ? LIMIT 1", {id});
    if (!rows || rows->empty()) return FieldShowStruct{};
    return std::move(rows->front());
}

Status FieldShowService::UpdateCustomFiled(const FieldShowStruct& field) {
    return DB_->Transaction([&](Database& tx) -> Status {
        ColumnMap cols = {{"is_show", field.IsShow},
                          {"align", field.Align},
                          {"f_width", field.FWidth},
                          {"index_id", field.IndexId}};
        // An empty NewName leaves the caption as it is; the display settings are written in either
        // case.
        if (!field.NewName.empty()) cols.emplace_back("f_name", field.NewName);
        if (auto r = tx.Update<FieldshowSet>(cols, "id = ?", {field.Id}); !r) return r.error();
        if (field.NewName.empty() || field.FieldName.empty()) return {};
        return tx.Update<FieldshowSet>({{"f_name", field.NewName}}, "id != ? AND field_name = ?",
                                       {field.Id, field.FieldName})
            .status();
    });
}

Status FieldShowService::RestoreSingleField(int64_t id) {
    return DB_->Transaction([&](Database& tx) -> Status {
        // The default caption and the field name come from the stored row, so the caller needs no
        // more than the id.
        auto row = tx.First<FieldshowSet>(Query("id = ?", {id}));
        if (!row) return row.error();
        if (auto r = tx.Update<FieldshowSet>({{"f_name", row->OldName}}, "id = ?", {id}); !r) return r.error();
        if (row->FieldName.empty()) return {};
        return tx.Update<FieldshowSet>({{"f_name", row->OldName}}, "id != ? AND field_name = ?", {id, row->FieldName})
            .status();
    });
}

Status FieldShowService::RestoreBaseinfoFieldNames() {
    return DB_->Transaction([&](Database& tx) -> Status {
        if (auto r = tx.Exec("UPDATE fieldshow SET f_name = old_name WHERE t_name = ?", {"baseinfo"}); !r)
            return r.error();
        auto rows = tx.Find<FieldshowSet>(Query("t_name = ?", {"baseinfo"}));
        if (!rows) return rows.error();
        std::vector<std::string> names;
        for (const auto& r : *rows) names.push_back(r.FieldName);
        // With no such rows the second update has no names to match, so the transaction ends here.
        if (names.empty()) return {};
        // The inner SELECT named b reads fieldshow as a derived table, since MySQL, for one,
        // refuses a plain subquery on the table being updated. The IN list keeps out rows whose
        // field is not in baseinfo; the subquery would find nothing for them and set their caption
        // to NULL.
        return tx
            .Exec("UPDATE fieldshow SET f_name = (SELECT b.old_name FROM (SELECT old_name, field_name FROM fieldshow "
                  "WHERE t_name = ?) AS b WHERE b.field_name = fieldshow.field_name) "
                  "WHERE t_name != ? AND field_name IN ?",
                  {"baseinfo", "baseinfo", names})
            .status();
    });
}

Status FieldShowService::UpdateFieldIndex(const Json& params) {
    auto upType = params.is_object() ? params.find("upType") : params.end();
    if (!params.is_object() || upType == params.end() || !upType->is_string()) return Error("缺少 upType 参数");
    const std::string type = upType->get<std::string>();
    auto objectAt = [&](const char* key) -> const Json* {
        auto it = params.find(key);
        return it != params.end() && it->is_object() ? &*it : nullptr;
    };
    const Json* current = objectAt("currentColumn");
    const Json* neighbour = nullptr;
    int64_t step = 0;
    if (type == "up") {
        neighbour = objectAt("previousColumn");
        if (!current || !neighbour) return Error("参数格式错误：缺少 currentColumn 或 previousColumn");
        step = -1;
    } else if (type == "down") {
        neighbour = objectAt("nextColumn");
        if (!current || !neighbour) return Error("参数格式错误：缺少 currentColumn 或 nextColumn");
        step = 1;
    } else {
        return Error("无效的 upType 值: " + type);
    }
    return DB_->Transaction([&](Database& tx) -> Status {
        // Opposite steps make two rows trade places when their index_id differ by one: for "up",
        // the current 5 becomes 4 and the previous column's 4 becomes 5. One transaction covers
        // both, as half a move would leave two columns on the same index.
        if (Status st = updateFieldIndex(tx, step, *current); !st.ok()) return st;
        return updateFieldIndex(tx, -step, *neighbour);
    });
}

Status FieldShowService::updateFieldIndex(Database& tx, int64_t step, const Json& column) {
    auto id = column.find("id");
    auto tName = column.find("tName");
    if (id == column.end() || !id->is_number() || tName == column.end() || !tName->is_string())
        return Error("列数据格式错误：缺少 id 或 tName");
    // A number such as 12.0 is accepted through double. Integers are read again as they are,
    // because a double is not exact above 2^53: 9007199254740993 would turn into 9007199254740992.
    auto rowId = static_cast<int64_t>(id->get<double>());
    if (id->is_number_integer()) rowId = id->get<int64_t>();
    return tx.Exec("UPDATE fieldshow SET index_id = index_id + ? WHERE t_name = ? AND id = ?",
                   {step, tName->get<std::string>(), rowId})
        .status();
}

}  // namespace corvex

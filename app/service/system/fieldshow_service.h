#pragma once
// Column-display rows of every list: captions, visibility, widths, alignment
// and order. The one reader of these rows for the whole system.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/dto/system/fieldshow_dto.h"
#include "framework/dal/database.h"

namespace corvex {

class FieldShowService {
public:
    explicit FieldShowService(DB db) : DB_(std::move(db)) {}

    // Rows of one list key ordered by index_id, or of every list when the key
    // is empty; a failed read gives no rows.
    std::vector<FieldShowStruct> GetFieldShowList(const FieldShowListRequest& req);
    std::vector<FieldShowStruct> GetFieldShowList(const std::string& tName) {
        return GetFieldShowList(FieldShowListRequest{tName});
    }
    // The caption of a field key in the list tName; the key itself when it has none.
    std::string CaptionOf(const std::string& tName, const std::string& key);
    // The refusal of the first text field of rec longer than a cell holds,
    // named by its caption in the list tName (CheckRecordTexts).
    Status CheckTexts(const std::string& tName, const RecordDef& def, const void* rec,
                      std::initializer_list<std::string_view> skip = {});
    // The all-zero record when there is none.
    FieldShowStruct GetCustomFiledById(int64_t id);
    // Display settings of one row, and a new caption for every row of its field.
    Status UpdateCustomFiled(const FieldShowStruct& field);
    // The row's default caption, copied to every row of its field.
    Status RestoreSingleField(int64_t id);
    // Default captions of the personnel list and of the same fields elsewhere.
    Status RestoreBaseinfoFieldNames();
    // Moves one column up or down by one place; body {upType, currentColumn,
    // previousColumn | nextColumn}.
    Status UpdateFieldIndex(const Json& params);

    DB DB_;

private:
    static Status updateFieldIndex(Database& tx, int64_t step, const Json& column);
};

}  // namespace corvex

/*
 * Turns picture rows into JSON for RecordService's Pictures and removes the files behind the rows
 * its Delete took out, both driven by the kind's PictureTable.
 */
#include "app/service/rsda/record_service.h"

#include <iostream>

#include "common/utils/stored_files.h"
#include "config/config.h"

namespace corvex {

std::string pictureFolder(const PictureTable& pictures) { return AppConfig().Velmor.UpFilesPath + "/" + pictures.folder; }

Json pictureRowsJson(const PictureTable& pictures, const Rows& rows) {
    Json out = Json::array();
    for (const auto& values : rows.values) {
        Json row = Json::object();
        for (size_t i = 0; i < rows.columns.size() && i < values.size(); ++i) {
            // def is null by default and must be set before this; a column it has no field for is
            // left out.
            const FieldDef* f = pictures.def->findByColumn(rows.columns[i]);
            if (!f) continue;
            const SqlValue& v = values[i];
            // A value held as neither integer nor text answers "" for a text field and 0
            // otherwise, so the key stays present.
            if (const auto* n = std::get_if<int64_t>(&v)) row[f->json] = *n;
            else if (const auto* s = std::get_if<std::string>(&v)) row[f->json] = *s;
            else row[f->json] = f->kind == FieldKind::Text ? Json("") : Json(0);
        }
        out.push_back(std::move(row));
    }
    return out;
}

void removePictureFiles(const PictureTable& pictures, const std::vector<std::string>& refs) {
    for (const auto& ref : refs) {
        Status st = RemoveStoredFile(ExeDir(), pictureFolder(pictures), ref);
        // Delete has already committed by now, so a failure is only logged and the remaining files
        // are still tried.
        if (!st) std::cerr << "--删除照片文件失败: " << st.message() << "\n";
    }
}

}  // namespace corvex

#pragma once
// The personnel route table (/rsda/baseinfo/…) and its handlers, which live
// in rsda_baseinfo*.cpp by family: records, photos, Excel, transfers and
// resignations.
#include <functional>
#include <string>
#include <vector>

#include "app/api/rsda.h"
#include "app/model/rsda/baseinfo.h"

namespace corvex {

// The table's rows in order: the personnel routes, then the named rows that
// other files add (one list each), then the fallback rows that answer every
// other path.
std::vector<Route> BaseInfoRoutes(RsdaAPI& api, const std::vector<std::vector<Route>>& moreNamedRoutes);

// The code of a refused permission in the personnel table.
inline constexpr int kBaseInfoRefusalCode = 500;

// ---- photos ----
Answer handleBaseInfoAvatar(RsdaAPI& api, const std::string& body);
Answer handleBaseInfoEmptyAvatar(RsdaAPI& api, const std::string& body);

// A photo text made ready for a save: the reference to store, and how to
// undo what was done to the files when the save then fails.
struct ProcessedAvatar {
    std::string ref;
    std::function<void()> undo;
};
// The refusal of a stored photo that another person's row holds.
inline constexpr const char* kPhotoTaken = "照片已被其他人员使用";
// Whether the photo of a reference ("/upFiles/person/" + name) may be taken for
// the save: kPhotoTaken when another row holds it, or the error of the check.
using PhotoOwnerCheck = std::function<Status(const std::string& ref)>;
// Inline pictures are written, stored references and web addresses renamed
// so that the file name begins with the employee number; a stored photo is
// taken only when mayTake allows it, before anything is moved.
Result<ProcessedAvatar> processAvatar(const std::string& text, const std::string& bid,
                                      const PhotoOwnerCheck& mayTake);

// ---- Excel ----
Answer handleBaseInfoExport(RsdaAPI& api, const std::string& body);
Answer handleBaseInfoImport(RsdaAPI& api, const std::string& body);
// The two sample people of the import template.
std::vector<BaseInfo> createTemplateData();

// ---- transfers and resignations ----
Answer handleBaseInfoTransfer(RsdaAPI& api, const std::string& body);
Answer handleBaseInfoBatchTransfer(RsdaAPI& api, const std::string& body);
Answer handleDeleteTransferInfo(RsdaAPI& api, const Segments& segs);
Answer handleBaseInfoResign(RsdaAPI& api, const std::string& body);
Answer handleBaseInfoBatchResign(RsdaAPI& api, const std::string& body);
Answer handleDeleteResignInfo(RsdaAPI& api, const Segments& segs);
Answer handleBaseInfoListTransferInfo(RsdaAPI& api, const std::string& body);
Answer handleBaseInfoListResignInfo(RsdaAPI& api, const std::string& body);
// key "transferInfo" or "resignInfo".
Answer handleBaseInfoExportByField(RsdaAPI& api, const std::string& body, const std::string& key);

}  // namespace corvex

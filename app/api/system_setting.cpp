// /system/setting: the settings row and the home-page background picture.
#include <map>

#include "app/api/dispatcher.h"
#include "app/api/system.h"
#include "app/dto/system/setting_dto.h"
#include "app/dto/system/user_dto.h"
#include "app/model/system/sys_log.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/setting_service.h"
#include "common/utils/base64.h"
#include "common/utils/stored_files.h"
#include "config/config.h"
#include "framework/datetime/clock.h"
#include "platform/desktop.h"

namespace corvex {

namespace {

// The same folder in two forms: this one is joined to the program's folder for writing, the next
// is the prefix of the reference sent back. They must change together, or the reference would no
// longer match the place of the file.
const char* const kBackgroundFolder = "upFiles/background";
const char* const kBackgroundRef = "/upFiles/background/";

// The picture types a background may be, by extension and by content.
bool isPicture(const std::string& name, const std::string& bytes) {
    static const std::map<std::string, std::string> kinds = {
        {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"gif", "image/gif"}, {"bmp", "image/bmp"},  {"webp", "image/webp"},
    };
    // The last dot counts, so "a.b.PNG" has the extension "png" after lowering. A name without a
    // dot gets an empty extension, which is not in the map and is refused.
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char for bytes above 127.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!kinds.count(ext)) return false;
    // Only the first 4096 bytes are copied for the content test, so a large picture is not
    // duplicated.
    const std::string sniffed = ContentTypeOfBytes(bytes.substr(0, 4096));
    // The content may be any listed type and need not agree with the extension: a name ending in
    // .png with JPEG content passes.
    for (const auto& [e, type] : kinds)
        if (sniffed == type) return true;
    return false;
}

Answer handleSettingInfo(SystemAPI& api) {
    // When the settings cannot be read, default ones are shown instead of an error.
    BaseSet settings = api.setting->GetInfo().value_or(BaseSet{});
    Json data = ToJson(settings);
    // Both counts stay 0 when there is no database or when a count fails, so the settings are
    // still answered.
    int64_t logins = 0, operations = 0;
    if (DB db = api.setting->DB_) {
        logins = db->Count<SysLogininfor>().value_or(0);
        operations = db->Count<SysOperLog>().value_or(0);
    }
    // The counts are added beside the settings' own keys in the same object.
    data["logininforCount"] = logins;
    data["operlogCount"] = operations;
    return Response::NewSuccess().SetMsg("操作成功").SetData(data).ToMap();
}

Answer handleSettingSave(SystemAPI& api, const std::string& body) {
    SaveRequest req;
    // A failed decode may have filled some fields already. Starting again from a fresh request
    // keeps half-read values from being saved.
    if (!DecodeBody(body, req).ok()) req = SaveRequest{};
    Status st = api.setting->Save(req);
    // Logged after the save, with its result, so failed saves are recorded too.
    api.operlog->Log("修改保存其它参数设置", kBusinessUpdate, st.ok());
    return st.ok() ? success() : errorMsg(st.message());
}

Answer handleUploadBackground(const std::string& body) {
    UploadFileRequest req;
    DecodeBody(body, req).ok();
    if (req.FileData.empty()) return errorMsg("上传文件不能为空");
    // Tests the name as it was sent, before PlainFileName reduces it.
    if (HasControlCharacter(req.FileName)) return errorMsg("非法的文件名");
    auto bytes = DecodeBase64(req.FileData);
    if (!bytes) return errorMsg("文件解码失败: " + bytes.message());
    std::string name = PlainFileName(req.FileName);
    // A name that reduces to nothing is replaced by the current milliseconds, for example
    // 1700000000000.jpg; the added extension lets it pass the extension test.
    if (name.empty()) name = std::to_string(ClockNowMillis()) + ".jpg";
    // Comes after the name is settled, since the extension is taken from the final name, and
    // before the write, so a refused file never reaches the disk.
    if (!isPicture(name, *bytes)) return errorMsg("背景图片只能是 png、jpg、jpeg、gif、bmp 或 webp 格式的图片");
    // An illegal path is answered with its own message; other write errors get a prefix saying
    // that the picture could not be saved.
    if (Status st = WriteStoredFile(ExeDir(), kBackgroundFolder, name, *bytes); !st.ok())
        return errorMsg(IsIllegalPath(st.error()) ? st.message() : "保存背景图片失败: " + st.message());
    Json data = Json::object();
    // Built from the final name, so "sky.png" gives "/upFiles/background/sky.png".
    data["imgUrl"] = kBackgroundRef + name;
    return Response::NewSuccess().SetMsg("操作成功").SetData(data).ToMap();
}

}  // namespace

Answer SystemAPI::handleSetting(const std::string& method, const Segments& rest, const std::string& body) {
    // Guards the rest[0] that is read below when the segments are cut to one.
    if (rest.empty()) return errorMsg("");
    // Only the first segment counts; the method is not looked at.
    const std::vector<Route> routes = {
        {"*", "info", "", [&](const RouteCall&) { return handleSettingInfo(*this); }},
        {"*", "save", "", [&](const RouteCall& c) { return handleSettingSave(*this, c.body); }},
        {"*", "uploadBackground", "", [&](const RouteCall& c) { return handleUploadBackground(c.body); }},
        {"*", "clearBackground", "",
         [&](const RouteCall&) {
             // The status is dropped on purpose, so this route answers success even if part of the
             // clearing failed.
             setting->ClearBackgroundImage(ExeDir()).ok();  // whatever could be done is done
             return success();
         }},
    };
    // Later segments are left out here, so "info/x" is handled like "info".
    if (auto answer = DispatchRoutes(routes, method, Segments{rest[0]}, body)) return std::move(*answer);
    return errorMsg("");
}

}  // namespace corvex

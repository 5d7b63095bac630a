// /system/setting: the settings row and the home-page background picture.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/api/dispatcher.h"
#include "app/api/system.h"
#include "app/dto/system/setting_dto.h"
#include "app/dto/system/user_dto.h"
#include "app/model/system/sys_log.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/setting_service.h"
#include "common/utils/base64.h"
#include "framework/datetime/clock.h"

namespace corvex {

namespace {

const char* const kBackgroundFolder = "upFiles/background";
const char* const kBackgroundRef = "/upFiles/background/";

// The last path element of a name sent by the page.
std::string lastElement(const std::string& name) {
    size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

Status writeFile(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Status(std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string err = std::strerror(errno);
            ::close(fd);
            return Status(err);
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return Status(std::strerror(errno));
    return {};
}

Answer handleSettingInfo(SystemAPI& api) {
    BaseSet settings = api.setting->GetInfo().value_or(BaseSet{});
    Json data = ToJson(settings);
    int64_t logins = 0, operations = 0;
    if (DB db = api.setting->DB_) {
        logins = db->Count<SysLogininfor>().value_or(0);
        operations = db->Count<SysOperLog>().value_or(0);
    }
    data["logininforCount"] = logins;
    data["operlogCount"] = operations;
    return Response::NewSuccess().SetMsg("操作成功").SetData(data).ToMap();
}

Answer handleSettingSave(SystemAPI& api, const std::string& body) {
    SaveRequest req;
    if (!DecodeBody(body, req).ok()) req = SaveRequest{};
    Status st = api.setting->Save(req);
    api.operlog->Log("修改保存其它参数设置", kBusinessUpdate, st.ok());
    return st.ok() ? success() : errorMsg(st.message());
}

Answer handleUploadBackground(const std::string& body) {
    UploadFileRequest req;
    DecodeBody(body, req).ok();
    if (req.FileData.empty()) return errorMsg("上传文件不能为空");
    auto bytes = DecodeBase64(req.FileData);
    if (!bytes) return errorMsg("文件解码失败: " + bytes.message());
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(ExeDir()) / kBackgroundFolder;
    std::filesystem::create_directories(folder, ec);
    std::string name = lastElement(req.FileName);
    if (name.empty() || name == "." || name == "..") {
        name = std::to_string(ClockNowMillis()) + ".jpg";
    }
    if (Status st = writeFile((folder / name).string(), *bytes); !st.ok())
        return errorMsg("保存背景图片失败: " + st.message());
    Json data = Json::object();
    data["imgUrl"] = kBackgroundRef + name;
    return Response::NewSuccess().SetMsg("操作成功").SetData(data).ToMap();
}

}  // namespace

Answer SystemAPI::handleSetting(const std::string& method, const Segments& rest, const std::string& body) {
    if (rest.empty()) return errorMsg("");
    // Only the first segment counts; the method is not looked at.
    const std::vector<Route> routes = {
        {"*", "info", "", [&](const RouteCall&) { return handleSettingInfo(*this); }},
        {"*", "save", "", [&](const RouteCall& c) { return handleSettingSave(*this, c.body); }},
        {"*", "uploadBackground", "", [&](const RouteCall& c) { return handleUploadBackground(c.body); }},
        {"*", "clearBackground", "",
         [&](const RouteCall&) {
             setting->ClearBackgroundImage(ExeDir()).ok();  // whatever could be done is done
             return success();
         }},
    };
    if (auto answer = DispatchRoutes(routes, method, Segments{rest[0]}, body)) return *answer;
    return errorMsg("");
}

}  // namespace corvex

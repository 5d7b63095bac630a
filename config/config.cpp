/*
 * Decodes a YAML text compiled into the program into one process-wide Config, and keeps the
 * application folder. InitConfig passes the built-in text through DecodeConfig and stores the
 * result, which AppConfig loads on first use. The folder is separate state behind its own mutex.
 */
#include "config/config.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <yaml-cpp/yaml.h>

namespace corvex {
namespace {

Config g_config;
std::mutex g_exeDirMutex;
std::string g_exeDir;

std::string scalarOr(const YAML::Node& section, const char* key, const std::string& fallback) {
    // A missing key, a section that is not a map and a value left blank (a YAML null) give the
    // fallback, while a quoted empty text is returned as it is.
    if (!section || !section.IsMap()) return fallback;
    YAML::Node v = section[key];
    if (!v || !v.IsScalar()) return fallback;
    return v.as<std::string>();
}

}  // namespace

const std::string& BuiltinConfigText() {
    static const std::string text = R"(velmor:
  name: "Corvex人事档案管理系统 单机版"
  version: "1.0.0"
  year: "2026"
  upFilesPath: "upFiles"
  tempPath: "temp"
  tempPicPath: "tempPic"
  importUserPassword: "580917"
sqlite:
  path: "corvexarc.db"
)";
    return text;
}

Result<Config> DecodeConfig(const std::string& yamlText) {
    try {
        YAML::Node root = YAML::Load(yamlText);
        Config c;
        c.Velmor.Name = scalarOr(root["velmor"], "name", "");
        c.Velmor.UpFilesPath = scalarOr(root["velmor"], "upFilesPath", "");
        c.Velmor.ImportUserPassword = scalarOr(root["velmor"], "importUserPassword", "580917");
        c.Sqlite.Path = scalarOr(root["sqlite"], "path", "");
        return c;
    } catch (const std::exception& e) {
        return Error(std::string("配置解析失败: ") + e.what());
    }
}

void InitConfig() {
    auto decoded = DecodeConfig(BuiltinConfigText());
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.message().c_str());
        std::exit(1);
    }
    g_config = std::move(decoded.value());
}

const Config& AppConfig() {
    // An empty database path means not loaded yet, so the built-in text must name one.
    if (g_config.Sqlite.Path.empty()) InitConfig();
    return g_config;
}

void SetExeDir(const std::string& folder) {
    std::lock_guard lock(g_exeDirMutex);
    g_exeDir = folder;
}

std::string ExeDir() {
    std::lock_guard lock(g_exeDirMutex);
    return g_exeDir.empty() ? "." : g_exeDir;
}

}  // namespace corvex

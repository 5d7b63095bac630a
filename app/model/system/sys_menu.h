#pragma once
#include <optional>
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One directory ("M"), screen ("C") or button ("F") of the menu tree.
struct SysMenu {
    int64_t MenuId = 0;
    std::string MenuName;
    int64_t ParentId = 0;
    int64_t OrderNum = 0;
    std::string Path;
    std::string Component;
    std::string Query;
    std::string RouteName;
    // Both may be NULL; an empty IsFrame takes its default 1, while 0 (an
    // outside link) must stay 0.
    std::optional<int64_t> IsFrame;
    std::optional<int64_t> IsCache;
    std::string MenuType;
    std::string Visible;
    std::string Perms;
    std::string Icon;
    std::string Status;
    std::string CreateBy;
    std::string UpdateBy;
    Datetime CreateTime;
    Datetime UpdateTime;
    std::string Remark;

    static const RecordDef& Def();
    static std::string TableName() { return "sys_menu"; }
};

}  // namespace corvex

#pragma once
// Request and answer records of the menus, the menu pickers and the sidebar routes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/dal/record.h"

namespace corvex {

// One menu row; a NULL isFrame or isCache reads as 0.
struct MenuListResponse {
    int64_t MenuId = 0;
    std::string MenuName;
    int64_t ParentId = 0;
    int64_t OrderNum = 0;
    std::string Path;
    std::string Component;
    std::string Query;
    std::string RouteName;
    int64_t IsFrame = 0;
    int64_t IsCache = 0;
    std::string MenuType;
    std::string Visible;
    std::string Perms;
    std::string Icon;
    std::string Status;
    Datetime CreateTime;

    static const RecordDef& Def();
};

struct MenuListTreeResponse {
    MenuListResponse Menu;
    std::vector<MenuListTreeResponse> Children;

    // Taken apart level by level: a chain as deep as the table must not exhaust the stack.
    MenuListTreeResponse() = default;
    MenuListTreeResponse(const MenuListTreeResponse&) = default;
    MenuListTreeResponse(MenuListTreeResponse&&) noexcept = default;
    MenuListTreeResponse& operator=(const MenuListTreeResponse&) = default;
    MenuListTreeResponse& operator=(MenuListTreeResponse&&) noexcept = default;
    ~MenuListTreeResponse();
    static std::vector<MenuListTreeResponse>* ChildrenOf(MenuListTreeResponse& n) { return &n.Children; }
};

struct MenuDetailResponse {
    int64_t MenuId = 0;
    std::string MenuName;
    int64_t ParentId = 0;
    int64_t OrderNum = 0;
    std::string Path;
    std::string Component;
    std::string Query;
    std::string RouteName;
    int64_t IsFrame = 0;
    int64_t IsCache = 0;
    std::string MenuType;
    std::string Visible;
    std::string Perms;
    std::string Icon;
    std::string Status;

    static const RecordDef& Def();
};

struct MenuListRequest {
    std::string MenuName;
    std::string Status;

    static const RecordDef& Def();
};

// The write record; an absent isFrame or isCache stays absent.
struct SaveMenu {
    int64_t MenuId = 0;
    std::string MenuName;
    int64_t ParentId = 0;
    int64_t OrderNum = 0;
    std::string Path;
    std::string Component;
    std::string Query;
    std::string RouteName;
    std::optional<int64_t> IsFrame;
    std::optional<int64_t> IsCache;
    std::string MenuType;
    std::string Visible;
    std::string Perms;
    std::string Icon;
    std::string Status;
    std::string CreateBy;
    std::string UpdateBy;
    std::string Remark;

    static const RecordDef& Def();
};

// The tree node of the menu pickers; the parent id never travels.
struct SeleteTree {
    int64_t Id = 0;
    std::string Label;
    int64_t ParentId = 0;
    std::vector<SeleteTree> Children;

    // Taken apart level by level: a chain as deep as the table must not exhaust the stack.
    SeleteTree() = default;
    SeleteTree(const SeleteTree&) = default;
    SeleteTree(SeleteTree&&) noexcept = default;
    SeleteTree& operator=(const SeleteTree&) = default;
    SeleteTree& operator=(SeleteTree&&) noexcept = default;
    ~SeleteTree();
    static std::vector<SeleteTree>* ChildrenOf(SeleteTree& n) { return &n.Children; }

    static const RecordDef& Def();
};

struct MenuMetaResponse {
    std::string Title;
    std::string Icon;
    std::string Link;
    bool NoCache = false;

    static const RecordDef& Def();
};

// The meta record travels as an object of its own.
template <>
struct FieldCodec<MenuMetaResponse> : NestedRecordCodec<MenuMetaResponse> {};

// One router record of the sidebar; children are null when there are none.
struct MenuMetaTreeResponse {
    std::string Name;
    std::string Path;
    std::string Redirect;
    std::string Component;
    bool Hidden = false;
    bool AlwaysShow = false;
    MenuMetaResponse Meta;
    std::optional<std::vector<MenuMetaTreeResponse>> Children;
    std::string Query;

    // Taken apart level by level: a chain as deep as the table must not exhaust the stack.
    MenuMetaTreeResponse() = default;
    MenuMetaTreeResponse(const MenuMetaTreeResponse&) = default;
    MenuMetaTreeResponse(MenuMetaTreeResponse&&) noexcept = default;
    MenuMetaTreeResponse& operator=(const MenuMetaTreeResponse&) = default;
    MenuMetaTreeResponse& operator=(MenuMetaTreeResponse&&) noexcept = default;
    ~MenuMetaTreeResponse();
    static std::vector<MenuMetaTreeResponse>* ChildrenOf(MenuMetaTreeResponse& n) { return n.Children ? &*n.Children : nullptr; }

    static const RecordDef& Def();
};

}  // namespace corvex

// The /system/user family: administration of accounts, the personal centre,
// account pictures, and the user workbook export and import.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/api/common.h"
#include "app/api/dispatcher.h"
#include "app/api/permission.h"
#include "app/api/request_body.h"
#include "app/api/system.h"
#include "app/dto/system/user_dto.h"
#include "app/service/system/operlog_service.h"
#include "app/service/system/parse_ids.h"
#include "app/service/system/role_service.h"
#include "app/service/system/user_service.h"
#include "common/password/password.h"
#include "common/utils/base64.h"
#include "common/utils/excel_exporter.h"
#include "common/utils/import_errors.h"
#include "common/utils/import_work_file.h"
#include "common/utils/stored_files.h"
#include "common/utils/text_limits.h"
#include "common/utils/xlsx_reader.h"
#include "config/config.h"
#include "framework/datetime/clock.h"
#include "framework/session/current_user.h"

namespace corvex {

namespace {

// Answers the account routes. SystemAPI::handleUser picks a handler by the first path segment, or
// by the HTTP method when no named sub-route matches; the permission check runs there or inside
// the handler. A handler decodes the body into a request record, goes through its refusals, and
// only then hashes a password or writes through the user service, mostly by filling the needed
// fields of a SaveUser. Pictures pass through storeAvatar, workbooks through workbookAnswer. The
// import differs: its rows are validated in a callback run by the service, which gets back either
// every user or none.
const char* const kSuperUserRefused = "不允许修改超级用户账号【admin】";

// ---- small helpers -----------------------------------------------------------

std::string join(const std::vector<std::string>& items, const std::string& sep) {
    // The separator goes before each item but the first, so {"a","b"} with ", " gives "a, b", one
    // item stands bare and an empty list gives an empty string.
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += items[i];
    }
    return out;
}

// A decimal integer, a leading sign allowed; nothing for any other text.
std::optional<int64_t> parseInt(const std::string& s) {
    const char* b = s.data();
    const char* e = b + s.size();
    // std::from_chars takes a minus sign but no plus, so the plus is stepped over here; "+5" gives
    // 5.
    if (b != e && *b == '+') ++b;
    // Catches both the empty text and a lone "+".
    if (b == e) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole text must be used up: "12a" stops at the "a" and is refused. A number too large
    // for 64 bits sets ec and is refused too, not clamped.
    if (ec != std::errc() || p != e) return std::nullopt;
    return v;
}


// White space as the workbook cells may carry it, Unicode blanks included.
std::string trimSpace(const std::string& s) {
    // Each entry is a multi-byte UTF-8 sequence, so a match has to remove its full length; cutting
    // a single byte would leave a broken character behind.
    static const char* const blanks[] = {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
                                         "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
                                         "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
                                         "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                                         "\xE2\x81\x9F", "\xE3\x80\x80"};
    size_t b = 0, e = s.size();
    // Gives the byte length of the blank that starts at pos or, with fromEnd, of the one that ends
    // just before pos; 0 means no blank. The callers make sure that at least one byte lies on that
    // side.
    auto blankAt = [&](size_t pos, bool fromEnd) -> size_t {
        unsigned char c = static_cast<unsigned char>(fromEnd ? s[pos - 1] : s[pos]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        for (const char* u : blanks) {
            size_t n = std::strlen(u);
            // Looking backwards, pos >= n has to be tested first, since pos - n is unsigned and
            // would wrap around. Looking forwards, compare stops at the end of the string, so a
            // short tail simply fails to match.
            if (fromEnd ? (pos >= n && s.compare(pos - n, n, u) == 0) : s.compare(pos, n, u) == 0) return n;
        }
        return 0;
    };
    while (b < e) {
        size_t n = blankAt(b, false);
        if (!n) break;
        b += n;
    }
    // For a text made of blanks alone the first loop has already moved b up to e, so this one does
    // not run and the result is empty.
    while (e > b) {
        size_t n = blankAt(e, true);
        if (!n) break;
        e -= n;
    }
    return s.substr(b, e - b);
}

// Changes only the bytes A to Z. The bytes of a multi-byte UTF-8 character are all above that
// range, so Chinese text passes through unchanged, which the import relies on when it compares the
// sex column.
std::string toLowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// ---- role lookups the user routes show --------------------------------------

// Every role, as the role list gives it unpaged with an empty request.
Json allRolesJson(SystemAPI& api) {
    return ToJson(api.roleService->GetRoleList(RoleListRequest{}, false).Rows);
}

// Ids of the user's enabled roles, in that list's order.
std::vector<int64_t> heldRoleIds(SystemAPI& api, int64_t userId) {
    std::vector<int64_t> ids;
    for (const auto& r : api.roleService->GetRoleListByUserId(userId)) ids.push_back(r.RoleId);
    return ids;
}

// ---- administration routes ---------------------------------------------------

Answer handleUserList(SystemAPI& api, const std::string& body) {
    auto req = decodeLenient<UserListRequest>(body);
    auto page = api.userService->GetUserList(req, true);
    // A failed lookup is answered as a successful page with no rows and total 0, so the client
    // gets no error text from this route.
    if (!page) return successPage(Json::array(), 0);
    return successPage(ToJson(page->rows), page->total);
}

Answer handleUserDetail(SystemAPI& api, const Segments& rest) {
    // A segment that is no integer counts the same as no segment. The answer then has null data
    // and no role ids but still carries the full role list, as it does for a known user.
    std::optional<int64_t> id = rest.empty() ? std::nullopt : parseInt(rest[0]);
    Response r = Response::NewSuccess();
    r.SetMsg("操作成功");
    if (!id) {
        r.SetData(nullptr).Set("roleIds", Json::array());
    } else {
        auto user = UserService::GetUserByUserId(*id);
        // A lookup that fails yields a default record, so the data is an object whenever a numeric
        // id was sent.
        r.SetData(ToJson(user.value_or(UserDetailResponse{})));
        Json ids = Json::array();
        for (int64_t rid : heldRoleIds(api, *id)) ids.push_back(rid);
        r.Set("roleIds", ids);
    }
    r.Set("roles", allRolesJson(api));
    return r.ToMap();
}

// The texts of an account that the user export writes.
template <typename Request>
Status userTextsFit(const Request& req) {
    // One template serves the create and the update request, as both have these member names. Each
    // caption travels with its value so that a refusal can name the field.
    return CheckCellText({{"用户账号", req.UserName},
                          {"用户昵称", req.NickName},
                          {"用户邮箱", req.Email},
                          {"手机号码", req.Phonenumber},
                          {"备注", req.Remark}});
}

// The checks run from cheap to costly: decoding, text limits, name, roles, then the hash. An early
// refusal returns before anything is written or logged.
Answer handleUserCreate(SystemAPI& api, const std::string& body) {
    CreateUserRequest req;
    if (!DecodeBody(body, req).ok()) return errorMsg("");
    if (Status fits = userTextsFit(req); !fits) return errorMsg(fits.message());
    const std::string taken = "新增用户 " + req.UserName + " 失败，该用户名已经存在！";
    // Answered before the slow hashing; the create itself checks again, atomically.
    if (UserService::GetUserByUsername(req.UserName)->UserId > 0) return errorMsg(taken);
    // A request without a role list creates the account with no roles. The update treats a missing
    // list differently and passes it on as missing.
    const std::vector<int64_t> roleIds = req.RoleIds.value_or(std::vector<int64_t>{});
    // The account has no id yet, so the grant check gets 0 as its target.
    if (auto refused = GrantCheck(*api.roleService).AccountRoles(0, roleIds)) return *refused;
    auto hash = password::Generate(req.Password);
    if (!hash) return errorMsg(hash.message());
    SaveUser u;
    u.UserName = req.UserName;
    u.NickName = req.NickName;
    u.Email = req.Email;
    u.Phonenumber = req.Phonenumber;
    u.Sex = req.Sex;
    u.Avatar = req.Avatar;
    u.Password = *hash;
    u.Status = req.Status;
    u.Remark = req.Remark;
    // The name may have been taken between the early lookup and this call. The outcome reports
    // that apart from other failures, so both places answer with the same text.
    UserWriteOutcome out = api.userService->CreateUser(u, roleIds);
    if (out.nameTaken) return errorMsg(taken);
    // From here on the outcome is logged whether the write worked or not; the returns above leave
    // no entry.
    api.operlog->Log("用户新增[" + req.UserName + "_" + req.NickName + "]", kBusinessInsert, out.status.ok());
    return out.status ? success() : errorMsg(out.status.message());
}

// Only user 1 itself may change user 1.
bool refusedForSuperUser(int64_t targetId) { return targetId == 1 && GetCurrentUserId() != 1; }

Answer handleUserUpdate(SystemAPI& api, const std::string& body) {
    UpdateUserRequest req;
    if (!DecodeBody(body, req).ok()) return errorMsg("");
    // Tested on the id that was sent, before the texts, names or roles are looked at.
    if (refusedForSuperUser(req.UserId)) return errorMsg(kSuperUserRefused);
    if (Status fits = userTextsFit(req); !fits) return errorMsg(fits.message());
    const std::string taken = "修改用户 " + req.UserName + " 失败，该用户名已经存在！";
    // Answered before the slow hashing; the edit itself checks again, atomically.
    auto stored = UserService::GetUserByUserId(req.UserId);
    // The name is looked up only when it changes. If user 5 is stored as "tom" and sends "tom",
    // nothing is searched; if "ann" is sent and user 7 holds it, the edit is refused. UserId 0
    // means that no stored account was found.
    if (stored->UserId > 0 && stored->UserName != req.UserName) {
        int64_t holder = UserService::GetUserByUsername(req.UserName)->UserId;
        if (holder > 0 && holder != req.UserId) return errorMsg(taken);
    }
    // A missing list and an empty one are different requests. Missing skips the grant check and
    // reaches EditUser as missing; an empty list is checked and handed over as empty.
    if (req.RoleIds)
        if (auto refused = GrantCheck(*api.roleService).AccountRoles(req.UserId, *req.RoleIds)) return *refused;
    // Stays empty when the request carries no password, so nothing is hashed and the service
    // receives an empty Password.
    std::string hash;
    if (!req.Password.empty()) {
        auto h = password::Generate(req.Password);
        if (!h) return errorMsg(h.message());
        hash = *h;
    }
    SaveUser u;
    u.UserId = req.UserId;
    u.UserName = req.UserName;
    u.NickName = req.NickName;
    u.Email = req.Email;
    u.Phonenumber = req.Phonenumber;
    u.Sex = req.Sex;
    u.Avatar = req.Avatar;
    u.Password = hash;
    u.Status = req.Status;
    u.Remark = req.Remark;
    UserWriteOutcome out = api.userService->EditUser(u, req.RoleIds);
    if (out.nameTaken) return errorMsg(taken);
    api.operlog->Log("用户修改[" + req.UserName + "_" + req.NickName + "]", kBusinessUpdate, out.status.ok());
    return out.status ? success() : errorMsg(out.status.message());
}

// Ids of a delete: a JSON list of integers in the body, else the path segment.
std::vector<int64_t> deleteIds(const std::string& segment, const std::string& body) {
    std::vector<int64_t> ids;
    if (!body.empty()) {
        // The third argument turns exceptions off. Broken JSON then yields a discarded value,
        // which is no array, and the path segment is used instead.
        Json j = Json::parse(body, nullptr, false);
        if (j.is_array()) {
            // The list counts as a whole or not at all: [3,4] gives both ids, while [3,"4"] gives
            // none and leaves the choice to the path segment.
            bool allInts = true;
            for (const auto& v : j) allInts = allInts && v.is_number_integer();
            if (allInts)
                for (const auto& v : j) ids.push_back(v.get<int64_t>());
        }
    }
    // Also reached for an empty JSON list; ids in the path are ignored as soon as the body has
    // supplied at least one.
    if (ids.empty()) ids = parseIds(segment);
    return ids;
}

Answer handleUserDelete(SystemAPI& api, const std::string& segment, const std::string& body) {
    std::vector<int64_t> ids = deleteIds(segment, body);
    if (ids.empty()) return errorMsg("");
    // One forbidden id refuses the whole request: [5,1] deletes neither account. Unlike the edits,
    // this holds even when user 1 is the caller.
    for (int64_t id : ids)
        if (id == 1) return errorMsg("超级管理员无法删除！");
    // Names and pictures have to be read before the delete, because the rows that hold them are
    // gone afterwards. If the names can't be read the log entry has empty brackets; if the
    // pictures can't be read their files are not removed. The delete goes ahead in both cases.
    auto names = api.userService->GetUserNames(ids);
    auto avatars = api.userService->GetUserAvatars(ids);
    Status st = api.userService->DeleteUser(ids);
    // The files go only once the rows are gone for good.
    if (st && avatars) UserService::RemoveAvatarFiles(*avatars);
    api.operlog->Log("删除用户[" + join(names.value_or({}), ", ") + "]", kBusinessDelete, st.ok());
    return st ? success() : errorMsg(st.message());
}

Answer handleUserChangeStatus(SystemAPI& api, const std::string& body) {
    auto req = decodeLenient<ChangeStatusRequest>(body);
    // Loaded before the super-user check because that refusal quotes the account's name. UserId 0
    // stands for an account that was not found.
    auto user = UserService::GetUserByUserId(req.UserId);
    if (user->UserId == 0) return errorMsg("用户不存在");
    if (refusedForSuperUser(req.UserId))
        return errorMsg("对不起，不能更改超级管理员 “" + user->UserName + "” 的账号状态！");
    // Only the id, the new status and the name of the editor are filled in; all other fields keep
    // their defaults.
    SaveUser u;
    u.UserId = req.UserId;
    u.Status = req.Status;
    u.UpdateBy = GetCurrentUserName();
    Status st = api.userService->UpdateUser(u);
    return st ? success() : errorMsg(st.message());
}

Answer handleUserResetPwd(SystemAPI& api, const std::string& body) {
    auto req = decodeLenient<ResetPwdRequest>(body);
    auto user = UserService::GetUserByUserId(req.UserId);
    if (user->UserId == 0) return errorMsg("用户不存在");
    if (refusedForSuperUser(req.UserId)) return errorMsg(kSuperUserRefused);
    // No old password is asked for here, in contrast to the two routes that change a password. A
    // failed hash returns before the update and leaves no log entry.
    auto hash = password::Generate(req.Password);
    if (!hash) return errorMsg(hash.message());
    SaveUser u;
    u.UserId = req.UserId;
    u.Password = *hash;
    u.UpdateBy = GetCurrentUserName();
    Status st = api.userService->UpdateUser(u);
    api.operlog->Log("重置用户[" + user->UserName + "]的密码", kBusinessUpdate, st.ok());
    return st ? success() : errorMsg(st.message());
}

Answer handleUserResetPwdBatch(SystemAPI& api, const std::string& body) {
    auto req = decodeLenient<ResetPwdBatchRequest>(body);
    // All ids are checked before the hash is made, so one refused id stops the batch before any
    // account is changed.
    for (int64_t id : req.Ids)
        if (refusedForSuperUser(id)) return errorMsg(kSuperUserRefused);
    // Hashed once for the whole batch: every account in it receives the same stored hash.
    auto hash = password::Generate(req.Password);
    if (!hash) return errorMsg(hash.message());
    // On success the service gives back the account names, which the log entry lists. A failure
    // has no names to show, so its entry uses a fixed text.
    auto names = api.userService->BatchResetPwd(req.Ids, *hash, GetCurrentUserName());
    if (!names) {
        api.operlog->Log("批量重置用户密码[失败]", kBusinessUpdate, false);
        return errorMsg(names.message());
    }
    api.operlog->Log("批量重置用户账号[" + join(*names, ", ") + "]的密码", kBusinessUpdate, true);
    return success();
}

Answer handleUserAuthRole(SystemAPI& api, const std::string& method, const Segments& rest, const std::string& body) {
    // PUT assigns the roles named in the body. Any other method falls through to the part below,
    // which shows an account together with the roles that can be given to it.
    if (method == "PUT") {
        if (auto refused = requirePerm("system:user:role")) return *refused;
        auto req = decodeLenient<AuthRoleRequest>(body);
        if (refusedForSuperUser(req.UserId)) return errorMsg(kSuperUserRefused);
        if (UserService::GetUserByUserId(req.UserId)->UserId == 0) return errorMsg("用户不存在");
        // The role ids arrive as one text and must be parsed first, since the grant check and the
        // assignment work on the same list.
        const std::vector<int64_t> roleIds = parseIds(req.RoleIds);
        if (auto refused = GrantCheck(*api.roleService).AccountRoles(req.UserId, roleIds)) return *refused;
        Status st = api.userService->AddAuthRole(req.UserId, roleIds);
        return st ? success() : errorMsg(st.message());
    }
    // rest[0] is "authRole" itself, so the user id is the second segment, as in authRole/5.
    if (rest.size() < 2) return errorMsg("ID");
    // Text that is no integer turns into id 0 and is looked up like any other id.
    int64_t id = parseInt(rest[1]).value_or(0);
    auto user = UserService::GetUserByUserId(id);
    std::vector<int64_t> held = heldRoleIds(api, id);
    Json roles = Json::array();
    for (Json role : allRolesJson(api)) {
        int64_t rid = role.value("roleId", int64_t{0});
        if (rid == 1 && id != 1) continue;  // the super administrator role is only offered to user 1
        // Marks the roles the account already has: with held ids 2 and 5, roles 2, 3 and 5 get
        // true, false and true. The held list contains enabled roles only.
        role["flag"] = std::find(held.begin(), held.end(), rid) != held.end();
        roles.push_back(std::move(role));
    }
    Json data = Json::object();
    data["user"] = ToJson(user.value_or(UserDetailResponse{}));
    data["roles"] = std::move(roles);
    return successData(data);
}

// ---- profile, passwords and pictures -----------------------------------------

Answer handleUserProfile(SystemAPI& api, const std::string& method, const Segments& rest, const std::string& body) {
    // Has to come before the general PUT branch below, which would otherwise take a password
    // change for an edit of the profile.
    if (method == "PUT" && rest.size() >= 2 && rest[1] == "updatePwd") {
        auto req = decodeLenient<UpdatePwdRequest>(body);
        // The account comes from the session, never from the body, so a caller can change only
        // their own password here.
        auto user = UserService::GetUserByUserId(GetCurrentUserId());
        if (user->UserId == 0) return errorMsg("用户不存在");
        // The stored hash goes first and the typed password second. A wrong old password ends the
        // request before the new one is hashed.
        if (!password::Verify(user->Password, req.OldPassword)) return errorMsg("旧密码输入错误");
        auto hash = password::Generate(req.NewPassword);
        if (!hash) return errorMsg(hash.message());
        SaveUser u;
        u.UserId = user->UserId;
        u.Password = *hash;
        Status st = api.userService->UpdateUser(u);
        return st ? success() : errorMsg(st.message());
    }
    // Edits the caller's own profile. Only nickname, e-mail, phone and sex are copied over, so
    // login name, status and password can't be changed by adding them to the body.
    if (method == "PUT") {
        auto req = decodeLenient<UpdateProfileRequest>(body);
        int64_t id = GetCurrentUserId();
        if (id == 0) return errorCode(401, "");
        Status fits = CheckCellText({{"用户昵称", req.NickName}, {"用户邮箱", req.Email}, {"手机号码", req.Phonenumber}});
        if (!fits) return errorMsg(fits.message());
        SaveUser u;
        u.UserId = id;
        u.NickName = req.NickName;
        u.Email = req.Email;
        u.Phonenumber = req.Phonenumber;
        u.Sex = req.Sex;
        Status st = api.userService->UpdateUser(u);
        return st ? success() : errorMsg(st.message());
    }
    int64_t id = GetCurrentUserId();
    if (id == 0) return errorCode(401, "");
    auto user = UserService::GetUserByUserId(id);
    // The names are joined with a bare comma into one text, "A,B" for two roles; a user without
    // roles gets an empty text.
    std::vector<std::string> names = api.roleService->GetRoleNamesByUserId(id);
    return Response::NewSuccess()
        .SetData(ToJson(user.value_or(UserDetailResponse{})))
        .Set("roleGroup", join(names, ","))
        .ToMap();
}

// Works like the password change in the profile, but on the account named in the body. The old
// password of that account is still required, and the change is stamped with the editor's name and
// logged.
Answer handleUserEditPwdById(SystemAPI& api, const std::string& body) {
    auto req = decodeLenient<UpdatePwdRequest>(body);
    if (refusedForSuperUser(req.UserId)) return errorMsg(kSuperUserRefused);
    auto user = UserService::GetUserByUserId(req.UserId);
    if (user->UserId == 0) return errorMsg("用户不存在");
    if (!password::Verify(user->Password, req.OldPassword)) return errorMsg("旧密码输入错误");
    auto hash = password::Generate(req.NewPassword);
    if (!hash) return errorMsg(hash.message());
    SaveUser u;
    u.UserId = req.UserId;
    u.Password = *hash;
    u.UpdateBy = GetCurrentUserName();
    Status st = api.userService->UpdateUser(u);
    api.operlog->Log("用户[" + user->UserName + "]修改密码", kBusinessUpdate, st.ok());
    return st ? success() : errorMsg(st.message());
}

// Decodes an upload and stores it in the avatar folder as prefix + the sent
// file's plain name; answers the failure, if any.
std::optional<Answer> storeAvatar(const std::string& fileData, const std::string& fileName,
                                  const std::string& prefix, std::string& storedName) {
    // Tested on the name as sent, before the content is decoded, so a refused name costs no
    // decoding and creates no folder.
    if (HasControlCharacter(fileName)) return errorMsg("非法的文件名");
    auto bytes = DecodeBase64(fileData);
    if (!bytes) return errorMsg("文件解码失败: " + bytes.message());
    // The folder must exist before the file is written. A path refusal keeps its own text, while
    // other failures get a prefix that says what went wrong.
    if (Status made = EnsureStoredFolder(ExeDir(), kAvatarFolder); !made)
        return errorMsg(IsIllegalPath(made.error()) ? made.message() : "创建目录失败: " + made.message());
    std::string name = PlainFileName(fileName);
    // A name that is empty after stripping is replaced by the current time in milliseconds plus
    // ".png".
    if (name.empty()) name = std::to_string(ClockNowMillis()) + ".png";
    // With prefix "1700000000000_" and file "a.png" this gives "1700000000000_a.png". It is set
    // before the write, so callers may use it only when no failure comes back.
    storedName = prefix + name;
    if (Status st = WriteStoredFile(ExeDir(), kAvatarFolder, storedName, *bytes); !st)
        return errorMsg("保存头像失败: " + st.message());
    return std::nullopt;
}

// Builds the same reference that handleUserAvatar saves in the account: the fixed prefix followed
// by the stored file name.
Answer imgUrlAnswer(const std::string& storedName) {
    Json data = Json::object();
    data["imgUrl"] = std::string(kAvatarRefPrefix) + storedName;
    return Response::NewSuccess().SetMsg("操作成功").SetData(data).ToMap();
}

Answer handleUserAvatar(SystemAPI& api, const std::string& body) {
    auto req = decodeLenient<UploadFileRequest>(body);
    if (req.FileData.empty()) return errorMsg("上传文件不能为空");
    // The session supplies both the id to update and the user name that the file name starts with.
    auto current = GetCurrentUser();
    if (!current || current->UserId == 0) return errorCode(401, "");
    std::string stored;
    // The file is stored before the account is touched, so the account never refers to a picture
    // that failed to be written.
    if (auto failed = storeAvatar(req.FileData, req.FileName, AvatarNamePrefix(current->UserName) + "_", stored))
        return *failed;
    // Only the picture column: a rename of the account since login stays.
    Status st = api.userService->UpdateUserAvatar(current->UserId, std::string(kAvatarRefPrefix) + stored);
    if (!st) return errorMsg("更新头像失败: " + st.message());
    return imgUrlAnswer(stored);
}

// Stores a picture without changing any account; the caller receives the reference and can send it
// along later, for instance as the avatar of a create or update. The time prefix keeps uploads of
// the same file name at different milliseconds apart.
Answer handleUploadAvatar(const std::string& body) {
    auto req = decodeLenient<UploadFileRequest>(body);
    if (req.FileData.empty()) return errorMsg("上传文件不能为空");
    std::string stored;
    if (auto failed = storeAvatar(req.FileData, req.FileName, std::to_string(ClockNowMillis()) + "_", stored))
        return *failed;
    return imgUrlAnswer(stored);
}

Answer handleUserDeleteAvatar(SystemAPI& api, const std::string& body) {
    auto req = decodeLenient<UserIdRequest>(body);
    if (refusedForSuperUser(req.UserId)) return errorMsg(kSuperUserRefused);
    api.userService->CleanUserAvatar(req.UserId).ok();
    return success();
}

Answer handleUserGetAvatar(const std::string& body) {
    auto req = decodeLenient<AvatarPathRequest>(body);
    if (req.Path.empty()) return errorMsg("图片路径不能为空");
    // Turns the sent path into one relative to the program's folder, or refuses it; the raw path
    // is never used to read a file.
    auto rel = servedRelativePath(req.Path);
    if (!rel) return errorMsg(rel.message());
    auto bytes = ReadStoredFile(ExeDir(), *rel);
    if (!bytes) {
        // A missing file is no error for the client: it gets a success with empty data. Only
        // illegal paths and failed reads answer with an error.
        if (bytes.IsNotFound()) return Response::NewSuccess().SetMsg("文件不存在").SetData("").ToMap();
        if (IsIllegalPath(bytes.error())) return errorMsg(kIllegalPath);
        return errorMsg("读取图片失败: " + bytes.message());
    }
    // Base64 needs four characters for three bytes, so a 3 MB picture becomes 4 MB of text.
    Json data = EncodeBase64(*bytes);
    bytes = std::string();  // the file's bytes are not kept beside their text
    return Response::NewSuccess().SetMsg("操作成功").SetData(std::move(data)).ToMap();
}

// ---- workbook export and import ----------------------------------------------

struct TemplateFlag {
    // The only field of a record made for one purpose: to learn whether a template is wanted
    // without decoding the full list request.
    bool IsTemplate = false;
    static const RecordDef& Def() {
        static const RecordDef def = RecordBuilder<TemplateFlag>("").REC_FIELD(TemplateFlag, IsTemplate).build();
        return def;
    }
};

// Turns the record's field list into header tags: caption "X" with width 20 becomes
// "name=X,width=20". Fields without a caption get no column, a width of 0 is left out, and a
// fractional width such as 12.5 is cut to 12.
std::vector<ExportFieldTag> exportTags() {
    std::vector<ExportFieldTag> tags;
    for (const auto& f : UserExportResponse::Def().fields) {
        if (f.caption.empty()) continue;
        std::string tag = "name=" + f.caption;
        if (f.width > 0) tag += ",width=" + std::to_string(static_cast<int>(f.width));
        tags.push_back({f.name, tag});
    }
    return tags;
}

// The cells are keyed by the same field names that exportTags puts in the header tags, which is
// what ties a value to its column. Fields without a caption are written as well.
Json exportRow(const UserExportResponse& r) {
    Json row = Json::object();
    for (const auto& f : UserExportResponse::Def().fields) row[f.name] = f.toJson(&r);
    return row;
}

// Shared by the template and the real export, which differ only in options and rows. The finished
// workbook travels as Base64 text inside the JSON answer.
Answer workbookAnswer(ExportOptions options, std::vector<Json> rows) {
    ExcelExporter exporter = NewExcelExporter("user_" + std::to_string(ClockNowMillis()), std::move(rows));
    exporter.SetOptions(std::move(options));
    exporter.SheetName = "Sheet1";
    exporter.SetHeadersFromExportTags(exportTags());
    auto bytes = exporter.ExportToBytes();
    if (!bytes) return errorMsg("导出失败: " + bytes.message());
    return Response::NewSuccess().SetMsg("操作成功").SetData(EncodeBase64(*bytes)).ToMap();
}

Answer handleUserExport(SystemAPI& api, const std::string& body) {
    // Only the template flag is read before the check: the template is unguarded.
    if (decodeLenient<TemplateFlag>(body).IsTemplate) {
        ExportOptions o = ExportOptions::Standard();
        // These four have no place in a sheet to be imported: the import reads none of them and
        // sets the status itself.
        o.ExcludeFields = {"UserId", "Status", "LoginDate", "CreateTime"};
        // Red marks the two columns the import insists on, both in the header and in every row
        // that is not blank.
        o.RedFontFields = {"UserName", "NickName"};
        UserExportResponse first;
        first.UserName = "test1";
        first.NickName = "测试用户1";
        first.Sex = "男";
        first.Phonenumber = "13800138000";
        first.Email = "test1@example.com";
        first.Remark = "示例数据";
        UserExportResponse second;
        second.UserName = "test2";
        second.NickName = "测试用户2";
        return workbookAnswer(o, {exportRow(first), exportRow(second)});
    }
    if (auto refused = requirePerm("system:user:export")) return *refused;
    auto req = decodeLenient<UserListRequest>(body);
    // The list route passes true here. Only the selection "all" turns it off; any other value
    // exports the rows the list would return for the same request.
    auto users = api.userService->GetUserList(req, req.Selections != "all");
    std::vector<Json> rows;
    if (users) {
        for (const auto& u : users->rows) {
            UserExportResponse r;
            r.UserId = u.UserId;
            r.UserName = u.UserName;
            r.NickName = u.NickName;
            // Code "0" is male and "1" is female, the same codes the import writes; anything else
            // leaves the cell empty.
            r.Sex = u.Sex == "0" ? "男" : u.Sex == "1" ? "女" : "";
            r.Phonenumber = u.Phonenumber;
            r.Email = u.Email;
            // Only "1" is shown as disabled; every other value, an empty one included, is shown as
            // normal.
            r.Status = u.Status == "1" ? "停用" : "正常";
            r.Remark = u.Remark;
            r.LoginDate = u.LoginDate.Text();
            r.CreateTime = u.CreateTime.Text();
            rows.push_back(exportRow(r));
        }
    }
    return workbookAnswer(ExportOptions::Standard(), std::move(rows));
}

// Runs in stages: save the upload to a work file, find the columns, copy the rows that hold
// something, hash the initial password, then let the service call back to validate and insert. All
// row errors are collected, so the user sees them in one answer.
Answer handleUserImportData(SystemAPI& api, const std::string& body) {
    if (auto refused = requirePerm("system:user:import")) return *refused;
    auto req = decodeLenient<UploadFileRequest>(body);
    if (req.FileData.empty()) return errorMsg("上传文件不能为空");
    auto bytes = DecodeBase64(req.FileData);
    if (!bytes) return errorMsg("文件解码失败: " + bytes.message());
    if (HasControlCharacter(req.FileName)) return errorMsg("非法的文件名");
    std::string sentName = "_" + PlainFileName(req.FileName);
    // Limits the name part of the work file to 128 bytes, the leading underscore included.
    if (sentName.size() > 128) sentName.resize(128);
    // The reader opens a workbook by path, so the upload has to be on disk. The reader is then
    // kept inside the work file object, and both stay alive until the handler returns.
    auto work = ImportWorkFile::Create("user_import_", sentName, *bytes);
    if (!work) return errorMsg("创建临时文件失败: " + work.message());
    auto opened = XlsxReader::Open((*work)->path());
    if (!opened) return errorMsg("打开Excel文件失败: " + opened.message());
    (*work)->reader.emplace(std::move(*opened));
    auto sheet = (*work)->reader->Rows();
    if (!sheet) return errorMsg("读取Excel行数据失败: " + sheet.message());
    const XlsxRows& rows = *sheet;
    // The first row is the header, so fewer than two rows means there is nothing to import.
    if (rows.size() < 2) return errorMsg("Excel文件没有数据！");

    // Maps a caption to its column index, which lets the columns stand in any order; captions that
    // are not known are ignored. With the nickname in the first column and the account in the
    // third, the indexes are 0 and 2.
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < rows[0].size(); ++i) {
        std::string caption = trimSpace(rows[0][i]);
        for (const char* known : {"用户账号", "用户昵称", "性别", "用户邮箱", "手机号码"})
            if (caption == known) column[known] = i;  // a later column of the same caption wins
    }
    // Only the account and nickname columns are required. Without one of the others, its cells are
    // read as empty.
    if (!column.count("用户账号")) return errorMsg("Excel表头中未找到 “用户账号” 列");
    if (!column.count("用户昵称")) return errorMsg("Excel表头中未找到 “用户昵称” 列");

    // The rows that hold anything, with the cells the import reads.
    struct Candidate {
        // The row number as the sheet shows it, counted from 1, for use in the error texts.
        size_t rowNo;
        std::string account, nick, sex, email, phone;
    };
    std::vector<Candidate> candidates;
    std::vector<std::string> accounts;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto& cells = rows[i];
        // A row of blanks is skipped without an error but still counts in the numbering, so later
        // errors point at the right row.
        bool blank = true;
        for (const auto& c : cells) blank = blank && trimSpace(c).empty();
        if (blank) continue;
        auto cell = [&](const char* caption) -> std::string {
            auto it = column.find(caption);
            // Covers an optional column that is missing and a row that ends before the column.
            if (it == column.end() || it->second >= cells.size()) return "";
            return trimSpace(cells[it->second]);
        };
        // i + 1 because rows[0] is sheet row 1. The sex is lower-cased here so that "Male" and
        // "male" compare equal later.
        Candidate c{i + 1, cell("用户账号"), cell("用户昵称"), toLowerAscii(cell("性别")), cell("用户邮箱"), cell("手机号码")};
        // Rows lacking an account or a nickname are bound to be rejected, so their names are not
        // sent to the service for lookup.
        if (!c.account.empty() && !c.nick.empty()) accounts.push_back(c.account);
        candidates.push_back(std::move(c));
    }
    // Frees the cell texts once the candidates hold their own copies. The name rows refers to this
    // same data and must not be read below this point.
    sheet->clear();

    // Every account of one import gets the same known initial password, so
    // one hash serves them all.
    std::string hash;
    // Without a usable account the hash is skipped, yet the service is still called so that the
    // callback can report what is wrong with each row.
    if (!accounts.empty()) {
        auto made = password::Generate(AppConfig().Velmor.ImportUserPassword);
        if (!made) {
            api.operlog->Log("批量导入用户资料[导入失败]", kBusinessImport, false);
            return errorMsg("导入失败：" + made.message());
        }
        hash = std::move(*made);
    }

    const std::string creator = GetCurrentUserName();
    ImportErrors errors;
    // Remembers whether any row passed the checks, which the returned count can't tell once the
    // list has been emptied because of errors.
    bool accepted = false;
    // The callback receives the accounts that already exist and returns the users to insert. It
    // fills errors and accepted by reference, so both are meaningful only after this call.
    auto count = api.userService->ImportUsers(accounts, [&](const std::unordered_set<std::string>& stored) {
        std::vector<SaveUser> users;
        std::map<std::string, size_t> acceptedAt;  // account → its sheet row
        for (const auto& c : candidates) {
            const std::string n = std::to_string(c.rowNo);
            // Each failed check moves on to the next row, so a row adds at most one error, that of
            // the first check it fails.
            if (c.account.empty()) {
                errors.Add("第 " + n + " 行的用户账号为空！");
                continue;
            }
            if (c.nick.empty()) {
                errors.Add("第 " + n + " 行的用户昵称为空！");
                continue;
            }
            // Picks the first field that is too long, in this order; null means that all four fit.
            const char* tooLong = !FitsInCell(c.account) ? "用户账号"
                                  : !FitsInCell(c.nick)  ? "用户昵称"
                                  : !FitsInCell(c.email) ? "用户邮箱"
                                  : !FitsInCell(c.phone) ? "手机号码"
                                                         : nullptr;
            if (tooLong) {
                errors.Add("第 " + n + " 行的" + tooLong + "超过" + std::to_string(kMaxCellChars) + "个字符！");
                continue;
            }
            if (stored.count(c.account)) {
                errors.Add("第 " + n + " 行的用户账号 " + c.account + " 已存在！");
                continue;
            }
            // Only rows that passed every check are remembered. If rows 3 and 7 both say "tom",
            // row 7 is reported as repeating row 3; had row 3 been rejected, row 7 would be
            // accepted.
            if (auto seen = acceptedAt.find(c.account); seen != acceptedAt.end()) {
                errors.Add("第 " + n + " 行的用户账号 " + c.account + " 与第 " + std::to_string(seen->second) +
                           " 行重复！");
                continue;
            }
            acceptedAt[c.account] = c.rowNo;
            SaveUser u;
            u.UserName = c.account;
            u.NickName = c.nick;
            // A value outside these lists is no error; Sex then keeps its default.
            if (c.sex == "m" || c.sex == "male" || c.sex == "男" || c.sex == "男性") u.Sex = "0";
            else if (c.sex == "f" || c.sex == "female" || c.sex == "女" || c.sex == "女性") u.Sex = "1";
            u.Email = c.email;
            u.Phonenumber = c.phone;
            u.Password = hash;
            u.Status = "0";
            u.CreateBy = creator;
            users.push_back(std::move(u));
        }
        // Has to be noted before the next line may empty the list.
        accepted = !users.empty();
        // All or nothing: a single bad row among a hundred leaves no user to insert.
        if (!errors.Empty()) users.clear();
        return users;
    });

    // Tested first, because the list emptied for errors would otherwise look like an import of
    // zero users.
    if (!errors.Empty()) {
        api.operlog->Log("批量导入用户资料[数据校验失败]", kBusinessImport, false);
        return errorMsg("导入失败，共 " + std::to_string(errors.Count()) + " 条数据错误：<br/>" + errors.Joined());
    }
    // With no row errors, this is reached only when every data row was blank. Testing count as
    // well leaves a failure of the service itself to the next branch, even if the callback never
    // ran.
    if (count && !accepted) {
        api.operlog->Log("批量导入用户资料[没有有效数据]", kBusinessImport, false);
        return errorMsg("没有有效数据需要导入！");
    }
    if (!count) {
        api.operlog->Log("批量导入用户资料[导入失败]", kBusinessImport, false);
        return errorMsg("导入失败：" + count.message());
    }
    api.operlog->Log("批量导入用户资料[共" + std::to_string(*count) + "条数据]", kBusinessImport, true);
    return successMsg("导入成功，共 " + std::to_string(*count) + " 条数据");
}

}  // namespace

// Routes with a fixed permission are checked here before their handler runs. The export, import
// and role routes hold their checks themselves, because these depend on the request or sit at the
// handler's start.
Answer SystemAPI::handleUser(const std::string& method, const Segments& rest, const std::string& body) {
    // A named sub-route wins over the method.
    if (!rest.empty()) {
        // Matched by exact spelling and for every method. A segment without a match, such as "12",
        // falls through to the method branches, where it serves as an id.
        const std::string& sub = rest[0];
        if (sub == "list") return handleUserList(*this, body);
        if (sub == "export") return handleUserExport(*this, body);
        if (sub == "importData") return handleUserImportData(*this, body);
        if (sub == "profile") return handleUserProfile(*this, method, rest, body);
        if (sub == "authRole") return handleUserAuthRole(*this, method, rest, body);
        if (sub == "resetPwd") {
            if (auto refused = requirePerm("system:user:resetPwd")) return *refused;
            return handleUserResetPwd(*this, body);
        }
        if (sub == "resetPwdBatchByIds") {
            if (auto refused = requirePerm("system:user:resetPwd")) return *refused;
            return handleUserResetPwdBatch(*this, body);
        }
        if (sub == "changeStatus") {
            if (auto refused = requirePerm("system:user:edit")) return *refused;
            return handleUserChangeStatus(*this, body);
        }
        if (sub == "editUserPwdById") {
            if (auto refused = requirePerm("system:user:resetPwd")) return *refused;
            return handleUserEditPwdById(*this, body);
        }
        if (sub == "getAvatar") return handleUserGetAvatar(body);
        if (sub == "userAvatar") return handleUserAvatar(*this, body);
        if (sub == "uploadAvatar") return handleUploadAvatar(body);
        if (sub == "deleteUserAvatar") return handleUserDeleteAvatar(*this, body);
    }
    if (method == "POST") {
        if (auto refused = requirePerm("system:user:add")) return *refused;
        return handleUserCreate(*this, body);
    }
    if (method == "PUT") {
        if (auto refused = requirePerm("system:user:edit")) return *refused;
        return handleUserUpdate(*this, body);
    }
    if (method == "DELETE") {
        if (auto refused = requirePerm("system:user:remove")) return *refused;
        // The segment may be missing, since the ids of a delete can come in the body alone.
        return handleUserDelete(*this, rest.empty() ? "" : rest[0], body);
    }
    // Every remaining method ends here, with or without an id.
    return handleUserDetail(*this, rest);
}

}  // namespace corvex

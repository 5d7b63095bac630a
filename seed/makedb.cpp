// Makes the shipped database: the program's own migration, then the rows of
// the seed files. Never overwrites a database that is already there.
//   makedb --out PATH --seed DIR
//
// The administrator's initial password is the environment variable
// CORVEX_ADMIN_PASSWORD when it is set and not empty, else a random one. Only
// its bcrypt hash goes into the database; the password itself is written,
// readable by the owner only, to initial-admin-password.txt beside it.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "app/model/baseset/sys_department.h"
#include "app/model/system/baseset.h"
#include "app/model/system/fieldshow.h"
#include "app/model/system/sys_menu.h"
#include "app/model/system/sys_role.h"
#include "app/model/system/sys_user.h"
#include "common/password/password.h"
#include "framework/dal/migrate.h"

namespace corvex::seed {
namespace {

// Run joins this to the parent folder of the output path, so the file lies beside the database
// whatever the database is called.
constexpr const char* kPasswordFileName = "initial-admin-password.txt";
constexpr const char* kPasswordSetting = "CORVEX_ADMIN_PASSWORD";
// readAccounts accepts no other user id and requires this one exactly once, so InsertSeed can put
// the one password hash into every seeded user.
constexpr int64_t kAdminUserId = 1;
// Splits the menu ids into two ranges: menus.yaml gives its menus ids from 1 to 999, and readMenus
// numbers the buttons from 1000 on. The ranges cannot meet, so no check between the two is needed.
constexpr int64_t kFirstButtonId = 1000;
// No 0/O, 1/l/I: the password is read off a screen or a file and typed.
constexpr std::string_view kPasswordAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
// The alphabet has 56 characters, about 5.8 bits each, so 16 of them give about 93 bits.
constexpr size_t kPasswordLength = 16;

// Holds all seed rows in memory. LoadSeed fills it completely before Run creates any file, so a
// refused seed leaves nothing on disk; InsertSeed then writes it out.
struct Seed {
    std::vector<SysUser> users;
    std::vector<SysUserRole> userRoles;
    std::vector<SysRole> roles;
    std::map<int64_t, std::set<int64_t>> roleExclusions;  // role → menus it is not granted
    std::vector<SysMenu> menus;
    BaseSet baseset;
    std::vector<SysDepartment> departments;
    std::vector<FieldshowSet> columns;
};

// ---- reading YAML into records -----------------------------------------------

std::string describe(const YAML::Node& node) {
    // The parser counts lines from 0, an editor from 1. A node without a position has a null mark
    // and gets the vaguer wording.
    if (!node.Mark().is_null()) return "line " + std::to_string(node.Mark().line + 1);
    return "an entry";
}

Result<int64_t> toInt(const YAML::Node& node, const std::string& what) {
    if (!node.IsScalar()) return Error(what + ": a whole number is wanted at " + describe(node));
    const std::string& s = node.Scalar();
    int64_t v = 0;
    // Both conditions are needed. For "12px" from_chars succeeds with v = 12 but stops at the "p",
    // so end falls short of the text's end and the value is refused. An empty text or a number too
    // large for 64 bits sets ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return Error(what + ": \"" + s + "\" is no whole number (" + describe(node) + ")");
    return v;
}

// Accepts just these two spellings. Words such as yes, on or True, which YAML readers often take
// for booleans, are refused.
Result<bool> toBool(const YAML::Node& node, const std::string& what) {
    if (node.IsScalar() && node.Scalar() == "true") return true;
    if (node.IsScalar() && node.Scalar() == "false") return false;
    return Error(what + ": true or false is wanted at " + describe(node));
}

// A key with nothing after it is a null node, not a scalar, and is refused here. A quoted empty
// text passes, so callers that need content test for empty themselves.
Result<std::string> toText(const YAML::Node& node, const std::string& what) {
    if (!node.IsScalar()) return Error(what + ": a text is wanted at " + describe(node));
    return node.Scalar();
}

// Fills a record from a YAML map keyed by the record's JSON keys. Unknown keys
// are refused (a misspelt key would otherwise leave a column at its default);
// `extra` names the keys the caller reads itself.
Status bindRecord(const RecordDef& def, void* rec, const YAML::Node& map, const std::string& where,
                  const std::set<std::string>& extra = {}) {
    if (!map.IsMap()) return Status(where + ": a map of keys is wanted at " + describe(map));
    for (const auto& kv : map) {
        const std::string key = kv.first.as<std::string>();
        if (extra.count(key)) continue;
        // A field that has the JSON key but is not stored counts as unknown too, since a value
        // given for it would not reach a column.
        const auto field = std::find_if(def.fields.begin(), def.fields.end(),
                                        [&](const FieldDef& f) { return f.json == key && f.stored(); });
        if (field == def.fields.end()) return Status(where + ": unknown key \"" + key + "\" at " + describe(kv.first));
        const std::string what = where + "." + key;
        Json value;
        // The column's kind, not the look of the YAML value, picks the reader: 007 in a Text
        // column stays the text "007", while in an Int column it becomes 7.
        switch (field->kind) {
            case FieldKind::Int:
            case FieldKind::OptionalInt: {
                auto v = toInt(kv.second, what);
                if (!v) return v.status();
                value = *v;
                break;
            }
            case FieldKind::Bool: {
                auto v = toBool(kv.second, what);
                if (!v) return v.status();
                value = *v;
                break;
            }
            case FieldKind::Text: {
                auto v = toText(kv.second, what);
                if (!v) return v.status();
                value = *v;
                break;
            }
            // Refused instead of guessed at. A seed that needs a column of another kind needs a
            // case of its own here.
            default:
                return Status(what + ": this column is not written by the seed");
        }
        // fromJson may still reject a value of the right kind; its message gets the record and key
        // in front so that the place in the seed can be found.
        Status st = field->fromJson(rec, value);
        if (!st.ok()) return Status(what + ": " + st.message());
    }
    return {};
}

// For maps that are read key by key rather than through bindRecord. Call it before the lookups: a
// lookup simply finds nothing under a misspelt optional key, and the mistake would pass unnoticed.
// It does not check that required keys are present; the callers do that.
Status checkKeys(const YAML::Node& map, const std::set<std::string>& allowed, const std::string& where) {
    if (!map.IsMap()) return Status(where + ": a map of keys is wanted at " + describe(map));
    for (const auto& kv : map) {
        const std::string key = kv.first.as<std::string>();
        if (!allowed.count(key)) return Status(where + ": unknown key \"" + key + "\" at " + describe(kv.first));
    }
    return {};
}

Result<YAML::Node> loadFile(const std::string& dir, const std::string& name) {
    const std::string path = dir + "/" + name;
    // A missing file and a syntax error both arrive as exceptions and become an ordinary error
    // here. Exceptions raised later, while nodes are being read, are caught in LoadSeed.
    try {
        return YAML::LoadFile(path);
    } catch (const YAML::Exception& e) {
        return Error(path + ": " + e.what());
    }
}

Result<YAML::Node> sequenceOf(const YAML::Node& root, const std::string& key, const std::string& file) {
    YAML::Node seq = root[key];
    // The order of the tests matters: a missing key gives an invalid node, and asking such a node
    // for its type throws.
    if (!seq || !seq.IsSequence()) return Error(file + ": a list \"" + key + "\" is wanted");
    return seq;
}

// ---- menus ---------------------------------------------------------------------

SysMenu routeMenu(int64_t id, int64_t parentId, int64_t order) {
    // Sets what directories and screens have in common. readEntry adds the name, path, icon,
    // component and type.
    SysMenu m;
    m.MenuId = id;
    m.ParentId = parentId;
    m.OrderNum = order;
    // Written out, never left NULL: a NULL is_frame reads as 0, an outside link.
    m.IsFrame = 1;
    m.IsCache = 0;
    m.Visible = "0";
    m.Status = "0";
    return m;
}

// Walks the menu tree by mutual recursion: readList calls readEntry for each item, and readEntry
// calls readList for its children. One reader serves the whole tree, so ids and perms catch
// duplicates across branches, not just among siblings.
struct MenuReader {
    std::vector<SysMenu> routes;   // directories and screens
    std::vector<SysMenu> buttons;  // ids given after the walk
    std::set<int64_t> ids;
    std::set<std::string> perms;

    Status readList(const YAML::Node& list, int64_t parentId) {
        if (!list.IsSequence()) return Status("menus.yaml: a list of menus is wanted at " + describe(list));
        // Starts again for each list, so OrderNum is the place among siblings: the first child of
        // every directory gets 1.
        int64_t order = 0;
        for (const auto& entry : list) {
            Status st = readEntry(entry, parentId, ++order);
            if (!st.ok()) return st;
        }
        return {};
    }

    Status readEntry(const YAML::Node& e, int64_t parentId, int64_t order) {
        Status st = checkKeys(e, {"id", "name", "path", "component", "icon", "children", "buttons"}, "menus.yaml");
        if (!st.ok()) return st;
        if (!e["id"]) return Status("menus.yaml: a menu without id at " + describe(e));
        auto id = toInt(e["id"], "menus.yaml id");
        if (!id) return id.status();
        // The upper bound is exclusive: 999 is accepted, while 1000 would collide with the first
        // button.
        if (*id <= 0 || *id >= kFirstButtonId)
            return Status("menus.yaml: menu id " + std::to_string(*id) + " is outside 1…" +
                          std::to_string(kFirstButtonId - 1) + " (the ids from " + std::to_string(kFirstButtonId) +
                          " on are the buttons')");
        if (!ids.insert(*id).second) return Status("menus.yaml: menu id " + std::to_string(*id) + " twice");
        const std::string where = "menus.yaml menu " + std::to_string(*id);
        SysMenu m = routeMenu(*id, parentId, order);
        // Pairs each required key with the member it fills, so the three share the same checks for
        // missing, non-text and empty values.
        for (auto [key, target] : {std::pair{"name", &m.MenuName}, std::pair{"path", &m.Path},
                                   std::pair{"icon", &m.Icon}}) {
            if (!e[key]) return Status(where + ": no " + key);
            auto v = toText(e[key], where + " " + key);
            if (!v) return v.status();
            if (v->empty()) return Status(where + ": empty " + key);
            *target = *v;
        }
        // The presence of a component is what makes an entry a screen, type "C"; without one it is
        // a directory, type "M". The checks below keep the two apart: only directories may have
        // children and only screens may have buttons.
        const bool screen = static_cast<bool>(e["component"]);
        if (screen) {
            auto v = toText(e["component"], where + " component");
            if (!v) return v.status();
            if (v->empty()) return Status(where + ": empty component");
            m.Component = *v;
            if (e["children"]) return Status(where + ": a screen has buttons, not children");
        } else if (e["buttons"]) {
            return Status(where + ": a directory has children, not buttons");
        }
        m.MenuType = screen ? "C" : "M";
        // Stored before the children are read, so a parent precedes its descendants in routes. m
        // must be complete by now, because the vector keeps a copy.
        routes.push_back(m);
        if (e["children"]) {
            st = readList(e["children"], *id);
            if (!st.ok()) return st;
        }
        if (e["buttons"]) {
            if (!e["buttons"].IsSequence()) return Status(where + ": buttons are a list");
            // Buttons are counted separately for each screen, starting at 1, just as readList
            // counts menus.
            int64_t place = 0;
            for (const auto& b : e["buttons"]) {
                if (!b.IsSequence() || b.size() != 2)
                    return Status(where + ": a button is [name, permission string] at " + describe(b));
                auto name = toText(b[0], where + " button name");
                if (!name) return name.status();
                auto perm = toText(b[1], where + " button permission");
                if (!perm) return perm.status();
                if (name->empty() || perm->empty()) return Status(where + ": a button needs a name and a permission");
                // A permission string may appear once in the whole tree, even under different
                // screens.
                if (!perms.insert(*perm).second) return Status(where + ": permission " + *perm + " twice");
                // MenuId is not set here; readMenus assigns it once the walk is over. The defaults
                // below repeat those of routeMenu, so a change there probably has to be made here
                // as well.
                SysMenu f;
                f.ParentId = *id;
                f.OrderNum = ++place;
                f.MenuName = *name;
                f.MenuType = "F";
                f.Perms = *perm;
                f.Icon = "#";
                f.IsFrame = 1;
                f.IsCache = 0;
                f.Visible = "0";
                f.Status = "0";
                buttons.push_back(f);
            }
        }
        return {};
    }
};

Status readMenus(const std::string& dir, Seed& seed) {
    auto root = loadFile(dir, "menus.yaml");
    if (!root) return root.status();
    auto list = sequenceOf(*root, "menus", "menus.yaml");
    if (!list) return list.status();
    MenuReader reader;
    Status st = reader.readList(*list, 0);
    if (!st.ok()) return st;
    seed.menus = reader.routes;
    int64_t next = kFirstButtonId;
    // Ids follow the order of the walk: with two buttons on the first screen and one on the second
    // they are 1000, 1001 and 1002. A button inserted early in menus.yaml therefore shifts the ids
    // of all later ones, and a button id listed in grantsAllMenusExcept must be adjusted with it.
    for (auto& b : reader.buttons) {
        b.MenuId = next++;
        seed.menus.push_back(b);
    }
    return {};
}

// ---- accounts --------------------------------------------------------------------

Status readAccounts(const std::string& dir, Seed& seed) {
    auto root = loadFile(dir, "accounts.yaml");
    if (!root) return root.status();
    Status st = checkKeys(*root, {"users", "roles", "userRoles"}, "accounts.yaml");
    if (!st.ok()) return st;

    auto users = sequenceOf(*root, "users", "accounts.yaml");
    if (!users) return users.status();
    // Kept, like roleIds below, to check the user–role links. Users and roles must therefore be
    // read before the links.
    std::set<int64_t> userIds;
    for (const auto& u : *users) {
        SysUser user;
        st = bindRecord(SysUser::Def(), &user, u, "accounts.yaml users");
        if (!st.ok()) return st;
        // Only the administrator has a password to ship: the build's own.
        if (user.UserId != kAdminUserId)
            return Status("accounts.yaml: user " + std::to_string(user.UserId) +
                          " has no password; the shipped database holds user 1 alone");
        if (user.UserName.empty()) return Status("accounts.yaml: user 1 has no userName");
        if (!userIds.insert(user.UserId).second) return Status("accounts.yaml: user 1 twice");
        seed.users.push_back(user);
    }
    if (!userIds.count(kAdminUserId)) return Status("accounts.yaml: no user 1");

    auto roles = sequenceOf(*root, "roles", "accounts.yaml");
    if (!roles) return roles.status();
    std::set<int64_t> roleIds;
    for (const auto& r : *roles) {
        SysRole role;
        // grantsAllMenusExcept is no column of the role, so bindRecord is told to pass over it and
        // it is read below.
        st = bindRecord(SysRole::Def(), &role, r, "accounts.yaml roles", {"grantsAllMenusExcept"});
        if (!st.ok()) return st;
        if (role.RoleId <= 0 || role.RoleName.empty()) return Status("accounts.yaml: a role needs roleId and roleName");
        if (!roleIds.insert(role.RoleId).second)
            return Status("accounts.yaml: role " + std::to_string(role.RoleId) + " twice");
        // Required even when nothing is excluded: an empty list grants everything. A forgotten key
        // is thus an error, not a silent full grant.
        const YAML::Node except = r["grantsAllMenusExcept"];
        if (!except || !except.IsSequence())
            return Status("accounts.yaml: role " + std::to_string(role.RoleId) + " needs grantsAllMenusExcept");
        auto& excluded = seed.roleExclusions[role.RoleId];
        for (const auto& id : except) {
            auto v = toInt(id, "accounts.yaml grantsAllMenusExcept");
            if (!v) return v.status();
            // Whether such a menu exists is checked in LoadSeed, after the menus and accounts have
            // both been read.
            excluded.insert(*v);
        }
        seed.roles.push_back(role);
    }

    auto links = sequenceOf(*root, "userRoles", "accounts.yaml");
    if (!links) return links.status();
    for (const auto& l : *links) {
        if (!l.IsSequence() || l.size() != 2) return Status("accounts.yaml: a user–role link is [user id, role id]");
        auto u = toInt(l[0], "accounts.yaml userRoles");
        if (!u) return u.status();
        auto r = toInt(l[1], "accounts.yaml userRoles");
        if (!r) return r.status();
        // Both ends must have been read from this same file, so no link can point to a user or
        // role that the seed does not insert.
        if (!userIds.count(*u) || !roleIds.count(*r))
            return Status("accounts.yaml: the link [" + std::to_string(*u) + ", " + std::to_string(*r) +
                          "] names no seeded user or role");
        seed.userRoles.push_back({*u, *r});
    }
    return {};
}

// ---- settings and departments ------------------------------------------------------

Status readSettings(const std::string& dir, Seed& seed) {
    auto root = loadFile(dir, "settings.yaml");
    if (!root) return root.status();
    Status st = checkKeys(*root, {"baseset", "departments"}, "settings.yaml");
    if (!st.ok()) return st;
    // checkKeys has refused unknown keys but says nothing of absent ones. The departments list is
    // likewise required, though it may be empty.
    if (!(*root)["baseset"]) return Status("settings.yaml: no baseset");
    st = bindRecord(BaseSet::Def(), &seed.baseset, (*root)["baseset"], "settings.yaml baseset");
    if (!st.ok()) return st;
    auto depts = sequenceOf(*root, "departments", "settings.yaml");
    if (!depts) return depts.status();
    for (const auto& d : *depts) {
        SysDepartment dept;
        st = bindRecord(SysDepartment::Def(), &dept, d, "settings.yaml departments");
        if (!st.ok()) return st;
        seed.departments.push_back(dept);
    }
    return {};
}

// ---- column display ------------------------------------------------------------------

constexpr const char* kPersonnelList = "baseinfo";

// captionGiven tells a caption left out, which may be taken from the personnel list, from one
// written down, which has to agree with it. An empty FName alone could not tell the two apart.
struct ColumnEntry {
    FieldshowSet row;
    bool captionGiven = false;
};

Status readColumns(const std::string& dir, Seed& seed) {
    auto root = loadFile(dir, "fieldshow.yaml");
    if (!root) return root.status();
    auto lists = sequenceOf(*root, "lists", "fieldshow.yaml");
    if (!lists) return lists.status();

    // Columns are handled in two passes. The personnel list may stand anywhere in the file, so all
    // lists are collected first and captions are settled afterwards.
    std::vector<std::pair<std::string, std::vector<ColumnEntry>>> read;
    std::set<std::string> listKeys;
    for (const auto& l : *lists) {
        Status st = checkKeys(l, {"list", "columns"}, "fieldshow.yaml");
        if (!st.ok()) return st;
        if (!l["list"] || !l["columns"] || !l["columns"].IsSequence())
            return Status("fieldshow.yaml: each entry has a list key and its columns, at " + describe(l));
        auto key = toText(l["list"], "fieldshow.yaml list");
        if (!key) return key.status();
        if (!listKeys.insert(*key).second) return Status("fieldshow.yaml: list " + *key + " twice");
        const std::string where = "fieldshow.yaml " + *key;
        std::vector<ColumnEntry> columns;
        std::set<std::string> fields;
        for (const auto& c : l["columns"]) {
            st = checkKeys(c, {"field", "caption", "width", "align", "hidden", "fixed"}, where);
            if (!st.ok()) return st;
            // The values set next are the defaults for keys left out: a column with nothing but a
            // field is 100 wide, centred, shown and modifiable.
            ColumnEntry e;
            e.row.TName = *key;
            e.row.FWidth = 100;
            e.row.Align = "center";
            e.row.IsShow = true;
            e.row.IsModify = true;
            if (!c["field"]) return Status(where + ": a column without field at " + describe(c));
            auto field = toText(c["field"], where + " field");
            if (!field) return field.status();
            if (field->empty() || !fields.insert(*field).second)
                return Status(where + ": field \"" + *field + "\" empty or twice");
            e.row.FieldName = *field;
            if (c["caption"]) {
                auto v = toText(c["caption"], where + " caption");
                if (!v) return v.status();
                e.row.FName = *v;
                e.captionGiven = true;
            }
            if (c["width"]) {
                auto v = toInt(c["width"], where + " width");
                if (!v) return v.status();
                if (*v <= 0) return Status(where + ": width of " + *field + " is not positive");
                e.row.FWidth = *v;
            }
            if (c["align"]) {
                auto v = toText(c["align"], where + " align");
                if (!v) return v.status();
                if (*v != "center" && *v != "left" && *v != "right")
                    return Status(where + ": align of " + *field + " is center, left or right");
                e.row.Align = *v;
            }
            if (c["hidden"]) {
                auto v = toBool(c["hidden"], where + " hidden");
                if (!v) return v.status();
                // The file names the exceptions and the record stores the opposite: hidden: true
                // gives IsShow = false, and in the same way fixed: true gives IsModify = false.
                e.row.IsShow = !*v;
            }
            if (c["fixed"]) {
                auto v = toBool(c["fixed"], where + " fixed");
                if (!v) return v.status();
                e.row.IsModify = !*v;
            }
            columns.push_back(std::move(e));
        }
        read.emplace_back(*key, std::move(columns));
    }

    // The personnel list's captions reach every list that shows the same field.
    const auto personnel = std::find_if(read.begin(), read.end(), [](const auto& l) { return l.first == kPersonnelList; });
    if (personnel == read.end()) return Status(std::string("fieldshow.yaml: no list ") + kPersonnelList);
    std::map<std::string, FieldshowSet> shared;
    for (const auto& e : personnel->second) {
        // This list is the source of the shared captions and has nowhere to take a missing one
        // from, so each of its columns must bring its own.
        if (!e.captionGiven || e.row.FName.empty())
            return Status(std::string("fieldshow.yaml ") + kPersonnelList + ": " + e.row.FieldName + " has no caption");
        shared[e.row.FieldName] = e.row;
    }

    for (auto& [key, columns] : read) {
        const std::string where = "fieldshow.yaml " + key;
        std::set<std::string> captions;
        int64_t index = 0;
        bool anyShown = false;
        for (auto& e : columns) {
            auto s = shared.find(e.row.FieldName);
            // Another list may leave out the caption of a shared field or repeat it exactly; a
            // different one is refused. IsModify is taken over too, so a fixed key in this list
            // has no effect on a shared field. Width, alignment and visibility stay the list's
            // own.
            if (key != kPersonnelList && s != shared.end()) {
                if (e.captionGiven && e.row.FName != s->second.FName)
                    return Status(where + ": " + e.row.FieldName + " is captioned \"" + s->second.FName + "\" in " +
                                  kPersonnelList + ", not \"" + e.row.FName + "\"");
                e.row.FName = s->second.FName;
                e.row.IsModify = s->second.IsModify;
            } else if (e.row.FName.empty()) {
                return Status(where + ": " + e.row.FieldName + " has no caption");
            }
            // Captions are the import's header map: one caption, one column.
            if (!captions.insert(e.row.FName).second)
                return Status(where + ": caption \"" + e.row.FName + "\" twice");
            // Numbers the columns from 1 in file order, separately for each list. Hidden columns
            // take a number as well.
            e.row.IndexId = ++index;
            e.row.OldName = e.row.FName;
            anyShown = anyShown || e.row.IsShow;
            seed.columns.push_back(e.row);
        }
        // Also refuses a list without any columns, because the loop then never sets anyShown.
        if (!anyShown) return Status(where + ": no column is shown");
    }
    return {};
}

Result<Seed> LoadSeed(const std::string& dir) {
    Seed seed;
    try {
        // Each reader fills its own members of seed and depends on no other reader. Their order
        // decides only which error is reported first.
        for (auto read : {readMenus, readAccounts, readSettings, readColumns}) {
            Status st = read(dir, seed);
            if (!st.ok()) return st.error();
        }
    } catch (const YAML::Exception& e) {
        return Error(std::string("seed: ") + e.what());
    }
    // Built from seed.menus after the buttons were numbered, so a role may exclude a button by its
    // id as well as a menu.
    std::set<int64_t> menuIds;
    for (const auto& m : seed.menus) menuIds.insert(m.MenuId);
    for (const auto& [role, excluded] : seed.roleExclusions)
        for (int64_t id : excluded)
            if (!menuIds.count(id))
                return Error("accounts.yaml: role " + std::to_string(role) + " excludes menu " + std::to_string(id) +
                             ", which menus.yaml does not hold");
    return seed;
}

// ---- writing -----------------------------------------------------------------------------

Status InsertSeed(Database& db, Seed& seed, const std::string& adminHash) {
    // The first failed insert ends the lambda and hands its status to Transaction. Run then
    // deletes the work file, so a partly filled database is never put in place.
    return db.Transaction([&](Database& tx) -> Status {
        for (auto& u : seed.users) {
            u.Password = adminHash;
            if (Status st = tx.insertRecord(SysUser::Def(), &u); !st.ok()) return st;
        }
        for (auto& link : seed.userRoles)
            if (Status st = tx.insertRecord(SysUserRole::Def(), &link); !st.ok()) return st;
        for (auto& r : seed.roles) {
            if (Status st = tx.insertRecord(SysRole::Def(), &r); !st.ok()) return st;
            const auto& excluded = seed.roleExclusions[r.RoleId];
            // Grants are written as one row per menu or button: with 30 entries and 2 excluded, a
            // role gets 28 rows. Each entry is tested by itself, so excluding a directory does not
            // exclude what lies below it.
            for (const auto& m : seed.menus) {
                if (excluded.count(m.MenuId)) continue;
                SysRoleMenu grant{r.RoleId, m.MenuId};
                if (Status st = tx.insertRecord(SysRoleMenu::Def(), &grant); !st.ok()) return st;
            }
        }
        for (auto& m : seed.menus)
            if (Status st = tx.insertRecord(SysMenu::Def(), &m); !st.ok()) return st;
        if (Status st = tx.insertRecord(BaseSet::Def(), &seed.baseset); !st.ok()) return st;
        for (auto& d : seed.departments)
            if (Status st = tx.insertRecord(SysDepartment::Def(), &d); !st.ok()) return st;
        for (auto& c : seed.columns)
            if (Status st = tx.insertRecord(FieldshowSet::Def(), &c); !st.ok()) return st;
        return {};
    });
}

struct InitialPassword {
    std::string text;
    // Decides what Run prints at the end: a random password is shown, one taken from the
    // environment is not.
    bool fromSetting = false;
};

Result<InitialPassword> ChooseInitialPassword() {
    const char* given = std::getenv(kPasswordSetting);
    if (given && *given) {
        std::string text = given;
        // The password file holds the password and one line end. A break inside the password would
        // leave the reader unable to tell where it stops.
        if (text.find_first_of("\r\n") != std::string::npos)
            return Error(std::string(kPasswordSetting) + " holds a line break");
        return InitialPassword{text, true};
    }
    // A result of 1 means the library was already initialised, which is fine; only a negative one
    // is a failure.
    if (sodium_init() < 0) return Error("libsodium cannot be initialised");
    std::string text;
    // randombytes_uniform gives each character the same chance. A random byte modulo 56 would not:
    // 256 is 4 × 56 + 32, so the first 32 characters would come up more often.
    for (size_t i = 0; i < kPasswordLength; ++i)
        text += kPasswordAlphabet[randombytes_uniform(static_cast<uint32_t>(kPasswordAlphabet.size()))];
    return InitialPassword{text, false};
}

// Writes a file only its owner can read, through a work file of its own.
Status WritePrivateFile(const std::string& work, const std::string& text) {
    ::unlink(work.c_str());
    // The unlink above clears what an interrupted run left behind. O_EXCL then makes the open fail
    // if the name exists again, so the text goes only into a file created here, with mode 0600
    // from the start.
    const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Status("cannot create " + work + ": " + std::strerror(errno));
    // The umask can take bits away from the mode given to open; this sets exactly read and write
    // for the owner.
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    // write may take only part of the text, so done moves on by what was accepted. An interrupted
    // call is repeated, and a result of 0 counts as failure so that the loop cannot spin.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // Saved here because close and unlink may change errno before the message is built.
    const int err = errno;
    // close stands first in the condition so that it runs even after an earlier failure; the other
    // way round the descriptor would leak.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(work.c_str());
        return Status("cannot write " + work + ": " + std::strerror(err));
    }
    return {};
}

int Run(const std::string& out, const std::string& seedDir) {
    struct stat st {};
    // lstat does not follow links, so even a symbolic link pointing nowhere counts as a database
    // already there. Returning this early also leaves the existing password file untouched.
    if (::lstat(out.c_str(), &st) == 0) {
        std::printf("shipped database already there, left as it is: %s\n", out.c_str());
        return 0;
    }
    auto seed = LoadSeed(seedDir);
    if (!seed) {
        std::fprintf(stderr, "seed refused: %s\n", seed.message().c_str());
        return 1;
    }
    auto password = ChooseInitialPassword();
    if (!password) {
        std::fprintf(stderr, "no initial password: %s\n", password.message().c_str());
        return 1;
    }
    auto hash = password::Generate(password->text);
    if (!hash) {
        std::fprintf(stderr, "the initial password cannot be hashed: %s\n", hash.message().c_str());
        return 1;
    }

    // Built under another name in the same folder, so the final name never shows a half-made
    // database. The folder must be the same because a hard link cannot cross file systems.
    const std::string work = out + ".partial";
    const std::string passwordFile =
        (std::filesystem::path(out).parent_path() / kPasswordFileName).lexically_normal().string();
    const std::string passwordWork = passwordFile + ".partial";
    // Removes the remains of an interrupted run, so that the migration starts with a new file.
    std::remove(work.c_str());
    {
        auto db = Database::Open(work);
        if (!db) {
            std::fprintf(stderr, "cannot create %s: %s\n", work.c_str(), db.message().c_str());
            return 1;
        }
        auto failures = MigrateRecords(**db, AllTableDefs());
        // Rows are inserted only if every table was migrated. Both kinds of failure end in one
        // status, so the database is closed and the work file removed in one place.
        Status inserted = failures.empty() ? InsertSeed(**db, *seed, *hash)
                                           : Status("migration failed for " + std::to_string(failures.size()) + " tables");
        (*db)->Close();
        if (!inserted.ok()) {
            std::fprintf(stderr, "cannot make the shipped database: %s\n", inserted.message().c_str());
            std::remove(work.c_str());
            return 1;
        }
    }
    // Written before the database gets its final name: if the password cannot be stored, no
    // database appears that nobody can log in to.
    if (Status written = WritePrivateFile(passwordWork, password->text + "\n"); !written.ok()) {
        std::fprintf(stderr, "%s\n", written.message().c_str());
        std::remove(work.c_str());
        return 1;
    }
    // link() refuses an existing name, so a database made meanwhile is kept.
    if (::link(work.c_str(), out.c_str()) != 0) {
        const int err = errno;
        std::remove(work.c_str());
        std::remove(passwordWork.c_str());
        // Another run finished first. Its database and password file belong together, so this run
        // drops both of its own work files and reports success.
        if (err == EEXIST) {
            std::printf("shipped database already there, left as it is: %s\n", out.c_str());
            return 0;
        }
        std::fprintf(stderr, "cannot move %s into place: %s\n", work.c_str(), std::strerror(err));
        return 1;
    }
    // Takes away only the second name; the data stays reachable under the final one.
    std::remove(work.c_str());
    // The password of an earlier database, if any, is void now.
    if (std::rename(passwordWork.c_str(), passwordFile.c_str()) != 0) {
        const int err = errno;
        // Without its password file the new database would be of no use, and left in place it
        // would make the next run stop at the first check. Removing it lets that run start afresh.
        std::remove(out.c_str());
        std::remove(passwordWork.c_str());
        std::fprintf(stderr, "cannot move %s into place: %s\n", passwordWork.c_str(), std::strerror(err));
        return 1;
    }
    std::printf("shipped database made: %s\n", out.c_str());
    if (password->fromSetting)
        std::printf("initial password of admin: the one given by %s, also in %s\n", kPasswordSetting,
                    passwordFile.c_str());
    else
        std::printf("initial password of admin: %s (also in %s; change it after the first login)\n",
                    password->text.c_str(), passwordFile.c_str());
    return 0;
}

}  // namespace
}  // namespace corvex::seed

int main(int argc, char** argv) {
    std::string out, seedDir;
    // Takes the arguments in pairs. A last flag without a value is not read, so its path stays
    // empty and the usage message follows.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--seed") == 0) seedDir = argv[i + 1];
    }
    if (out.empty() || seedDir.empty()) {
        std::fprintf(stderr, "usage: makedb --out PATH --seed DIR\n");
        // Wrong usage gives 2, which a calling script can tell from the 1 that Run returns on
        // failure.
        return 2;
    }
    return corvex::seed::Run(out, seedDir);
}

// The shipped database as the build leaves it (<build>/corvexarc.db), and the
// build step itself (makedb run into temporary folders).
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/api/dispatcher.h"
#include "app/model/system/fieldshow.h"
#include "app/model/system/sys_menu.h"
#include "common/password/password.h"
#include "framework/dal/migrate.h"
#include "framework/session/current_user.h"
#include "tests/support/temp_folder.h"

// Checks the database the build produces and the makedb program that produces it. The constant
// tables state what the page, the routes and the imports expect; the ShippedDb tests copy the
// built file, open the copy as the shared database and compare its rows with those tables, and one
// of them also logs in through the API. The ShippedDbBuild tests start makedb as a child process
// through runMakedb and judge its exit code, its output and the files in the folder. SetUp has to
// open the database before a test reads db or menus, and TearDown clears the shared database and
// current user, which live outside the fixture.
extern char** environ;

namespace corvex {
namespace {

namespace fs = std::filesystem;

// The build has to define both macros as string literals. Paths are made by appending "/name", so
// neither folder needs a closing slash.
const std::string kBuildDir = CORVEX_BINARY_DIR;
const std::string kSourceDir = CORVEX_SOURCE_DIR;
// makedb writes this file beside the database it makes, so the tests look for it in the build
// folder and in the temporary output folders alike.
const std::string kPasswordFile = "initial-admin-password.txt";

// ---- what the rest of the system relies on -------------------------------------

// Every permission string the page asks before an action or a route checks,
// with the screen (menu id) whose button carries it.
struct CheckedPermission {
    // Compared with the button's perms column as exact text, so a difference in case counts as a
    // missing button.
    const char* perm;
    // The button's parent_id has to be this menu id, and that menu has to be of type "C".
    int64_t screen;
};
// Held against the database in both directions: an entry without a button fails, and so does a
// button without an entry, so a new button needs a line here too. The id decides the screen, not
// the prefix: "files:renewal:list" has to stand under menu 201, together with the "files:labor:"
// buttons.
const CheckedPermission kCheckedPermissions[] = {
    {"system:user:add", 100}, {"system:user:edit", 100}, {"system:user:remove", 100},
    {"system:user:resetPwd", 100}, {"system:user:role", 100}, {"system:user:export", 100},
    {"system:user:import", 100},
    {"system:role:add", 101}, {"system:role:edit", 101}, {"system:role:remove", 101},
    {"system:role:export", 101}, {"system:role:user", 101},
    {"system:menu:add", 102}, {"system:menu:edit", 102}, {"system:menu:remove", 102},
    {"system:operlog:remove", 105}, {"system:operlog:export", 105},
    {"system:logininfor:remove", 106}, {"system:logininfor:export", 106},
    {"baseset:department:clean", 300},
    {"files:baseinfo:add", 200}, {"files:baseinfo:edit", 200}, {"files:baseinfo:delete", 200},
    {"files:baseinfo:import", 200}, {"files:baseinfo:export", 200}, {"files:baseinfo:print", 200},
    {"files:baseinfo:table", 200}, {"files:baseinfo:diaodong", 200}, {"files:baseinfo:diaodonginfo", 200},
    {"files:baseinfo:diaodonginfo_delete", 200}, {"files:baseinfo:diaodonginfo_table", 200},
    {"files:baseinfo:lizhi", 200}, {"files:baseinfo:lizhiInfo", 200}, {"files:baseinfo:lizhiinfo_delete", 200},
    {"files:baseinfo:lizhiinfo_table", 200}, {"files:baseinfo:lizhiHistory", 200},
    {"files:baseinfo:lizhiHistory_delete", 200},
    {"files:labor:add", 201}, {"files:labor:edit", 201}, {"files:labor:delete", 201},
    {"files:labor:import", 201}, {"files:labor:export", 201}, {"files:labor:print", 201},
    {"files:labor:table", 201},
    {"files:renewal:list", 201}, {"files:renewal:apply", 201}, {"files:renewal:edit", 201},
    {"files:renewal:review", 201}, {"files:renewal:export", 201}, {"files:renewal:print", 201},
    {"files:termination:list", 201}, {"files:termination:apply", 201}, {"files:termination:edit", 201},
    {"files:termination:approve", 201}, {"files:termination:refuse", 201}, {"files:termination:import", 201},
    {"files:termination:export", 201}, {"files:termination:print", 201},
    {"files:training:add", 202}, {"files:training:edit", 202}, {"files:training:delete", 202},
    {"files:training:import", 202}, {"files:training:export", 202}, {"files:training:print", 202},
    {"files:training:table", 202},
    {"files:certificate:add", 203}, {"files:certificate:edit", 203}, {"files:certificate:delete", 203},
    {"files:certificate:import", 203}, {"files:certificate:export", 203}, {"files:certificate:print", 203},
    {"files:certificate:table", 203}, {"files:certificateReview:list", 203},
    {"files:positionDetails:add", 204}, {"files:positionDetails:edit", 204},
    {"files:positionDetails:delete", 204}, {"files:positionDetails:import", 204},
    {"files:positionDetails:export", 204}, {"files:positionDetails:print", 204},
    {"files:positionDetails:table", 204},
    {"files:occupationInjury:add", 205}, {"files:occupationInjury:edit", 205},
    {"files:occupationInjury:delete", 205}, {"files:occupationInjury:import", 205},
    {"files:occupationInjury:export", 205}, {"files:occupationInjury:print", 205},
    {"files:occupationInjury:table", 205},
    {"files:leave:add", 206}, {"files:leave:edit", 206}, {"files:leave:delete", 206},
    {"files:leave:actualReturn", 206}, {"files:leave:import", 206}, {"files:leave:export", 206},
    {"files:leave:print", 206}, {"files:leave:table", 206},
    {"files:partyFee:add", 207}, {"files:partyFee:edit", 207}, {"files:partyFee:delete", 207},
    {"files:partyFee:import", 207}, {"files:partyFee:export", 207}, {"files:partyFee:print", 207},
    {"files:partyFee:table", 207},
    {"database:databackup:view", 400}, {"database:databackup:autoset", 400},
};

// Captions the imports and templates look for by their exact text.
struct RequiredCaption {
    // The t_name value of the list in fieldshow.
    const char* list;
    // The field_name value; together with the list it has to pick exactly one row.
    const char* field;
    // Has to match both f_name and old_name of that row.
    const char* caption;
};
// Held one way only: these captions must be present, while captions of other columns are not fixed
// here. A caption for a field that the personnel list also has, such as "bid", must agree with the
// "baseinfo" line as well, because ColumnListsAreWellFormed compares the two.
const RequiredCaption kRequiredCaptions[] = {
    {"baseinfo", "bid", "编号"},
    {"baseinfo", "name", "姓名"},
    {"occupationInjury", "bid", "编号"},
    {"occupationInjury", "injuryDate", "受伤时间"},
    {"occupationInjury", "injuryPlace", "受伤地点"},
    {"occupationInjury", "accidentSummary", "事故简述"},
    {"leave", "bid", "编号"},
    {"leave", "leaveStartDate", "起始时间"},
    {"leave", "leaveEndDate", "结束时间"},
    {"certificate", "bid", "编号"},
    {"certificate", "cName", "证件名称"},
    {"partyFee", "bid", "编号"},
    {"partyFee", "feeStartDate", "缴费周期起始日"},
    {"partyFee", "feeEndDate", "缴费周期截止日"},
    {"partyFee", "amountPaid", "缴费金额"},
    {"partyFee", "paymentDate", "缴费日期"},
    {"training", "trainingId", "培训编号"},
    {"training", "trainingName", "培训名称"},
    {"positionDetails", "bid", "编号"},
    {"positionDetails", "positionName", "岗位名称"},
    {"positionDetails", "positionStartTime", "岗位起始时间"},
};

// The keys of each list's answer rows: a column can only show one of them.
const std::map<std::string, std::set<std::string>> kListRowKeys = {
    {"baseinfo",
     {"id", "bid", "name", "cym", "sex", "nation", "birthDate", "nativePlace", "political", "politicalDate",
      "marriage", "address", "hukou", "educational", "major", "school", "bysj", "codeId", "mobile", "interest",
      "jiankang", "jobDate", "gl", "employDate", "bdwgl", "hksfgk", "hkgksj", "hkqcsj", "trade", "department",
      "professional", "professionalDate", "position", "positionDate", "jobtitle", "zzdjqk", "ndkhqk", "gongzi",
      "grjl", "jtcy", "xljy", "jckh", "gzjl", "dah", "avatar", "sflz", "createBy", "createTime", "updateBy",
      "updateTime"}},
    {"transferInfo",
     {"id", "bid", "name", "employDate", "transferDate", "oldDepartment", "newDepartment", "oldProfessional",
      "newProfessional", "oldPosition", "newPosition", "oldJobtitle", "newJobtitle", "oldTrade", "newTrade", "remark",
      "createBy"}},
    {"resignInfo",
     {"id", "bid", "name", "employDate", "resignDate", "beforeDepartment", "beforeProfessional", "beforePosition",
      "beforeJobtitle", "beforeTrade", "remark", "createBy"}},
    {"contracts",
     {"id", "bid", "contractNumber", "contractType", "signDate", "effectiveDate", "expiryDate", "salary",
      "probationPeriodStart", "probationPeriodEnd", "specialTerms", "status", "name", "employDate", "department"}},
    {"certificate",
     {"id", "bid", "cName", "cNumber", "cType", "cLssuingDepart", "startDate", "endDate", "currentStatus", "remarks",
      "name"}},
    {"training",
     {"id", "trainingId", "trainingName", "trainingLocation", "trainingTopic", "trainingAttendees", "startTime",
      "endTime", "lecturer", "trainingScore", "trainingContent"}},
    {"positionDetails",
     {"id", "bid", "positionName", "positionCategory", "positionDescription", "changeType", "positionStartTime",
      "positionEndTime", "changeReason", "remarks", "isCurrent", "name", "employDate"}},
    {"occupationInjury",
     {"id", "bid", "injuryDate", "injuryPlace", "injuryLocation", "accidentSummary", "injurySeverity",
      "hospitalAttended", "diagnosis", "startDate", "endDate", "injuryNumber", "injuryFilingStatus", "recoveryStatus",
      "returnDate", "remarks", "name", "employDate", "department"}},
    {"leave",
     {"id", "bid", "leaveType", "leaveStartDate", "leaveEndDate", "calculatedDays", "leaveReason", "approvingLeader",
      "currentStatus", "actualReturnDate", "name", "department"}},
    {"partyFee",
     {"id", "bid", "feeStartDate", "feeEndDate", "amountPaid", "paymentDate", "lastPaymentDate", "totalPaymentCount",
      "remarks", "name", "employDate", "department"}},
};

// The page's view keys: a menu's component selects the view of the same key.
const std::set<std::string> kViewKeys = {
    "baseset/department/index", "baseset/educational/index", "baseset/jobtitle/index", "baseset/major/index",
    "baseset/marriage/index", "baseset/nation/index", "baseset/political/index", "baseset/position/index",
    "baseset/professional/index", "baseset/resignation/index", "baseset/trade/index",
    "chart/index", "index", "indexBackground", "indexWrapper", "login", "redirect/index", "error/401", "error/404",
    "database/databackup/index", "database/databackup/modules/autoBackupSetModule",
    "database/databackup/modules/viewBackupFileModule", "database/dataclear/index", "database/datarestore/index",
    "database/datarestore/modules/selectBackupFileModule",
    "files/baseinfo/index", "files/baseinfo/modules/baseInfoAddModule",
    "files/baseinfo/modules/baseInfoBatchResignModule", "files/baseinfo/modules/baseInfoBatchTransferModule",
    "files/baseinfo/modules/baseInfoResignModule", "files/baseinfo/modules/baseInfoTransferModule",
    "files/baseinfo/modules/baseSearchModule", "files/baseinfo/modules/batchUpdateModule",
    "files/baseinfo/modules/peapleAvatar", "files/baseinfo/modules/resignInfoHistoryModule",
    "files/baseinfo/modules/resignInfoModule", "files/baseinfo/modules/resignSearchModule",
    "files/baseinfo/modules/transferInfoModule", "files/baseinfo/modules/transferSearchModule",
    "files/certificate/index", "files/certificate/modules/certificateAddModule",
    "files/certificate/modules/certificateSearchModule",
    "files/labor/index", "files/labor/modules/contractSearchModule", "files/labor/modules/contractsAddModule",
    "files/labor/modules/renewalAddModule", "files/labor/modules/renewalApprovalModule",
    "files/labor/modules/renewalBatchApprovalModule", "files/labor/modules/renewalMultipleAddModule",
    "files/labor/modules/renewalSearchModule", "files/labor/modules/terminationAddModule",
    "files/labor/modules/terminationApprovalModule", "files/labor/modules/terminationBatchApprovalModule",
    "files/labor/modules/terminationBatchRejectModule", "files/labor/modules/terminationRejectModule",
    "files/labor/modules/terminationSearchModule", "files/labor/modules/terminationUpdateModule",
    "files/leave/index", "files/leave/modules/leaveAddModule", "files/leave/modules/leaveSearchModule",
    "files/occupationInjury/index", "files/occupationInjury/modules/occupationInjuryAddModule",
    "files/occupationInjury/modules/occupationInjurySearchModule",
    "files/partyFee/index", "files/partyFee/modules/partyFeeAddModule", "files/partyFee/modules/partyFeeSearchModule",
    "files/positionDetails/index", "files/positionDetails/modules/positionAddModule",
    "files/positionDetails/modules/positionSearchModule",
    "files/training/index", "files/training/modules/trainingAddModule", "files/training/modules/trainingSearchModule",
    "system/custom/index", "system/logininfor/index", "system/menu/index", "system/operlog/index",
    "system/others/index", "system/role/authUser", "system/role/index", "system/role/selectUser",
    "system/user/authRole", "system/user/index", "system/user/modules/editPwd", "system/user/modules/userAddModule",
    "system/user/profile/index", "system/user/profile/profileAvatar", "system/user/profile/resetPwd",
    "system/user/profile/userAvatar", "system/user/profile/userInfo",
    "utils/PrintSettingsDialog", "utils/choiceDepartForm", "utils/choiceEducationalModule",
    "utils/choiceFilesModule", "utils/choiceJobtitleModule", "utils/choiceMajorModule", "utils/choiceMarriageModule",
    "utils/choiceNationModule", "utils/choicePoliticalModule", "utils/choicePositionModule",
    "utils/choiceProfessionalModule", "utils/choiceResignationModule", "utils/choiceTradeModule", "utils/editTable",
};

// Every screen of the system is reached from the sidebar; some also by the
// full path other screens look for (dashboard quick links and log warnings,
// the role pages' active menu). An empty path: any path will do.
struct Screen {
    // Has to equal the component column of exactly one menu of type "C".
    const char* view;
    // The path joined from the top directory down, with a leading slash, as ShippedDb::fullPath
    // returns it.
    const char* path;
};
// Both missing and surplus screens fail: each view here needs one menu, and the number of
// different views in the database has to equal the length of this array. Adding a screen menu to
// the seed therefore means adding a line here. The login test walks the same array to see which
// components reach the sidebar.
const Screen kScreens[] = {
    {"files/baseinfo/index", "/files/baseinfo"},
    {"files/labor/index", "/files/labor"},
    {"files/training/index", "/files/training"},
    {"files/certificate/index", "/files/certificate"},
    {"files/positionDetails/index", "/files/positionDetails"},
    {"files/occupationInjury/index", "/files/occupationInjury"},
    {"files/leave/index", "/files/leave"},
    {"files/partyFee/index", "/files/partyFee"},
    {"chart/index", ""},
    {"baseset/department/index", ""},
    {"baseset/nation/index", ""},
    {"baseset/marriage/index", ""},
    {"baseset/political/index", ""},
    {"baseset/educational/index", ""},
    {"baseset/major/index", ""},
    {"baseset/professional/index", ""},
    {"baseset/position/index", ""},
    {"baseset/trade/index", ""},
    {"baseset/jobtitle/index", ""},
    {"baseset/resignation/index", ""},
    {"system/user/index", "/system/user"},
    {"system/role/index", "/system/role"},
    {"system/menu/index", ""},
    {"system/custom/index", ""},
    {"system/others/index", ""},
    {"system/operlog/index", "/system/operlog"},
    {"system/logininfor/index", "/system/logininfor"},
    {"database/databackup/index", ""},
    {"database/datarestore/index", ""},
    {"database/dataclear/index", ""},
};

// The keys of the page's icon set.
const std::set<std::string> kIconKeys = {
    "404", "backup", "bug", "build", "button", "cascader", "chart", "checkbox", "clipboard", "code", "color",
    "component", "dangfei", "dashboard", "dataclear", "date-range", "date", "dict", "documentation", "download",
    "drag", "druid", "edit", "education", "email", "enter", "example", "excel", "exit-fullscreen", "eye-open", "eye",
    "form", "fullscreen", "github", "gongshang", "guide", "icon", "input", "international", "job", "jobtitle",
    "language", "ldht", "link", "list", "lock", "log", "logininfor", "major", "message", "message_bak", "money",
    "monitor", "moon", "more-up", "msg", "nation", "nested", "number", "online", "other", "password", "pdf", "peixun",
    "people", "peoples", "phone", "political", "position", "post", "professional", "qingjia", "qq", "question",
    "radio", "rate", "redis-list", "redis", "restore", "row", "search", "select", "server", "shopping", "size", "sjwh",
    "skill", "slider", "star", "sunny", "swagger", "switch", "system", "tab", "table", "textarea", "theme",
    "time-range", "time", "tool", "trade", "tree-table", "tree", "upload", "user", "validCode", "wechat", "whcd",
    "xtgl", "zhengjian", "zidingyi", "zip",
};

// Route names the page's fixed routes already use.
const std::set<std::string> kFixedRouteNames = {"Index", "Profile", "AuthRole", "AuthUser"};

// The tables the seed fills; every other table ships empty.
const std::set<std::string> kSeededTables = {"sys_user", "sys_user_role", "sys_role", "sys_role_menu",
                                             "sys_menu", "fieldshow",     "baseset",  "department_set"};

// ---- helpers ------------------------------------------------------------------------

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes as they are, which the comparison of whole database files needs.
    // A file that cannot be opened gives an empty string and no error, so callers that care check
    // for existence first.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // getline drops the newline and also accepts a last line without one. When the file is
    // missing, line stays empty, so a caller sees the same result for a missing file and for a
    // blank first line.
    std::getline(in, line);
    return line;
}

// Gives "" for NULL and for numbers instead of throwing as a bare std::get would. Where NULL has
// to be told from empty text, the test asks the variant itself, as it does for last_back_date.
std::string text(const SqlValue& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }
// The values expected in these tests are 0 or greater, so -1 for NULL or text makes the comparison
// fail instead of passing as a zero.
int64_t integer(const SqlValue& v) { return std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : -1; }

struct RunResult {
    // Stays -1 when the pipe or the start fails, and is -1 again when a signal ended the child.
    // Real exit codes run from 0 to 255, so the two cannot be confused.
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

// Runs makedb into `out` with the seed folder given and the password setting
// set to `password` (nullptr: unset), everything else of the environment kept.
RunResult runMakedb(const std::string& out, const std::string& seedDir, const char* password) {
    // A full path, because posix_spawn, unlike posix_spawnp, does not search PATH.
    const std::string makedb = kBuildDir + "/makedb";
    // These strings own the bytes that envp points into. The vector has to be complete before the
    // pointers are taken, as a later push_back could move the strings.
    std::vector<std::string> env;
    // The setting is taken out of the inherited environment first, so a null password really means
    // unset and a given one does not become a second entry. The "=" in the prefix keeps variables
    // whose names merely start the same way.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("CORVEX_ADMIN_PASSWORD=", 0) != 0) env.emplace_back(*e);
    // An empty string still sets the variable, to an empty value; only nullptr leaves it out.
    if (password) env.push_back(std::string("CORVEX_ADMIN_PASSWORD=") + password);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    // The array has no length of its own: the null pointer marks its end, here and in argv below.
    envp.push_back(nullptr);
    // The first entry is the program's own name by convention; the options follow. As with env,
    // the list is finished before pointers into it are taken.
    std::vector<std::string> args = {makedb, "--out", out, "--seed", seedDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard output and standard error both go to the one pipe, so r.output holds them together
    // in the order they were written.
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    // The child has no use for the read end; only this process reads.
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    pid_t pid = -1;
    // posix_spawn returns the error number itself instead of setting errno, so the result is kept
    // and tested after the clean-up that both outcomes need.
    const int spawned = posix_spawn(&pid, makedb.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // Has to happen before the read loop: while this process still held a write end, read would
    // never report the end of the data and the loop would hang after makedb had exited.
    close(fds[1]);
    // No child exists here, so there is nothing to wait for; exitCode keeps its -1 and the message
    // shows up in the failing test's output.
    if (spawned != 0) {
        close(fds[0]);
        r.output = "cannot start " + makedb;
        return r;
    }
    // The pipe is emptied before waitpid. In the other order a child that writes more than the
    // pipe can hold would block on its write while this process waited for it to exit.
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Collects the child so that it does not stay behind as a zombie, and yields the status from
    // which the exit code is taken.
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only for a normal exit, hence the test before it.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Opens the given file through a handle of its own, apart from the shared database, so it also
// serves the ShippedDbBuild tests, which set up no shared one. A file that does not open, a failed
// query and a missing user 1 all end in "".
std::string adminHash(const std::string& dbPath) {
    auto db = Database::Open(dbPath);
    if (!db) return "";
    auto rows = (*db)->QueryRows("SELECT password FROM sys_user WHERE user_id = 1");
    if (!rows || rows->values.empty()) return "";
    return text(rows->values[0][0]);
}

// ---- the built file --------------------------------------------------------------------

class ShippedDb : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running, so tests can rely on db and menus
    // being filled. TearDown still runs.
    void SetUp() override {
        const std::string shipped = kBuildDir + "/corvexarc.db";
        ASSERT_TRUE(fs::exists(shipped)) << shipped << " is missing: build the shipped_db target";
        // The tests work on a copy because logging in and opening may write; the build's own file
        // stays as the reference that OpeningItLeavesTheFileAsItWas compares with.
        fs::copy_file(shipped, dir.file("corvexarc.db"));
        // Not checked here: an empty password is reported by the administrator test, and tests
        // that do not need the password can still run.
        password = firstLine(kBuildDir + "/" + kPasswordFile);
        // Opening comes first, since SharedDB hands out the database that this call sets up.
        ASSERT_TRUE(InitDatabase(dir.file("corvexarc.db")).ok());
        db = SharedDB();
        auto menus = db->Find<SysMenu>(Query().Order("menu_id"));
        ASSERT_TRUE(menus.ok()) << menus.message();
        // The local result hides the member of the same name, hence this->. Tests keep pointers to
        // these entries; a std::map does not move its elements, so they hold as long as nothing is
        // erased.
        for (auto& m : *menus) this->menus[m.MenuId] = m;
    }
    // The login test signs a user in and SetUp replaces the shared database. Both are
    // process-wide, so without this the next test would start with this one's state.
    void TearDown() override {
        ClearCurrentUser();
        SetSharedDB(nullptr);
    }
    // A failing query is recorded as a test failure with its SQL, but the test goes on with an
    // empty result. Callers that index into the rows therefore assert the row count first.
    Rows rows(const std::string& sql, const SqlArgs& args = {}) {
        auto r = db->QueryRows(sql, args);
        EXPECT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.message());
        return r.ok() ? *r : Rows{};
    }
    // The full route path of a menu, as the sidebar joins it.
    std::string fullPath(const SysMenu& m) {
        // Climbs to the top menu, whose parent is 0, and adds one segment on the way back:
        // "baseinfo" under a top menu "files" gives "/files" and then "/files/baseinfo". A missing
        // parent gives "?/baseinfo", which matches no expected path. The climb ends only if the
        // parents form no circle.
        if (m.ParentId == 0) return "/" + m.Path;
        auto parent = menus.find(m.ParentId);
        return (parent == menus.end() ? std::string("?") : fullPath(parent->second)) + "/" + m.Path;
    }

    // Declared before db so that it is destroyed after it: members go in reverse order, and the
    // folder holds the file that db has open.
    testing::TempFolder dir;
    std::string password;
    DB db;
    // Keyed by menu_id; holds directories ("M"), screens ("C") and buttons ("F") alike, so tests
    // pick by MenuType.
    std::map<int64_t, SysMenu> menus;
};

// Opening the shipped file (as every start does) finds its schema up to date
// and writes nothing to it.
TEST_F(ShippedDb, OpeningItLeavesTheFileAsItWas) {
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // A second opening on top of the one in SetUp, so that a change made at each start would show
    // as well as one made at the first.
    ASSERT_TRUE(InitDatabase(dir.file("corvexarc.db")).ok());
    // Takes the handle of the new opening, so the fixture does not go on using the earlier one.
    db = SharedDB();
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files when they
    // differ.
    EXPECT_TRUE(bytes(dir.file("corvexarc.db")) == bytes(kBuildDir + "/corvexarc.db"));
    // SQLite keeps a rollback journal under this name during a write transaction; one left over
    // would mean that opening had started to write.
    EXPECT_FALSE(fs::exists(dir.file("corvexarc.db-journal")));
}

// Works in two passes. The first collects the buttons by permission string, the second looks up
// each entry of kCheckedPermissions and notes it in a set, and the closing loop uses that set to
// find buttons the table does not name.
TEST_F(ShippedDb, EveryCheckedPermissionIsAnEnabledButtonOfItsScreen) {
    std::map<std::string, const SysMenu*> buttons;
    for (const auto& [id, m] : menus) {
        if (m.MenuType != "F") continue;
        // emplace refuses a key that is already there and reports false, so a repeated permission
        // shows up instead of silently replacing the first button.
        EXPECT_TRUE(buttons.emplace(m.Perms, &m).second) << "permission twice: " << m.Perms;
        EXPECT_EQ(m.Path, "") << m.Perms;
        EXPECT_EQ(m.Component, "") << m.Perms;
        EXPECT_EQ(m.Icon, "#") << m.Perms;
        EXPECT_FALSE(m.MenuName.empty()) << m.Perms;
    }
    std::set<std::string> checked;
    for (const auto& c : kCheckedPermissions) {
        checked.insert(c.perm);
        auto b = buttons.find(c.perm);  // exact text: strings compare case-sensitively
        // Fatal, unlike the checks around it, because the lines below dereference the iterator.
        ASSERT_TRUE(b != buttons.end()) << "no button carries " << c.perm;
        EXPECT_EQ(b->second->Status, "0") << c.perm;
        EXPECT_EQ(b->second->Visible, "0") << c.perm;
        EXPECT_EQ(b->second->ParentId, c.screen) << c.perm << " stands under another screen";
        auto screen = menus.find(c.screen);
        ASSERT_TRUE(screen != menus.end()) << c.perm;
        // A button has to hang directly under a screen, not under a directory or another button.
        EXPECT_EQ(screen->second.MenuType, "C") << c.perm;
        EXPECT_EQ(screen->second.Status, "0") << c.perm;
    }
    // A button nobody checks is a misspelt or a forgotten string.
    for (const auto& [perm, m] : buttons) EXPECT_TRUE(checked.count(perm)) << "button nobody checks: " << perm;
}

TEST_F(ShippedDb, DirectoriesAndScreensAreComplete) {
    // Written out, never NULL: a NULL is_frame reads as 0 and breaks the paths.
    auto nulls = rows(
        "SELECT menu_id FROM sys_menu WHERE menu_type IN ('M', 'C') AND "
        "(is_frame IS NULL OR is_cache IS NULL OR visible IS NULL OR status IS NULL)");
    EXPECT_TRUE(nulls.values.empty()) << nulls.values.size() << " directories or screens with NULL flags";

    // The .svg files are checked only where the page's sources are present; the comparison with
    // kIconKeys runs in either case.
    const bool pageIcons = fs::exists(kSourceDir + "/frontend/src/assets/icons/svg");
    // Collects the screen menus by component, so that the second half can see both views without a
    // menu and views with more than one.
    std::map<std::string, std::vector<const SysMenu*>> byView;
    for (const auto& [id, m] : menus) {
        // Stands before the button check below, so a button with a missing parent is caught too.
        if (m.ParentId != 0) {
            EXPECT_TRUE(menus.count(m.ParentId)) << m.MenuName << " under a missing parent";
        }
        if (m.MenuType == "F") continue;
        ASSERT_TRUE(m.MenuType == "M" || m.MenuType == "C") << m.MenuName;
        // An unset value becomes -1, which matches neither the 1 wanted here nor the 0 wanted on
        // the next line. With a default of 0, an unset is_cache would pass.
        EXPECT_EQ(m.IsFrame.value_or(-1), 1) << m.MenuName;
        EXPECT_EQ(m.IsCache.value_or(-1), 0) << m.MenuName;
        EXPECT_EQ(m.Visible, "0") << m.MenuName;
        EXPECT_EQ(m.Status, "0") << m.MenuName;
        EXPECT_TRUE(kIconKeys.count(m.Icon)) << m.MenuName << ": icon " << m.Icon;
        if (pageIcons) {
            EXPECT_TRUE(fs::exists(kSourceDir + "/frontend/src/assets/icons/svg/" + m.Icon + ".svg"))
                << m.MenuName << ": the page has no icon " << m.Icon;
        }
        EXPECT_FALSE(m.Path.empty()) << m.MenuName;
        // A path is a single segment, as fullPath puts in the slashes itself. A menu with the path
        // "files/baseinfo" at the top would join to the right text while standing at the wrong
        // level.
        EXPECT_EQ(m.Path.find_first_of("/.:"), std::string::npos) << m.MenuName << ": path " << m.Path;
        if (m.MenuType == "M") {
            EXPECT_EQ(m.ParentId, 0) << m.MenuName << ": directories stand at the top";
            EXPECT_EQ(m.Component, "") << m.MenuName;
        } else {
            EXPECT_TRUE(kViewKeys.count(m.Component)) << m.MenuName << ": no view key " << m.Component;
            byView[m.Component].push_back(&m);
        }
    }
    for (const auto& s : kScreens) {
        auto found = byView.find(s.view);
        ASSERT_TRUE(found != byView.end()) << "no menu opens " << s.view;
        ASSERT_EQ(found->second.size(), 1u) << s.view << " is opened by several menus";
        // Tests the first character: an empty path means that the place in the sidebar is left
        // open.
        if (*s.path) {
            EXPECT_EQ(fullPath(*found->second.front()), s.path) << s.view;
        }
    }
    // The loop above has found a menu for each listed view, so an equal count rules out further
    // views in the database.
    EXPECT_EQ(byView.size(), std::size(kScreens)) << "a screen menu that no screen list names";

    // Menu 102 is pinned down here because the role test leaves it out of the expected grants by
    // its number, and the login test expects its view to be absent.
    auto menuAdmin = menus.find(102);
    ASSERT_TRUE(menuAdmin != menus.end());
    EXPECT_EQ(menuAdmin->second.MenuName, "菜单管理");
    EXPECT_EQ(menuAdmin->second.Component, "system/menu/index");
}

// Checks the account, the role, the link between them and the role's grants. The cells are read by
// position, so the indexes have to follow the order of columns in each SELECT.
TEST_F(ShippedDb, AdministratorAccountAndRole) {
    auto users = rows("SELECT user_id, user_name, nick_name, sex, status, avatar, password FROM sys_user");
    ASSERT_EQ(users.values.size(), 1u) << "the shipped database holds the administrator alone";
    const auto& u = users.values[0];
    EXPECT_EQ(integer(u[0]), 1);
    EXPECT_EQ(text(u[1]), "admin");
    EXPECT_EQ(text(u[2]), "管理员");
    EXPECT_EQ(text(u[3]), "0");
    EXPECT_EQ(text(u[4]), "0");
    EXPECT_EQ(text(u[5]), "");
    const std::string hash = text(u[6]);
    // A bcrypt string has a fixed length: 7 characters of "$2a$10$", 22 of salt and 31 of hash
    // make 60.
    EXPECT_EQ(hash.size(), 60u);
    EXPECT_EQ(hash.rfind("$2a$10$", 0), 0u) << "bcrypt at cost 10";
    // Stops here, so that a missing file is reported as such and not as a wrong hash further down.
    ASSERT_FALSE(password.empty()) << kPasswordFile << " is missing or empty";
    EXPECT_NE(hash, password);
    // The salt differs from hash to hash, so hashing the password again would not give the same
    // text; Verify uses the salt stored in the hash.
    EXPECT_TRUE(password::Verify(hash, password)) << "the hash is not of the password the build wrote";

    auto roles = rows("SELECT role_id, role_name, role_sort, status, menu_check_strictly FROM sys_role");
    ASSERT_EQ(roles.values.size(), 1u);
    EXPECT_EQ(integer(roles.values[0][0]), 1);
    EXPECT_EQ(text(roles.values[0][1]), "超级管理员");
    EXPECT_EQ(integer(roles.values[0][2]), 1);
    EXPECT_EQ(text(roles.values[0][3]), "0");
    EXPECT_EQ(integer(roles.values[0][4]), 1);

    auto links = rows("SELECT user_id, role_id FROM sys_user_role");
    ASSERT_EQ(links.values.size(), 1u);
    EXPECT_EQ(integer(links.values[0][0]), 1);
    EXPECT_EQ(integer(links.values[0][1]), 1);

    // A multiset keeps repeats: a menu granted twice makes the two sides differ, where a plain set
    // would hide it.
    std::multiset<int64_t> granted;
    for (const auto& g : rows("SELECT role_id, menu_id FROM sys_role_menu").values) {
        EXPECT_EQ(integer(g[0]), 1);
        granted.insert(integer(g[1]));
    }
    // Built from the menus in the file, with directories and buttons included, so a new menu in
    // the seed needs its grant but no change here.
    std::multiset<int64_t> expected;
    for (const auto& [id, m] : menus)
        if (id != 102) expected.insert(id);
    EXPECT_EQ(granted, expected) << "role 1 holds every menu but 102, each once";
}

// Looks at the single baseset row and the root department, then counts the rows of the tables that
// are meant to ship empty.
TEST_F(ShippedDb, SettingsRowRootDepartmentAndNothingElse) {
    auto set = rows(
        "SELECT id, isadd, id_length, left_width, last_back_date, is_auto_back_every_day, is_auto_back_every_week, "
        "birthday_reminder_days, labor_reminder_days, review_reminder_days, leave_reminder_days, isPic, "
        "background_picurl, is_nick_name, is_reminder_loginfo, loginfo_number, is_reminder_operinfo, oper_number "
        "FROM baseset");
    ASSERT_EQ(set.values.size(), 1u);
    const auto& s = set.values[0];
    // Pairs of column name and expected integer. The two columns that hold no number,
    // last_back_date and background_picurl, are checked separately below.
    const std::vector<std::pair<const char*, int64_t>> numbers = {
        {"id", 1}, {"isadd", 0}, {"id_length", 1}, {"left_width", 16}, {"is_auto_back_every_day", 0},
        {"is_auto_back_every_week", 0}, {"birthday_reminder_days", 7}, {"labor_reminder_days", 10},
        {"review_reminder_days", 10}, {"leave_reminder_days", 10}, {"isPic", 0}, {"is_nick_name", 0},
        {"is_reminder_loginfo", 1}, {"loginfo_number", 50}, {"is_reminder_operinfo", 1}, {"oper_number", 50}};
    for (const auto& [column, value] : numbers) {
        // Finds the cell by column name, so the pairs need not follow the SELECT: "left_width" is
        // found at 3. An unknown name gives the number of columns, which the next line rejects
        // before the row is indexed.
        size_t i = std::find(set.columns.begin(), set.columns.end(), column) - set.columns.begin();
        ASSERT_LT(i, s.size()) << column;
        EXPECT_EQ(integer(s[i]), value) << column;
    }
    // Index 4 is last_back_date. The variant is asked for NULL directly because text() would
    // return "" for an empty string as well.
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(s[4])) << "no backup made yet";
    EXPECT_EQ(text(s[12]), "");

    auto depts = rows("SELECT dept_id, parent_id, ancestors, dept_name FROM department_set");
    ASSERT_EQ(depts.values.size(), 1u);
    EXPECT_EQ(integer(depts.values[0][0]), 100);
    // The root has no parent, so parent_id is 0 and its chain of ancestors is just "0".
    EXPECT_EQ(integer(depts.values[0][1]), 0);
    EXPECT_EQ(text(depts.values[0][2]), "0");
    EXPECT_EQ(text(depts.values[0][3]), "部门列表");

    // No dictionary, personnel or record rows; both logs empty.
    for (const RecordDef* def : AllTableDefs()) {
        // The tables come from the program's own definitions, so a newly defined table is expected
        // to be empty unless it is added to kSeededTables.
        if (kSeededTables.count(def->table)) continue;
        // An empty condition counts all rows of the table.
        auto n = db->countWhere(*def, "", {});
        ASSERT_TRUE(n.ok()) << def->table;
        EXPECT_EQ(*n, 0) << def->table << " ships with rows";
    }
}

// Groups the fieldshow rows by list and holds them against kListRowKeys in both directions: first
// no list with an unknown key, then no known key without columns.
TEST_F(ShippedDb, ColumnListsAreWellFormed) {
    // The order matters to the check of places below: within a list the rows arrive by index_id,
    // and id settles ties, so a repeated or skipped place shifts the comparison and fails.
    auto all = db->Find<FieldshowSet>(Query().Order("t_name, index_id, id"));
    ASSERT_TRUE(all.ok()) << all.message();
    std::map<std::string, std::vector<FieldshowSet>> lists;
    for (const auto& r : *all) lists[r.TName].push_back(r);
    for (const auto& [key, columns] : lists) EXPECT_TRUE(kListRowKeys.count(key)) << "unknown list key " << key;

    // Indexes the personnel list by field name; its captions are the model for the same fields in
    // the other lists.
    std::map<std::string, FieldshowSet> personnel;
    for (const auto& r : lists["baseinfo"]) personnel[r.FieldName] = r;
    for (const char* fixed : {"bid", "name"}) {
        // Asserted first, since indexing a missing field with [] would create an empty entry and
        // test that instead.
        ASSERT_TRUE(personnel.count(fixed));
        EXPECT_FALSE(personnel[fixed].IsModify) << fixed << ": its rename would break every import template";
    }

    for (const auto& [key, keys] : kListRowKeys) {
        // The [] gives an empty list for a key without rows, which the next line turns into a
        // clear failure.
        const auto& columns = lists[key];
        ASSERT_FALSE(columns.empty()) << "no columns for " << key;
        // Started anew for each list, since a field or caption may appear in several lists but
        // only once within one.
        std::set<std::string> captions, fields;
        int shown = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto& r = columns[i];
            const std::string where = key + "." + r.FieldName;
            // The column editor swaps neighbours: places run 1, 2, 3 … without gaps.
            EXPECT_EQ(r.IndexId, static_cast<int64_t>(i + 1)) << where;
            EXPECT_TRUE(keys.count(r.FieldName)) << where << " is no key of the list's rows";
            EXPECT_TRUE(fields.insert(r.FieldName).second) << where << " twice";
            EXPECT_FALSE(r.FName.empty()) << where;
            EXPECT_TRUE(captions.insert(r.FName).second) << key << ": caption " << r.FName << " twice";
            // A restore goes back to old_name, so the shipped lists begin with both names equal.
            EXPECT_EQ(r.OldName, r.FName) << where;
            EXPECT_GT(r.FWidth, 0) << where;
            EXPECT_TRUE(r.Align == "center" || r.Align == "left" || r.Align == "right") << where;
            if (r.IsShow) ++shown;
            // A field shared with the personnel list has to carry the same caption: "bid" in the
            // leave list must read like "bid" in baseinfo. Fields the personnel list lacks, such
            // as leaveType, are free.
            auto p = personnel.find(r.FieldName);
            if (p != personnel.end()) {
                EXPECT_EQ(r.FName, p->second.FName) << where << ": not the personnel caption";
            }
        }
        EXPECT_GT(shown, 0) << key << " shows no column";
    }
}

// Runs one query per entry of kRequiredCaptions and compares both the current and the old caption
// with the expected text.
TEST_F(ShippedDb, ImportCaptionsArePresent) {
    for (const auto& c : kRequiredCaptions) {
        // The arguments fill the question marks in order: the list for t_name, then the field for
        // field_name.
        auto r = rows("SELECT f_name, old_name FROM fieldshow WHERE t_name = ? AND field_name = ?", {c.list, c.field});
        ASSERT_EQ(r.values.size(), 1u) << c.list << "." << c.field;
        EXPECT_EQ(text(r.values[0][0]), c.caption) << c.list << "." << c.field;
        EXPECT_EQ(text(r.values[0][1]), c.caption) << c.list << "." << c.field << ": a restore would lose it";
    }
}

// Walks the route tree depth first and adds to what the caller passes in, without clearing it.
// Names go into a vector so that repeats survive for the uniqueness check; components go into a
// set, as only their presence is asked. Records without a name, component or children are passed
// over for that part, which also ends the recursion at the leaves.
void collectRoutes(const Json& records, std::vector<std::string>& names, std::set<std::string>& components) {
    for (const auto& r : records) {
        if (r.contains("name") && r["name"].is_string() && !r["name"].get<std::string>().empty())
            names.push_back(r["name"]);
        if (r.contains("component") && r["component"].is_string()) components.insert(r["component"]);
        if (r.contains("children") && r["children"].is_array()) collectRoutes(r["children"], names, components);
    }
}

// Goes through the API as the page does: log in, fetch the routes, log out. The request for the
// routes passes no credentials of its own, so it depends on the login just before it.
TEST_F(ShippedDb, AdministratorLogsInWithTheBuildPasswordAndGetsTheSidebar) {
    auto api = NewAPI();
    const Json body = {{"username", "admin"}, {"password", password}};
    Answer login = Dispatch(*api, "POST", "/login", body.dump());
    // Fatal, because without a login the answer to the next request would say nothing about the
    // seeded menus.
    ASSERT_EQ(login["code"], 200) << login["msg"];
    EXPECT_EQ(login["msg"], "成功");

    Answer routers = Dispatch(*api, "GET", "/getRouters", "");
    ASSERT_EQ(routers["code"], 200) << routers["msg"];
    const Json& data = routers["data"];
    ASSERT_TRUE(data.is_array());
    ASSERT_FALSE(data.empty());
    for (const auto& top : data) {
        // The type is asserted before get<std::string>(), which throws on anything but a string.
        ASSERT_TRUE(top["path"].is_string());
        EXPECT_EQ(top["path"].get<std::string>().rfind("/", 0), 0u) << top.dump();
    }
    std::vector<std::string> names;
    std::set<std::string> components;
    collectRoutes(data, names, components);
    // The page's router keeps one route per name: a second one would replace the first.
    std::set<std::string> unique;
    for (const auto& n : names) {
        // insert reports false for a name already seen, so the second appearance is the one that
        // fails.
        EXPECT_TRUE(unique.insert(n).second) << "route name " << n << " twice";
        EXPECT_FALSE(kFixedRouteNames.count(n)) << "route name " << n << " is a fixed route's";
    }
    // The array serves both outcomes. Menu 102 exists in the database, but role 1 has no grant for
    // it, so its component must be missing from the routes while all the others must be there.
    for (const auto& s : kScreens) {
        if (std::string(s.view) == "system/menu/index") {
            EXPECT_FALSE(components.count(s.view)) << "menu 102 shown";
        } else {
            EXPECT_TRUE(components.count(s.view)) << "the sidebar lacks " << s.view;
        }
    }
    Dispatch(*api, "POST", "/logout", "");
}

// ---- the build step -----------------------------------------------------------------------

class ShippedDbBuild : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kBuildDir + "/makedb")) << "makedb is not built";
    }
    // Nothing of a failed or finished run may linger as a work file.
    std::vector<std::string> partials() {
        std::vector<std::string> found;
        // Looks at the output folder itself, not into subfolders. extension() starts at the last
        // dot, so a name like "corvexarc.db.partial" counts.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().extension() == ".partial") found.push_back(e.path().filename());
        return found;
    }
    testing::TempFolder dir;
    // The project's real seed; tests that need a broken one make a changed copy and leave this
    // folder alone.
    const std::string seedDir = kSourceDir + "/seed";
};

// Runs makedb twice on the same output path. The first run has to make the database and the
// password file; the second, with another password, has to succeed and change neither.
TEST_F(ShippedDbBuild, MakesTheDatabaseOnceAndNeverOverwritesIt) {
    const std::string out = dir.file("corvexarc.db");
    const std::string pwFile = dir.file(kPasswordFile);
    RunResult first = runMakedb(out, seedDir, "Corvex#Given2026");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_TRUE(fs::exists(out));
    EXPECT_TRUE(partials().empty());

    // The word struct is needed because stat also names the function called below.
    struct stat st {};
    ASSERT_EQ(::stat(pwFile.c_str(), &st), 0) << first.output;
    // The mask strips the file type bits and leaves the permissions; 0600 is read and write for
    // the owner and nothing for group or others. The file holds the password as plain text.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the password file is for its owner only";
    EXPECT_EQ(firstLine(pwFile), "Corvex#Given2026");
    EXPECT_TRUE(password::Verify(adminHash(out), "Corvex#Given2026"));
    // Searches the raw bytes of the whole database file, so the password would be found in
    // whichever table it had ended up.
    EXPECT_EQ(readFile(out).find("Corvex#Given2026"), std::string::npos) << "only the hash is stored";
    EXPECT_NE(first.output.find(pwFile), std::string::npos) << "the build says where the password is";
    EXPECT_EQ(first.output.find("Corvex#Given2026"), std::string::npos) << "a given password is not echoed";

    // Taken before the second run, as the reference for it.
    const std::string dbBytes = readFile(out);
    // A different password makes an overwrite visible: the hash or the password file would change.
    // The exit code still has to be 0, so a repeated build step does not fail on a database that
    // is there already.
    RunResult again = runMakedb(out, seedDir, "Other#Password1");
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_NE(again.output.find("already there"), std::string::npos) << again.output;
    EXPECT_EQ(readFile(out), dbBytes) << "an existing database was touched";
    EXPECT_EQ(firstLine(pwFile), "Corvex#Given2026");
    EXPECT_TRUE(partials().empty());
}

// Two folders are needed because makedb leaves an existing database alone; a second run into the
// same one would make no new password.
TEST_F(ShippedDbBuild, WithoutTheSettingEachDatabaseGetsItsOwnRandomPassword) {
    testing::TempFolder other;
    std::vector<std::string> passwords;
    for (const std::string& folder : {dir.path(), other.path()}) {
        // nullptr removes the setting even if whoever runs the tests has it in the environment.
        RunResult r = runMakedb(folder + "/corvexarc.db", seedDir, nullptr);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string pw = firstLine(folder + "/" + kPasswordFile);
        EXPECT_EQ(pw.size(), 16u) << pw;
        // The alphabet leaves out characters that are easily mistaken for one another: I, O, l, o,
        // 0 and 1. npos means that no character outside it was found.
        EXPECT_EQ(pw.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789"), std::string::npos)
            << pw;
        EXPECT_TRUE(password::Verify(adminHash(folder + "/corvexarc.db"), pw));
        // The opposite of the rule for a given password, which must not appear in the output.
        EXPECT_NE(r.output.find(pw), std::string::npos) << "a made password is printed for the builder";
        passwords.push_back(pw);
    }
    // Both entries exist here: a failed run would have ended the test at the assertion in the
    // loop.
    EXPECT_NE(passwords[0], passwords[1]);
}

TEST_F(ShippedDbBuild, RefusedPasswordOrSeedLeavesNothingBehind) {
    // A seed whose leave list renames the employee number: the import would lose "编号".
    testing::TempFolder badSeed;
    // Copies the real seed files, so that the copy differs from a good seed in the one place
    // edited below.
    for (const auto& e : fs::directory_iterator(seedDir))
        if (e.path().extension() == ".yaml") fs::copy_file(e.path(), fs::path(badSeed.path()) / e.path().filename());
    {
        std::string columns = readFile(badSeed.file("fieldshow.yaml"));
        // Has to match the seed file to the letter, line breaks and indentation included. If the
        // seed is laid out differently, the assertion below fails, and the test does not go on
        // with an unchanged seed that makedb would accept.
        const std::string leave = "- list: leave\n    columns:\n      - {field: bid, width: 90}";
        const size_t at = columns.find(leave);
        ASSERT_NE(at, std::string::npos);
        // Gives "bid" the caption 工号 in the leave list only; the personnel list keeps 编号, and that
        // difference is what makedb has to refuse.
        columns.replace(at, leave.size(), "- list: leave\n    columns:\n      - {field: bid, caption: 工号, width: 90}");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before makedb reads the file.
        std::ofstream(badSeed.file("fieldshow.yaml"), std::ios::trunc) << columns;
    }
    testing::TempFolder emptySeed;
    struct Case {
        const char* what;
        std::string seed;
        std::string password;
    };
    // Each case has one fault and is otherwise valid, so the refusal can be put down to that
    // fault. bcrypt takes 72 bytes at most, so 73 is the shortest length that is too long.
    const Case cases[] = {
        {"a password longer than bcrypt takes", seedDir, std::string(73, 'x')},
        {"no seed files", emptySeed.path(), "Corvex#Test2026"},
        {"a shared field captioned apart from the personnel list", badSeed.path(), "Corvex#Test2026"},
    };
    // The cases share one output folder, so each has to leave it empty for the next: with a
    // database left behind, makedb would find it already there and exit with 0.
    for (const auto& c : cases) {
        const std::string out = dir.file("corvexarc.db");
        RunResult r = runMakedb(out, c.seed, c.password.c_str());
        EXPECT_NE(r.exitCode, 0) << c.what << ": " << r.output;
        EXPECT_FALSE(fs::exists(out)) << c.what;
        EXPECT_FALSE(fs::exists(dir.file(kPasswordFile))) << c.what;
        EXPECT_TRUE(partials().empty()) << c.what;
    }
}

}  // namespace
}  // namespace corvex

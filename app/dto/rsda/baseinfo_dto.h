#pragma once
// Request and answer records of the personnel routes. The exchange record of
// a person is the table record itself: its fifty fields travel under their
// JSON keys, every key always present.
#include <optional>
#include <string>
#include <vector>

#include "app/dto/baseset/department_dto.h"
#include "app/dto/page_request.h"
#include "app/model/rsda/baseinfo.h"

namespace corvex {

using SaveBaseInfo = BaseInfo;
using BaseInfoListResponse = BaseInfo;
using CreateBaseInfoRequest = BaseInfo;

// The record as edited, with the number it had when the page loaded it.
struct UpdateBaseInfoRequest {
    BaseInfo Info;
    std::string OldBID;

    static const RecordDef& Def();
};

// Filters of the personnel list and export; keys match without regard to case.
struct BaseInfoListRequest {
    PageRequest Page;
    std::string Bid, Name, Cym, Sex, Nation, NativePlace, Political, PoliticalDate, Marriage, CodeId, Educational,
        School, Bysj, Major, Mobile, Interest, Address, Dah, Department, Professional, Position, Trade, Hkgksj, Hkqcsj,
        Hukou, Jiankang, Zzdjqk, Ndkhqk, ProfessionalDate, PositionDate, Jobtitle, Gongzi, Grjl, Jtcy, Xljy, Jckh, Gzjl;
    std::string Hksfgk;  // "是" or "否"; anything else sets no filter
    bool Sflz = false;   // false: people in service, true: resigned people
    std::string BirthDateBegin, BirthDateEnd, JobDateBegin, JobDateEnd, EmployDateBegin, EmployDateEnd;
    std::optional<double> GlBegin, GlEnd, BdwglBegin, BdwglEnd;
    int64_t SeachModle = 0;  // 1 substring matching, anything else exact
    std::string Selections;  // "" the page, "all" every filtered row, or a comma list of ids
    bool IsTemplate = false;

    static const RecordDef& Def();
};

struct BidRequest {
    std::string Bid;

    static const RecordDef& Def();
};

struct EmptyAvatarRequest {
    std::string BId;

    static const RecordDef& Def();
};

// One field set to one value on every listed person.
struct BatchUpdateBaseInfoRequest {
    std::vector<BaseInfo> Data;  // only id, bid and name are read
    std::string Field;
    std::string Value;

    static const RecordDef& Def();
};

// The category tree shares the department tree's node.
using TreeNode = DepartmentTreeResponse;

}  // namespace corvex

#pragma once
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// One person and registration. Every other record table refers to the person
// by the employee number `Bid`, never by the row id.
struct BaseInfo {
    int64_t Id = 0;
    std::string Bid;
    std::string Name;
    std::string Cym;
    std::string Sex;
    std::string Nation;
    Date BirthDate;
    std::string NativePlace;
    std::string Political;
    std::string PoliticalDate;  // free text
    std::string Marriage;
    std::string Address;
    std::string Hukou;
    std::string Educational;
    std::string Major;
    std::string School;
    std::string Bysj;  // free text
    std::string CodeId;
    std::string Mobile;
    std::string Interest;
    std::string Jiankang;
    Date JobDate;
    double Gl = 0;  // working years, whole years
    Date EmployDate;
    double Bdwgl = 0;  // years in this organisation, whole years
    bool Hksfgk = false;
    std::string Hkgksj;
    std::string Hkqcsj;
    std::string Trade;
    std::string Department;  // names below the root, joined by "/"
    std::string Professional;
    std::string ProfessionalDate;
    std::string Position;
    std::string PositionDate;
    std::string Jobtitle;
    std::string Zzdjqk;
    std::string Ndkhqk;
    std::string Gongzi;
    std::string Grjl;
    std::string Jtcy;
    std::string Xljy;
    std::string Jckh;
    std::string Gzjl;
    std::string Dah;
    std::string Avatar;
    bool Sflz = false;  // resigned
    std::string CreateBy;
    Date CreateTime;
    std::string UpdateBy;
    Date UpdateTime;

    static const RecordDef& Def();
    static std::string TableName() { return "baseinfo"; }
};

}  // namespace corvex

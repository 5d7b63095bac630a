#pragma once
// The ten dictionaries: one id and one name column each, named like the member.
#include <string>

#include "framework/dal/record.h"

namespace corvex {

// Record type, name field, table, display name (export caption), export width.
// In the order the system lists them everywhere.
#define CORVEX_DICTIONARIES(X)                                                  \
    X(NationSet, Nation, "nation_set", "民族类型", 20)                          \
    X(MarriageSet, Marriage, "marriage_set", "婚姻状况", 20)                    \
    X(PoliticalSet, Political, "political_set", "政治面貌", 20)                 \
    X(EducationalSet, Educational, "educational_set", "文化程度", 20)           \
    X(MajorSet, Major, "major_set", "所学专业", 30)                             \
    X(ProfessionalSet, Professional, "professional_set", "职称级别", 20)        \
    X(PositionSet, Position, "position_set", "职务类型", 20)                    \
    X(TradeSet, Trade, "trade_set", "工种类型", 20)                             \
    X(JobtitleSet, Jobtitle, "jobtitle_set", "岗位名称", 20)                    \
    X(ResignationSet, Resignation, "resignation_set", "离职原因", 20)

#define CORVEX_DECLARE_DICTIONARY(Type, Member, Table, Caption, Width) \
    struct Type {                                                      \
        int64_t Id = 0;                                                \
        std::string Member;                                            \
                                                                       \
        static const RecordDef& Def();                                 \
        static std::string TableName() { return Table; }              \
    };

CORVEX_DICTIONARIES(CORVEX_DECLARE_DICTIONARY)

#undef CORVEX_DECLARE_DICTIONARY

}  // namespace corvex

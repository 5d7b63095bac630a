/*
 * Ties the members of the personnel record to the table that TableName() names. The builder chain
 * runs on the first call of Def() and its result stays in a function-local static, so later calls
 * return the same object. C++ cannot list the members of a struct by itself, which makes this
 * chain the only link between the struct and its definition: a member added to the struct stays
 * out of the definition until it is listed here.
 */
#include "app/model/rsda/baseinfo.h"

namespace corvex {

// The registration and change dates are written by the personnel service, not
// stamped by the data layer. Every other record table finds its person by `bid`.
const RecordDef& BaseInfo::Def() {
    using S = BaseInfo;
    // A call such as index() follows the field it is meant for, so a new field must not be put
    // between REC_FIELD(S, Bid) and its index. Each column takes its type from the member:
    // BirthDate, JobDate and EmployDate are Date, while PoliticalDate, ProfessionalDate and
    // PositionDate are strings and may hold text that is no date. Nation, Marriage and Trade are
    // strings too, and no link to the dictionary tables is declared here.
    static const RecordDef def = RecordBuilder<S>(TableName(), "BaseInfo")
                                     .REC_KEY(S, Id)
                                     .REC_FIELD(S, Bid).index("idx_baseinfo_bid")
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Cym)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, Nation)
                                     .REC_FIELD(S, BirthDate)
                                     .REC_FIELD(S, NativePlace)
                                     .REC_FIELD(S, Political)
                                     .REC_FIELD(S, PoliticalDate)
                                     .REC_FIELD(S, Marriage)
                                     .REC_FIELD(S, Address)
                                     .REC_FIELD(S, Hukou)
                                     .REC_FIELD(S, Educational)
                                     .REC_FIELD(S, Major)
                                     .REC_FIELD(S, School)
                                     .REC_FIELD(S, Bysj)
                                     .REC_FIELD(S, CodeId)
                                     .REC_FIELD(S, Mobile)
                                     .REC_FIELD(S, Interest)
                                     .REC_FIELD(S, Jiankang)
                                     .REC_FIELD(S, JobDate)
                                     .REC_FIELD(S, Gl)
                                     .REC_FIELD(S, EmployDate)
                                     .REC_FIELD(S, Bdwgl)
                                     .REC_FIELD(S, Hksfgk)
                                     .REC_FIELD(S, Hkgksj)
                                     .REC_FIELD(S, Hkqcsj)
                                     .REC_FIELD(S, Trade)
                                     .REC_FIELD(S, Department)
                                     .REC_FIELD(S, Professional)
                                     .REC_FIELD(S, ProfessionalDate)
                                     .REC_FIELD(S, Position)
                                     .REC_FIELD(S, PositionDate)
                                     .REC_FIELD(S, Jobtitle)
                                     .REC_FIELD(S, Zzdjqk)
                                     .REC_FIELD(S, Ndkhqk)
                                     .REC_FIELD(S, Gongzi)
                                     .REC_FIELD(S, Grjl)
                                     .REC_FIELD(S, Jtcy)
                                     .REC_FIELD(S, Xljy)
                                     .REC_FIELD(S, Jckh)
                                     .REC_FIELD(S, Gzjl)
                                     .REC_FIELD(S, Dah)
                                     .REC_FIELD(S, Avatar)
                                     .REC_FIELD(S, Sflz)
                                     .REC_FIELD(S, CreateBy)
                                     .REC_FIELD(S, CreateTime)
                                     .REC_FIELD(S, UpdateBy)
                                     .REC_FIELD(S, UpdateTime)
                                     .build();
    // The reference stays valid until the program ends, so callers may keep its address.
    return def;
}

}  // namespace corvex

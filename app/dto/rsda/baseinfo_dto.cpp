/*
 * Describes the requests that search, edit and batch-edit personnel records, plus two that carry
 * nothing but a person's number. The person record itself is declared elsewhere and reused here:
 * an edit embeds one, a batch edit holds a list of them. Each description is a function-local
 * static, built when first asked for, so it does not depend on the order in which globals are
 * initialised.
 */
#include "app/dto/rsda/baseinfo_dto.h"

namespace corvex {

const RecordDef& UpdateBaseInfoRequest::Def() {
    using S = UpdateBaseInfoRequest;
    // Info may already hold a changed number, so the earlier one cannot be recovered from it and
    // travels separately in OldBID. The person is embedded rather than added as a field, so its
    // fields count as the request's own.
    static const RecordDef def =
        RecordBuilder<S>("", "UpdateBaseInfoRequest").REC_EMBED(S, Info).REC_FIELD(S, OldBID).build();
    return def;
}

const RecordDef& BaseInfoListRequest::Def() {
    using S = BaseInfoListRequest;
    // The Begin and End members are the two bounds of one range and are registered separately, so
    // either can be given alone. For the four numeric ranges the bounds are optional values, which
    // keeps "no bound" apart from a bound of 0. Paging is embedded, so PageNum and PageSize sit
    // beside the filters.
    static const RecordDef def = RecordBuilder<S>("", "BaseInfoListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, Bid)
                                     .REC_FIELD(S, Name)
                                     .REC_FIELD(S, Cym)
                                     .REC_FIELD(S, Sex)
                                     .REC_FIELD(S, Nation)
                                     .REC_FIELD(S, NativePlace)
                                     .REC_FIELD(S, Political)
                                     .REC_FIELD(S, PoliticalDate)
                                     .REC_FIELD(S, Marriage)
                                     .REC_FIELD(S, CodeId)
                                     .REC_FIELD(S, Educational)
                                     .REC_FIELD(S, School)
                                     .REC_FIELD(S, Bysj)
                                     .REC_FIELD(S, Major)
                                     .REC_FIELD(S, Mobile)
                                     .REC_FIELD(S, Interest)
                                     .REC_FIELD(S, Address)
                                     .REC_FIELD(S, Dah)
                                     .REC_FIELD(S, Department)
                                     .REC_FIELD(S, Professional)
                                     .REC_FIELD(S, Position)
                                     .REC_FIELD(S, Trade)
                                     .REC_FIELD(S, Hkgksj)
                                     .REC_FIELD(S, Hkqcsj)
                                     .REC_FIELD(S, Hukou)
                                     .REC_FIELD(S, Jiankang)
                                     .REC_FIELD(S, Zzdjqk)
                                     .REC_FIELD(S, Ndkhqk)
                                     .REC_FIELD(S, ProfessionalDate)
                                     .REC_FIELD(S, PositionDate)
                                     .REC_FIELD(S, Jobtitle)
                                     .REC_FIELD(S, Gongzi)
                                     .REC_FIELD(S, Grjl)
                                     .REC_FIELD(S, Jtcy)
                                     .REC_FIELD(S, Xljy)
                                     .REC_FIELD(S, Jckh)
                                     .REC_FIELD(S, Gzjl)
                                     .REC_FIELD(S, Hksfgk)
                                     .REC_FIELD(S, Sflz)
                                     .REC_FIELD(S, BirthDateBegin)
                                     .REC_FIELD(S, BirthDateEnd)
                                     .REC_FIELD(S, JobDateBegin)
                                     .REC_FIELD(S, JobDateEnd)
                                     .REC_FIELD(S, EmployDateBegin)
                                     .REC_FIELD(S, EmployDateEnd)
                                     .REC_FIELD(S, GlBegin)
                                     .REC_FIELD(S, GlEnd)
                                     .REC_FIELD(S, BdwglBegin)
                                     .REC_FIELD(S, BdwglEnd)
                                     .REC_FIELD(S, SeachModle)
                                     .REC_FIELD(S, Selections)
                                     .REC_FIELD(S, IsTemplate)
                                     .build();
    return def;
}

const RecordDef& BidRequest::Def() {
    static const RecordDef def = RecordBuilder<BidRequest>("", "BidRequest").REC_FIELD(BidRequest, Bid).build();
    return def;
}

const RecordDef& EmptyAvatarRequest::Def() {
    // The member is spelled BId here and Bid in BidRequest. REC_FIELD is given only the member, so
    // the declared name follows that spelling.
    static const RecordDef def =
        RecordBuilder<EmptyAvatarRequest>("", "EmptyAvatarRequest").REC_FIELD(EmptyAvatarRequest, BId).build();
    return def;
}

const RecordDef& BatchUpdateBaseInfoRequest::Def() {
    using S = BatchUpdateBaseInfoRequest;
    // Data is a real list field, not an embedded record, because it holds any number of people.
    // Field and Value occur once for the whole request: with three people in Data, all three are
    // meant to get the same Value. Value is text whatever the kind of the chosen field.
    static const RecordDef def = RecordBuilder<S>("", "BatchUpdateBaseInfoRequest")
                                     .REC_FIELD(S, Data)
                                     .REC_FIELD(S, Field)
                                     .REC_FIELD(S, Value)
                                     .build();
    return def;
}

}  // namespace corvex

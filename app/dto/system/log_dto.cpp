/*
 * Describes, field by field, the filters, list rows and export rows of the login log and the
 * operation log, plus the body of the history clean-up. Each Def() fills a function-local static
 * on its first call and hands out that same const object afterwards; C++ guarantees the first call
 * is thread-safe. A member added to a struct in the header stays unknown to the framework until it
 * is also registered in the matching chain here.
 */
#include "app/dto/system/log_dto.h"

namespace corvex {

const RecordDef& LogininforListRequest::Def() {
    using S = LogininforListRequest;
    // Page is a struct of its own and goes in with REC_EMBED, while the filters beside it are
    // plain strings, the two time bounds included. OrderRule has its JSON key spelled out instead
    // of taking the framework's default.
    static const RecordDef def = RecordBuilder<S>("", "LogininforListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, LoginTimeBegin)
                                     .REC_FIELD(S, LoginTimeEnd)
                                     .REC_FIELD(S, OrderByColumn)
                                     .REC_FIELD(S, IsAsc)
                                     .REC_FIELD(S, OrderRule).json("OrderRule")
                                     .REC_FIELD(S, Selections)
                                     .build();
    return def;
}

const RecordDef& OperLogListRequest::Def() {
    using S = OperLogListRequest;
    // BusinessType and Status are LooseText, so FieldCodec<LooseText> reads them: 3 and "3" both
    // end up as "3", null leaves a fresh value empty, and 1.5 or true is refused with a type
    // error.
    static const RecordDef def = RecordBuilder<S>("", "OperLogListRequest")
                                     .REC_EMBED(S, Page)
                                     .REC_FIELD(S, Title)
                                     .REC_FIELD(S, OperName)
                                     .REC_FIELD(S, BusinessType)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, OperTimeBegin)
                                     .REC_FIELD(S, OperTimeEnd)
                                     .REC_FIELD(S, OrderByColumn)
                                     .REC_FIELD(S, IsAsc)
                                     .REC_FIELD(S, OrderRule).json("OrderRule")
                                     .REC_FIELD(S, Selections)
                                     .build();
    return def;
}

const RecordDef& LogininforListResponse::Def() {
    using S = LogininforListResponse;
    static const RecordDef def = RecordBuilder<S>("", "LogininforListResponse")
                                     .REC_FIELD(S, InfoId)
                                     .REC_FIELD(S, UserName)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, Msg)
                                     .REC_FIELD(S, LoginTime)
                                     .build();
    return def;
}

const RecordDef& OperLogListResponse::Def() {
    using S = OperLogListResponse;
    // BusinessType and Status are int64_t in this answer but std::string in OperLogExportResponse,
    // so code that turns one into the other has to convert them.
    static const RecordDef def = RecordBuilder<S>("", "OperLogListResponse")
                                     .REC_FIELD(S, OperId)
                                     .REC_FIELD(S, Title)
                                     .REC_FIELD(S, BusinessType)
                                     .REC_FIELD(S, OperName)
                                     .REC_FIELD(S, Status)
                                     .REC_FIELD(S, OperTime)
                                     .build();
    return def;
}

const RecordDef& LogininforExportResponse::Def() {
    using S = LogininforExportResponse;
    // LoginTime is text here, where LogininforListResponse holds a Datetime, so the time has to be
    // formatted before the row is filled.
    static const RecordDef def = RecordBuilder<S>("", "LogininforExportResponse")
                                     .REC_FIELD(S, InfoId).excel("访问编号", 14)
                                     .REC_FIELD(S, UserName).excel("操作用户", 14)
                                     .REC_FIELD(S, Status).excel("状态", 12)
                                     .REC_FIELD(S, Msg).excel("描述", 15)
                                     .REC_FIELD(S, LoginTime).excel("访问时间", 22)
                                     .build();
    return def;
}

const RecordDef& OperLogExportResponse::Def() {
    using S = OperLogExportResponse;
    // OperTime, BusinessType and Status are all strings in this row, so a cell can show a word
    // instead of a stored code.
    static const RecordDef def = RecordBuilder<S>("", "OperLogExportResponse")
                                     .REC_FIELD(S, OperId).excel("日志序号", 14)
                                     .REC_FIELD(S, Title).excel("日志内容", 30)
                                     .REC_FIELD(S, BusinessType).excel("操作类型", 12)
                                     .REC_FIELD(S, OperName).excel("操作人员", 15)
                                     .REC_FIELD(S, Status).excel("操作状态", 12)
                                     .REC_FIELD(S, OperTime).excel("操作时间", 22)
                                     .build();
    return def;
}

const RecordDef& CleanHistoryRequest::Def() {
    using S = CleanHistoryRequest;
    // Days stays text in this record, so turning it into a number, and deciding about empty or
    // non-numeric text, is left to the code that reads it.
    static const RecordDef def = RecordBuilder<S>("", "CleanHistoryRequest").REC_FIELD(S, Days).build();
    return def;
}

}  // namespace corvex

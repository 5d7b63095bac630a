#pragma once
// Request and answer records of the ten dictionaries. Every member has the
// same shapes, an id and one name, and differs only in the JSON key of the
// name, its type names and its export caption; so the shapes are written once
// and each member gets its declarations from its table record.
#include <cstdint>
#include <string>

#include "app/dto/page_request.h"
#include "app/model/baseset/dictionary.h"
#include "framework/dal/record.h"

namespace corvex {

// One entry: the add and edit body, a list row and the detail answer.
struct DictionaryEntry {
    int64_t Id = 0;
    std::string Name;

    // Row mapping only: columns "id" and "name".
    static const RecordDef& Def();
};

struct DictionaryListRequest {
    PageRequest Page;
    std::string Name;        // filter: entries whose name contains it
    std::string Selections;  // "" the page, "all" every filtered row, or ids joined by ","
};

// One export row: the entry's name in the dictionary's one column.
struct DictionaryExportRow {
    std::string Name;
};

// The declarations of one member's records, under its own name key
// ("nation", …), type names ("SaveNation", "NationListRequest", …) and
// export caption and width.
struct DictionaryRecordDefs {
    RecordDef save;
    RecordDef listRequest;
    RecordDef listResponse;
    RecordDef exportResponse;
};

// Built from the member's table record (its name field gives key, caption and width).
DictionaryRecordDefs MakeDictionaryRecordDefs(const RecordDef& table);

template <typename M>
const DictionaryRecordDefs& DictionaryDefsOf() {
    static const DictionaryRecordDefs defs = MakeDictionaryRecordDefs(M::Def());
    return defs;
}

// The member's own record types: the neutral shapes with the member's declarations.
template <typename M>
struct DictionarySave : DictionaryEntry {
    static const RecordDef& Def() { return DictionaryDefsOf<M>().save; }
};
template <typename M>
struct DictionaryListRequestOf : DictionaryListRequest {
    static const RecordDef& Def() { return DictionaryDefsOf<M>().listRequest; }
};
template <typename M>
struct DictionaryListResponse : DictionaryEntry {
    static const RecordDef& Def() { return DictionaryDefsOf<M>().listResponse; }
};
template <typename M>
struct DictionaryExportResponse : DictionaryExportRow {
    static const RecordDef& Def() { return DictionaryDefsOf<M>().exportResponse; }
};

// SaveNation, NationListRequest, NationListResponse, NationExportResponse, …
// The import body: the workbook as the page picked it, its bytes in Base64.
struct DictionaryImportRequest {
    std::string FileName;  // not used: the work file is named by the route
    std::string FileData;

    static const RecordDef& Def();
};

#define CORVEX_DICTIONARY_DTO_NAMES(Type, Member, Table, Caption, Width) \
    using Save##Member = DictionarySave<Type>;                          \
    using Member##ListRequest = DictionaryListRequestOf<Type>;          \
    using Member##ListResponse = DictionaryListResponse<Type>;          \
    using Member##ExportResponse = DictionaryExportResponse<Type>;

CORVEX_DICTIONARIES(CORVEX_DICTIONARY_DTO_NAMES)

#undef CORVEX_DICTIONARY_DTO_NAMES

}  // namespace corvex

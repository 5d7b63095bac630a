/*
 * Declares the record shapes the dictionaries share. Two records are fixed and built on first use;
 * the others are made from a dictionary's table record, which supplies the name key, the type
 * names and the export layout. DictionaryDefsOf calls the maker once per table type and keeps the
 * result, so the maker caches nothing itself.
 */
#include "app/dto/baseset/dictionary_dto.h"

namespace corvex {

const RecordDef& DictionaryEntry::Def() {
    using S = DictionaryEntry;
    static const RecordDef def = RecordBuilder<S>("", "DictionaryEntry").REC_FIELD(S, Id).REC_FIELD(S, Name).build();
    return def;
}

const RecordDef& DictionaryImportRequest::Def() {
    using S = DictionaryImportRequest;
    static const RecordDef def =
        RecordBuilder<S>("", "DictionaryImportRequest").REC_FIELD(S, FileName).REC_FIELD(S, FileData).build();
    return def;
}

DictionaryRecordDefs MakeDictionaryRecordDefs(const RecordDef& table) {
    // The table record is (Id, <Member>) with the member's caption and width.
    const FieldDef& nameField = table.fields.at(1);
    const std::string member = nameField.name;  // "Nation", "Jobtitle", …

    auto entry = [&](const std::string& typeName) {
        using S = DictionaryEntry;
        // Only the declared name varies: for "Nation" the value still sits in the C++ member Name.
        return RecordBuilder<S>("", typeName)
            .REC_FIELD(S, Id)
            .field(&S::Name, member)
            .build();
    };
    using L = DictionaryListRequest;
    using E = DictionaryExportRow;
    // All four results have the same type, so a swap against the order in DictionaryRecordDefs
    // would still compile.
    return DictionaryRecordDefs{
        entry("Save" + member),
        RecordBuilder<L>("", member + "ListRequest")
            .REC_EMBED(L, Page)
            .field(&L::Name, member)
            .REC_FIELD(L, Selections)
            .build(),
        entry(member + "ListResponse"),
        RecordBuilder<E>("", member + "ExportResponse")
            .field(&E::Name, member)
            .excel(nameField.caption, nameField.width)
            .build(),
    };
}

}  // namespace corvex

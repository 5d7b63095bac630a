/*
 * Builds the record definition of every dictionary type through one template, which a macro
 * instantiates for each row of the shared list.
 */
#include "app/model/baseset/dictionary.h"

namespace corvex {

namespace {

template <typename T>
RecordDef dictionaryDef(const char* typeName, std::string T::*name, const char* fieldName, const char* caption,
                        double width) {
    // The caption and width are chained after the name field; Id gets neither.
    return RecordBuilder<T>(T::TableName(), typeName)
        .REC_KEY(T, Id)
        .field(name, fieldName)
        .excel(caption, width)
        .build();
}

}  // namespace

// NationSet passes &NationSet::Nation and "Nation"; its table name arrives through T::TableName().
#define CORVEX_DEFINE_DICTIONARY(Type, Member, Table, Caption, Width)                                  \
    const RecordDef& Type::Def() {                                                                     \
        static const RecordDef def = dictionaryDef<Type>(#Type, &Type::Member, #Member, Caption, Width); \
        return def;                                                                                    \
    }

CORVEX_DICTIONARIES(CORVEX_DEFINE_DICTIONARY)

#undef CORVEX_DEFINE_DICTIONARY

}  // namespace corvex

/*
 * Checks how a RecordDef drives conversion between JSON and plain structs. DecodeBody parses a
 * request body, fills the fields whose keys match and reports through a Status; ToJson writes a
 * struct out in field order. Both treat the fields of an embedded struct as if they belonged to
 * the outer one, and both leave out fields marked noJson. The tests also cover the name
 * conversions and what happens when an outer and an embedded field share a name.
 */
#include "framework/dal/record.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

// Embedded in ListRequest below, where its two fields appear as top-level JSON keys and not under
// a "page" object.
struct Paging {
    int64_t PageNum = 0;
    int64_t PageSize = 0;
    static const RecordDef& Def() {
        static const RecordDef def =
            RecordBuilder<Paging>("").REC_FIELD(Paging, PageNum).REC_FIELD(Paging, PageSize).build();
        return def;
    }
};

struct ListRequest {
    Paging Page;
    std::string UserName;
    bool IsTemplate = false;
    double Score = 0;
    Date Since;
    // Optional, so that a list which was not sent can be told from one sent empty; Tags, a plain
    // vector, cannot make that difference.
    std::optional<std::vector<int64_t>> RoleIds;
    std::vector<std::string> Tags;
    std::string Secret;
    static const RecordDef& Def() {
        using S = ListRequest;
        static const RecordDef def = RecordBuilder<S>("")
                                         .REC_EMBED(S, Page)
                                         .REC_FIELD(S, UserName)
                                         .REC_FIELD(S, IsTemplate)
                                         .REC_FIELD(S, Score)
                                         .REC_FIELD(S, Since)
                                         .REC_FIELD(S, RoleIds)
                                         .REC_FIELD(S, Tags)
                                         .REC_FIELD(S, Secret).noJson()
                                         .build();
        return def;
    }
};

// A run of capitals counts as one word, so CertificateID gives certificate_id. When a lower-case
// letter follows the run, its last capital starts the next word: TName splits into T and Name and
// gives t_name.
TEST(Naming, SnakeCaseAndLowerCamel) {
    const std::pair<const char*, const char*> cases[] = {
        {"UserId", "user_id"}, {"ID", "id"}, {"CertificateID", "certificate_id"}, {"CId", "c_id"},
        {"TName", "t_name"}, {"FWidth", "f_width"}, {"IsPic", "is_pic"}, {"Bid", "bid"},
    };
    for (auto [in, want] : cases) EXPECT_EQ(ToSnakeCase(in), want) << in;
    EXPECT_EQ(ToLowerCamel("UserName"), "userName");
}

TEST(Binder, KeysMatchIgnoringCaseAndUnknownKeysAreIgnored) {
    ListRequest r;
    // The first two keys land in the embedded Paging, so the case-blind match reaches into
    // embedded structs too.
    Status st = DecodeBody(R"({"PAGENUM":2,"pagesize":10,"username":"ann","nope":1,"Secret":"x"})", r);
    EXPECT_TRUE(st.ok()) << st.message();
    EXPECT_EQ(r.Page.PageNum, 2);
    EXPECT_EQ(r.Page.PageSize, 10);
    EXPECT_EQ(r.UserName, "ann");
    EXPECT_EQ(r.Secret, "");  // fields that never travel are never bound
}

TEST(Binder, WrongTypedValueLeavesItsFieldAndFillsTheRest) {
    struct Case {
        const char* body;
        bool ok;
    };
    // Values are not coerced: the string "3" is no integer, 1.5 is not cut to 1, and "true" in
    // quotes is no bool. In the four failing rows that end with userName, the bad value comes
    // first, so they show that decoding goes on after an error.
    const Case cases[] = {
        {R"({"userName":5,"pageNum":3})", false},
        {R"({"pageNum":"3","userName":"b"})", false},
        {R"({"pageNum":1.5,"userName":"b"})", false},
        {R"({"isTemplate":"true","userName":"b"})", false},
        {R"({"since":"2024-13-40","userName":"b"})", false},
        {R"({"score":3,"userName":"b"})", true},  // an integer is a fine float
    };
    for (const auto& c : cases) {
        ListRequest r;
        Status st = DecodeBody(c.body, r);
        EXPECT_EQ(st.ok(), c.ok) << c.body;
        // The first row carries a number as userName, so only the rows that send "b" are checked
        // here.
        if (std::string(c.body).find("\"userName\":\"b\"") != std::string::npos) EXPECT_EQ(r.UserName, "b") << c.body;
    }
    // The first row again, with the bad key ahead of the good one: userName keeps its initial
    // value while pageNum still arrives.
    ListRequest r;
    EXPECT_FALSE(DecodeBody(R"({"userName":5,"pageNum":3})", r).ok());
    EXPECT_EQ(r.UserName, "");
    EXPECT_EQ(r.Page.PageNum, 3);
}

TEST(Binder, AbsentOrNullListIsToldFromEmptyList) {
    // Absent and null both leave the optional empty; only [] gives it a value, a vector of size
    // zero.
    ListRequest absent, null, empty, full;
    ASSERT_TRUE(DecodeBody("{}", absent).ok());
    ASSERT_TRUE(DecodeBody(R"({"roleIds":null})", null).ok());
    ASSERT_TRUE(DecodeBody(R"({"roleIds":[]})", empty).ok());
    ASSERT_TRUE(DecodeBody(R"({"roleIds":[1,2],"tags":["a"]})", full).ok());
    EXPECT_FALSE(absent.RoleIds.has_value());
    EXPECT_FALSE(null.RoleIds.has_value());
    ASSERT_TRUE(empty.RoleIds.has_value());
    EXPECT_TRUE(empty.RoleIds->empty());
    EXPECT_EQ(*full.RoleIds, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(full.Tags, (std::vector<std::string>{"a"}));
}

TEST(Binder, BodiesThatAreNotObjects) {
    ListRequest r;
    // Empty, blank and null bodies count as nothing sent and succeed. The last two fail for
    // different reasons: "{" is malformed, while "[1]" is valid JSON but not an object.
    EXPECT_TRUE(DecodeBody("", r).ok());
    EXPECT_TRUE(DecodeBody("  ", r).ok());
    EXPECT_TRUE(DecodeBody("null", r).ok());
    EXPECT_FALSE(DecodeBody("{", r).ok());
    EXPECT_FALSE(DecodeBody("[1]", r).ok());
}

TEST(RecordJson, FieldOrderIsKeptAndEmbeddedFieldsAreFlattened) {
    ListRequest r;
    r.Page.PageNum = 1;
    r.UserName = "u";
    // Set to a visible value, so that the missing key below cannot be put down to an empty field.
    r.Secret = "hidden";
    Json j = ToJson(r);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"pageNum", "pageSize", "userName", "isTemplate", "score", "since",
                                              "roleIds", "tags"}));
    // Unset values are written as null and their keys stay in the output.
    EXPECT_TRUE(j["since"].is_null());
    EXPECT_TRUE(j["roleIds"].is_null());
    EXPECT_FALSE(j.contains("secret"));
}

}  // namespace
}  // namespace corvex

namespace corvex {
namespace {

struct Inner {
    std::string Name = "inner";
    int64_t Size = 1;
    static const RecordDef& Def() {
        static const RecordDef def = RecordBuilder<Inner>("").REC_FIELD(Inner, Name).REC_FIELD(Inner, Size).build();
        return def;
    }
};
// Shares the field name Name with the embedded Inner, which sets up the clash tested below.
struct Outer {
    Inner In;
    std::string Name = "outer";
    static const RecordDef& Def() {
        static const RecordDef def = RecordBuilder<Outer>("").REC_EMBED(Outer, In).REC_FIELD(Outer, Name).build();
        return def;
    }
};

TEST(RecordJson, OuterFieldShadowsEmbeddedOne) {
    Outer o;
    // Inner's name is dropped, not overwritten in place: size comes first and name takes Outer's
    // later position.
    EXPECT_EQ(ToJson(o).dump(), R"({"size":1,"name":"outer"})");
    ASSERT_TRUE(DecodeBody(R"({"name":"x","size":5})", o).ok());
    EXPECT_EQ(o.Name, "x");
    // The shadowed field is out of reach for decoding as well, so it keeps its initial value while
    // its neighbour Size is filled.
    EXPECT_EQ(o.In.Name, "inner");
    EXPECT_EQ(o.In.Size, 5);
}

}  // namespace
}  // namespace corvex

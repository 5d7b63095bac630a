/*
 * Checks the records of the RsdaTableDefs() list against a fresh SQLite database: which columns
 * and indexes the migration creates, how a record turns into JSON and back, and what ends up
 * stored in a row. The fixture opens and migrates a database before a test body runs, so the tests
 * start from empty tables and share no rows. Results of SQL statements are turned into strings and
 * compared as whole lists, which makes order part of the checks. The expected column table drives
 * the schema test, while the other tests carry their expectations inline. Adding, renaming or
 * moving a column means changing the expected table and the matching JSON key list together.
 */
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/rsda/baseinfo.h"
#include "app/model/rsda/certificate.h"
#include "app/model/rsda/contracts.h"
#include "app/model/rsda/info_resign.h"
#include "app/model/rsda/info_transfer.h"
#include "app/model/rsda/leave.h"
#include "app/model/rsda/occupation_injury.h"
#include "app/model/rsda/party_fee.h"
#include "app/model/rsda/position_details.h"
#include "app/model/rsda/tables.h"
#include "app/model/rsda/training.h"
#include "framework/dal/database.h"
#include "framework/dal/migrate.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// One expected column: "integer pk" marks the auto-increment key, "" no default.
struct Col {
    // Rows of one table must stay next to each other: the schema test builds its table list by
    // comparing a row with the last name it collected, so a split block would list that table
    // twice.
    const char* table;
    const char* column;
    // Written in lower case, because the type read from the database is lowered before the
    // comparison. Length and precision count too, as in varchar(500) or decimal(10,2).
    const char* type;
    // Compared with the default text SQLite reports for the column, after a reported NULL has been
    // turned into an empty string.
    const char* dflt = "";
    // True for the contract_id of the three contract sub-tables and for file_path of the
    // attachments; the other columns are expected to accept NULL.
    bool notNull = false;
};

// Has to equal what the schema test puts together for a key column: the lowered type "integer"
// followed by " pk" when SQLite reports key position 1.
const char* const PK = "integer pk";

// Every table in migration order, its columns in declaration order.
const std::vector<Col> kExpected = {
    {"baseinfo", "id", PK}, {"baseinfo", "bid", "text"}, {"baseinfo", "name", "text"},
    {"baseinfo", "cym", "text"}, {"baseinfo", "sex", "text"}, {"baseinfo", "nation", "text"},
    {"baseinfo", "birth_date", "datetime"}, {"baseinfo", "native_place", "text"},
    {"baseinfo", "political", "text"}, {"baseinfo", "political_date", "text"},
    {"baseinfo", "marriage", "text"}, {"baseinfo", "address", "text"}, {"baseinfo", "hukou", "text"},
    {"baseinfo", "educational", "text"}, {"baseinfo", "major", "text"}, {"baseinfo", "school", "text"},
    {"baseinfo", "bysj", "text"}, {"baseinfo", "code_id", "text"}, {"baseinfo", "mobile", "text"},
    {"baseinfo", "interest", "text"}, {"baseinfo", "jiankang", "text"}, {"baseinfo", "job_date", "datetime"},
    {"baseinfo", "gl", "real"}, {"baseinfo", "employ_date", "datetime"}, {"baseinfo", "bdwgl", "real"},
    {"baseinfo", "hksfgk", "numeric"}, {"baseinfo", "hkgksj", "text"}, {"baseinfo", "hkqcsj", "text"},
    {"baseinfo", "trade", "text"}, {"baseinfo", "department", "text"}, {"baseinfo", "professional", "text"},
    {"baseinfo", "professional_date", "text"}, {"baseinfo", "position", "text"},
    {"baseinfo", "position_date", "text"}, {"baseinfo", "jobtitle", "text"}, {"baseinfo", "zzdjqk", "text"},
    {"baseinfo", "ndkhqk", "text"}, {"baseinfo", "gongzi", "text"}, {"baseinfo", "grjl", "text"},
    {"baseinfo", "jtcy", "text"}, {"baseinfo", "xljy", "text"}, {"baseinfo", "jckh", "text"},
    {"baseinfo", "gzjl", "text"}, {"baseinfo", "dah", "text"}, {"baseinfo", "avatar", "text"},
    {"baseinfo", "sflz", "numeric"}, {"baseinfo", "create_by", "text"}, {"baseinfo", "create_time", "datetime"},
    {"baseinfo", "update_by", "text"}, {"baseinfo", "update_time", "datetime"},

    {"training", "id", PK}, {"training", "training_id", "text"}, {"training", "training_name", "text"},
    {"training", "training_location", "text"}, {"training", "training_topic", "text"},
    {"training", "training_attendees", "text"}, {"training", "start_time", "datetime"},
    {"training", "end_time", "datetime"}, {"training", "lecturer", "text"},
    {"training", "training_score", "text"}, {"training", "training_content", "text"},

    {"position_details", "id", PK}, {"position_details", "bid", "text"},
    {"position_details", "position_name", "text"}, {"position_details", "position_category", "text"},
    {"position_details", "position_description", "text"}, {"position_details", "change_type", "text"},
    {"position_details", "position_start_time", "datetime"}, {"position_details", "position_end_time", "datetime"},
    {"position_details", "change_reason", "text"}, {"position_details", "remarks", "text"},
    {"position_details", "is_current", "numeric"},

    {"party_fee_records", "id", PK}, {"party_fee_records", "bid", "text"},
    {"party_fee_records", "fee_start_date", "datetime"}, {"party_fee_records", "fee_end_date", "datetime"},
    {"party_fee_records", "amount_paid", "real"}, {"party_fee_records", "payment_date", "datetime"},
    {"party_fee_records", "last_payment_date", "datetime"}, {"party_fee_records", "total_payment_count", "integer"},
    {"party_fee_records", "remarks", "text"},

    {"occupation_injury", "id", PK}, {"occupation_injury", "bid", "text"},
    {"occupation_injury", "injury_date", "datetime"}, {"occupation_injury", "injury_place", "text"},
    {"occupation_injury", "accident_summary", "text"}, {"occupation_injury", "injury_location", "text"},
    {"occupation_injury", "injury_severity", "text"}, {"occupation_injury", "hospital_attended", "text"},
    {"occupation_injury", "diagnosis", "text"}, {"occupation_injury", "start_date", "datetime"},
    {"occupation_injury", "end_date", "datetime"}, {"occupation_injury", "injury_number", "text"},
    {"occupation_injury", "injury_filing_status", "text"}, {"occupation_injury", "recovery_status", "text"},
    {"occupation_injury", "return_date", "datetime"}, {"occupation_injury", "remarks", "text"},

    {"leave_manage", "id", PK}, {"leave_manage", "bid", "text"}, {"leave_manage", "leave_type", "text"},
    {"leave_manage", "leave_start_date", "datetime"}, {"leave_manage", "leave_end_date", "datetime"},
    {"leave_manage", "calculated_days", "real"}, {"leave_manage", "leave_reason", "text"},
    {"leave_manage", "approving_leader", "text"}, {"leave_manage", "current_status", "text"},
    {"leave_manage", "actual_return_date", "datetime"},

    {"leave_picture", "id", PK}, {"leave_picture", "leave_id", "integer"}, {"leave_picture", "bid", "text"},
    {"leave_picture", "pic_url", "text"},

    {"injury_picture", "id", PK}, {"injury_picture", "injury_id", "integer"}, {"injury_picture", "bid", "text"},
    {"injury_picture", "pic_url", "text"},

    {"info_transfer", "id", PK}, {"info_transfer", "bid", "text"}, {"info_transfer", "transfer_date", "datetime"},
    {"info_transfer", "old_department", "text"}, {"info_transfer", "new_department", "text"},
    {"info_transfer", "old_professional", "text"}, {"info_transfer", "new_professional", "text"},
    {"info_transfer", "old_position", "text"}, {"info_transfer", "new_position", "text"},
    {"info_transfer", "old_jobtitle", "text"}, {"info_transfer", "new_jobtitle", "text"},
    {"info_transfer", "old_trade", "text"}, {"info_transfer", "new_trade", "text"},
    {"info_transfer", "remark", "text"}, {"info_transfer", "create_by", "text"},

    {"info_resign", "id", PK}, {"info_resign", "bid", "text"}, {"info_resign", "resign_date", "datetime"},
    {"info_resign", "before_department", "text"}, {"info_resign", "before_professional", "text"},
    {"info_resign", "before_position", "text"}, {"info_resign", "before_jobtitle", "text"},
    {"info_resign", "before_trade", "text"}, {"info_resign", "remark", "text"},
    {"info_resign", "create_by", "text"},

    {"contracts", "id", PK}, {"contracts", "bid", "text"}, {"contracts", "contract_number", "text"},
    {"contracts", "contract_type", "text"}, {"contracts", "sign_date", "datetime"},
    {"contracts", "effective_date", "datetime"}, {"contracts", "expiry_date", "datetime"},
    {"contracts", "salary", "real"}, {"contracts", "probation_period_start", "datetime"},
    {"contracts", "probation_period_end", "datetime"}, {"contracts", "special_terms", "text"},
    {"contracts", "status", "text"},

    {"contract_attachments", "id", PK}, {"contract_attachments", "contract_id", "integer", "", true},
    {"contract_attachments", "file_path", "varchar(500)", "", true},

    {"contract_renewals", "id", PK}, {"contract_renewals", "contract_id", "integer", "", true},
    {"contract_renewals", "start_date", "date"}, {"contract_renewals", "end_date", "date"},
    {"contract_renewals", "new_salary", "decimal(10,2)"}, {"contract_renewals", "comments", "varchar(500)"},
    {"contract_renewals", "result", "varchar(50)"}, {"contract_renewals", "renewal_date", "date"},
    {"contract_renewals", "approved_by", "varchar(50)"}, {"contract_renewals", "approved_comments", "text"},

    {"contract_terminations", "id", PK}, {"contract_terminations", "contract_id", "integer", "", true},
    {"contract_terminations", "termination_type", "varchar(50)"}, {"contract_terminations", "reason", "varchar(50)"},
    {"contract_terminations", "application_date", "date"}, {"contract_terminations", "termination_date", "date"},
    {"contract_terminations", "status", "varchar(50)"}, {"contract_terminations", "remarks", "text"},
    {"contract_terminations", "approved_by", "varchar(50)"}, {"contract_terminations", "approved_date", "date"},

    {"certificate", "id", PK}, {"certificate", "bid", "text"}, {"certificate", "c_name", "text"},
    {"certificate", "c_number", "text"}, {"certificate", "c_type", "text"},
    {"certificate", "c_lssuing_depart", "text"}, {"certificate", "start_date", "datetime"},
    {"certificate", "end_date", "datetime"}, {"certificate", "current_status", "text"},
    {"certificate", "remarks", "text"},

    {"certificate_picture", "id", PK}, {"certificate_picture", "certificate_id", "integer"},
    {"certificate_picture", "bid", "text"}, {"certificate_picture", "pic_url", "text"},

    {"certificate_review", "id", PK}, {"certificate_review", "c_id", "integer"},
    {"certificate_review", "planned_review_date", "text"}, {"certificate_review", "review_date", "text"},
    {"certificate_review", "new_end_date", "text"}, {"certificate_review", "result", "text"},
    {"certificate_review", "remarks", "text"},
};

// Gives one string form to whatever a column holds, so that rows can be compared with string
// literals. A real goes through std::to_string and carries six decimals: 12 becomes "12.000000",
// while an integer 1 stays "1". A stored text "NULL" would look the same as a real NULL, so test
// data should not use that word.
std::string Text(const SqlValue& v) {
    if (std::holds_alternative<std::nullptr_t>(v)) return "NULL";
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
    return "<blob>";
}

// Returns the keys in the order the object iterates them. The expected lists follow field order
// (id, bid, name, cym), not the alphabet, so the comparisons hold only while Json keeps insertion
// order.
std::vector<std::string> Keys(const Json& obj) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : obj.items()) keys.push_back(k);
    return keys;
}

// GoogleTest builds a new fixture object for each test, which gives each one its own folder and
// database file. Inserted rows therefore never reach another test, and the first generated key of
// a table is 1.
class RsdaTables : public ::testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests can use db_ without
    // checking it.
    void SetUp() override {
        auto opened = Database::Open(dir_.file("rsda.db"));
        ASSERT_TRUE(opened.ok()) << opened.message();
        db_ = *opened;
        // The migration reports problems as a list of table and message pairs. front() is
        // evaluated only when the assertion fails, that is when the list has an entry, so the
        // empty list of a good run is not touched.
        auto failures = MigrateRecords(*db_, RsdaTableDefs());
        ASSERT_TRUE(failures.empty()) << failures.front().table << ": " << failures.front().message;
    }
    // Runs even when SetUp stopped early, hence the check for a database that was never opened.
    // Closing here releases the file before the members, and with them the temporary folder, are
    // destroyed.
    void TearDown() override {
        if (db_) db_->Close();
    }

    // Rows of a statement, each value as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> Texts(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        // A failed statement is recorded with EXPECT and answered with an empty list. ASSERT
        // cannot be used because it returns without a value, which a function with a result does
        // not allow. Callers that index into the result check its size first.
        auto rows = db_->QueryRows(sql);
        EXPECT_TRUE(rows.ok()) << sql << ": " << rows.message();
        if (!rows) return out;
        for (const auto& row : rows->values) {
            // Starts an empty row, which the inner loop then fills through out.back().
            out.emplace_back();
            for (const auto& v : row) out.back().push_back(Text(v));
        }
        return out;
    }

    // Declared before db_, so it is destroyed after it: members go in reverse order of
    // declaration.
    testing::TempFolder dir_;
    DB db_;
};

// Compares in both directions: a missing, additional, renamed, retyped or reordered column in one
// of the expected tables makes the two lists differ.
TEST_F(RsdaTables, SchemaHasExactlyTheDeclaredColumns) {
    // Reduces the column rows to table names by adding a name only when it differs from the last
    // one. The 50 baseinfo rows give one entry, and the whole table gives 17.
    std::vector<std::string> tables;
    for (const auto& c : kExpected)
        if (tables.empty() || tables.back() != c.table) tables.push_back(c.table);

    // The names come from the list handed to the migration, so a record that is registered but not
    // expected, or expected but not registered, shows up here before any column is looked at.
    std::vector<std::string> defTables;
    for (const RecordDef* d : RsdaTableDefs()) defTables.push_back(d->table);
    EXPECT_EQ(defTables, tables) << "migration order";

    // Folds one column into a line that reads well in a failure message. The file path of an
    // attachment becomes "contract_attachments.file_path varchar(500) not null []", and the key of
    // the people "baseinfo.id integer pk []".
    auto describe = [](const std::string& t, const std::string& col, const std::string& type,
                       const std::string& dflt, bool notNull) {
        return t + "." + col + " " + type + (notNull ? " not null" : "") + " [" + dflt + "]";
    };
    std::vector<std::string> want, got;
    for (const auto& c : kExpected) want.push_back(describe(c.table, c.column, c.type, c.dflt, c.notNull));
    for (const auto& t : tables) {
        // cid, name, type, notnull, dflt_value, pk
        for (const auto& r : Texts("PRAGMA table_info(`" + t + "`)")) {
            // SQLite reports the standard type names in upper case.
            std::string type = r[2];
            // std::tolower is defined only for values that fit an unsigned char (and EOF), so a
            // plain char, which may be negative, is converted first.
            for (char& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // The pk column holds the position within the primary key, starting at 1, and 0 for
            // other columns. INTEGER with pk 1 thus becomes "integer pk", the text of the PK
            // constant.
            got.push_back(describe(t, r[1], type + (r[5] == "1" ? " pk" : ""), r[4] == "NULL" ? "" : r[4],
                                   r[3] == "1"));
        }
    }
    // Compares the full lists, so the message shows the columns of all tables with their
    // neighbours.
    EXPECT_EQ(got, want);

    // table_info does not tell whether a key is AUTOINCREMENT, so the stored CREATE TABLE text is
    // searched for it. The search is case-sensitive. With that keyword SQLite does not hand out
    // the key of a deleted row again, which a plain integer key may do.
    for (const auto& t : tables) {
        auto sql = Texts("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" + t + "'");
        // Must be fatal, because the next line reads the first row.
        ASSERT_EQ(sql.size(), 1u) << t;
        EXPECT_NE(sql[0][0].find("AUTOINCREMENT"), std::string::npos) << t;
    }

    // The only indexes besides the keys: the employee number of the people, by which
    // the other tables find them; the parent id of the contract, picture and review
    // sub-tables; and the person and the number of a contract, which existing databases may hold twice.
    EXPECT_EQ(Texts("SELECT tbl_name, name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                    "ORDER BY tbl_name, name"),
              (std::vector<std::vector<std::string>>{
                  {"baseinfo", "idx_baseinfo_bid"},
                  {"certificate_picture", "idx_certificate_picture_certificate_id"},
                  {"certificate_review", "idx_certificate_review_c_id"},
                  {"contract_attachments", "idx_contract_attachments_contract_id"},
                  {"contract_renewals", "idx_contract_renewals_contract_id"},
                  {"contract_terminations", "idx_contract_terminations_contract_id"},
                  {"contracts", "idx_contracts_bid"},
                  {"contracts", "idx_contracts_contract_number"},
                  {"injury_picture", "idx_injury_picture_injury_id"},
                  {"leave_picture", "idx_leave_picture_leave_id"},
              }));
    // Field 2 of index_list is the unique flag. It has to be "0" for both contract indexes: a
    // unique index could not be created on a table that already holds a number or person twice.
    for (const auto& idx : Texts("PRAGMA index_list(`contracts`)")) EXPECT_EQ(idx[2], "0") << idx[1];
    // A contract may have several attachments, renewals and terminations, so the index on its id
    // speeds up the lookup but must allow repeats. The check goes from the list of indexes to the
    // columns of the single one found.
    for (const auto& t : {"contract_attachments", "contract_renewals", "contract_terminations"}) {
        auto cols = Texts(std::string("PRAGMA index_list(`") + t + "`)");
        ASSERT_EQ(cols.size(), 1u) << t;
        EXPECT_EQ(cols[0][2], "0") << t << ": the contract id index is not unique";
        // index_info returns one row per indexed column, with the column name in field 2. Exactly
        // one row proves that the index covers contract_id alone and is not a combined one.
        auto idx = Texts("PRAGMA index_info(`" + cols[0][1] + "`)");
        ASSERT_EQ(idx.size(), 1u) << t;
        EXPECT_EQ(idx[0][2], "contract_id") << t;
    }
}

// Ties three sources of a table name together: the static TableName(), the name in the definition
// and the literal that existing databases depend on.
TEST_F(RsdaTables, TableNamesAreExactAndNoTableStampsTimes) {
    // Listed in migration order, because the loop compares position i with entry i of
    // RsdaTableDefs(). A new record has to be inserted at the same place in both.
    const std::vector<std::pair<const RecordDef*, std::pair<std::string, std::string>>> cases = {
        {&BaseInfo::Def(), {BaseInfo::TableName(), "baseinfo"}},
        {&Training::Def(), {Training::TableName(), "training"}},
        {&PositionDetails::Def(), {PositionDetails::TableName(), "position_details"}},
        {&PartyFee::Def(), {PartyFee::TableName(), "party_fee_records"}},
        {&OccupationInjury::Def(), {OccupationInjury::TableName(), "occupation_injury"}},
        {&Leave::Def(), {Leave::TableName(), "leave_manage"}},
        {&LeavePicture::Def(), {LeavePicture::TableName(), "leave_picture"}},
        {&InjuryPicture::Def(), {InjuryPicture::TableName(), "injury_picture"}},
        {&InfoTransfer::Def(), {InfoTransfer::TableName(), "info_transfer"}},
        {&InfoResign::Def(), {InfoResign::TableName(), "info_resign"}},
        {&Contracts::Def(), {Contracts::TableName(), "contracts"}},
        {&ContractAttachment::Def(), {ContractAttachment::TableName(), "contract_attachments"}},
        {&ContractRenewal::Def(), {ContractRenewal::TableName(), "contract_renewals"}},
        {&ContractTermination::Def(), {ContractTermination::TableName(), "contract_terminations"}},
        {&Certificate::Def(), {Certificate::TableName(), "certificate"}},
        {&CertificatePicture::Def(), {CertificatePicture::TableName(), "certificate_picture"}},
        {&CertificateReview::Def(), {CertificateReview::TableName(), "certificate_review"}},
    };
    // Fatal, since the loop indexes RsdaTableDefs() with positions taken from cases.
    ASSERT_EQ(cases.size(), RsdaTableDefs().size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [def, names] = cases[i];
        EXPECT_EQ(names.first, names.second);
        EXPECT_EQ(def->table, names.second);
        // Compares addresses, not contents: Def() must return the very object that is registered
        // for migration, so that the schema and the record cannot follow two different
        // definitions.
        EXPECT_EQ(RsdaTableDefs()[i], def) << names.second;
        // Registration and change dates of people are written by the services.
        EXPECT_FALSE(def->autoTimes) << names.second;
    }
}

// Follows one person through the whole path: request body to record, record to JSON and back,
// record to row, and row to record again.
TEST_F(RsdaTables, BaseInfoTravelsAsJsonAndIsStoredAsText) {
    BaseInfo p;
    // Mixes the forms a client may send: an integer for a real field, real booleans, a null date
    // and an empty time. Most fields are left out, which must not make decoding fail.
    ASSERT_TRUE(DecodeBody(R"({"bid":"001","name":"张三","birthDate":"1980-04-27","codeId":"110101198004270011",
                              "gl":12,"hksfgk":true,"employDate":null,"sflz":false,"createTime":""})",
                           p)
                    .ok());
    EXPECT_EQ(p.Bid, "001");
    EXPECT_EQ(p.CodeId, "110101198004270011");
    EXPECT_EQ(p.BirthDate.Text(), "1980-04-27");
    EXPECT_EQ(p.Gl, 12);
    EXPECT_TRUE(p.Hksfgk);
    // Null and an empty string both decode to the zero time, so later code needs to test only
    // IsZero() for a date that was not given.
    EXPECT_TRUE(p.EmployDate.IsZero());
    EXPECT_TRUE(p.CreateTime.IsZero());

    const Json j = ToJson(p);
    const auto keys = Keys(j);
    // One key for each baseinfo column, including fields the request left out. Fatal because the
    // two slices below step 8 forward and 5 back from the ends of the list.
    ASSERT_EQ(keys.size(), 50u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 8),
              (std::vector<std::string>{"id", "bid", "name", "cym", "sex", "nation", "birthDate", "nativePlace"}));
    EXPECT_EQ(std::vector<std::string>(keys.end() - 5, keys.end()),
              (std::vector<std::string>{"sflz", "createBy", "createTime", "updateBy", "updateTime"}));
    EXPECT_EQ(j["birthDate"], "1980-04-27");
    // The zero date goes out as null and not as a text, while missing numbers and texts such as
    // bdwgl and cym keep their default values.
    EXPECT_EQ(j["employDate"], nullptr);
    EXPECT_EQ(j["gl"], 12.0);
    EXPECT_EQ(j["bdwgl"], 0.0);
    EXPECT_EQ(j["hksfgk"], true);
    EXPECT_EQ(j["cym"], "");

    // Encoding, decoding and encoding again must give the same object, so a client may send back
    // what it received without changing the record.
    BaseInfo back;
    ASSERT_TRUE(DecodeBody(j.dump(), back).ok());
    EXPECT_EQ(ToJson(back), j);

    // A wrong-typed value is refused and leaves its field alone.
    BaseInfo bad;
    // The faulty gl comes before name, yet name is still filled in: decoding goes on past the
    // error and reports it at the end. A record can therefore be partly filled after a failure,
    // and callers must look at the result before using it.
    EXPECT_FALSE(DecodeBody(R"({"gl":"12","name":"李四"})", bad).ok());
    EXPECT_EQ(bad.Gl, 0);
    EXPECT_EQ(bad.Name, "李四");

    // Insert also writes the generated key into p. The lookup by p.Id below depends on it.
    ASSERT_TRUE(db_->Insert(p).ok());
    // Shows the storage form by reading the raw columns: the date as its text, the zero date as
    // SQL NULL, gl as a real (12 reads "12.000000") and the booleans as 1 and 0.
    EXPECT_EQ(Texts("SELECT birth_date, employ_date, gl, hksfgk, sflz FROM baseinfo"),
              (std::vector<std::vector<std::string>>{{"1980-04-27", "NULL", "12.000000", "1", "0"}}));
    auto read = db_->FindByKey<BaseInfo>(p.Id);
    ASSERT_TRUE(read.ok()) << read.message();
    // ToJson(p) is computed anew because j was taken before the insert and does not hold the
    // generated id.
    EXPECT_EQ(ToJson(*read), ToJson(p));
}

// Key names and their order do not depend on the values, so default-constructed records are
// enough. The spelling is part of the contract with clients and differs between similar records:
// InjuryID and CertificateID, but LeaveId. BaseInfo has its own test above.
TEST_F(RsdaTables, JsonKeysOfEachRecord) {
    // Attachments, renewals, terminations and pictures travel under their field
    // names; the others under lowerCamel keys.
    const std::vector<std::pair<Json, std::vector<std::string>>> cases = {
        {ToJson(ContractAttachment{}), {"ID", "ContractId", "FilePath"}},
        {ToJson(ContractRenewal{}),
         {"ID", "ContractId", "StartDate", "EndDate", "NewSalary", "Comments", "Result", "RenewalDate", "ApprovedBy",
          "ApprovedComments"}},
        {ToJson(ContractTermination{}),
         {"ID", "ContractId", "TerminationType", "Reason", "ApplicationDate", "TerminationDate", "Status", "Remarks",
          "ApprovedBy", "ApprovedDate"}},
        {ToJson(InjuryPicture{}), {"ID", "InjuryID", "Bid", "PicUrl"}},
        {ToJson(LeavePicture{}), {"ID", "LeaveId", "Bid", "PicUrl"}},
        {ToJson(CertificatePicture{}), {"ID", "CertificateID", "Bid", "PicUrl"}},
        {ToJson(Contracts{}),
         {"id", "bid", "contractNumber", "contractType", "signDate", "effectiveDate", "expiryDate", "salary",
          "probationPeriodStart", "probationPeriodEnd", "specialTerms", "status"}},
        {ToJson(Certificate{}),
         {"id", "bid", "cName", "cNumber", "cType", "cLssuingDepart", "startDate", "endDate", "currentStatus",
          "remarks"}},
        {ToJson(CertificateReview{}),
         {"id", "cId", "plannedReviewDate", "reviewDate", "newEndDate", "result", "remarks"}},
        {ToJson(OccupationInjury{}),
         {"id", "bid", "injuryDate", "injuryPlace", "accidentSummary", "injuryLocation", "injurySeverity",
          "hospitalAttended", "diagnosis", "startDate", "endDate", "injuryNumber", "injuryFilingStatus",
          "recoveryStatus", "returnDate", "remarks"}},
        {ToJson(Leave{}),
         {"id", "bid", "leaveType", "leaveStartDate", "leaveEndDate", "calculatedDays", "leaveReason",
          "approvingLeader", "currentStatus", "actualReturnDate"}},
        {ToJson(PartyFee{}),
         {"id", "bid", "feeStartDate", "feeEndDate", "amountPaid", "paymentDate", "lastPaymentDate",
          "totalPaymentCount", "remarks"}},
        {ToJson(Training{}),
         {"id", "trainingId", "trainingName", "trainingLocation", "trainingTopic", "trainingAttendees", "startTime",
          "endTime", "lecturer", "trainingScore", "trainingContent"}},
        {ToJson(PositionDetails{}),
         {"id", "bid", "positionName", "positionCategory", "positionDescription", "changeType", "positionStartTime",
          "positionEndTime", "changeReason", "remarks", "isCurrent"}},
        {ToJson(InfoTransfer{}),
         {"id", "bid", "transferDate", "oldDepartment", "newDepartment", "oldProfessional", "newProfessional",
          "oldPosition", "newPosition", "oldJobtitle", "newJobtitle", "oldTrade", "newTrade", "remark", "createBy"}},
        {ToJson(InfoResign{}),
         {"id", "bid", "resignDate", "beforeDepartment", "beforeProfessional", "beforePosition", "beforeJobtitle",
          "beforeTrade", "remark", "createBy"}},
    };
    for (const auto& [json, keys] : cases) EXPECT_EQ(Keys(json), keys) << json.dump();

    // The injury time keeps its time of day; contract-side dates are plain dates.
    OccupationInjury inj;
    // Covers both forms of input: a value with a time of day keeps it, and one without must come
    // back without an added 00:00:00.
    ASSERT_TRUE(DecodeBody(R"({"injuryDate":"2026-04-12 13:55:37","startDate":"2026-04-10"})", inj).ok());
    EXPECT_EQ(ToJson(inj)["injuryDate"], "2026-04-12 13:55:37");
    EXPECT_EQ(ToJson(inj)["startDate"], "2026-04-10");
    ContractRenewal r;
    // The capitalised keys apply to reading as well as writing. 5200.5 has an exact binary form,
    // so the plain equality below is reliable.
    ASSERT_TRUE(DecodeBody(R"({"ContractId":7,"StartDate":"2025-01-01","NewSalary":5200.5})", r).ok());
    EXPECT_EQ(r.ContractId, 7);
    EXPECT_EQ(r.StartDate.Text(), "2025-01-01");
    EXPECT_EQ(r.NewSalary, 5200.5);
}

// SetUp has already migrated once, so the call in this test is the second run, as on a restart
// with an existing database. Rows are inserted first so that a table dropped and rebuilt with the
// same schema would still be noticed.
TEST_F(RsdaTables, RerunningTheMigrationChangesNothing) {
    Contracts c;
    c.Bid = "001";
    c.ContractNumber = "HT-7";
    c.ExpiryDate = Date(TimeValue::FromLocal(2026, 3, 5));
    ASSERT_TRUE(db_->Insert(c).ok());
    ContractAttachment a;
    // Usable only after the insert above, which sets c.Id to the generated key, 1 in a fresh
    // database.
    a.ContractId = c.Id;
    a.FilePath = "/upFiles/labor/a.pdf";
    ASSERT_TRUE(db_->Insert(a).ok());

    // Reads tables and indexes alike with their creation text. The ORDER BY makes the two
    // snapshots comparable even if the catalogue rows were stored in another order.
    const std::string schema = "SELECT type, name, sql FROM sqlite_master ORDER BY type, name";
    const auto before = Texts(schema);
    // An existing table or index must not count as a failure, so the list has to be empty again.
    EXPECT_TRUE(MigrateRecords(*db_, RsdaTableDefs()).empty());
    EXPECT_EQ(Texts(schema), before);
    // The same key, number and date prove that the row was kept. The date built from 2026, 3, 5 is
    // stored as "2026-03-05", so months count from 1 and no time of day is added.
    EXPECT_EQ(Texts("SELECT id, contract_number, expiry_date FROM contracts"),
              (std::vector<std::vector<std::string>>{{"1", "HT-7", "2026-03-05"}}));
    EXPECT_EQ(Texts("SELECT contract_id, file_path FROM contract_attachments"),
              (std::vector<std::vector<std::string>>{{"1", "/upFiles/labor/a.pdf"}}));
}

}  // namespace
}  // namespace corvex

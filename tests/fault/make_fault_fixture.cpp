// Makes the database the fault tests start from, once per test run: the
// shipped database with 100,000 people, each with a contract, a certificate
// with one review and a leave record, a tenth of them with rows in the other
// record tables of every module (about 110 MB), and beside it a backup of the
// same content in the backup folder.
//   make_fault_fixture --shipped PATH --out DIR [--people N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/dal/database.h"

namespace fs = std::filesystem;

// Options are read as name and value pairs, and every table is filled by SQL built on one counter.
// The exit code is 2 for unusable arguments, 1 when a step fails and 0 once both the database and
// its backup are written.
int main(int argc, char** argv) {
    std::string shipped, out;
    long people = 100000;
    // The step of two and the test on i + 1 keep argv[i + 1] within range, so a last option
    // without a value is passed over and its variable keeps what it had.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--shipped") == 0) shipped = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--people") == 0) people = std::atol(argv[i + 1]);
    }
    // atol gives 0 for text that is not a number, so a mistyped people count ends here too.
    if (shipped.empty() || out.empty() || people <= 0) {
        std::fprintf(stderr, "usage: make_fault_fixture --shipped PATH --out DIR [--people N]\n");
        return 2;
    }
    std::error_code ec;
    // Whatever the output folder held is deleted first: copy_file without options refuses an
    // existing target, and VACUUM INTO further down refuses a file that already has content.
    fs::remove_all(out, ec);
    fs::create_directories(out + "/upFiles/backup", ec);
    const std::string db = out + "/corvexarc.db";
    if (!fs::copy_file(shipped, db, ec)) {
        std::fprintf(stderr, "cannot copy %s: %s\n", shipped.c_str(), ec.message().c_str());
        return 1;
    }
    auto opened = corvex::Database::Open(db);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.message().c_str());
        return 1;
    }
    corvex::DB conn = *opened;
    // A counter table n with the rows 1 to people, put in front of an INSERT so that one statement
    // makes all its rows from i.
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(people) + ") ";
    // The order matters: reviews, renewals and terminations take their ids from certificate and
    // contracts, so those must be filled earlier in the list. The remainders spread the values:
    // person 25000 gets bid 025000 and a birth date 1000 days after 1970-01-01, which is
    // 1972-09-27. Each random blob is written as hex, two characters a byte, so randomblob(90)
    // adds 180 characters. Renewals take the contract ids ending in 0 and terminations those
    // ending in 5, so no contract has both.
    const std::string statements[] = {
        n + "INSERT INTO baseinfo (bid, name, sex, nation, birth_date, address, department, jobtitle, employ_date,"
            " grjl, jtcy, sflz) SELECT printf('%06d', i), '员工' || i, CASE i % 2 WHEN 0 THEN '男' ELSE '女' END, '汉族',"
            " date('1970-01-01', '+' || (i % 12000) || ' days'), '某省某市某区某街道' || i || '号', '办公室/文书组', '文员',"
            " date('2000-01-01', '+' || (i % 9000) || ' days'), hex(randomblob(90)), hex(randomblob(100)), i % 10 = 0"
            " FROM n",
        n + "INSERT INTO contracts (bid, contract_number, contract_type, sign_date, effective_date, expiry_date, salary,"
            " special_terms, status) SELECT printf('%06d', i), 'HT' || i, '固定期限', '2024-01-01', '2024-01-01',"
            " date('2025-01-01', '+' || (i % 1500) || ' days'), 5000 + i % 3000, hex(randomblob(40)), '履行中' FROM n",
        n + "INSERT INTO certificate (bid, c_name, c_number, c_type, start_date, end_date, current_status, remarks)"
            " SELECT printf('%06d', i), '上岗证', 'ZS' || i, '资格证', '2023-01-01', date('2026-01-01', '+' || (i % 700) ||"
            " ' days'), '有效', hex(randomblob(20)) FROM n",
        "INSERT INTO certificate_review (c_id, planned_review_date, result) SELECT id, '2025-06-01', '待复审' FROM certificate",
        // the other modules' tables, for every tenth person
        n + "INSERT INTO training (training_id, training_name, training_location, training_content) SELECT"
            " printf('T%06d', i), '培训' || i, '会议室', hex(randomblob(20)) FROM n WHERE i % 10 = 0",
        n + "INSERT INTO position_details (bid, position_name, position_category, position_start_time, is_current)"
            " SELECT printf('%06d', i), '文员', '管理', '2020-01-01', 1 FROM n WHERE i % 10 = 0",
        n + "INSERT INTO party_fee_records (bid, fee_start_date, fee_end_date, amount_paid, payment_date,"
            " total_payment_count) SELECT printf('%06d', i), '2025-01-01', '2025-12-31', 120, '2025-01-05', 1 FROM n"
            " WHERE i % 10 = 0",
        n + "INSERT INTO occupation_injury (bid, injury_date, injury_place, injury_severity, accident_summary) SELECT"
            " printf('%06d', i), '2024-05-01', '车间', '轻伤', hex(randomblob(20)) FROM n WHERE i % 10 = 0",
        n + "INSERT INTO info_transfer (bid, transfer_date, old_department, new_department, create_by) SELECT"
            " printf('%06d', i), '2023-03-01', '销售部', '办公室/文书组', 'admin' FROM n WHERE i % 10 = 0",
        n + "INSERT INTO info_resign (bid, resign_date, before_department, create_by) SELECT printf('%06d', i),"
            " '2024-06-30', '办公室/文书组', 'admin' FROM n WHERE i % 10 = 0",
        "INSERT INTO contract_renewals (contract_id, start_date, end_date, new_salary, result) SELECT id,"
        " '2025-01-01', '2027-12-31', 6000, '同意' FROM contracts WHERE id % 10 = 0",
        "INSERT INTO contract_terminations (contract_id, termination_type, reason, application_date, status)"
        " SELECT id, '协商解除', '个人原因', '2025-03-01', '待审批' FROM contracts WHERE id % 10 = 5",
        n + "INSERT INTO sys_oper_log (title, business_type, oper_name, status, oper_time) SELECT '新增档案资料' || i,"
            " 1, 'admin', '0', '2025-01-01 08:00:00' FROM n WHERE i % 10 = 0",
        "INSERT INTO nation_set (nation) VALUES ('汉族'), ('壮族'), ('回族')",
        "INSERT INTO department_set (parent_id, ancestors, dept_name, order_num) VALUES (1, '0,1', '办公室', 1)",
        n + "INSERT INTO leave_manage (bid, leave_type, leave_start_date, leave_end_date, calculated_days, leave_reason,"
            " current_status) SELECT printf('%06d', i), '事假', '2025-02-01', '2025-02-03', 3, hex(randomblob(20)), '已批准'"
            " FROM n",
    };
    // All the statements share one transaction, so they are committed together, and the first one
    // that fails ends the loop and undoes the rest.
    auto st = conn->Transaction([&](corvex::Database& tx) -> corvex::Status {
        for (const auto& sql : statements) {
            auto r = tx.Exec(sql);
            if (!r) return corvex::Error(r.message() + " in: " + sql.substr(0, 80));
        }
        return {};
    });
    // VACUUM cannot run inside a transaction, so the backup is made after the commit and holds the
    // same rows as the live file. The path is bound as a value and needs no quoting.
    if (st.ok()) st = conn->Exec("VACUUM INTO ?", {out + "/upFiles/backup/fixture.db"}).status();
    if (!st.ok()) {
        std::fprintf(stderr, "%s\n", st.message().c_str());
        return 1;
    }
    conn->Close();
    // The size is in decimal megabytes, a million bytes each.
    std::printf("%s: %ld people, %.0f MB\n", db.c_str(), people, fs::file_size(db) / 1e6);
    return 0;
}

// Makes the database the fault tests start from, once per test run: the
// shipped database with 100,000 people, each with a contract, a certificate
// with one review and a leave record (about 100 MB), and beside it a backup of
// the same content in the backup folder.
//   make_fault_fixture --shipped PATH --out DIR [--people N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/dal/database.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string shipped, out;
    long people = 100000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--shipped") == 0) shipped = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--people") == 0) people = std::atol(argv[i + 1]);
    }
    if (shipped.empty() || out.empty() || people <= 0) {
        std::fprintf(stderr, "usage: make_fault_fixture --shipped PATH --out DIR [--people N]\n");
        return 2;
    }
    std::error_code ec;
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
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(people) + ") ";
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
        n + "INSERT INTO leave_manage (bid, leave_type, leave_start_date, leave_end_date, calculated_days, leave_reason,"
            " current_status) SELECT printf('%06d', i), '事假', '2025-02-01', '2025-02-03', 3, hex(randomblob(20)), '已批准'"
            " FROM n",
    };
    auto st = conn->Transaction([&](corvex::Database& tx) -> corvex::Status {
        for (const auto& sql : statements) {
            auto r = tx.Exec(sql);
            if (!r) return corvex::Error(r.message() + " in: " + sql.substr(0, 80));
        }
        return {};
    });
    if (st.ok()) st = conn->Exec("VACUUM INTO ?", {out + "/upFiles/backup/fixture.db"}).status();
    if (!st.ok()) {
        std::fprintf(stderr, "%s\n", st.message().c_str());
        return 1;
    }
    conn->Close();
    std::printf("%s: %ld people, %.0f MB\n", db.c_str(), people, fs::file_size(db) / 1e6);
    return 0;
}

#pragma once
// The labour-contract routes as the page reaches them: ApiCall of the
// application object on a copy of the shipped database, the clock stopped at
// 2025-06-01 10:00 local time, and a small archive:
//   people    A001 王明 (resigned) and A001 张明 (serving) sharing a number,
//             A002 李明明, A003 赵强, A004 孙丽 (resigned only);
//   contracts 1 HT-001 A001 履行中 until 2025-12-31, 2 HT-002 A002 已到期 (2025-05-31),
//             3 HT-003 A003 已续签 (2024-12-31), 4 HT-004 A003 履行中 until 2025-06-11,
//             5 HT-005 A004 已终止 (2025-03-01);
//   renewals  contract 1 待审核; contract 2 待审核 and 协商中; contract 3 通过;
//   requests  contract 5 已批准, contract 2 待审批, contract 4 已拒绝;
//   files     contract 1: upFiles/labor/a.pdf and upFiles/person/p.jpg; contract 2: a
//             reference climbing out with ".." and an absolute one; contract 4: upFiles/labor/b.pdf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/model/rsda/contracts.h"
#include "common/utils/base64.h"
#include "tests/app/api/access_fixture.h"
#include "tests/app/api/app_fixture.h"
#include "tests/fixtures/xlsx/xlsx_test_support.h"

namespace corvex::testing {

namespace fs = std::filesystem;

class LaborFixture : public AppFixture {
protected:
    LaborFixture() : AppFixture(TimeValue::FromLocal(2025, 6, 1, 10, 0, 0)) {}

    void SetUp() override {
        AppFixture::SetUp();
        seed();
    }

    void exec(const std::string& sql, const SqlArgs& args = {}) {
        auto r = db->Exec(sql, args);
        ASSERT_TRUE(r.ok()) << sql << ": " << r.message();
    }
    int64_t count(const std::string& table, const std::string& where = "1", const SqlArgs& args = {}) {
        return db->QueryInt("SELECT count(*) FROM " + table + " WHERE " + where, args).value_or(-1);
    }
    std::string text(const std::string& sql, const SqlArgs& args = {}) {
        auto rows = db->QueryRows(sql, args);
        if (!rows || rows->values.empty()) return "<none>";
        std::string out;
        detail::textFromSql(out, rows->values[0][0]).ok();
        return out;
    }
    std::string statusOf(int64_t contract) { return text("SELECT status FROM contracts WHERE id = ?", {contract}); }

    void seed() {
        exec("INSERT INTO baseinfo (id, bid, name, sflz, department, employ_date) VALUES "
             "(1, 'A001', '王明', 1, '旧部门', '2010-01-01'), (2, 'A001', '张明', 0, '行政部/人事科', '2020-03-01'), "
             "(3, 'A002', '李明明', 0, '技术部', '2021-05-01'), (4, 'A003', '赵强', 0, '技术部/研发组', '2019-07-15'), "
             "(5, 'A004', '孙丽', 1, '财务部', '2018-02-01')");
        exec("INSERT INTO contracts (id, bid, contract_number, contract_type, sign_date, effective_date, expiry_date, "
             "salary, probation_period_start, probation_period_end, special_terms, status) VALUES "
             "(1, 'A001', 'HT-001', '固定期限', '2024-01-01', '2024-01-02', '2025-12-31', 5000, '2024-01-02', "
             "'2024-04-01', '', '履行中'), "
             "(2, 'A002', 'HT-002', '无固定期限', '2023-06-01', '2023-06-01', '2025-05-31', 4500.5, NULL, NULL, "
             "'保密', '已到期'), "
             "(3, 'A003', 'HT-003', '固定期限', '2022-01-01', '2022-01-01', '2024-12-31', 6000, NULL, NULL, '', '已续签'), "
             "(4, 'A003', 'HT-004', '固定期限', '2025-01-01', '2025-01-01', '2025-06-11', 6500, NULL, NULL, '', '履行中'), "
             "(5, 'A004', 'HT-005', '完成特定任务', '2024-03-01', '2024-03-01', '2025-03-01', 3000, NULL, NULL, '', "
             "'已终止')");
        exec("INSERT INTO contract_renewals (id, contract_id, start_date, end_date, new_salary, comments, result, "
             "renewal_date, approved_by, approved_comments) VALUES "
             "(1, 1, '2026-01-01', '2028-12-31', 5500, '续签三年', '待审核', NULL, '', ''), "
             "(2, 2, '2025-06-01', '2027-05-31', 4800, '续签两年', '待审核', NULL, '', ''), "
             "(3, 2, '2025-07-01', '2026-06-30', 4900, '再议', '协商中', NULL, '', ''), "
             "(4, 3, '2025-01-01', '2027-12-31', 6600, '续签', '通过', '2024-12-20', 'hr', '同意')");
        exec("INSERT INTO contract_terminations (id, contract_id, termination_type, reason, application_date, "
             "termination_date, status, remarks, approved_by, approved_date) VALUES "
             "(1, 5, '协商解除', '个人原因', '2025-02-01', '2025-03-01', '已批准', '', 'hr', '2025-02-10'), "
             "(2, 2, '到期终止', '合同到期', '2025-05-20', '2025-06-04', '待审批', '待定', '', NULL), "
             "(3, 4, '裁员', '经营调整', '2025-05-25', '2025-06-11', '已拒绝', '不同意', 'hr', '2025-05-28')");
        plant("upFiles/labor/a.pdf");
        plant("upFiles/labor/b.pdf");
        plant("upFiles/person/p.jpg");
        plant("secret.txt");
        plant("outside/o.txt");
        exec("INSERT INTO contract_attachments (id, contract_id, file_path) VALUES "
             "(1, 1, '/upFiles/labor/a.pdf'), (2, 1, '/upFiles/person/p.jpg'), "
             "(3, 2, '/upFiles/labor/../../secret.txt'), (4, 2, ?), (5, 4, '/upFiles/labor/b.pdf')",
             {dir.file("outside/o.txt")});
    }

    // The operation-log rows written since the last look, oldest first.
    std::vector<OperRow> takeLogs() {
        WaitForPendingLogWrites();
        std::vector<OperRow> out;
        auto rows = db->QueryRows("SELECT title, business_type, status, oper_name FROM sys_oper_log ORDER BY oper_id");
        if (rows)
            for (const auto& r : rows->values) {
                OperRow o;
                detail::textFromSql(o.title, r[0]).ok();
                detail::intFromSql(o.type, r[1]).ok();
                detail::textFromSql(o.status, r[2]).ok();
                detail::textFromSql(o.oper, r[3]).ok();
                out.push_back(o);
            }
        exec("DELETE FROM sys_oper_log");
        return out;
    }

    static std::vector<std::string> numbersOf(const Json& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.value("contractNumber", ""));
        return out;
    }

    // The workbook of an export answer, as openpyxl sees its first sheet.
    Json inspect(const Json& answer, const std::string& name = "export.xlsx") {
        auto bytes = DecodeBase64(answer.value("data", ""));
        EXPECT_TRUE(bytes.ok()) << answer.dump();
        xlsxtest::WriteBytes(dir.file(name), bytes.value_or(""));
        auto out = xlsxtest::RunPython({xlsxtest::FixtureDir() + "/inspect_xlsx.py", dir.file(name)});
        EXPECT_TRUE(out.ok()) << out.message();
        return Json::parse(out.value_or("{}"));
    }
    // Workbooks written by openpyxl: name → rows of cells (null for an empty cell).
    void writeWorkbooks(const Json& books) {
        auto out = xlsxtest::RunPython({"-c",
                                        "import json,sys,openpyxl\n"
                                        "for name, rows in json.loads(sys.argv[2]).items():\n"
                                        "    wb=openpyxl.Workbook(); ws=wb.active\n"
                                        "    for r, cells in enumerate(rows, start=1):\n"
                                        "        for c, v in enumerate(cells or [], start=1):\n"
                                        "            if v is not None: ws.cell(row=r, column=c, value=v)\n"
                                        "    wb.save(sys.argv[1] + '/' + name)\n",
                                        dir.path(), books.dump()});
        ASSERT_TRUE(out.ok()) << out.message();
    }
    std::string fileBase64(const std::string& name) {
        std::ifstream in(dir.file(name), std::ios::binary);
        return EncodeBase64(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
};

}  // namespace corvex::testing

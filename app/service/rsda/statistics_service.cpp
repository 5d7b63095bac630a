#include "app/service/rsda/statistics_service.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "app/service/rsda/baseinfo_service.h"
#include "app/service/rsda/reminder_events.h"

namespace corvex {

namespace {

// The dictionary charts: each dictionary's table holds its names in a column
// named like the personnel field.
constexpr std::string_view kDictionaryFields[] = {"nation", "political", "marriage", "educational", "major",
                                                  "trade",  "professional", "position", "jobtitle"};

bool isDictionaryField(const std::string& type) {
    return std::find(std::begin(kDictionaryFields), std::end(kDictionaryFields), type) != std::end(kDictionaryFields);
}

ChartStatResponse bucket(std::string name, int64_t count, int64_t total) {
    const double share = total == 0 ? 0 : static_cast<double>(count) / static_cast<double>(total) * 100;
    return {std::move(name), count, share};
}

}  // namespace

int64_t StatisticsService::count(const std::string& where, const SqlArgs& args) {
    std::string sql = "SELECT count(*) FROM baseinfo WHERE sflz = ?";
    if (!where.empty()) sql += " AND (" + where + ")";
    SqlArgs all{false};
    all.insert(all.end(), args.begin(), args.end());
    return DB_->QueryInt(sql, all).value_or(0);
}

std::vector<ChartStatResponse> StatisticsService::GetChartDataByType(const std::string& type) {
    const int64_t total = count("");
    if (isDictionaryField(type)) return statByDictionary(type, total);
    if (type == "department") return statByDepartment(total);
    if (type == "hksfgk") return statByHksfgk(total);
    if (type == "gl" || type == "bdwgl") return statByYears(type, total);
    if (type == "nl") return statByAge(total);
    return statBySex(total);
}

std::vector<ChartStatResponse> StatisticsService::statBySex(int64_t total) {
    std::vector<ChartStatResponse> out;
    for (const char* sex : {"男", "女"}) {
        const int64_t n = count("sex = ?", {sex});
        if (n > 0) out.push_back(bucket(sex, n, total));
    }
    const int64_t unknown = count("sex IS NULL OR sex = ''");
    if (unknown > 0) out.push_back(bucket("未知", unknown, total));
    return out;
}

std::vector<ChartStatResponse> StatisticsService::statByDictionary(const std::string& field, int64_t total) {
    // The field names a table and columns of the statements, so only a known one passes.
    if (!isDictionaryField(field)) return {};
    const std::string table = field + "_set";
    std::vector<ChartStatResponse> out;
    auto entries = DB_->QueryRows("SELECT " + field + " FROM " + table + " ORDER BY id");
    if (entries) {
        for (const auto& e : entries->values) {
            // A NULL name is bound as NULL and so counts nobody.
            const int64_t n = count(field + " = ?", {e[0]});
            const auto* name = std::get_if<std::string>(&e[0]);
            if (n > 0) out.push_back(bucket(name ? *name : std::string(), n, total));
        }
    }
    // NOT EXISTS, not NOT IN: one NULL name would make NOT IN hold for nobody.
    const int64_t unknown = count(field + " IS NULL OR " + field + " = '' OR NOT EXISTS (SELECT 1 FROM " + table +
                                  " d WHERE d." + field + " = baseinfo." + field + ")");
    if (unknown > 0) out.push_back(bucket("未知", unknown, total));
    return out;
}

std::vector<ChartStatResponse> StatisticsService::statByDepartment(int64_t total) {
    std::vector<ChartStatResponse> out;
    int64_t counted = 0;
    auto firstLevel = DB_->QueryRows("SELECT dept_name FROM department_set WHERE ancestors = ? ORDER BY dept_id",
                                     {"0,100"});
    if (firstLevel) {
        for (const auto& d : firstLevel->values) {
            const auto* name = std::get_if<std::string>(&d[0]);
            if (!name) continue;
            // The department itself or a path below it, by whole path elements:
            // no pattern, so "%" and "_" in a name are plain letters.
            const std::string below = *name + "/";
            const int64_t n = count("department = ? OR substr(department, 1, length(?)) = ?", {*name, below, below});
            counted += n;
            if (n > 0) out.push_back(bucket(*name, n, total));
        }
    }
    const int64_t unknown = count("") - counted;
    if (unknown > 0) out.push_back(bucket("未知", unknown, total));
    return out;
}

std::vector<ChartStatResponse> StatisticsService::statByHksfgk(int64_t total) {
    std::vector<ChartStatResponse> out;
    for (bool yes : {true, false}) {
        const int64_t n = count("hksfgk = ?", {yes});
        if (n > 0) out.push_back(bucket(yes ? "是" : "否", n, total));
    }
    return out;
}

std::vector<ChartStatResponse> StatisticsService::statByYears(const std::string& column, int64_t total) {
    if (column != "gl" && column != "bdwgl") return {};
    struct Band {
        const char* caption;
        int lowest;
        int highest;  // -1: no upper bound
    };
    // Bounds inclusive; the gaps between bands (10.5, −1) count nowhere.
    constexpr Band kBands[] = {{"0~10年", 0, 10},   {"11~20年", 11, 20}, {"21~30年", 21, 30},
                               {"31~40年", 31, 40}, {"41年以上", 41, -1}};
    std::vector<ChartStatResponse> out;
    for (const Band& b : kBands) {
        const int64_t n = b.highest < 0 ? count(column + " >= ?", {b.lowest})
                                        : count(column + " >= ? AND " + column + " <= ?", {b.lowest, b.highest});
        out.push_back(bucket(b.caption, n, total));
    }
    return out;
}

std::vector<ChartStatResponse> StatisticsService::statByAge(int64_t total) {
    // Completed years on today's date, both ends counted; -1 leaves the upper end open.
    struct Band {
        const char* caption;
        int youngest;
        int oldest;
    };
    constexpr Band kBands[] = {{"20岁以下", 0, 19},  {"20-29岁", 20, 29}, {"30-39岁", 30, 39},
                               {"40-49岁", 40, 49}, {"50-59岁", 50, 59}, {"60岁以上", 60, -1}};
    int64_t counts[std::size(kBands)] = {};
    // An age is counted as the working years are, so one born on 20 July is a
    // year older on 20 July and not before; one read, the bands in memory.
    Status read = DB_->ForEachRow(
        "SELECT birth_date FROM baseinfo WHERE sflz = ? AND birth_date IS NOT NULL", {false}, [&](const RowView& r) {
            auto born = storedDay(r, 0);
            if (!born) return;
            const double age = BaseInfoService::calculateWorkingYearsFromDatetime(
                Date(TimeValue::FromLocal(born->year, born->month, born->day)));
            for (size_t i = 0; i < std::size(kBands); ++i)
                if (age >= kBands[i].youngest && (kBands[i].oldest < 0 || age <= kBands[i].oldest)) ++counts[i];
        });
    std::vector<ChartStatResponse> out;
    for (size_t i = 0; i < std::size(kBands); ++i)
        out.push_back(bucket(kBands[i].caption, read.ok() ? counts[i] : 0, total));
    return out;
}

}  // namespace corvex

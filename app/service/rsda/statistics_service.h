#pragma once
// The statistics charts: the people in service counted by one field of the
// personnel record, one bucket per value, each with its share of the whole.
#include <cstdint>
#include <string>
#include <vector>

#include "app/dto/rsda/statistics_dto.h"
#include "framework/dal/database.h"

namespace corvex {

class StatisticsService {
public:
    explicit StatisticsService(DB db) : DB_(std::move(db)) {}

    // An unknown or empty type is read as "sex". Nothing is reported: a failed
    // count stays 0 and a failed table read gives no buckets.
    std::vector<ChartStatResponse> GetChartDataByType(const std::string& type);

    std::vector<ChartStatResponse> statBySex(int64_t total);
    // One of the nine dictionaries, by its field's name ("nation", …).
    std::vector<ChartStatResponse> statByDictionary(const std::string& field, int64_t total);
    std::vector<ChartStatResponse> statByDepartment(int64_t total);
    std::vector<ChartStatResponse> statByHksfgk(int64_t total);
    // Working years ("gl") or years in this unit ("bdwgl").
    std::vector<ChartStatResponse> statByYears(const std::string& column, int64_t total);
    std::vector<ChartStatResponse> statByAge(int64_t total);

    DB DB_;

private:
    // People in service that also meet `where`; 0 when the count fails.
    int64_t count(const std::string& where, const SqlArgs& args = {});
};

}  // namespace corvex

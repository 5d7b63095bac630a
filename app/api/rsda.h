#pragma once
// The /rsda switch: personnel records and the record modules below them. Each
// entity's router is one line of NewRsdaAPI; an entity whose module is not
// built answers through the switch's fallback.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/route_table.h"
#include "app/api/rsda_record_excel.h"

namespace corvex {

class BaseInfoService;
class SystemSettingService;
class FieldShowService;
class OperLogService;
class DepartmentService;

using EntityRouter = std::function<Answer(const std::string& method, const Segments& rest, const std::string& body)>;

class RsdaAPI {
public:
    Answer Handle(const std::string& method, const Segments& segs, const std::string& body);

    // ---- generic record Excel helpers of the record modules ----

    // The workbook of the records fetch gives, one column per column-display
    // row of tName (every row for a template, the shown ones otherwise, by
    // index_id): {200, "成功", data: base64} or {500, the writer's error}.
    // fetch is called with paged false exactly when selections is "all".
    template <typename T>
    Answer exportByField(const std::string& tName, bool isTemplate, const std::string& selections,
                         const std::function<std::vector<T>(bool paged)>& fetch,
                         const std::vector<std::string>& redKeys, const std::map<std::string, double>& widths = {}) {
        std::vector<T> records = fetch(selections != "all");
        std::vector<const void*> refs;
        refs.reserve(records.size());
        for (const auto& r : records) refs.push_back(&r);
        return exportRecordsByField(tName, isTemplate, T::Def(), refs, redKeys, widths);
    }
    Answer exportRecordsByField(const std::string& tName, bool isTemplate, const RecordDef& def,
                                const std::vector<const void*>& records, const std::vector<std::string>& redKeys,
                                const std::map<std::string, double>& widths);

    // The skeleton of a record import (body {fileName, fileData}): required
    // columns by their captions, the existence of every employee number when
    // requiredKeys holds "bid", the caller's row check, the caption map of
    // tName, the dates of dateKeys (each empty or read by ParseDate) and the
    // all-or-nothing save. Writes no log row.
    Answer genericImport(const std::string& body, const std::string& tName, const std::vector<std::string>& requiredKeys,
                         const ImportRowCheck& check, const std::vector<std::string>& requiredCaptions,
                         const ImportRowSave& save, const std::vector<std::string>& dateKeys = {});

    // ---- services, bound to the shared handle as it was when the router was built ----
    std::shared_ptr<BaseInfoService> baseinfo;
    std::shared_ptr<SystemSettingService> setting;
    std::shared_ptr<FieldShowService> fieldShow;
    std::shared_ptr<OperLogService> operlog;
    std::shared_ptr<DepartmentService> departmentService;

    // Entity routers by their segment.
    std::map<std::string, EntityRouter> entities;
};

// The router of a route table: the first matching row answers; named routes
// ignore later segments and a refused permission answers 500.
EntityRouter TableRouter(std::vector<Route> routes);

std::shared_ptr<RsdaAPI> NewRsdaAPI();

}  // namespace corvex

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
        return exportStreamByField<T>(
            tName, isTemplate, selections,
            [&](bool paged, const std::function<Status(const T&)>& visit) -> Status {
                for (const T& r : fetch(paged))
                    if (Status s = visit(r); !s) return s;
                return {};
            },
            redKeys, widths);
    }
    // Hands each record to visit as it is read, stopping at the first failure.
    template <typename T>
    using RecordStream = std::function<Status(bool paged, const std::function<Status(const T&)>& visit)>;
    // The same with the records handed over one at a time as they are read,
    // each written before the next comes; a failed read answers its error.
    template <typename T>
    Answer exportStreamByField(const std::string& tName, bool isTemplate, const std::string& selections,
                               const RecordStream<T>& stream, const std::vector<std::string>& redKeys,
                               const std::map<std::string, double>& widths = {}) {
        return exportRecordsByField(
            tName, isTemplate, T::Def(),
            [&](const std::function<Status(const void*)>& visit) {
                return stream(selections != "all", [&](const T& r) { return visit(&r); });
            },
            redKeys, widths);
    }
    // Hands every record to visit in order, stopping at the first failure.
    using RecordSource = std::function<Status(const std::function<Status(const void* record)>& visit)>;
    Answer exportRecordsByField(const std::string& tName, bool isTemplate, const RecordDef& def,
                                const RecordSource& records, const std::vector<std::string>& redKeys,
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

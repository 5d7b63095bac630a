#pragma once
// The /rsda/labor route table: contracts and their attachments, renewal and
// termination requests with their reviews, three exports and two imports.
#include <memory>
#include <string>
#include <vector>

#include "app/api/request_body.h"
#include "app/api/rsda.h"

namespace corvex {

class BaseInfoService;
class ContractsService;
class OperLogService;
class FieldShowService;

class ContractsAPI {
public:
    ContractsAPI();

    Answer handleContracts(const std::string& method, const Segments& rest, const std::string& body);

    // The Excel exchange (rsda_labor_excel.cpp).
    Answer handleContractsExport(const std::string& body);
    Answer handleContractsRenewalExport(const std::string& body);
    Answer handleContractsTerminationExport(const std::string& body);
    Answer handleContractsImport(const std::string& body);
    Answer handleContractsTerminationImport(const std::string& body);

    Answer handleContractsUploadAttachment(const std::string& body);

    std::shared_ptr<ContractsService> contracts;
    std::shared_ptr<BaseInfoService> baseinfo;
    std::shared_ptr<OperLogService> operlog;
    std::shared_ptr<FieldShowService> fieldShow;

private:
    // "[bid_name]" of the person in service with that number.
    std::string personLabel(const std::string& bid);
    // The same for the person of a stored contract ("[_]" when there is none).
    std::string contractLabel(int64_t contractId);

    std::vector<Route> routes_;
};

// The "labor" entity of the /rsda switch, its services on the shared handle.
EntityRouter NewContractsRouter();

}  // namespace corvex

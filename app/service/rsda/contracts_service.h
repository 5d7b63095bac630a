#pragma once
// Labour contracts with their attachments, renewal requests and termination
// requests. Renewals and terminations are addressed by their contract's id.
#include <cstdint>
#include <string>
#include <vector>

#include "app/dto/rsda/contracts_dto.h"
#include "app/model/rsda/contracts.h"
#include "framework/dal/database.h"

namespace corvex {

inline constexpr const char* kContractInForce = "履行中";
inline constexpr const char* kContractExpired = "已到期";
inline constexpr const char* kContractRenewed = "已续签";
inline constexpr const char* kContractTerminated = "已终止";
inline constexpr const char* kAttachmentFolder = "upFiles/labor";

struct ContractsPage {
    std::vector<ContractsListResponse> Rows;
    int64_t Total = 0;
};
struct ContractsRenewalPage {
    std::vector<ContractsRenewalListResponse> Rows;
    int64_t Total = 0;
};
struct ContractsTerminationPage {
    std::vector<ContractsTerminationListResponse> Rows;
    int64_t Total = 0;
};

// The refusal of a contract for a person who holds an open one ("履行中" or
// "已到期"): at most one per employee number.
std::string OpenContractRefusal(const std::string& bid);

// The add's outcome: a refusal (nothing written, nothing to log) or the
// insert's status with the new id.
struct ContractAddOutcome {
    std::string Refusal;
    Status Written;
    int64_t Id = 0;
};

class ContractsService {
public:
    explicit ContractsService(DB db) : DB_(std::move(db)) {}

    // ---- contracts ----
    // Never fails: a failed read gives what was read, possibly nothing.
    ContractsPage GetContractsList(bool isPage, const ContractsListRequest& req);
    // The number and open-contract checks, the insert and one attachment row
    // per uploaded file, in one transaction.
    ContractAddOutcome CreateContracts(const CreateContractsRequest& req);
    // The import's insert: no checks, one transaction; the number inserted.
    Result<int64_t> BatchCreateContracts(const std::vector<SaveContracts>& contracts);
    // An all-empty record when there is no such contract or the read fails.
    ContractsListResponse GetContractsById(int64_t id);
    // The nine editable columns and the new attachment rows, in one
    // transaction; a changed number must not be held by another contract.
    Status UpdateContracts(const UpdateContractsRequest& req);
    // Contracts with their renewals, terminations and attachments; the
    // attachment files go after the commit.
    Status DeleteContracts(const std::vector<int64_t>& ids);
    // Open contracts take "已到期" or "履行中" by today's date.
    Status UpdateContractsStatus();

    // ---- attachments ----
    Result<std::vector<ContractAttachment>> GetContractAttachmentsByContractId(int64_t contractId);
    Result<ContractAttachment> GetContractAttachmentById(int64_t id);
    Status DeleteContractAttachmentById(int64_t id);

    // ---- renewals ----
    Status CreateContractsRenewal(const SaveContractsRenewal& req);
    Status BatchCreateContractsRenewal(const std::vector<SaveContractsRenewal>& reqs);
    Status UpdateContractsRenewal(const SaveContractsRenewal& req);
    // The contract's renewal request with the lowest id; not-found when none.
    Result<ContractRenewal> GetContractsRenewalByContractId(int64_t contractId);
    // Reviews every request of the contract; "通过" closes it as renewed and
    // opens its successor. A contract that is no longer open is not renewed twice.
    Status ApprovalContractsRenewal(const ApprovalContractsRenewalRequest& req);
    Status BatchApprovalContractsRenewal(const BatchApprovalContractsRenewalRequest& req);
    ContractsRenewalPage GetContractsRenewalList(const ContractsRenewalListRequest& req, bool isPage);

    // ---- terminations ----
    Status CreateContractsTermination(const SaveContractsTermination& req);
    Result<int64_t> BatchCreateContractsTermination(const std::vector<SaveContractsTermination>& reqs);
    Status UpdateContractsTermination(const SaveContractsTermination& req);
    Result<ContractTermination> GetContractsTerminationByContractId(int64_t contractId);
    // Approves or rejects every request of the contract; an approval ends it.
    Status ApprovalContractsTermination(const ApprovalContractsTerminationRequest& req);
    ContractsTerminationPage GetContractsTerminationList(const ContractsTerminationListRequest& req, bool isPage);

    // ---- the imports' look-ups: one read each for all the numbers of a file ----
    // Which of the employee numbers some personnel row holds, resigned or not.
    Result<std::vector<std::string>> PersonBidsAmong(const std::vector<std::string>& bids);
    // Which of the employee numbers hold an open contract.
    Result<std::vector<std::string>> BidsWithOpenContractAmong(const std::vector<std::string>& bids);
    // Which of the contract numbers a stored contract holds.
    Result<std::vector<std::string>> StoredContractNumbersAmong(const std::vector<std::string>& numbers);
    // The open contracts holding one of the numbers, lowest id first.
    Result<std::vector<Contracts>> OpenContractsNumbered(const std::vector<std::string>& numbers);
    // The pending or rejected termination requests of the contracts, lowest id first.
    Result<std::vector<ContractTermination>> UndecidedTerminationsOf(const std::vector<int64_t>& contractIds);

    DB DB_;
};

// "已到期" once local midnight of the expiry date has come (also without a date), else "履行中".
std::string StatusFromExpiry(const Date& expiry);
// Calendar days from today to a "YYYY-MM-DD" date, negative once it has
// passed; 0 for an empty or unreadable text.
int64_t DaysLeftUntil(const std::string& date);

}  // namespace corvex

#pragma once
// The personnel master records. Other record modules reach a person only
// through the look-up here, by employee number, and the personnel writes
// reach their tables only by that number.
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dto/rsda/baseinfo_dto.h"
#include "app/dto/rsda/history_dto.h"
#include "app/model/rsda/contracts.h"
#include "framework/dal/database.h"

namespace corvex {

// The tables that hold a person's employee number in `bid`, in the order the
// number change and the delete walk them.
inline constexpr std::array<const char*, 11> personLinkedTables = {
    "certificate",   "certificate_picture", "contracts",         "info_resign",      "info_transfer",
    "injury_picture", "leave_manage",       "leave_picture",     "occupation_injury", "party_fee_records",
    "position_details",
};

// The rule a person delete follows for sub-records, which the clearing of
// resigned people follows too; both run inside the caller's transaction.
// Of the numbers of the personnel rows `leaving`, those no other row bears.
Result<std::vector<std::string>> numbersNoOtherRowBears(Database& tx, const std::vector<std::string>& numbers,
                                                        const std::vector<int64_t>& leaving);
// Deletes the rows of personLinkedTables with those numbers and the renewals,
// terminations and attachments of their contracts; answers the attachment
// rows, whose files go once the transaction has committed.
Result<std::vector<ContractAttachment>> deleteRecordsOfNumbers(Database& tx, const std::vector<std::string>& numbers);

// A field that the batch update may set: its JSON key, its column and the
// words that name it in the log title.
struct BatchUpdateField {
    const char* key;
    const char* column;
    const char* logText;  // followed by the value ("是"/"否" for the flag)
    bool flag = false;
};
// The permitted fields in the order the dialog offers them; nullptr for any other key.
const BatchUpdateField* findBatchUpdateField(const std::string& key);
// The flag's value: true for exactly "是" or "true".
bool batchUpdateFlag(const std::string& value);

struct BaseInfoPage {
    std::vector<BaseInfoListResponse> rows;
    int64_t total = 0;
};

// A write whose checks, run again inside its transaction, may refuse it.
struct BaseInfoWriteOutcome {
    bool refused = false;  // status holds the refusal's text; nothing written
    Status status;
};

// The batch insert of an import: refused rows name the records (by index)
// whose number an in-service person bears by the time of the write.
struct BaseInfoBatchOutcome {
    std::vector<size_t> duplicates;
    int64_t inserted = 0;
    Status status;
};

template <typename Row>
struct HistoryPage {
    std::vector<Row> rows;
    int64_t total = 0;
};

class BaseInfoService {
public:
    explicit BaseInfoService(DB db) : DB_(std::move(db)) {}

    // ---- reads ----
    // Filtered rows, oldest registration first; paged when paged. Never fails:
    // a failed statement gives what was read.
    BaseInfoPage GetBaeInfoList(const BaseInfoListRequest& req, bool paged);
    // The same rows handed to fn one at a time as they are read, none kept;
    // stops at fn's first failure. A failed read answers its error.
    Status ForEachBaseInfo(const BaseInfoListRequest& req, bool paged,
                           const std::function<Status(const BaseInfo&)>& fn);
    // The person in service with that employee number, the newest row when
    // several; the all-empty record (id 0) when none or when the read fails.
    BaseInfo GetBaseInfoByBid(const std::string& bid);
    // The row with that id, in service or not; the all-empty record otherwise.
    BaseInfo GetBaseInfoById(int64_t id);
    // The name of the first row (lowest id) with that number, "" when none.
    std::string firstNameOfBid(const std::string& bid);
    // Number → name over every row with one of the numbers, a later row winning.
    std::map<std::string, std::string> namesOfBids(const std::vector<std::string>& bids);
    // Which of the numbers an in-service person bears, in one read.
    Result<std::set<std::string>> bidsInService(const std::vector<std::string>& bids);
    // Which of the numbers any row bears, resigned people included, in one read.
    Result<std::set<std::string>> bidsOnRecord(const std::vector<std::string>& bids);

    // The category tree: one root "所有人员" over twelve categories.
    std::vector<TreeNode> GetTree();
    // The next employee number when automatic numbering is on, else "".
    std::string GetBidAutoSet();

    // ---- writes of one person ----
    // Why the person could not be created, or its row (by id) updated, under
    // its number: one in service bears it already, or, for a changed number,
    // another row bears the old one. "" when nothing refuses it or the read
    // fails; the writes run the same check again inside their transaction.
    std::string createRefusal(const BaseInfo& rec);
    std::string updateRefusal(const BaseInfo& rec);
    // Whether another row than the one with id holds the photo reference.
    Result<bool> photoHeldByOther(const std::string& ref, int64_t id);
    // Inserts the person in service, created by createBy.
    BaseInfoWriteOutcome CreateBaseInfo(BaseInfo rec, const std::string& createBy);
    // Writes the edited record by id (its stored creator and flag kept, updateBy
    // and today stamped) and carries a number change into personLinkedTables.
    BaseInfoWriteOutcome UpdateBaseInfo(const UpdateBaseInfoRequest& req, const std::string& updateBy);
    // Deletes the people and, for each number no remaining row bears, their
    // sub-records; removes their photos and contract attachments once committed.
    Status DeleteBaseInfo(const std::vector<int64_t>& ids);
    // Empties the photo reference of the person with that number.
    Status EmptyAvatar(const std::string& bid);

    // ---- batch writes ----
    // Sets one permitted field on the listed people; "不支持的字段: %s" otherwise.
    Status BatchUpdateBaseInfo(const BatchUpdateBaseInfoRequest& req, const std::string& operatorName);
    // Recalculates working years and years in this unit of every row, writing
    // only the rows that change.
    Status BatchUpdateGongling();
    // Completed whole years from d to today; 0 for no date or one in the future.
    static double calculateWorkingYearsFromDatetime(const Date& d);
    // Inserts the imported people in one transaction after checking every
    // number again; nothing is written when one is refused.
    BaseInfoBatchOutcome BatchCreateBaseInfo(std::vector<BaseInfo>& recs);

    // ---- transfers ----
    // Both refuse a number that no person in service bears.
    BaseInfoWriteOutcome TransferInfo(const TransferRequest& req, const std::string& operatorName);
    BaseInfoWriteOutcome BatchTransferInfo(const BatchTransferRequest& req, const std::string& operatorName);
    // Puts the row's "before" values back on its person and deletes it.
    Status DeleteTransferInfo(int64_t id);
    // The same for several rows, newest first, in one transaction.
    Status BatchDeleteTransferInfo(const std::vector<int64_t>& ids);
    // The numbers of the transfer rows with those ids that exist, in id order.
    std::vector<std::string> transferBids(const std::vector<int64_t>& ids);

    // ---- resignations ----
    // Both refuse a number that no person in service bears, so nobody resigns twice.
    BaseInfoWriteOutcome ResignInfo(const ResignRequest& req, const std::string& operatorName);
    BaseInfoWriteOutcome BatchResignInfo(const BatchResignRequest& req, const std::string& operatorName);
    // Deletes the row and takes its person back into service; refused when the
    // number has a person in service beside a resigned row.
    Status DeleteResignInfo(int64_t id);
    Status BatchDeleteResignInfo(const std::vector<int64_t>& ids);
    std::vector<std::string> resignBids(const std::vector<int64_t>& ids);

    // ---- history lists ----
    HistoryPage<TransferInfoListResponse> GetTransferInfoList(const TransferInfoListRequest& req, bool paged);
    HistoryPage<ResignInfoListResponse> GetResignInfoList(const ResignInfoListRequest& req, bool paged);
    Result<std::vector<TransferInfoListResponse>> GetTransferInfoListByIds(const std::vector<int64_t>& ids);
    Result<std::vector<ResignInfoListResponse>> GetresignInfoListByIds(const std::vector<int64_t>& ids);

    // Removes a photo file, only inside the person folder.
    static Status deleteAvatarFile(const std::string& ref);

    DB DB_;
};

}  // namespace corvex

#pragma once
// The one settings row and the home-page background picture.
#include <string>

#include "app/dto/system/setting_dto.h"
#include "app/model/system/baseset.h"
#include "framework/dal/database.h"

namespace corvex {

// The settings as read when the table has no row.
BaseSet DefaultBaseSet();

class SystemSettingService {
public:
    explicit SystemSettingService(DB db) : DB_(std::move(db)) {}

    // The first row by id; the defaults, with nothing stored, when there is none.
    Result<BaseSet> GetInfo();
    // Writes the fourteen columns into the first row, or inserts one.
    Status Save(const SaveRequest& req);
    // Deletes the stored picture file below appDir and empties background_picurl.
    Status ClearBackgroundImage(const std::string& appDir);
    // Removes one picture file, only inside the background folder below appDir.
    static void deleteBgFile(const std::string& storedPath, const std::string& appDir);

    DB DB_;
};

}  // namespace corvex

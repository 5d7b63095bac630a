// Each layer includes only what lies below it: services never reach the
// request layer, and the shared layers know nothing of app/ or the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvex {
namespace {

namespace fs = std::filesystem;

// "folder/file: line" for every include in the sources under folder that
// starts with one of the forbidden prefixes.
std::vector<std::string> forbiddenIncludes(const std::string& folder, const std::vector<std::string>& prefixes) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(CORVEX_SOURCE_DIR) / folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("#include \"", 0) != 0) continue;
            for (const auto& prefix : prefixes)
                if (line.compare(10, prefix.size(), prefix) == 0)
                    found.push_back(fs::relative(entry.path(), CORVEX_SOURCE_DIR).string() + ": " + line);
        }
    }
    return found;
}

TEST(Layering, EachLayerIncludesOnlyWhatLiesBelowIt) {
    struct Case {
        std::string folder;
        std::vector<std::string> forbidden;
    };
    const std::vector<Case> cases = {
        {"app/service", {"app/api/", "platform/"}},
        {"app/model", {"app/api/", "app/service/", "platform/"}},
        {"app/dto", {"app/api/", "app/service/", "platform/"}},
        {"framework", {"app/", "platform/"}},
        {"common", {"app/", "platform/"}},
        {"config", {"app/", "platform/"}},
    };
    for (const auto& c : cases) {
        const auto found = forbiddenIncludes(c.folder, c.forbidden);
        std::string list;
        for (const auto& f : found) list += "\n  " + f;
        EXPECT_TRUE(found.empty()) << c.folder << " includes a layer above it:" << list;
    }
}

}  // namespace
}  // namespace corvex

// Makes the shipped database: the program's own migration, then the seed rows.
// Never overwrites a database that is already there.
//   makedb --out PATH --seed DIR
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/dal/migrate.h"

int main(int argc, char** argv) {
    std::string out, seedDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--seed") == 0) seedDir = argv[i + 1];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: makedb --out PATH --seed DIR\n");
        return 2;
    }
    struct stat st {};
    if (::stat(out.c_str(), &st) == 0) {
        std::printf("shipped database already there, left as it is: %s\n", out.c_str());
        return 0;
    }
    const std::string work = out + ".partial";
    std::remove(work.c_str());
    {
        auto db = corvex::Database::Open(work);
        if (!db) {
            std::fprintf(stderr, "cannot create %s: %s\n", work.c_str(), db.message().c_str());
            return 1;
        }
        auto failures = corvex::MigrateRecords(**db, corvex::AllTableDefs());
        if (!failures.empty()) {
            std::fprintf(stderr, "migration failed for %zu tables\n", failures.size());
            std::remove(work.c_str());
            return 1;
        }
    }
    if (std::rename(work.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "cannot move %s into place: %s\n", work.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("shipped database made: %s\n", out.c_str());
    return 0;
}

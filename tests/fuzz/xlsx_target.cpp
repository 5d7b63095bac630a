// Fuzz target over the workbook reader: any bytes, written as a file and
// opened, then every sheet's rows and one cell. Nothing may crash, read past
// the reader's bounds, or refuse without saying why.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/utils/xlsx_reader.h"

namespace {

std::string g_path;

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "xlsx target: %s\n", what);
    std::abort();
}

template <typename T>
void requireReason(const corvex::Result<T>& r, const char* what) {
    require(r.ok() || !r.message().empty(), what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/corvex-fuzz-xlsx-XXXXXX";
    const int fd = ::mkstemp(tmpl);
    require(fd >= 0, "no work file");
    ::close(fd);
    g_path = tmpl;
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(g_path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    auto reader = corvex::XlsxReader::Open(g_path);
    requireReason(reader, "Open refused without a reason");
    if (!reader) return 0;
    for (const auto& name : reader->SheetNames()) {
        auto rows = reader->Rows(name);
        requireReason(rows, "Rows refused without a reason");
        if (!rows) continue;
        size_t cells = 0;
        for (const auto& row : *rows) cells += row.size();
        require(cells <= corvex::XlsxReader::kMaxSheetCells, "a sheet unfolded past its cell bound");
    }
    requireReason(reader->Rows(), "Rows of the first sheet refused without a reason");
    requireReason(reader->Cell("B2"), "Cell refused without a reason");
    return 0;
}

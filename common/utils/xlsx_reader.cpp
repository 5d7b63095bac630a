#include "common/utils/xlsx_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>
#include <zip.h>

namespace corvex {

namespace {

constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;
constexpr const char* kNotWorkbook = "不是有效的xlsx文件";

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

// ---- XML helpers: workbooks from other tools may prefix every element
// ("x:row"), so names are compared without their prefix.

std::string_view LocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

template <typename F>
void ForEachChild(pugi::xml_node parent, std::string_view local, F&& f) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && LocalName(n.name()) == local) f(n);
}

pugi::xml_node Child(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && LocalName(n.name()) == local) return n;
    return {};
}

pugi::xml_attribute Attr(pugi::xml_node node, std::string_view local) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (LocalName(a.name()) == local) return a;
    return {};
}

pugi::xml_node RootElement(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

// A parsed part keeps its text alive: the document points into it.
struct XmlPart {
    std::string text;
    pugi::xml_document doc;
};

// Cells keep control characters as _xHHHH_; a spreadsheet shows the character.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string DecodeEscapes(std::string_view s) {
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned cp = 0;
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            auto [p, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16);
            if (ec == std::errc() && p == s.data() + i + 6) {
                AppendUtf8(out, cp);
                i += 7;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Text of a shared-string item or an inline string: plain or rich-text runs;
// phonetic runs are not shown.
std::string StringItemText(pugi::xml_node si) {
    std::string out;
    for (pugi::xml_node n = si.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        std::string_view name = LocalName(n.name());
        if (name == "t") {
            out += n.text().get();
        } else if (name == "r") {
            ForEachChild(n, "t", [&](pugi::xml_node t) { out += t.text().get(); });
        }
    }
    return DecodeEscapes(out);
}

// ---- Part names

std::string NormalisePath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (auto seg : parts) {
        if (!out.empty()) out += '/';
        out += seg;
    }
    return out;
}

std::string DirOf(const std::string& part) {
    size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

std::string ResolveTarget(const std::string& sourcePart, std::string_view target) {
    if (!target.empty() && target.front() == '/') return NormalisePath(target);
    return NormalisePath(DirOf(sourcePart) + std::string(target));
}

std::string RelsPathOf(const std::string& part) {
    size_t slash = part.rfind('/');
    std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? part : part.substr(slash + 1);
    return dir + "_rels/" + base + ".rels";
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// ---- Cell addresses

// Parses "AB12" (letters, then digits); either part may be absent on request.
bool ParseAddress(std::string_view ref, int* col, int* row) {
    size_t i = 0;
    long c = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        if (c > kMaxCol) return false;
        ++i;
    }
    if (i == 0) return false;
    long r = 0;
    size_t digits = 0;
    while (i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i]))) {
        r = r * 10 + (ref[i] - '0');
        if (r > kMaxRow) return false;
        ++i;
        ++digits;
    }
    if (i != ref.size()) return false;
    if (row) {
        if (digits == 0 || r < 1) return false;
        *row = static_cast<int>(r);
    }
    *col = static_cast<int>(c);
    return true;
}

// ---- Number display

enum class DateKind { None, Date, DateTime, Time };

struct NumFmt {
    DateKind kind = DateKind::None;
    bool elapsedHours = false;  // "[h]": hours beyond a day keep counting
};

NumFmt BuiltinFormat(int id) {
    switch (id) {
        case 14: case 15: case 16: case 17:
        case 27: case 28: case 29: case 30: case 31: case 36:
        case 50: case 51: case 52: case 53: case 54: case 57: case 58:
            return {DateKind::Date, false};
        case 22:
            return {DateKind::DateTime, false};
        case 18: case 19: case 20: case 21: case 45: case 47:
        case 32: case 33: case 34: case 35: case 55: case 56:
            return {DateKind::Time, false};
        case 46:
            return {DateKind::Time, true};
        default:
            return {};
    }
}

// Looks for date and time tokens outside quoted text, escapes and brackets
// (colours, locales, conditions); bracketed [h] [m] [s] are elapsed times.
NumFmt ClassifyFormatCode(std::string_view code) {
    bool y = false, m = false, d = false, h = false, s = false, elapsed = false, elapsedHours = false;
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == ';') break;  // the first section is the one for ordinary values
        if (c == '"') {
            size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            ++i;
            continue;
        }
        if (c == '[') {
            size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) break;
            std::string_view inner = code.substr(i + 1, close - i - 1);
            bool timeOnly = !inner.empty() && std::all_of(inner.begin(), inner.end(), [](char x) {
                char l = static_cast<char>(std::tolower(static_cast<unsigned char>(x)));
                return l == 'h' || l == 'm' || l == 's';
            });
            if (timeOnly) {
                elapsed = true;
                if (std::tolower(static_cast<unsigned char>(inner[0])) == 'h') elapsedHours = true;
            }
            i = close;
            continue;
        }
        switch (std::tolower(static_cast<unsigned char>(c))) {
            case 'y': y = true; break;
            case 'm': m = true; break;
            case 'd': d = true; break;
            case 'h': h = true; break;
            case 's': s = true; break;
            default: break;
        }
    }
    bool time = h || s || elapsed;
    bool date = y || d || (m && !time);
    if (date && time) return {DateKind::DateTime, false};
    if (date) return {DateKind::Date, false};
    if (time) return {DateKind::Time, elapsedHours};
    return {};
}

std::string FormatGeneral(double v) {
    if (v == 0) return "0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    if (ec != std::errc()) return "";
    std::string out(buf, end);
    size_t e = out.find('e');
    if (e != std::string::npos) out[e] = 'E';
    return out;
}

std::string TwoDigits(long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02ld", v);
    return buf;
}

std::string CivilDate(int y, unsigned m, unsigned d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
    return buf;
}

std::string DateFromDays(long days, bool date1904) {
    using namespace std::chrono;
    sys_days base;
    if (date1904) {
        base = sys_days(year(1904) / January / 1);
    } else if (days >= 61) {
        base = sys_days(year(1899) / December / 30);
    } else if (days == 60) {
        return "1900-02-29";  // the day a spreadsheet counts although it never was
    } else if (days == 0) {
        return "1900-01-00";
    } else {
        base = sys_days(year(1899) / December / 31);
    }
    year_month_day ymd(base + std::chrono::days(days));
    return CivilDate(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

std::string TimeText(long long secs, bool elapsedHours) {
    long long hours = elapsedHours ? secs / 3600 : (secs % 86400) / 3600;
    return TwoDigits(static_cast<long>(hours)) + ":" + TwoDigits(static_cast<long>((secs % 3600) / 60)) +
           ":" + TwoDigits(static_cast<long>(secs % 60));
}

std::string FormatSerial(double v, NumFmt fmt, bool date1904) {
    // Beyond 9999-12-31 or before the epoch a spreadsheet shows no date.
    if (!(v >= 0) || v >= 2958466.0) return FormatGeneral(v);
    long long secs = std::llround(v * 86400.0);
    long days = static_cast<long>(secs / 86400);
    switch (fmt.kind) {
        case DateKind::Date: return DateFromDays(days, date1904);
        case DateKind::DateTime: return DateFromDays(days, date1904) + " " + TimeText(secs, false);
        case DateKind::Time: return TimeText(secs, fmt.elapsedHours);
        case DateKind::None: break;
    }
    return FormatGeneral(v);
}

// Cells of type "d" hold ISO 8601 text such as 2024-01-05T08:30:00.
std::string FormatIsoDate(std::string_view text, NumFmt fmt) {
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int n = std::sscanf(std::string(text).c_str(), "%d-%u-%uT%u:%u:%u", &y, &mo, &d, &h, &mi, &s);
    if (n < 3 || n == 4) {
        // A time without a date: "08:30:00".
        if (std::sscanf(std::string(text).c_str(), "%u:%u:%u", &h, &mi, &s) == 3)
            return TwoDigits(h) + ":" + TwoDigits(mi) + ":" + TwoDigits(s);
        return std::string(text);
    }
    std::string date = CivilDate(y, mo, d);
    std::string time = TwoDigits(h) + ":" + TwoDigits(mi) + ":" + TwoDigits(s);
    if (fmt.kind == DateKind::Time) return time;
    if (fmt.kind == DateKind::DateTime || h || mi || s) return date + " " + time;
    return date;
}

std::optional<double> ParseNumber(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

struct Sheet {
    std::string name;
    std::string part;  // empty when the workbook names no part for it
};

}  // namespace

struct XlsxReader::Impl {
    ZipPtr zip;
    std::vector<std::string> sheetNames;
    std::vector<Sheet> sheets;
    std::vector<std::string> sharedStrings;
    std::vector<int> xfNumFmt;  // numFmtId of each cell style
    std::unordered_map<int, NumFmt> customFormats;
    bool date1904 = false;
    std::map<size_t, XlsxRows> cache;

    zip_int64_t Locate(const std::string& name) const {
        zip_int64_t idx = zip_name_locate(zip.get(), name.c_str(), 0);
        if (idx < 0) idx = zip_name_locate(zip.get(), name.c_str(), ZIP_FL_NOCASE);
        return idx;
    }

    Result<std::string> ReadPart(const std::string& name, zip_int64_t idx) const {
        const std::string tooLarge = "工作簿部件 " + name + " 解压后超过 " +
                                     std::to_string(kMaxPartBytes >> 20) + " MiB";
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(idx), 0, &st) == 0 &&
            (st.valid & ZIP_STAT_SIZE) && st.size > kMaxPartBytes)
            return Error(tooLarge);
        zip_file_t* f = zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(idx), 0);
        if (!f) return Error("读取工作簿部件 " + name + " 失败: " + zip_strerror(zip.get()));
        std::string out;
        if ((st.valid & ZIP_STAT_SIZE) && st.size <= kMaxPartBytes) out.reserve(st.size);
        char buf[64 * 1024];
        // The declared size may lie: count what actually comes out.
        while (true) {
            zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                std::string why = zip_file_strerror(f);
                zip_fclose(f);
                return Error("读取工作簿部件 " + name + " 失败: " + why);
            }
            if (n == 0) break;
            if (out.size() + static_cast<size_t>(n) > kMaxPartBytes) {
                zip_fclose(f);
                return Error(tooLarge);
            }
            out.append(buf, static_cast<size_t>(n));
        }
        zip_fclose(f);
        return out;
    }

    // Reads and parses a part; a missing part gives an empty optional.
    Result<std::optional<std::unique_ptr<XmlPart>>> LoadXml(const std::string& name) const {
        zip_int64_t idx = Locate(name);
        if (idx < 0) return std::optional<std::unique_ptr<XmlPart>>();
        auto text = ReadPart(name, idx);
        if (!text) return text.error();
        auto part = std::make_unique<XmlPart>();
        part->text = std::move(*text);
        // No DTD processing and no entities beyond the predefined ones.
        unsigned opts = pugi::parse_default | pugi::parse_ws_pcdata;
        pugi::xml_parse_result r =
            part->doc.load_buffer_inplace(part->text.data(), part->text.size(), opts, pugi::encoding_auto);
        if (!r) return Error("工作簿部件 " + name + " 不是有效的XML: " + r.description());
        return std::optional<std::unique_ptr<XmlPart>>(std::move(part));
    }

    struct Rel {
        std::string type, target;
    };

    Result<std::map<std::string, Rel>> LoadRels(const std::string& part) const {
        std::map<std::string, Rel> rels;
        std::string relsPath = RelsPathOf(part);
        auto xml = LoadXml(relsPath);
        if (!xml) return xml.error();
        if (!*xml) return rels;
        ForEachChild(RootElement((**xml)->doc), "Relationship", [&](pugi::xml_node n) {
            if (std::string_view(Attr(n, "TargetMode").value()) == "External") return;
            rels[Attr(n, "Id").value()] = {Attr(n, "Type").value(),
                                           ResolveTarget(part, Attr(n, "Target").value())};
        });
        return rels;
    }

    Status Load() {
        // The package names its workbook part; most tools call it xl/workbook.xml.
        std::string workbookPart;
        auto pkgRels = LoadRels("");
        if (!pkgRels) return pkgRels.status();
        for (const auto& [id, rel] : *pkgRels)
            if (EndsWith(rel.type, "/officeDocument")) workbookPart = rel.target;
        if (workbookPart.empty()) workbookPart = "xl/workbook.xml";

        auto wbXml = LoadXml(workbookPart);
        if (!wbXml) return wbXml.status();
        if (!*wbXml) return Status(std::string(kNotWorkbook) + ": 缺少工作簿部件 " + workbookPart);
        pugi::xml_node wb = RootElement((**wbXml)->doc);
        if (LocalName(wb.name()) != "workbook")
            return Status(std::string(kNotWorkbook) + ": " + workbookPart + " 不是工作簿");
        std::string_view d1904 = Attr(Child(wb, "workbookPr"), "date1904").value();
        date1904 = d1904 == "1" || d1904 == "true";

        auto rels = LoadRels(workbookPart);
        if (!rels) return rels.status();
        ForEachChild(Child(wb, "sheets"), "sheet", [&](pugi::xml_node s) {
            Sheet sheet{s.attribute("name").value(), ""};
            auto it = rels->find(Attr(s, "id").value());
            if (it != rels->end()) sheet.part = it->second.target;
            sheetNames.push_back(sheet.name);
            sheets.push_back(std::move(sheet));
        });

        std::string sstPart, stylesPart;
        for (const auto& [id, rel] : *rels) {
            if (EndsWith(rel.type, "/sharedStrings")) sstPart = rel.target;
            if (EndsWith(rel.type, "/styles")) stylesPart = rel.target;
        }
        if (!sstPart.empty()) {
            auto sst = LoadXml(sstPart);
            if (!sst) return sst.status();
            if (*sst)
                ForEachChild(RootElement((**sst)->doc), "si",
                             [&](pugi::xml_node si) { sharedStrings.push_back(StringItemText(si)); });
        }
        if (!stylesPart.empty()) {
            auto styles = LoadXml(stylesPart);
            if (!styles) return styles.status();
            if (*styles) LoadStyles(RootElement((**styles)->doc));
        }
        return Status::Ok();
    }

    void LoadStyles(pugi::xml_node root) {
        ForEachChild(Child(root, "numFmts"), "numFmt", [&](pugi::xml_node f) {
            customFormats[Attr(f, "numFmtId").as_int(-1)] = ClassifyFormatCode(Attr(f, "formatCode").value());
        });
        ForEachChild(Child(root, "cellXfs"), "xf",
                     [&](pugi::xml_node xf) { xfNumFmt.push_back(Attr(xf, "numFmtId").as_int(0)); });
    }

    NumFmt FormatOfStyle(int styleIndex) const {
        if (styleIndex < 0 || static_cast<size_t>(styleIndex) >= xfNumFmt.size()) return {};
        int id = xfNumFmt[static_cast<size_t>(styleIndex)];
        auto it = customFormats.find(id);
        return it != customFormats.end() ? it->second : BuiltinFormat(id);
    }

    std::string CellText(pugi::xml_node c) const {
        std::string_view type = Attr(c, "t").value();
        pugi::xml_node v = Child(c, "v");
        std::string_view raw = v.text().get();
        if (type == "s") {
            auto idx = ParseNumber(raw);
            if (!idx || *idx < 0 || *idx >= static_cast<double>(sharedStrings.size())) return "";
            return sharedStrings[static_cast<size_t>(*idx)];
        }
        if (type == "inlineStr") return StringItemText(Child(c, "is"));
        if (type == "str" || type == "e") return DecodeEscapes(raw);
        if (type == "b") return raw.empty() ? "" : (raw == "0" ? "FALSE" : "TRUE");
        NumFmt fmt = FormatOfStyle(Attr(c, "s").as_int(0));
        if (type == "d") return raw.empty() ? "" : FormatIsoDate(raw, fmt);
        if (raw.empty()) return "";
        auto num = ParseNumber(raw);
        if (!num) return std::string(raw);
        if (fmt.kind != DateKind::None) return FormatSerial(*num, fmt, date1904);
        return FormatGeneral(*num);
    }

    Result<XlsxRows> ParseSheet(size_t index) const {
        const Sheet& sheet = sheets[index];
        if (sheet.part.empty()) return Error("工作表 " + sheet.name + " 没有对应的部件");
        auto xml = LoadXml(sheet.part);
        if (!xml) return xml.error();
        if (!*xml) return Error("工作表 " + sheet.name + " 的部件 " + sheet.part + " 不存在");
        pugi::xml_node data = Child(RootElement((**xml)->doc), "sheetData");

        XlsxRows rows;
        size_t cells = 0;
        const std::string tooLarge = "工作表 " + sheet.name + " 过大";
        int lastRow = 0;
        for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
            if (row.type() != pugi::node_element || LocalName(row.name()) != "row") continue;
            int r = Attr(row, "r").as_int(lastRow + 1);
            if (r < 1 || r > kMaxRow) return Error("工作表 " + sheet.name + " 的行号无效");
            lastRow = r;
            int lastCol = 0;
            for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element || LocalName(c.name()) != "c") continue;
                int col = lastCol + 1;
                if (pugi::xml_attribute ref = Attr(c, "r")) {
                    if (!ParseAddress(ref.value(), &col, nullptr))
                        return Error("工作表 " + sheet.name + " 的单元格地址无效: " + ref.value());
                }
                if (col > kMaxCol) return Error("工作表 " + sheet.name + " 的列号无效");
                lastCol = col;
                std::string text = CellText(c);
                if (text.empty()) continue;
                if (rows.size() < static_cast<size_t>(r)) {
                    cells += static_cast<size_t>(r) - rows.size();
                    if (cells > kMaxSheetCells) return Error(tooLarge);
                    rows.resize(static_cast<size_t>(r));
                }
                auto& cellsOfRow = rows[static_cast<size_t>(r - 1)];
                if (cellsOfRow.size() < static_cast<size_t>(col)) {
                    cells += static_cast<size_t>(col) - cellsOfRow.size();
                    if (cells > kMaxSheetCells) return Error(tooLarge);
                    cellsOfRow.resize(static_cast<size_t>(col));
                }
                cellsOfRow[static_cast<size_t>(col - 1)] = std::move(text);
            }
        }
        return rows;
    }

    Result<size_t> SheetIndex(const std::string& name) const {
        if (!zip) return Error("工作簿已关闭");
        for (size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].name == name) return i;
        return Error("工作表 " + name + " 不存在");
    }

    Result<size_t> FirstSheet() const {
        if (!zip) return Error("工作簿已关闭");
        if (sheets.empty()) return Error("工作簿中没有工作表");
        return size_t{0};
    }

    Result<XlsxRows> Rows(size_t index) {
        auto it = cache.find(index);
        if (it != cache.end()) {
            XlsxRows rows = std::move(it->second);
            cache.erase(it);
            return rows;
        }
        return ParseSheet(index);
    }

    Result<std::string> Cell(size_t index, const std::string& address) {
        int col = 0, row = 0;
        if (!ParseAddress(address, &col, &row)) return Error("无效的单元格地址: " + address);
        auto it = cache.find(index);
        if (it == cache.end()) {
            auto rows = ParseSheet(index);
            if (!rows) return rows.error();
            it = cache.emplace(index, std::move(*rows)).first;
        }
        const XlsxRows& rows = it->second;
        if (static_cast<size_t>(row) > rows.size()) return std::string();
        const auto& cells = rows[static_cast<size_t>(row - 1)];
        if (static_cast<size_t>(col) > cells.size()) return std::string();
        return cells[static_cast<size_t>(col - 1)];
    }
};

XlsxReader::XlsxReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XlsxReader::XlsxReader(XlsxReader&&) noexcept = default;
XlsxReader& XlsxReader::operator=(XlsxReader&&) noexcept = default;
XlsxReader::~XlsxReader() = default;

Result<XlsxReader> XlsxReader::Open(const std::string& path) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            return Error("无法打开文件: " + why);
        return Error(std::string(kNotWorkbook) + ": " + why);
    }
    auto impl = std::make_unique<Impl>();
    impl->zip.reset(z);
    if (Status s = impl->Load(); !s) return s.error();
    return XlsxReader(std::move(impl));
}

void XlsxReader::Close() {
    if (impl_) {
        impl_->zip.reset();
        impl_->cache.clear();
    }
}

const std::vector<std::string>& XlsxReader::SheetNames() const { return impl_->sheetNames; }

Result<XlsxRows> XlsxReader::Rows() {
    auto idx = impl_->FirstSheet();
    if (!idx) return idx.error();
    return impl_->Rows(*idx);
}

Result<std::string> XlsxReader::Cell(const std::string& address) {
    auto idx = impl_->FirstSheet();
    if (!idx) return idx.error();
    return impl_->Cell(*idx, address);
}

Result<XlsxRows> XlsxReader::Rows(const std::string& sheetName) {
    auto idx = impl_->SheetIndex(sheetName);
    if (!idx) return idx.error();
    return impl_->Rows(*idx);
}

Result<std::string> XlsxReader::Cell(const std::string& sheetName, const std::string& address) {
    auto idx = impl_->SheetIndex(sheetName);
    if (!idx) return idx.error();
    return impl_->Cell(*idx, address);
}

}  // namespace corvex

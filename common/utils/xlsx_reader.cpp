/*
 * Reads xlsx workbooks into rows of display text. Opening follows the package relationships to the
 * workbook part, then loads the sheet list, shared strings and styles, because cell text depends
 * on all of them; a sheet itself is parsed when its rows or a cell are asked for. Each part is
 * unzipped in chunks and pushed through expat into a handler that tracks its place by element
 * depth and stops the parse by setting an error text. One memory budget is shared by all handlers
 * of a workbook, and closing the reader ends access to its sheets.
 */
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

// Declares the limits on entity expansion, which the library has.
#define XML_DTD
#include <expat.h>
#include <zip.h>

namespace corvex {

namespace {

// The size of a worksheet grid: the last row is 1048576 and the last column is XFD, number 16384.
constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;
constexpr const char* kNotWorkbook = "不是有效的xlsx文件";
// Texts of the workbook that an error text quotes are cut to this many bytes.
constexpr size_t kQuotedBytes = 64;

// Discarding closes the archive without writing anything back, which suits a file that is only
// read.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

// A text of the workbook as an error text quotes it, cut at a character boundary.
std::string Quoted(std::string_view s) {
    // A cut lands on a lead byte: if byte 64 is a continuation byte the loop steps back to the
    // start of its character, so the quoted part may be a little shorter than the limit.
    if (s.size() <= kQuotedBytes) return std::string(s);
    size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return std::string(s.substr(0, cut)) + "…";
}

// What the reader keeps (texts, cells, tables) may grow to a few times what it
// has unpacked, and to a floor that any small workbook stays under.
struct Budget {
    static constexpr size_t kPerUnpackedByte = 4;
    static constexpr size_t kFloor = 64u << 20;
    size_t unpacked = 0;
    size_t kept = 0;
    // The amount is added even when the answer is no, so a refusal is meant to end the parse. With
    // 10 MiB unpacked the 64 MiB floor applies; with 20 MiB unpacked the limit is 80 MiB.
    bool Keep(size_t bytes) {
        kept += bytes;
        return kept <= std::max(kFloor, kPerUnpackedByte * unpacked);
    }
};

// ---- XML: every part is streamed through expat in chunks and never held
// whole. Workbooks from other tools may prefix every element ("x:row"), so
// names are compared without their prefix.

std::string_view LocalName(std::string_view name) {
    // Taking what follows the last colon also serves attributes: "r:id" is found as "id", whatever
    // prefix the file binds to that namespace.
    size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// expat's attributes: name, value, name, value, …, null. Null when absent.
const char* Attr(const char** atts, std::string_view local) {
    // Steps over name and value together; the first attribute whose local name matches wins.
    for (; *atts; atts += 2)
        if (LocalName(atts[0]) == local) return atts[1];
    return nullptr;
}

// Absent and empty look the same here. Callers that must tell them apart use Attr.
std::string_view AttrText(const char** atts, std::string_view local) {
    const char* v = Attr(atts, local);
    return v ? std::string_view(v) : std::string_view();
}

// An attribute read as a whole number the way spreadsheets write them: blanks,
// a sign and digits; fallback when absent, 0 when it holds no number.
long AttrInt(const char** atts, std::string_view local, long fallback) {
    const char* v = Attr(atts, local);
    if (!v) return fallback;
    while (*v == ' ' || *v == '\t' || *v == '\n' || *v == '\r') ++v;
    // from_chars accepts a minus sign but no plus. Characters after the digits are ignored, so "
    // +12x" gives 12, while a number too large for long gives 0.
    if (*v == '+') ++v;
    long out = 0;
    auto [end, ec] = std::from_chars(v, v + std::strlen(v), out);
    return ec == std::errc() ? out : 0;
}

// Receives the elements of one part as they stream past; depth is 1 for the
// root element. Setting failure stops the part with that error text.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // The names and attribute pointers belong to the parser and are good only during the call, so
    // a handler copies what it wants to keep.
    virtual void Start(std::string_view local, const char** atts, int depth) = 0;
    virtual void End(std::string_view local, int depth) {}
    // One run of text may arrive in several calls, so implementations must append rather than
    // assign.
    virtual void Text(std::string_view text) {}
    // Empty means carry on; it is looked at after each callback.
    std::string failure;
};

// The state behind expat's user-data pointer: it joins the C callbacks to the handler and counts
// the open elements.
struct ParseContext {
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    int depth = 0;

    void CheckStop() {
        // XML_FALSE makes the stop final: XML_Parse then returns an error, and Stream reports the
        // handler's text instead of expat's. Expat may still deliver a callback after this, such
        // as the end of an empty element, so handlers must tolerate one after a failure.
        if (!handler->failure.empty()) XML_StopParser(parser, XML_FALSE);
    }
};

void OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto* c = static_cast<ParseContext*>(data);
    // Counting up before the call here and down after reading in OnEnd gives an element the same
    // depth at its start and its end, with the root at 1.
    c->handler->Start(LocalName(name), atts, ++c->depth);
    c->CheckStop();
}

void OnEnd(void* data, const XML_Char* name) {
    auto* c = static_cast<ParseContext*>(data);
    c->handler->End(LocalName(name), c->depth--);
    c->CheckStop();
}

void OnText(void* data, const XML_Char* s, int len) {
    auto* c = static_cast<ParseContext*>(data);
    c->handler->Text(std::string_view(s, static_cast<size_t>(len)));
    c->CheckStop();
}

// Entity references are never expanded (no DTD is read): a reference stands
// in the text as it is written.
void OnDefault(void* data, const XML_Char* s, int len) {
    // The default handler also receives comments, declarations and processing instructions; the
    // test on both ends lets through only a token of the form "&name;".
    if (len >= 3 && s[0] == '&' && s[len - 1] == ';') OnText(data, s, len);
}

struct ParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

// Cells keep control characters as _xHHHH_; a spreadsheet shows the character.
void AppendUtf8(std::string& out, unsigned cp) {
    // Three lengths are enough, because the four hex digits of an escape cannot exceed U+FFFF.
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
    // Most texts hold no escape, and this skips the character-by-character copy for them.
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned cp = 0;
        // An escape is exactly seven characters. In "_x005F_x000D_" the first seven give "_" and
        // the scan resumes at "x000D_", so the literal text "_x000D_" comes out.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            auto [p, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16);
            // from_chars must consume all four digits; "_x00G0_" stops at the G and is copied as
            // it stands.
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

// The text of a shared-string item or an inline string, as it streams past
// below its element at depth `base`: plain text (a "t" child) or rich-text runs
// ("r" children with a "t"); phonetic runs are not shown.
class StringItem {
public:
    void Start(std::string_view local, int depth, int base) {
        // A "t" counts directly below the item or inside an "r". A phonetic run also holds a "t"
        // at base + 2, but inRun_ is false there, so its text is passed over.
        if (depth == base + 1 && local == "t") textDepth_ = depth;
        else if (depth == base + 1 && local == "r") inRun_ = true;
        else if (depth == base + 2 && inRun_ && local == "t") textDepth_ = depth;
    }
    void End(std::string_view local, int depth, int base) {
        // Zero means outside any "t"; no element has depth 0, so it cannot match by accident.
        if (depth == textDepth_) textDepth_ = 0;
        if (depth == base + 1 && local == "r") inRun_ = false;
    }
    void Text(std::string_view s) {
        if (textDepth_) raw_ += s;
    }
    // The shown text; the item is empty afterwards.
    std::string Take() {
        // Escapes are decoded only once the text is complete, because expat may split one escape
        // over two Text calls.
        std::string out = DecodeEscapes(raw_);
        raw_.clear();
        textDepth_ = 0;
        inRun_ = false;
        return out;
    }

private:
    std::string raw_;
    int textDepth_ = 0;
    bool inRun_ = false;
};

// ---- Part names

std::string NormalisePath(std::string_view path) {
    // Builds a zip entry name without a leading slash: "xl/worksheets/../styles.xml" becomes
    // "xl/styles.xml". A ".." with nothing left to remove is dropped, so the result never climbs
    // above the package root.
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

// The slash stays on, so a target can be appended directly; a part at the root gives an empty
// folder.
std::string DirOf(const std::string& part) {
    size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// Targets are relative to the part that owns the relationship, not to its .rels file:
// "worksheets/sheet1.xml" from "xl/workbook.xml" becomes "xl/worksheets/sheet1.xml". A leading
// slash starts from the package root instead.
std::string ResolveTarget(const std::string& sourcePart, std::string_view target) {
    if (!target.empty() && target.front() == '/') return NormalisePath(target);
    return NormalisePath(DirOf(sourcePart) + std::string(target));
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty name stands for the package
// itself and gives "_rels/.rels".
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
        // Base 26 with digits 1 to 26 and no zero: "AB" is 1 * 26 + 2 = 28. Lower-case letters
        // count the same.
        c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        // Testing inside the loop, here and for rows below, keeps a long run of characters from
        // overflowing the number.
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
    // Anything left over is refused, so absolute addresses such as "$A$1" and ranges such as
    // "A1:B2" are not accepted.
    if (i != ref.size()) return false;
    // With a null row the digits may be missing, and their value is ignored. The outputs are
    // written only when the address is accepted.
    if (row) {
        if (digits == 0 || r < 1) return false;
        *row = static_cast<int>(r);
    }
    *col = static_cast<int>(c);
    return true;
}

// Column 1 → "A", 27 → "AA".
std::string ColumnName(int col) {
    std::string out;
    while (col > 0) {
        // The digits run from 1 to 26, hence the minus one: 28 gives q = 1 and the letter B, then
        // 1 gives A, so the name is "AB". Letters come out last first and are inserted at the
        // front.
        int q = (col - 1) / 26;
        out.insert(out.begin(), static_cast<char>('A' + (col - 1 - 26 * q)));
        col = q;
    }
    return out;
}

// ---- Number display

enum class DateKind { None, Date, DateTime, Time };

// How a number format shows its value, reduced to what the date formatting needs; None leaves the
// number a plain number.
struct NumFmt {
    DateKind kind = DateKind::None;
    bool elapsedHours = false;  // "[h]": hours beyond a day keep counting
};

// Formats identified by number alone, with no code in the styles part. An id not listed here is
// treated as a plain number.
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
    // Single letters are enough to classify: "yyyy-mm-dd hh:mm" has both parts and is DateTime,
    // "[h]:mm:ss" is Time with running hours, and in 0.0"m" the quoted letter is skipped.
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
        // These three take the next character with them: a literal, a blank as wide as it, or a
        // fill character. Skipping it keeps an escaped letter from passing for a date token.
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
            // Only brackets made wholly of h, m and s are times; "[Red]" contains a d but is
            // skipped.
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
    // A lone "m" is ambiguous: beside hours or seconds it means minutes, otherwise months. So
    // "mm:ss" is a time and "mm" a date.
    bool date = y || d || (m && !time);
    if (date && time) return {DateKind::DateTime, false};
    if (date) return {DateKind::Date, false};
    if (time) return {DateKind::Time, elapsedHours};
    return {};
}

std::string FormatGeneral(double v) {
    // Catches negative zero as well, which would otherwise be written as "-0".
    if (v == 0) return "0";
    char buf[64];
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 is shown as 0.3.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    if (ec != std::errc()) return "";
    std::string out(buf, end);
    size_t e = out.find('e');
    // The exponent is shown in capitals, so 1e+20 becomes 1E+20.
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

// The 1900 system counts a 29 February that never existed, so the base shifts around day 60: day
// 59 from 1899-12-31 is 1900-02-28 and day 61 from 1899-12-30 is 1900-03-01. In the 1904 system
// day 0 is 1904-01-01 and no shift is needed.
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
    // For 90000 seconds running hours give "25:00:00", while the clock form drops the whole day
    // and gives "01:00:00".
    long long hours = elapsedHours ? secs / 3600 : (secs % 86400) / 3600;
    return TwoDigits(static_cast<long>(hours)) + ":" + TwoDigits(static_cast<long>((secs % 3600) / 60)) +
           ":" + TwoDigits(static_cast<long>(secs % 60));
}

std::string FormatSerial(double v, NumFmt fmt, bool date1904) {
    // Beyond 9999-12-31 or before the epoch a spreadsheet shows no date.
    if (!(v >= 0) || v >= 2958466.0) return FormatGeneral(v);
    // Rounding to seconds comes before the split into day and time, so a value a hair below
    // midnight carries over: 44000.999999 becomes day 44001 at 00:00:00, not 23:59:60 on the day
    // before.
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
    // The count tells how far the text matched: 3 is a date, 5 adds hours and minutes with seconds
    // left at 0, and 6 is complete. Whatever follows the match is ignored.
    int n = std::sscanf(std::string(text).c_str(), "%d-%u-%uT%u:%u:%u", &y, &mo, &d, &h, &mi, &s);
    // Four fields mean an hour without minutes, which is not taken for a time. If the time-only
    // pattern fails too, the text is shown as written.
    if (n < 3 || n == 4) {
        // A time without a date: "08:30:00".
        if (std::sscanf(std::string(text).c_str(), "%u:%u:%u", &h, &mi, &s) == 3)
            return TwoDigits(h) + ":" + TwoDigits(mi) + ":" + TwoDigits(s);
        return std::string(text);
    }
    std::string date = CivilDate(y, mo, d);
    std::string time = TwoDigits(h) + ":" + TwoDigits(mi) + ":" + TwoDigits(s);
    if (fmt.kind == DateKind::Time) return time;
    // A time other than midnight is shown even under a plain date format, so it is not lost
    // without notice.
    if (fmt.kind == DateKind::DateTime || h || mi || s) return date + " " + time;
    return date;
}


struct Sheet {
    std::string name;
    std::string part;  // empty when the workbook names no part for it
};

struct Rel {
    std::string type, target;
};

// Collects a part's relationships by id, with targets already turned into entry names. The part
// name is held by reference and must outlive the reader.
class RelsReader : public XmlHandler {
public:
    RelsReader(const std::string& part, Budget& budget) : part_(part), budget_(budget) {}
    void Start(std::string_view local, const char** atts, int depth) override {
        // External targets are addresses outside the package, not parts in it, so they never enter
        // the map.
        if (depth != 2 || local != "Relationship" || AttrText(atts, "TargetMode") == "External") return;
        std::string id(AttrText(atts, "Id"));
        Rel rel{std::string(AttrText(atts, "Type")), ResolveTarget(part_, AttrText(atts, "Target"))};
        // The flat 128 makes entries with empty texts count against the budget too.
        if (!budget_.Keep(id.size() + rel.type.size() + rel.target.size() + 128)) {
            failure = "工作簿部件 " + Quoted(RelsPathOf(part_)) + " 过大";
            return;
        }
        // A repeated id replaces the earlier entry.
        rels[std::move(id)] = std::move(rel);
    }
    std::map<std::string, Rel> rels;

private:
    const std::string& part_;
    Budget& budget_;
};

// Takes the date system and the sheet list from the workbook part; it too keeps only a reference
// to the part name.
class WorkbookReader : public XmlHandler {
public:
    WorkbookReader(const std::string& part, Budget& budget) : part_(part), budget_(budget) {}
    void Start(std::string_view local, const char** atts, int depth) override {
        if (depth == 1) {
            // A relationship can point at any part, so the root element is checked before anything
            // is taken from it.
            if (local != "workbook") failure = std::string(kNotWorkbook) + ": " + Quoted(part_) + " 不是工作簿";
        } else if (depth == 2 && local == "workbookPr") {
            std::string_view d = AttrText(atts, "date1904");
            date1904 = d == "1" || d == "true";
        } else if (depth == 2 && local == "sheets") {
            inSheets_ = true;
        } else if (depth == 3 && inSheets_ && local == "sheet") {
            // The second name matches the prefixed relationship id, "r:id"; the separate "sheetId"
            // attribute has another local name and is not picked up.
            std::string name(AttrText(atts, "name")), id(AttrText(atts, "id"));
            // The name is kept twice: in the sheet list and in the name list.
            if (!budget_.Keep(2 * name.size() + id.size() + 128)) {
                failure = "工作簿部件 " + Quoted(part_) + " 过大";
                return;
            }
            sheets.push_back({std::move(name), std::move(id)});
        }
    }
    void End(std::string_view local, int depth) override {
        if (depth == 2 && local == "sheets") inSheets_ = false;
    }
    bool date1904 = false;
    std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id

private:
    const std::string& part_;
    Budget& budget_;
    bool inSheets_ = false;
};

// The shared strings as one text and the end of each item in it.
struct SharedStrings {
    // More items than one sheet may hold cells cannot be needed.
    static constexpr size_t kMaxItems = XlsxReader::kMaxSheetCells;
    // One long text with offsets avoids a string object per item. Items "ab", "c" and "" give the
    // text "abc" and the ends 2, 3, 3.
    std::string text;
    std::vector<uint32_t> ends;

    size_t size() const { return ends.size(); }
    // The index must be below size(). For the items above, at(1) runs from ends[0] = 2 to ends[1]
    // = 3 and gives "c".
    std::string at(size_t i) const {
        size_t begin = i == 0 ? 0 : ends[i - 1];
        return text.substr(begin, ends[i] - begin);
    }
};

class SharedStringsReader : public XmlHandler {
public:
    SharedStringsReader(SharedStrings& out, Budget& budget) : out_(out), budget_(budget) {}
    void Start(std::string_view local, const char** atts, int depth) override {
        // Items sit at depth 2, which is the base StringItem counts from; elements below an item
        // are passed on to it.
        if (depth == 2 && local == "si") inItem_ = true;
        else if (inItem_) item_.Start(local, depth, 2);
    }
    void End(std::string_view local, int depth) override {
        if (!inItem_) return;
        if (depth > 2) {
            item_.End(local, depth, 2);
            return;
        }
        inItem_ = false;
        std::string shown = item_.Take();
        // The item count is tested first, so an item beyond the maximum is refused without being
        // charged to the budget.
        if (out_.size() >= SharedStrings::kMaxItems || !budget_.Keep(shown.size() + sizeof(uint32_t))) {
            failure = "工作簿的共享字符串过多";
            return;
        }
        out_.text += shown;
        // Recorded for empty items too, because cells refer to strings by position and a skipped
        // item would shift all later ones.
        out_.ends.push_back(static_cast<uint32_t>(out_.text.size()));
    }
    void Text(std::string_view s) override {
        if (inItem_) item_.Text(s);
    }

private:
    SharedStrings& out_;
    Budget& budget_;
    StringItem item_;
    bool inItem_ = false;
};

// Fills two tables owned by the caller: the number format id of each cell style, by position, and
// the custom formats by id.
class StylesReader : public XmlHandler {
public:
    StylesReader(std::vector<int>& xfNumFmt, std::unordered_map<int, NumFmt>& custom, Budget& budget)
        : xfNumFmt_(xfNumFmt), custom_(custom), budget_(budget) {}
    void Start(std::string_view local, const char** atts, int depth) override {
        // The section matters because "xf" also occurs under cellStyleXfs, while a cell's style
        // index counts the entries of cellXfs alone.
        if (depth == 2) section_ = std::string(local);
        if (depth != 3) return;
        if (section_ == "numFmts" && local == "numFmt") {
            custom_[static_cast<int>(AttrInt(atts, "numFmtId", -1))] = ClassifyFormatCode(AttrText(atts, "formatCode"));
            keep(64);
        } else if (section_ == "cellXfs" && local == "xf") {
            // An entry is added even without a format id, as 0, so that positions keep matching
            // the style indexes in cells.
            xfNumFmt_.push_back(static_cast<int>(AttrInt(atts, "numFmtId", 0)));
            keep(sizeof(int));
        }
    }
    void End(std::string_view, int depth) override {
        if (depth == 2) section_.clear();
    }

private:
    void keep(size_t bytes) {
        if (!budget_.Keep(bytes)) failure = "工作簿的样式过多";
    }
    std::vector<int>& xfNumFmt_;
    std::unordered_map<int, NumFmt>& custom_;
    Budget& budget_;
    std::string section_;
};

std::optional<double> ParseNumber(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number; an empty one fails as well, since from_chars finds no
    // digits.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A shared-string index: an unsigned decimal integer, nothing else.
std::optional<size_t> ParseIndex(std::string_view s) {
    // Ten digits cover any 32-bit index, and the cap keeps the sum below from overflowing a 64-bit
    // size_t.
    if (s.empty() || s.size() > 10) return std::nullopt;
    size_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<size_t>(c - '0');
    }
    return v;
}

}  // namespace

struct XlsxReader::Impl {
    // Null once the reader is closed; the sheet lookups test it before any access.
    ZipPtr zip;
    std::vector<std::string> sheetNames;
    std::vector<Sheet> sheets;
    SharedStrings sharedStrings;
    std::vector<int> xfNumFmt;  // numFmtId of each cell style
    std::unordered_map<int, NumFmt> customFormats;
    bool date1904 = false;
    // Parsed sheets by index, filled by Cell and emptied by Rows.
    std::map<size_t, XlsxRows> cache;
    // Runs on across parts and repeated parses of a sheet: both the unpacked and the kept bytes
    // keep adding up while the workbook is open.
    Budget budget;

    zip_int64_t Locate(const std::string& name) const {
        // An exact match comes first, so the case-blind search only decides when no entry has the
        // very name asked for.
        zip_int64_t idx = zip_name_locate(zip.get(), name.c_str(), 0);
        if (idx < 0) idx = zip_name_locate(zip.get(), name.c_str(), ZIP_FL_NOCASE);
        return idx;
    }

    // Streams a part through the handler; false when the package lacks it.
    Result<bool> Stream(const std::string& name, XmlHandler& handler) {
        zip_int64_t idx = Locate(name);
        if (idx < 0) return false;
        const std::string tooLarge = "工作簿部件 " + Quoted(name) + " 解压后超过 " +
                                     std::to_string(kMaxPartBytes >> 20) + " MiB";
        zip_stat_t st;
        zip_stat_init(&st);
        // Refuses early on the size the archive declares, before anything is unpacked; the loop
        // below checks again on the real bytes.
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(idx), 0, &st) == 0 &&
            (st.valid & ZIP_STAT_SIZE) && st.size > kMaxPartBytes)
            return Error(tooLarge);
        zip_file_t* f = zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(idx), 0);
        if (!f) return Error("读取工作簿部件 " + Quoted(name) + " 失败: " + zip_strerror(zip.get()));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(f, zip_fclose);

        std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree> parser(XML_ParserCreate(nullptr));
        if (!parser) return Error("读取工作簿部件 " + Quoted(name) + " 失败: 内存不足");
        XML_Parser p = parser.get();
        // Attribute values are the one place entities are still expanded: no
        // more than a little beyond what the part itself holds.
        XML_SetBillionLaughsAttackProtectionActivationThreshold(p, 1u << 20);
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, 1.0f);
        // Expat keeps a bare pointer to this local, so it must stay in place until the last
        // XML_Parse call has returned.
        ParseContext ctx{p, &handler, 0};
        XML_SetUserData(p, &ctx);
        XML_SetElementHandler(p, OnStart, OnEnd);
        XML_SetCharacterDataHandler(p, OnText);
        // Setting this handler, rather than the expanding variant, is what turns off expansion of
        // internal entities in character data, so OnDefault receives the references instead.
        XML_SetDefaultHandler(p, OnDefault);

        size_t total = 0;
        char buf[64 * 1024];
        while (true) {
            // The declared size may lie: count what actually comes out.
            zip_int64_t n = zip_fread(file.get(), buf, sizeof buf);
            if (n < 0) return Error("读取工作簿部件 " + Quoted(name) + " 失败: " + zip_file_strerror(file.get()));
            total += static_cast<size_t>(n);
            // Credited before the chunk is parsed, so the handlers' Keep calls already see the
            // bytes that their texts came from.
            budget.unpacked += static_cast<size_t>(n);
            if (total > kMaxPartBytes) return Error(tooLarge);
            // The empty read at the end is passed on as the final chunk; without it expat would
            // not notice a document that breaks off in the middle.
            if (XML_Parse(p, buf, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
                // A stop requested by a handler also arrives here as a parse error, so the
                // handler's own text takes precedence over expat's.
                if (!handler.failure.empty()) return Error(handler.failure);
                return Error("工作簿部件 " + Quoted(name) + " 不是有效的XML: " + XML_ErrorString(XML_GetErrorCode(p)));
            }
            if (n == 0) return true;
        }
    }

    Result<std::map<std::string, Rel>> LoadRels(const std::string& part) {
        RelsReader reader(part, budget);
        auto read = Stream(RelsPathOf(part), reader);
        // Only a failed read is an error. A part without a .rels entry simply has no
        // relationships, and the map is empty.
        if (!read) return read.error();
        return std::move(reader.rels);
    }

    Status Load() {
        // The package names its workbook part; most tools call it xl/workbook.xml.
        std::string workbookPart;
        // The empty part name reads the relationships of the package itself.
        auto pkgRels = LoadRels("");
        if (!pkgRels) return pkgRels.status();
        // Only the end of the type is compared, because its leading namespace differs between the
        // transitional and strict forms of the format. If several match, the last in id order is
        // used.
        for (const auto& [id, rel] : *pkgRels)
            if (EndsWith(rel.type, "/officeDocument")) workbookPart = rel.target;
        if (workbookPart.empty()) workbookPart = "xl/workbook.xml";

        WorkbookReader wb(workbookPart, budget);
        auto read = Stream(workbookPart, wb);
        if (!read) return read.status();
        if (!*read) return Status(std::string(kNotWorkbook) + ": 缺少工作簿部件 " + Quoted(workbookPart));
        date1904 = wb.date1904;

        auto rels = LoadRels(workbookPart);
        if (!rels) return rels.status();
        // Sheets keep the workbook's order, and index 0 is what the calls without a sheet name
        // use. A sheet whose id leads nowhere stays in the list with an empty part and fails only
        // when it is read.
        for (auto& [name, id] : wb.sheets) {
            Sheet sheet{std::move(name), ""};
            auto it = rels->find(id);
            if (it != rels->end()) sheet.part = it->second.target;
            // Copied before the next line moves the sheet, and its name with it, into the list.
            sheetNames.push_back(sheet.name);
            sheets.push_back(std::move(sheet));
        }

        std::string sstPart, stylesPart;
        for (const auto& [id, rel] : *rels) {
            if (EndsWith(rel.type, "/sharedStrings")) sstPart = rel.target;
            if (EndsWith(rel.type, "/styles")) stylesPart = rel.target;
        }
        // Both parts are optional: no relationship, or one whose entry is absent, leaves the table
        // empty and is not an error here.
        if (!sstPart.empty()) {
            SharedStringsReader sst(sharedStrings, budget);
            if (auto r = Stream(sstPart, sst); !r) return r.status();
        }
        if (!stylesPart.empty()) {
            StylesReader styles(xfNumFmt, customFormats, budget);
            if (auto r = Stream(stylesPart, styles); !r) return r.status();
        }
        return Status::Ok();
    }

    NumFmt FormatOfStyle(long styleIndex) const {
        // A style outside the table means no date format, so the cell is shown as a plain number.
        if (styleIndex < 0 || static_cast<size_t>(styleIndex) >= xfNumFmt.size()) return {};
        int id = xfNumFmt[static_cast<size_t>(styleIndex)];
        auto it = customFormats.find(id);
        // A format defined in the workbook goes before the built-in meaning of the same id.
        return it != customFormats.end() ? it->second : BuiltinFormat(id);
    }

    // One cell as it streamed past: its attributes, the text of its first
    // "v" child and of its inline string.
    struct CellData {
        std::string type;
        long style = 0;
        int col = 0;
        std::string value;
        StringItem inlineText;
    };

    // Turns a finished cell into the text shown for it, chosen by its type. The cell is not const
    // because taking the inline text empties it; call this once per cell.
    Result<std::string> CellText(const std::string& sheet, int row, CellData& c) const {
        const std::string_view type = c.type;
        const std::string_view raw = c.value;
        if (type == "s") {
            if (raw.empty()) return std::string();
            const std::string where = "工作表 " + Quoted(sheet) + " 的单元格 " + ColumnName(c.col) + std::to_string(row);
            auto idx = ParseIndex(raw);
            if (!idx) return Error(where + " 的共享字符串编号无效: " + Quoted(raw));
            // SharedStrings::at does no check of its own, so the index has to be tested here.
            if (*idx >= sharedStrings.size())
                return Error(where + " 的共享字符串编号 " + std::to_string(*idx) + " 超出共享字符串表（共 " +
                             std::to_string(sharedStrings.size()) + " 条）");
            return sharedStrings.at(*idx);
        }
        if (type == "inlineStr") return c.inlineText.Take();
        if (type == "str" || type == "e") return DecodeEscapes(raw);
        // Any value but "0" counts as true; a cell without a value stays empty.
        if (type == "b") return std::string(raw.empty() ? "" : (raw == "0" ? "FALSE" : "TRUE"));
        NumFmt fmt = FormatOfStyle(c.style);
        // ISO dates need the style only to decide between date and time, so the style is looked up
        // just before this line and shared with the number case below.
        if (type == "d") return raw.empty() ? std::string() : FormatIsoDate(raw, fmt);
        if (raw.empty()) return std::string();
        auto num = ParseNumber(raw);
        // Text that is not a number is kept as it stands, so unusual content reaches the caller
        // instead of failing the sheet.
        if (!num) return std::string(raw);
        if (fmt.kind != DateKind::None) return FormatSerial(*num, fmt, date1904);
        return FormatGeneral(*num);
    }

    // Builds the rows of one sheet. The flags follow the nesting sheetData, row, c, then v or is,
    // at depths 2 to 5, and a cell is placed when its element ends.
    class SheetReader : public XmlHandler {
    public:
        SheetReader(const Impl& impl, const std::string& sheet, Budget& budget)
            : impl_(impl), sheet_(sheet), budget_(budget), tooLarge_("工作表 " + Quoted(sheet) + " 过大") {}

        void Start(std::string_view local, const char** atts, int depth) override {
            if (depth == 2) {
                // Only the first sheetData element is read; dataSeen_ shuts out a second one.
                inData_ = !dataSeen_ && local == "sheetData";
                dataSeen_ = dataSeen_ || inData_;
                return;
            }
            if (!inData_) return;
            if (depth == 3 && local == "row") {
                // A row without a number follows the one before it, as row 1 at the start. Rows
                // may come in any order, since cells are placed by number.
                long r = AttrInt(atts, "r", lastRow_ + 1);
                if (r < 1 || r > kMaxRow) {
                    failure = "工作表 " + Quoted(sheet_) + " 的行号无效";
                    return;
                }
                row_ = lastRow_ = static_cast<int>(r);
                lastCol_ = 0;
            } else if (depth == 4 && row_ && local == "c") {
                inCell_ = true;
                // Starts from a blank cell so that no type, style or text carries over from the
                // cell before.
                cell_ = CellData();
                cell_.col = lastCol_ + 1;
                if (const char* ref = Attr(atts, "r")) {
                    // Only the column of the address is used. The cell belongs to the row element
                    // around it, whatever row its address names.
                    if (!ParseAddress(ref, &cell_.col, nullptr)) {
                        failure = "工作表 " + Quoted(sheet_) + " 的单元格地址无效: " + Quoted(ref);
                        return;
                    }
                }
                // ParseAddress already limits addressed columns, so this catches a cell without an
                // address that follows column 16384.
                if (cell_.col > kMaxCol) {
                    failure = "工作表 " + Quoted(sheet_) + " 的列号无效";
                    return;
                }
                lastCol_ = cell_.col;
                cell_.type = AttrText(atts, "t");
                cell_.style = AttrInt(atts, "s", 0);
                seenValue_ = seenInline_ = false;
            } else if (depth == 5 && inCell_) {
                // The flag seenValue_ makes a second "v" in the same cell be ignored instead of
                // being appended to the first; inline strings are guarded in the same way.
                if (local == "v" && !seenValue_) inValue_ = seenValue_ = true;
                else if (local == "is" && !seenInline_) inInline_ = seenInline_ = true;
            } else if (inInline_) {
                cell_.inlineText.Start(local, depth, 5);
            }
        }

        void End(std::string_view local, int depth) override {
            // Elements inside the inline string go to StringItem; the string's own end at depth 5
            // falls to the next branch, which closes it.
            if (inInline_ && depth > 5) {
                cell_.inlineText.End(local, depth, 5);
            } else if (depth == 5) {
                inValue_ = inInline_ = false;
            } else if (depth == 4 && inCell_) {
                inCell_ = false;
                place();
            } else if (depth == 3) {
                // Zero marks that no row is open, and cells are then not accepted.
                row_ = 0;
            } else if (depth == 2) {
                inData_ = false;
            }
        }

        void Text(std::string_view s) override {
            if (inValue_) cell_.value += s;
            else if (inInline_) cell_.inlineText.Text(s);
        }

        XlsxRows rows;

    private:
        // Gaps cost as much as filled places. A lone text in C2 takes 2 row slots and 3 cell
        // slots, so 5 count toward the sheet's limit.
        bool keep(size_t slots, size_t bytes) {
            cells_ += slots;
            if (cells_ > kMaxSheetCells || !budget_.Keep(bytes)) {
                failure = tooLarge_;
                return false;
            }
            return true;
        }

        void place() {
            auto text = impl_.CellText(sheet_, row_, cell_);
            if (!text) {
                failure = text.message();
                return;
            }
            // Empty texts do not grow the table, so trailing blank rows and cells are missing from
            // the result and rows may differ in length.
            if (text->empty()) return;
            const size_t r = static_cast<size_t>(row_), c = static_cast<size_t>(cell_.col);
            // The limits are checked before each resize, so one cell at a far address is refused
            // before the memory for the gap is taken.
            if (rows.size() < r) {
                if (!keep(r - rows.size(), (r - rows.size()) * sizeof(std::vector<std::string>))) return;
                rows.resize(r);
            }
            auto& cells = rows[r - 1];
            if (cells.size() < c) {
                if (!keep(c - cells.size(), (c - cells.size()) * sizeof(std::string))) return;
                cells.resize(c);
            }
            // Short texts live inside the string itself.
            if (text->size() >= sizeof(std::string) && !keep(0, text->size() + 1)) return;
            // If an address occurs twice, the later non-empty text replaces the earlier one.
            cells[c - 1] = std::move(*text);
        }

        const Impl& impl_;
        const std::string& sheet_;
        Budget& budget_;
        const std::string tooLarge_;
        size_t cells_ = 0;
        bool inData_ = false, dataSeen_ = false;
        int row_ = 0, lastRow_ = 0, lastCol_ = 0;
        bool inCell_ = false, inValue_ = false, inInline_ = false, seenValue_ = false, seenInline_ = false;
        CellData cell_;
    };

    // The index must come from SheetIndex or FirstSheet, which also make sure that the archive is
    // still open.
    Result<XlsxRows> ParseSheet(size_t index) {
        const Sheet& sheet = sheets[index];
        if (sheet.part.empty()) return Error("工作表 " + Quoted(sheet.name) + " 没有对应的部件");
        SheetReader reader(*this, sheet.name, budget);
        auto read = Stream(sheet.part, reader);
        if (!read) return read.error();
        if (!*read) return Error("工作表 " + Quoted(sheet.name) + " 的部件 " + Quoted(sheet.part) + " 不存在");
        return std::move(reader.rows);
    }

    Result<size_t> SheetIndex(const std::string& name) const {
        if (!zip) return Error("工作簿已关闭");
        // Names must match exactly, case included; with duplicates the first sheet is used.
        for (size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].name == name) return i;
        return Error("工作表 " + Quoted(name) + " 不存在");
    }

    Result<size_t> FirstSheet() const {
        if (!zip) return Error("工作簿已关闭");
        if (sheets.empty()) return Error("工作簿中没有工作表");
        return size_t{0};
    }

    Result<XlsxRows> Rows(size_t index) {
        auto it = cache.find(index);
        if (it != cache.end()) {
            // The rows are moved out to the caller rather than copied. Rows after Cell therefore
            // saves a parse, while another Rows call, or the next Cell, parses the sheet again.
            XlsxRows rows = std::move(it->second);
            cache.erase(it);
            return rows;
        }
        return ParseSheet(index);
    }

    Result<std::string> Cell(size_t index, const std::string& address) {
        int col = 0, row = 0;
        if (!ParseAddress(address, &col, &row)) return Error("无效的单元格地址: " + Quoted(address));
        // The first lookup parses the whole sheet and keeps it, so later lookups on that sheet
        // cost no further parsing.
        auto it = cache.find(index);
        if (it == cache.end()) {
            auto rows = ParseSheet(index);
            if (!rows) return rows.error();
            it = cache.emplace(index, std::move(*rows)).first;
        }
        const XlsxRows& rows = it->second;
        // The table ends at the last text stored, so an address beyond it is an empty cell, not an
        // error.
        if (static_cast<size_t>(row) > rows.size()) return std::string();
        const auto& cells = rows[static_cast<size_t>(row - 1)];
        if (static_cast<size_t>(col) > cells.size()) return std::string();
        return cells[static_cast<size_t>(col - 1)];
    }
};

// These members are defined here, where Impl is complete, because the unique_ptr that owns it
// needs the full type to destroy it.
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
        // Separates a file that could not be opened or read from one that was read but is no zip
        // archive, so the user sees which of the two went wrong.
        if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            return Error("无法打开文件: " + why);
        return Error(std::string(kNotWorkbook) + ": " + why);
    }
    auto impl = std::make_unique<Impl>();
    // From here the archive belongs to impl, so a failed Load closes it on the way out.
    impl->zip.reset(z);
    if (Status s = impl->Load(); !s) return s.error();
    return XlsxReader(std::move(impl));
}

// May be called repeatedly, and on a reader that was moved from. The sheet names stay readable,
// while Rows and Cell report that the workbook is closed.
void XlsxReader::Close() {
    if (impl_) {
        impl_->zip.reset();
        impl_->cache.clear();
    }
}

// The reference points into the reader's own data and must not be used after the reader is
// destroyed. A reader that was moved from has no data to refer to.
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

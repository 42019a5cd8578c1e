// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheets/sheet_reader.h"

#include "cli/collection/output_file.h"
#include "cli/collection/text_util.h"

#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

namespace talumo::batch {

namespace {

const QLatin1String kOfficeNs("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QLatin1String kTableNs("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QLatin1String kTextNs("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QLatin1String kManifestNs("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QLatin1String kStyleNs("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
constexpr std::string_view kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// A spreadsheet's day count: days since 1899-12-30, the time of day as the fraction.
constexpr std::int64_t kSerialOf1970 = 25569;
constexpr double kLastSerial = 2958465.99999; // 9999-12-31, the last day either format shows

std::optional<double> numberOf(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "2024-03-05" or "2024-03-05T10:30:00[.5]" (what ODS and XLSX's date cells hold) as a day count.
std::optional<double> serialOfIso(std::string_view text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0.0;
    const auto field = [&](std::size_t at, std::size_t len, int& out) {
        if (text.size() < at + len)
            return false;
        const auto r = std::from_chars(text.data() + at, text.data() + at + len, out);
        return r.ec == std::errc() && r.ptr == text.data() + at + len;
    };
    if (!field(0, 4, y) || text.size() < 10 || text[4] != '-' || !field(5, 2, mo) ||
        text[7] != '-' || !field(8, 2, d) || mo < 1 || mo > 12 || d < 1 || d > 31)
        return std::nullopt;
    if (text.size() > 10) {
        if (text[10] != 'T' || !field(11, 2, h) || text.size() < 16 || text[13] != ':' ||
            !field(14, 2, mi))
            return std::nullopt;
        if (text.size() > 16) {
            if (text[16] != ':')
                return std::nullopt;
            const auto r = std::from_chars(text.data() + 17, text.data() + text.size(), s);
            if (r.ec != std::errc() || (r.ptr != text.data() + text.size() && *r.ptr != 'Z'))
                return std::nullopt;
        }
    }
    const std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    std::int64_t y2 = 0;
    unsigned m2 = 0, d2 = 0;
    civilFromDays(days, y2, m2, d2);
    if (d2 != static_cast<unsigned>(d) || h > 23 || mi > 59 || s < 0.0 || s >= 61.0)
        return std::nullopt; // 30 February is no date
    const double serial =
        static_cast<double>(days + kSerialOf1970) + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    if (serial < 0.0 || serial > kLastSerial)
        return std::nullopt;
    return serial;
}

std::string isoOfSerial(double serial)
{
    auto seconds = static_cast<std::int64_t>(std::llround(serial * 86400.0));
    const std::int64_t days = seconds / 86400;
    seconds %= 86400;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days - kSerialOf1970, y, m, d);
    char text[32];
    int n = std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    if (seconds != 0) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                           " %02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                           static_cast<long long>(seconds / 60 % 60),
                           static_cast<long long>(seconds % 60));
    }
    return std::string(text, static_cast<std::size_t>(n));
}

std::string shortest(double value)
{
    if (value == 0.0)
        value = 0.0;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string utf8(QStringView text)
{
    return text.toUtf8().toStdString();
}

// XLSX escapes a character that XML cannot hold as _xHHHH_.
QString unescaped(QString text)
{
    qsizetype at = text.indexOf(QLatin1String("_x"));
    while (at >= 0 && at + 7 <= text.size()) {
        bool ok = false;
        const uint code = QStringView(text).mid(at + 2, 4).toUInt(&ok, 16);
        if (ok && text.at(at + 6) == QLatin1Char('_')) {
            text.replace(at, 7, QChar(static_cast<char16_t>(code)));
            at = text.indexOf(QLatin1String("_x"), at + 1);
        } else {
            at = text.indexOf(QLatin1String("_x"), at + 2);
        }
    }
    return text;
}

// "AB12" as the zero-based column 27 and row 12; false when it is no cell reference.
bool parseReference(QStringView ref, std::uint32_t& column, std::uint32_t& row)
{
    std::uint64_t c = 0, r = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 0x80; ++i) {
        c = c * 26 + static_cast<std::uint64_t>(ref.at(i).toUpper().unicode() - 'A' + 1);
        if (c > (std::uint64_t{1} << 31))
            return false;
    }
    if (i == 0)
        return false;
    const qsizetype digits = i;
    for (; i < ref.size() && ref.at(i).isDigit() && ref.at(i).unicode() < 0x80; ++i) {
        r = r * 10 + static_cast<std::uint64_t>(ref.at(i).unicode() - '0');
        if (r > (std::uint64_t{1} << 31))
            return false;
    }
    if (i != ref.size())
        return false;
    column = static_cast<std::uint32_t>(c - 1);
    row = i == digits ? 0 : static_cast<std::uint32_t>(r);
    return true;
}

std::string columnLetters(std::uint32_t column)
{
    std::string letters;
    std::uint64_t c = std::uint64_t{column} + 1; // bijective base 26: A is 1, Z 26, AA 27
    while (c > 0) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return letters;
}

// Whether an XLSX number format shows a date or a time.
bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracket) {
            bracket = c != QLatin1Char(']');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it is
        } else if (QStringLiteral("dDmMyYhHsS").contains(c)) {
            return true;
        }
    }
    return false;
}

// What may be inflated from all parts: the bound of the ratio, and what the rows and cells read
// so far have earned (see SheetLimits).
struct Inflation {
    std::uint64_t done = 0;    // bytes inflated
    std::uint64_t byRatio = 0; // the file's size times the ratio, at least the floor
    std::uint64_t earned = 0;  // the floor and the rows' and cells' due
};

// One part of the container, inflated as it is read, within what the inflation allows and with
// no text or tag longer than `maxGap` bytes.
class ZipPart final : public QIODevice {
public:
    ZipPart(zip_file_t* file, Inflation& inflation, std::size_t maxGap)
        : file_(file), inflation_(inflation), maxGap_(maxGap)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered); // the XML reader has its own buffer
    }
    ~ZipPart() override { zip_fclose(file_); }
    ZipPart(const ZipPart&) = delete;
    ZipPart& operator=(const ZipPart&) = delete;
    bool isSequential() const override { return true; }
    bool overBudget = false; // past the ratio
    bool unearned = false;   // past what the rows and cells read have earned
    bool damaged = false;
    bool overlong = false;
    mutable int depth = 0; // elements open, counted by the reader's steps

protected:
    qint64 readData(char* data, qint64 size) override
    {
        if (overBudget || unearned || damaged || overlong)
            return -1;
        const zip_int64_t n = zip_fread(file_, data, static_cast<zip_uint64_t>(size));
        if (n < 0) {
            damaged = true;
            return -1;
        }
        const std::uint64_t done = inflation_.done + static_cast<std::uint64_t>(n);
        overBudget = done > inflation_.byRatio;
        unearned = done > inflation_.earned;
        if (overBudget || unearned)
            return -1;
        inflation_.done = done;
        const std::string_view piece(data, static_cast<std::size_t>(n));
        const std::size_t first = piece.find('<');
        if (first == std::string_view::npos) {
            gap_ += piece.size();
        } else {
            // Within one piece the gaps are shorter than the piece, which is the reader's block.
            if (gap_ + first > maxGap_) {
                overlong = true;
                return -1;
            }
            gap_ = piece.size() - piece.rfind('<') - 1;
        }
        if (gap_ > maxGap_) {
            overlong = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_;
    Inflation& inflation_;
    std::size_t maxGap_;
    std::size_t gap_ = 0; // bytes since the last '<'
};

struct CellValue {
    CellType type = CellType::Text;
    double number = 0.0;
    std::string text;
    bool empty() const { return type == CellType::Text && text.empty(); }
};

struct Merge {
    std::uint32_t firstRow, lastRow, firstColumn, lastColumn;
    std::optional<CellValue> value; // the top left cell's, once its row is read
    std::string name;               // "A2:B3"
};

struct XlsxTargets;

} // namespace

FileKind kindOfHead(std::string_view head)
{
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06"))
        return FileKind::Zip;
    if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return FileKind::OleCompound;
    return FileKind::Other;
}

enum class SheetFormat { Xlsx, Ods };

struct SheetSource::State {
    SheetLimits limits;
    SheetFormat format = SheetFormat::Xlsx;
    zip_t* zip = nullptr;
    std::map<std::string, zip_uint64_t> parts; // the container's entries, by partKey()
    Inflation inflation;
    std::string failure;
    std::string sheetName;
    std::string notice;

    std::unique_ptr<ZipPart> part; // the sheet's XML, streamed
    QXmlStreamReader xml;
    bool ended = false;
    std::string sheetPart;

    // XLSX
    std::vector<std::string> shared;
    std::vector<bool> dateStyles;
    bool date1904 = false;
    // Both: merged areas, and the row being read as (column, value), columns rising
    std::vector<Merge> merges;       // by first row
    std::vector<std::size_t> active; // those that reach the current row
    std::size_t nextMerge = 0;
    std::uint64_t copiedCells = 0; // cells given another cell's value, and their text
    std::uint64_t copiedBytes = 0;
    std::vector<std::pair<std::uint32_t, CellValue>> cells;
    std::vector<std::pair<std::size_t, std::string>>
        notesOfRow; // formulas without a value: column, cell
    std::uint32_t rowNumber = 0;
    std::uint32_t repeatLeft = 0; // ODS: times the row just given comes again
    std::size_t headerFields = 0;
    bool headerSeen = false;
    std::vector<std::string> texts;

    ~State()
    {
        part.reset();
        if (zip)
            zip_discard(zip);
    }

    bool fail(std::string reason)
    {
        if (failure.empty())
            failure = std::move(reason);
        return false;
    }

    bool indexParts();
    zip_int64_t locate(const std::string& name) const;
    std::unique_ptr<ZipPart> openPart(const std::string& name, bool required);
    bool step(QXmlStreamReader& reader, const ZipPart& from, const std::string& name);
    bool stepFailed(const ZipPart& from, const std::string& name);
    void skip(QXmlStreamReader& reader, const ZipPart& from, const std::string& name);
    bool readPart(const std::string& name, bool required,
                  const std::function<void(QXmlStreamReader&)>& onStart);

    bool openXlsx(const std::string& sheet);
    bool readRelationships(const std::string& base, const std::string& name, XlsxTargets& targets);
    bool readStyles(const std::string& name);
    bool readSharedStrings(const std::string& name);
    bool readMerges(const std::string& name);
    bool openOds(const std::string& sheet);
    bool readOdsStyle(std::vector<std::string>& hiddenStyles);
    bool chooseSheet(const std::vector<std::string>& names, const std::vector<bool>& hidden,
                     const std::string& wanted, std::size_t& chosen);
    bool countOf(const QXmlStreamAttributes& a, QLatin1String attribute, std::uint64_t most,
                 std::uint64_t& count);
    void earn(std::uint64_t cells, std::uint64_t bytes);
    bool copied(std::uint64_t cells, std::uint64_t bytes);
    bool xlsxRow();
    bool odsRow();
    bool odsCells(std::uint64_t row);
    CellValue odsCell(const QXmlStreamAttributes& a, const QString& shown, std::uint64_t column,
                      std::uint64_t row);
    QString xlsxText(QXmlStreamReader& reader, const ZipPart& from, const std::string& name);
    QString elementText(QXmlStreamReader& reader, const ZipPart& from, const std::string& name);
    QString odsText(); // the paragraphs of an ODS cell
    void appendOdsText(QString& text);
    bool addCell(std::uint32_t column, const CellValue& value, std::uint32_t times = 1);
    bool giveRow(InputRow& row);
    void activate(std::uint32_t row);
    bool coveredBelow(std::uint32_t row);
    bool addMerge(Merge m);
    bool start(std::uint64_t size, const std::string& sheet);
    bool mentionsMerges(const std::string& name);
};

namespace {

// A part's name as readers match it: Excel (and the rules of its container) ignores case, tools
// on Windows write '\\' for '/', and some start names with "/" or "./".
std::string partKey(std::string_view name)
{
    std::string key;
    for (const char c : name)
        key += c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (key.starts_with('/') || key.starts_with("./"))
        key.erase(0, key.starts_with('/') ? 1 : 2);
    return key;
}

std::string quotedList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
    return list;
}

} // namespace

// Every entry of the container by its key; two entries that readers take for one part make the
// file ambiguous (LibreOffice and openpyxl read the last, libzip the first): refused.
bool SheetSource::State::indexParts()
{
    const zip_int64_t n = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (!name)
            return fail("a planilha está danificada (uma entrada do arquivo zip não tem nome)");
        const auto [at, added] = parts.try_emplace(partKey(name), static_cast<zip_uint64_t>(i));
        if (added)
            continue;
        const char* first = zip_get_name(zip, at->second, 0);
        return fail("a planilha está danificada: o arquivo zip tem duas vezes a parte " +
                    quotedForMessage(first, 200) +
                    (std::strcmp(first, name) == 0
                         ? std::string()
                         : " (também como " + quotedForMessage(name, 200) + ")") +
                    ", e cada programa lê uma delas; recusada");
    }
    return true;
}

zip_int64_t SheetSource::State::locate(const std::string& name) const
{
    const auto it = parts.find(partKey(name));
    return it == parts.end() ? -1 : static_cast<zip_int64_t>(it->second);
}

std::unique_ptr<ZipPart> SheetSource::State::openPart(const std::string& name, bool required)
{
    const zip_int64_t index = locate(name);
    if (index < 0) {
        if (required)
            fail("a planilha está incompleta: falta a parte " + name);
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(zip));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            fail("a planilha está protegida por senha; salve uma cópia sem senha");
        else
            fail("não foi possível ler a parte " + name +
                 " da planilha: " + zip_error_strerror(zip_get_error(zip)));
        return nullptr;
    }
    return std::make_unique<ZipPart>(file, inflation, limits.maxMarkupGap);
}

// The next token; false at the end of the part or on a failure (then with the reason).
bool SheetSource::State::step(QXmlStreamReader& reader, const ZipPart& from,
                              const std::string& name)
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (stepFailed(from, name))
        return false;
    if (token == QXmlStreamReader::DTD)
        return fail(
            "a parte " + name +
            " da planilha declara entidades XML (DTD), o que uma planilha não faz; recusada");
    if (reader.hasError()) {
        return fail("a parte " + name + " da planilha não é XML válido (linha " +
                    std::to_string(reader.lineNumber()) + ": " +
                    reader.errorString().toStdString() + ")");
    }
    if (token == QXmlStreamReader::StartElement && ++from.depth > limits.maxDepth) {
        return fail("a parte " + name + " da planilha tem elementos XML uns dentro dos outros a " +
                    "mais de " + std::to_string(limits.maxDepth) +
                    " níveis, o que uma planilha não tem; recusada");
    }
    if (token == QXmlStreamReader::EndElement)
        --from.depth;
    return token != QXmlStreamReader::EndDocument;
}

// Whether the part's reading stopped at a limit or on damage (then with the reason).
bool SheetSource::State::stepFailed(const ZipPart& from, const std::string& name)
{
    if (from.overBudget) {
        fail("a planilha se expande a mais de " + std::to_string(inflation.byRatio >> 20) +
             " MiB ao ser descomprimida (uma bomba de zip?); recusada");
    } else if (from.unearned) {
        fail("a parte " + name + " da planilha tem mais de " +
             std::to_string(inflation.earned >> 20) +
             " MiB de XML para as linhas e células lidas até ali, o que uma planilha não tem "
             "(uma bomba de zip?); recusada");
    } else if (from.damaged) {
        fail("a planilha está danificada (a parte " + name + " não se descomprime)");
    } else if (from.overlong) {
        fail("a parte " + name + " da planilha tem um texto ou uma marca de mais de " +
             std::to_string(limits.maxMarkupGap >> 20) +
             " MiB, o que uma planilha não tem; recusada");
    } else {
        return false;
    }
    return true;
}

// Passes over the element just started, to its end.
void SheetSource::State::skip(QXmlStreamReader& reader, const ZipPart& from,
                              const std::string& name)
{
    for (int depth = 1; depth > 0 && step(reader, from, name);) {
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement())
            --depth;
    }
}

// Reads a whole (small) part, handing every start element to `onStart`.
bool SheetSource::State::readPart(const std::string& name, bool required,
                                  const std::function<void(QXmlStreamReader&)>& onStart)
{
    const std::unique_ptr<ZipPart> p = openPart(name, required);
    if (!p)
        return failure.empty();
    QXmlStreamReader reader(p.get());
    while (failure.empty() && step(reader, *p, name)) { // `onStart` may fail too
        if (reader.isStartElement())
            onStart(reader);
    }
    return failure.empty();
}

// The text of the element just started, to its end; what passes a row's limit is left out, so
// that one huge element costs no memory.
QString SheetSource::State::elementText(QXmlStreamReader& reader, const ZipPart& from,
                                        const std::string& name)
{
    QString text;
    const auto limit = static_cast<qsizetype>(limits.maxRowBytes);
    int depth = 1;
    while (depth > 0 && step(reader, from, name)) {
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement())
            --depth;
        else if (reader.isCharacters() && text.size() < limit)
            text += reader.text().left(limit - text.size());
    }
    return text;
}

// The text of an <si> or <is> element: its runs' texts, the phonetic guides left out.
QString SheetSource::State::xlsxText(QXmlStreamReader& reader, const ZipPart& from,
                                     const std::string& name)
{
    QString text;
    int depth = 1, phonetic = 0;
    while (depth > 0 && step(reader, from, name)) {
        if (reader.isStartElement()) {
            ++depth;
            if (reader.name() == u"rPh") {
                ++phonetic;
            } else if (reader.name() == u"t" && phonetic == 0) {
                const QString run = elementText(reader, from, name); // within the row's limit
                if (text.size() < static_cast<qsizetype>(limits.maxRowBytes))
                    text += run;
                --depth;
            }
        } else if (reader.isEndElement()) {
            --depth;
            if (reader.name() == u"rPh")
                --phonetic;
        }
    }
    return unescaped(text);
}

// The text of an ODS paragraph's content, to the paragraph's end: spaces, tabs and line breaks
// as elements, every nested span's text, no annotation. Past the row's limit nothing is kept.
void SheetSource::State::appendOdsText(QString& text)
{
    const auto limit = static_cast<qsizetype>(limits.maxRowBytes);
    for (int depth = 1; depth > 0 && step(xml, *part, "content.xml");) {
        if (xml.isEndElement()) {
            --depth;
        } else if (xml.isCharacters()) {
            if (text.size() < limit)
                text += xml.text().left(limit - text.size());
        } else if (xml.isStartElement()) {
            const QStringView name = xml.name();
            QString shown;
            if (name == u"s") {
                const QStringView count = xml.attributes().value(kTextNs, QLatin1String("c"));
                shown = QString(count.isEmpty() ? 1 : std::clamp(count.toInt(), 1, 1000),
                                QLatin1Char(' '));
            } else if (name == u"tab") {
                shown = QStringLiteral("\t");
            } else if (name == u"line-break") {
                shown = QStringLiteral("\n");
            } else if (name != u"annotation" && name != u"note") {
                ++depth; // a span, a link: its text is the paragraph's
                continue;
            }
            if (text.size() < limit)
                text += shown;
            skip(xml, *part, "content.xml");
        }
    }
}

QString SheetSource::State::odsText()
{
    QString text;
    bool first = true;
    while (step(xml, *part, "content.xml")) {
        if (xml.isEndElement())
            break; // the cell's end
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"p" && xml.namespaceUri() == kTextNs) {
            if (!first)
                text += QLatin1Char('\n');
            first = false;
            appendOdsText(text);
        } else {
            skip(xml, *part, "content.xml"); // annotations, anything else that is not the text
        }
    }
    return text;
}

// A cell given `times` (an ODS repeat); false when the copies pass the limits.
bool SheetSource::State::addCell(std::uint32_t column, const CellValue& value, std::uint32_t times)
{
    if (value.empty())
        return true;
    earn(1, value.text.size());
    // Past the field limit one more cell is enough to say the row was cut.
    const std::uint32_t room = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        times, std::max<std::uint64_t>(limits.maxFields + 1, column) - column + 1));
    if (!copied(room - 1, std::uint64_t{room - 1} * value.text.size()))
        return false;
    for (std::uint32_t i = 0; i < room; ++i)
        cells.emplace_back(column + i, value);
    return true;
}

// What a row or a filled cell read allows to be inflated (see SheetLimits).
void SheetSource::State::earn(std::uint64_t cells, std::uint64_t bytes)
{
    inflation.earned += cells * limits.markupPerCell + bytes;
}

// Cells given another cell's value (a merged area, an ODS repeat), and their text; false past
// the limits, which a collection never needs.
bool SheetSource::State::copied(std::uint64_t cells, std::uint64_t bytes)
{
    copiedCells += cells;
    copiedBytes += bytes;
    if (copiedCells <= limits.maxCopiedCells && copiedBytes <= limits.maxCopiedBytes)
        return true;
    return fail("as células que a planilha repete ou mescla passam de " +
                std::to_string(limits.maxCopiedCells) + " células ou " +
                std::to_string(limits.maxCopiedBytes >> 20) +
                " MiB de texto, o que uma coleção não tem; recusada");
}

// An ODS count (a repeat or a span): 1 when the attribute is absent; false (with the reason)
// when it is no number up to `most`, the sheet's bound, so that no sum of counts can overflow.
bool SheetSource::State::countOf(const QXmlStreamAttributes& a, QLatin1String attribute,
                                 std::uint64_t most, std::uint64_t& count)
{
    const QStringView text = a.value(kTableNs, attribute);
    bool ok = text.isEmpty();
    count = ok ? 1 : std::max<qulonglong>(text.toULongLong(&ok), 1);
    if (ok && count <= most)
        return true;
    return fail("a planilha pede table:" + std::string(attribute.data()) + "=" +
                quotedForMessage(utf8(text)) + " perto da linha " + std::to_string(rowNumber + 1) +
                ", além das " + std::to_string(most) + " que o formato comporta; recusada");
}

// Whether the part's inflated bytes hold the word "mergeCell" anywhere (a merged area's
// element, with any prefix, cannot be written without it).
bool SheetSource::State::mentionsMerges(const std::string& name)
{
    const zip_int64_t index = locate(name);
    zip_file_t* file =
        index < 0 ? nullptr : zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return true; // the reading proper says what is wrong
    constexpr std::string_view kWord = "mergeCell";
    std::uint64_t left = inflation.byRatio - inflation.done;
    const std::size_t chunkSize = std::size_t{1} << 14;
    const std::unique_ptr<char[]> chunk(new char[chunkSize]); // not cleared: only what is read
    std::size_t kept = 0; // the end of the previous piece, for a word cut in two
    bool found = false;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.get() + kept, chunkSize - kept);
        if (n <= 0 || static_cast<std::uint64_t>(n) > left) {
            found = n != 0; // a damaged or oversized part: the reading proper says so
            break;
        }
        left -= static_cast<std::uint64_t>(n);
        const std::string_view piece(chunk.get(), kept + static_cast<std::size_t>(n));
        if (piece.find(kWord) != std::string_view::npos) {
            found = true;
            break;
        }
        kept = std::min(piece.size(), kWord.size() - 1);
        std::memmove(chunk.get(), piece.data() + piece.size() - kept, kept);
    }
    zip_fclose(file);
    return found;
}

namespace {

// A relationship's target as a part name: from the folder `base` unless it starts with '/', "."
// and ".." resolved; empty when it leaves the container.
std::string resolvedTarget(const std::string& base, std::string_view target)
{
    const std::string whole =
        target.starts_with('/') ? std::string(target.substr(1)) : base + std::string(target);
    std::vector<std::string_view> segments;
    for (std::string_view rest = whole; !rest.empty();) {
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        const std::string_view segment = rest.substr(0, slash);
        rest.remove_prefix(std::min(slash + 1, rest.size()));
        if (segment == "..") {
            if (segments.empty())
                return {};
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
    }
    std::string name;
    for (const std::string_view segment : segments) {
        if (!name.empty())
            name += '/';
        name.append(segment);
    }
    return name;
}

// The parts a workbook's relationships name: empty where one leaves the container.
struct XlsxTargets {
    std::map<std::string, std::string> byId;
    std::string sharedStrings, styles;
};

} // namespace

bool SheetSource::State::openXlsx(const std::string& sheet)
{
    std::string workbook = "xl/workbook.xml";
    if (!readPart("_rels/.rels", false, [&](QXmlStreamReader& r) {
            if (r.name() == u"Relationship" &&
                r.attributes().value(QLatin1String("Type")).endsWith(u"/officeDocument"))
                workbook = resolvedTarget({}, utf8(r.attributes().value(QLatin1String("Target"))));
        }))
        return false;
    if (workbook.empty())
        return fail("a planilha aponta para um livro fora dela; recusada");
    const std::size_t slash = workbook.rfind('/');
    const std::string base =
        slash == std::string::npos ? std::string() : workbook.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? workbook : workbook.substr(slash + 1);

    std::vector<std::string> names, relationships; // the sheets'
    std::vector<bool> hidden;
    if (!readPart(workbook, true, [&](QXmlStreamReader& r) {
            if (r.name() == u"sheet") {
                relationships.emplace_back();
                for (const QXmlStreamAttribute& a : r.attributes()) {
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        relationships.back() = utf8(a.value());
                }
                names.push_back(utf8(r.attributes().value(QLatin1String("name"))));
                const QStringView state = r.attributes().value(QLatin1String("state"));
                hidden.push_back(state == u"hidden" || state == u"veryHidden");
            } else if (r.name() == u"workbookPr") {
                const QStringView v = r.attributes().value(QLatin1String("date1904"));
                date1904 = v == u"1" || v == u"true";
            }
        }))
        return false;
    XlsxTargets targets;
    if (!readRelationships(base, base + "_rels/" + file + ".rels", targets))
        return false;
    std::size_t chosen = 0;
    if (!chooseSheet(names, hidden, sheet, chosen))
        return false;
    const auto target = targets.byId.find(relationships[chosen]);
    if (target == targets.byId.end())
        return fail("a planilha está danificada: a folha \"" + sheetName +
                    "\" não aponta para parte nenhuma");
    if (target->second.empty())
        return fail("a folha \"" + sheetName + "\" aponta para fora da planilha; recusada");
    if ((!targets.styles.empty() && !readStyles(targets.styles)) ||
        (!targets.sharedStrings.empty() && !readSharedStrings(targets.sharedStrings)) ||
        !readMerges(target->second))
        return false;

    sheetPart = target->second;
    part = openPart(sheetPart, true);
    if (!part)
        return false;
    xml.setDevice(part.get());
    while (step(xml, *part, sheetPart)) {
        if (xml.isStartElement() && xml.name() == u"sheetData")
            return true;
    }
    if (!failure.empty())
        return false;
    ended = true; // a sheet with no data at all
    return true;
}

// The workbook's relationships, from the part `name`, their targets relative to `base`.
bool SheetSource::State::readRelationships(const std::string& base, const std::string& name,
                                           XlsxTargets& targets)
{
    return readPart(name, true, [&](QXmlStreamReader& r) {
        if (r.name() != u"Relationship")
            return;
        const QXmlStreamAttributes a = r.attributes();
        const QStringView type = a.value(QLatin1String("Type"));
        const std::string target =
            a.value(QLatin1String("TargetMode")) == u"External"
                ? std::string()
                : resolvedTarget(base, utf8(a.value(QLatin1String("Target"))));
        const std::string id = utf8(a.value(QLatin1String("Id")));
        if (!targets.byId.emplace(id, target).second)
            fail("a planilha está danificada: a relação " + quotedForMessage(id) +
                 " do livro aparece duas vezes");
        if (type.endsWith(u"/sharedStrings"))
            targets.sharedStrings = target;
        else if (type.endsWith(u"/styles"))
            targets.styles = target;
    });
}

// The sheet named `wanted` among `names`, or with no name the first not hidden (with a notice
// naming those passed over: the user sees none of them in the spreadsheet program); false,
// with the reason, when there is none such or a name is there twice.
bool SheetSource::State::chooseSheet(const std::vector<std::string>& names,
                                     const std::vector<bool>& hidden, const std::string& wanted,
                                     std::size_t& chosen)
{
    std::map<QString, std::size_t> seen; // Excel's names differ in more than case
    for (const std::string& n : names) {
        if (!seen.try_emplace(QString::fromStdString(n).toCaseFolded(), 0).second)
            return fail("a planilha está danificada: duas folhas se chamam \"" + n + "\"");
    }
    if (names.empty())
        return fail("a planilha não tem nenhuma folha");
    chosen = 0;
    if (!wanted.empty()) {
        chosen =
            static_cast<std::size_t>(std::find(names.begin(), names.end(), wanted) - names.begin());
        if (chosen == names.size())
            return fail("a planilha não tem a folha \"" + wanted + "\"; tem " + quotedList(names));
    } else {
        while (chosen < names.size() && hidden[chosen])
            ++chosen;
        if (chosen == names.size())
            return fail("todas as folhas da planilha estão ocultas (" + quotedList(names) +
                        "); dê --planilha com o nome de uma delas");
        if (chosen > 0) {
            const std::vector<std::string> passed(names.begin(), names.begin() + chosen);
            notice = (chosen == 1 ? "a primeira folha, " : "as primeiras folhas, ") +
                     quotedList(passed) + (chosen == 1 ? ", está oculta" : ", estão ocultas") +
                     "; lida a folha \"" + names[chosen] +
                     "\", a primeira visível (--planilha escolhe outra)";
        }
    }
    sheetName = names[chosen];
    return true;
}

// The cell styles that show dates.
bool SheetSource::State::readStyles(const std::string& name)
{
    std::map<int, QString> formats;
    std::vector<int> styleFormats;
    bool inCellXfs = false;
    const bool read = readPart(name, false, [&](QXmlStreamReader& r) {
        if (r.name() == u"numFmt") {
            formats[r.attributes().value(QLatin1String("numFmtId")).toInt()] =
                r.attributes().value(QLatin1String("formatCode")).toString();
        } else if (r.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (r.name() == u"cellStyleXfs" || r.name() == u"dxfs") {
            inCellXfs = false;
        } else if (r.name() == u"xf" && inCellXfs) {
            styleFormats.push_back(r.attributes().value(QLatin1String("numFmtId")).toInt());
        }
        if (formats.size() > limits.maxStyles || styleFormats.size() > limits.maxStyles)
            fail("a planilha tem mais de " + std::to_string(limits.maxStyles) +
                 " formatos de número ou estilos de célula, o que uma planilha não tem; recusada");
    });
    if (!read)
        return false;
    for (const int id : styleFormats)
        dateStyles.push_back(isDateFormat(id, formats[id]));
    return true;
}

bool SheetSource::State::readSharedStrings(const std::string& name)
{
    const std::unique_ptr<ZipPart> p = openPart(name, false);
    if (!p)
        return failure.empty();
    QXmlStreamReader reader(p.get());
    std::uint64_t held = 0;
    while (step(reader, *p, name)) {
        if (!reader.isStartElement() || reader.name() != u"si")
            continue;
        shared.push_back(utf8(xlsxText(reader, *p, name)));
        earn(1, shared.back().size());
        held += shared.back().size() + sizeof(std::string);
        if (held > limits.maxSharedStrings) {
            return fail("os textos da planilha passam de " +
                        std::to_string(limits.maxSharedStrings >> 20) +
                        " MiB na memória; recusada");
        }
    }
    return failure.empty();
}

// The merged areas come after the rows in the sheet's XML: a first pass finds them. The XML is
// read only when its bytes name them at all (most sheets have none).
bool SheetSource::State::readMerges(const std::string& name)
{
    if (!mentionsMerges(name))
        return true;
    Inflation pass = inflation; // the rows' pass takes as much again
    const zip_int64_t index = locate(name);
    if (index < 0)
        return fail("a planilha está incompleta: falta a parte " + name);
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return fail("não foi possível ler a parte " + name + " da planilha");
    ZipPart first(file, pass, limits.maxMarkupGap);
    QXmlStreamReader reader(&first);
    while (step(reader, first, name)) {
        // As in the rows' pass, markup is earned by the rows and cells it holds, text by itself.
        if (reader.isCharacters())
            pass.earned += static_cast<std::uint64_t>(reader.text().size());
        if (reader.isStartElement() &&
            (reader.name() == u"row" || reader.name() == u"c" || reader.name() == u"mergeCell"))
            pass.earned += limits.markupPerCell;
        if (!reader.isStartElement() || reader.name() != u"mergeCell")
            continue;
        const QStringView ref = reader.attributes().value(QLatin1String("ref"));
        const qsizetype colon = ref.indexOf(u':');
        Merge m{};
        if (colon < 0 || !parseReference(ref.left(colon), m.firstColumn, m.firstRow) ||
            !parseReference(ref.mid(colon + 1), m.lastColumn, m.lastRow) || m.firstRow == 0 ||
            m.lastRow < m.firstRow || m.lastColumn < m.firstColumn)
            continue;
        if (!addMerge(std::move(m)))
            return false;
    }
    if (!failure.empty())
        return false;
    std::stable_sort(merges.begin(), merges.end(),
                     [](const Merge& a, const Merge& b) { return a.firstRow < b.firstRow; });
    return true;
}

// The next row of the XLSX sheet into `cells`; false at the end of its data or on a failure.
bool SheetSource::State::xlsxRow()
{
    const std::string& partName = sheetPart;
    while (step(xml, *part, partName)) {
        if (xml.isEndElement() && xml.name() == u"sheetData")
            return false;
        if (!xml.isStartElement() || xml.name() != u"row")
            continue;
        const QStringView r = xml.attributes().value(QLatin1String("r"));
        std::uint32_t number = rowNumber + 1;
        if (!r.isEmpty()) {
            bool ok = false;
            const qulonglong given = r.toULongLong(&ok);
            if (!ok || given <= rowNumber)
                return fail("a planilha está danificada: a linha " + utf8(r) +
                            " vem fora de ordem");
            number =
                given > limits.maxRows ? limits.maxRows + 1 : static_cast<std::uint32_t>(given);
        }
        if (number > limits.maxRows) {
            return fail("a planilha tem linhas além da " + std::to_string(limits.maxRows) +
                        ", o limite do formato; nada foi lido dela");
        }
        rowNumber = number;
        earn(1, 0);
        cells.clear();
        std::uint32_t column = 0;
        notesOfRow.clear();
        while (step(xml, *part, partName)) {
            if (xml.isEndElement() && xml.name() == u"row")
                break;
            if (!xml.isStartElement() || xml.name() != u"c")
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView ref = attributes.value(QLatin1String("r"));
            std::uint32_t refRow = 0;
            const std::uint32_t least = column; // the one after the cell before
            if (!ref.isEmpty() && !parseReference(ref, column, refRow))
                return fail("a planilha está danificada: a célula " + utf8(ref) +
                            " não tem um nome válido");
            // A cell twice in a row would give one column two values, and readers differ on
            // which is shown.
            if (column < least)
                return fail("a planilha está danificada: a célula " + utf8(ref) +
                            " vem fora de ordem ou repetida na sua linha");
            if (column >= limits.maxColumns)
                return fail("a planilha tem colunas além da " + std::to_string(limits.maxColumns) +
                            ", o limite do formato");
            const QString type = attributes.value(QLatin1String("t")).toString();
            const int style = attributes.value(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false, formula = false;
            QString inline_;
            bool hasInline = false;
            while (step(xml, *part, partName)) {
                if (xml.isEndElement() && xml.name() == u"c")
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"v") {
                    value = elementText(xml, *part, partName);
                    hasValue = !value.isEmpty(); // an empty value is none (openpyxl writes one with
                                                 // a formula)
                } else if (xml.name() == u"f") {
                    formula = true;
                    skip(xml, *part, partName);
                } else if (xml.name() == u"is") {
                    inline_ = xlsxText(xml, *part, sheetPart);
                    hasInline = true;
                } else {
                    skip(xml, *part, partName);
                }
            }
            if (!failure.empty())
                return false;
            CellValue cell;
            if (hasInline || type == u"inlineStr") {
                cell.text = utf8(inline_);
            } else if (!hasValue) {
                if (formula) {
                    notesOfRow.emplace_back(column,
                                            columnLetters(column) + std::to_string(rowNumber));
                }
            } else if (type == u"s") {
                bool ok = false;
                const qulonglong index = value.toULongLong(&ok);
                if (!ok || index >= shared.size())
                    return fail("a planilha está danificada: a célula " + columnLetters(column) +
                                std::to_string(rowNumber) + " aponta para um texto que não existe");
                cell.text = shared[index];
            } else if (type == u"str" || type == u"e") {
                cell.text = utf8(unescaped(value));
            } else if (type == u"b") {
                cell.type = CellType::Boolean;
                cell.number = value.trimmed() == u"1" ? 1.0 : 0.0;
                cell.text = cell.number != 0.0 ? "VERDADEIRO" : "FALSO";
            } else if (type == u"d") {
                if (const auto serial = serialOfIso(utf8(value))) {
                    cell.type = CellType::Date;
                    cell.number = *serial;
                    cell.text = isoOfSerial(*serial);
                } else {
                    cell.text = utf8(value);
                }
            } else if (const auto n = numberOf(utf8(value))) {
                const bool date = style >= 0 &&
                                  static_cast<std::size_t>(style) < dateStyles.size() &&
                                  dateStyles[static_cast<std::size_t>(style)];
                const double serial = *n + (date1904 ? 1462.0 : 0.0);
                if (date && serial >= 0.0 && serial <= kLastSerial) {
                    cell.type = CellType::Date;
                    cell.number = serial;
                    cell.text = isoOfSerial(serial);
                } else {
                    cell.type = CellType::Number;
                    cell.number = *n;
                    cell.text = shortest(*n);
                }
            } else {
                cell.text = utf8(value); // a number cell whose value is no number: kept as text
            }
            if (!addCell(column, cell))
                return false;
            ++column;
        }
        return failure.empty();
    }
    return false;
}

bool SheetSource::State::openOds(const std::string& sheet)
{
    if (const std::unique_ptr<ZipPart> mime = openPart("mimetype", false)) {
        char text[128] = {};
        const qint64 n = mime->read(text, sizeof text - 1);
        const std::string_view type(text, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (!type.starts_with(kOdsMime)) {
            return fail("o arquivo é do tipo " + quotedForMessage(type) + ", não uma planilha ODS");
        }
    } else if (!failure.empty()) {
        return false;
    }
    bool encrypted = false;
    if (!readPart("META-INF/manifest.xml", false, [&](QXmlStreamReader& r) {
            if (r.name() == u"encryption-data" && r.namespaceUri() == kManifestNs)
                encrypted = true;
        }))
        return false;
    if (encrypted)
        return fail("a planilha está protegida por senha; salve uma cópia sem senha");

    part = openPart("content.xml", true);
    if (!part)
        return false;
    xml.setDevice(part.get());
    // The tables' styles come first: those that hide a table.
    std::vector<std::string> hiddenStyles, names;
    std::vector<bool> hidden;
    while (step(xml, *part, "content.xml")) {
        if (xml.isStartElement() && xml.name() == u"style" && xml.namespaceUri() == kStyleNs &&
            !readOdsStyle(hiddenStyles))
            return false;
        if (!xml.isStartElement() || xml.name() != u"table" || xml.namespaceUri() != kTableNs)
            continue;
        const std::string name = utf8(xml.attributes().value(kTableNs, QLatin1String("name")));
        const std::string style =
            utf8(xml.attributes().value(kTableNs, QLatin1String("style-name")));
        names.push_back(name);
        hidden.push_back(std::find(hiddenStyles.begin(), hiddenStyles.end(), style) !=
                         hiddenStyles.end());
        if (sheet.empty() ? !hidden.back() : name == sheet) {
            std::size_t chosen = 0; // the names after this one are not known: not checked
            return chooseSheet(names, hidden, sheet.empty() ? std::string() : sheet, chosen);
        }
        skip(xml, *part, "content.xml");
    }
    if (!failure.empty())
        return false;
    std::size_t chosen = 0;
    chooseSheet(names, hidden, sheet, chosen); // none was taken: this says why
    return false;
}

// An ODS style just started: a table's style that hides it adds its name to `hiddenStyles`.
bool SheetSource::State::readOdsStyle(std::vector<std::string>& hiddenStyles)
{
    const QXmlStreamAttributes a = xml.attributes();
    const bool table = a.value(kStyleNs, QLatin1String("family")) == u"table";
    const std::string name = utf8(a.value(kStyleNs, QLatin1String("name")));
    for (int depth = 1; depth > 0 && step(xml, *part, "content.xml");) {
        if (xml.isEndElement()) {
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        ++depth;
        if (table && xml.name() == u"table-properties" &&
            xml.attributes().value(kTableNs, QLatin1String("display")) == u"false")
            hiddenStyles.push_back(name);
    }
    if (hiddenStyles.size() > limits.maxStyles)
        return fail("a planilha tem mais de " + std::to_string(limits.maxStyles) +
                    " estilos de folha, o que uma planilha não tem; recusada");
    return failure.empty();
}

// The next ODS row into `cells`: a row repeated gives itself again first; empty rows are passed
// over however often they repeat.
bool SheetSource::State::odsRow()
{
    if (repeatLeft > 0) {
        --repeatLeft;
        ++rowNumber;
        return true;
    }
    while (step(xml, *part, "content.xml")) {
        if (xml.isEndElement() && xml.name() == u"table" && xml.namespaceUri() == kTableNs)
            return false;
        if (!xml.isStartElement() || xml.name() != u"table-row")
            continue;
        std::uint64_t repeated = 1;
        if (!countOf(xml.attributes(), QLatin1String("number-rows-repeated"), limits.maxRows,
                     repeated))
            return false;
        const std::uint64_t first = std::uint64_t{rowNumber} + 1;
        earn(1, 0);
        cells.clear();
        notesOfRow.clear();
        if (!odsCells(first))
            return false;
        if (cells.empty() && notesOfRow.empty() &&
            !coveredBelow(
                static_cast<std::uint32_t>(std::min<std::uint64_t>(first, limits.maxRows)))) {
            // Empty rows, however many, are no rows (a sheet ends with a million of them).
            rowNumber = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(first + repeated - 1, limits.maxRows + std::uint64_t{1}));
            continue;
        }
        if (first + repeated - 1 > limits.maxRows) {
            return fail("a planilha tem linhas além da " + std::to_string(limits.maxRows) +
                        ", o limite do formato; nada foi lido dela");
        }
        std::uint64_t bytes = 0;
        for (const auto& c : cells)
            bytes += c.second.text.size();
        if (!copied((repeated - 1) * cells.size(), (repeated - 1) * bytes))
            return false;
        rowNumber = static_cast<std::uint32_t>(first);
        repeatLeft = static_cast<std::uint32_t>(repeated - 1);
        return true;
    }
    return false;
}

// The cells of the ODS row `row` just started, to its end, into `cells`.
bool SheetSource::State::odsCells(std::uint64_t row)
{
    std::uint64_t column = 0;
    while (step(xml, *part, "content.xml")) {
        if (xml.isEndElement() && xml.name() == u"table-row")
            break;
        if (!xml.isStartElement())
            continue;
        const bool covered = xml.name() == u"covered-table-cell";
        if (!covered && xml.name() != u"table-cell") {
            skip(xml, *part, "content.xml");
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        std::uint64_t count = 1, rowsSpanned = 1, columnsSpanned = 1;
        if (!countOf(a, QLatin1String("number-columns-repeated"), limits.maxColumns, count) ||
            !countOf(a, QLatin1String("number-rows-spanned"), limits.maxRows, rowsSpanned) ||
            !countOf(a, QLatin1String("number-columns-spanned"), limits.maxColumns, columnsSpanned))
            return false;
        const QString shown = odsText();
        if (!failure.empty())
            return false;
        const CellValue cell = odsCell(a, shown, column, row);
        if (column + count > limits.maxColumns && !cell.empty())
            return fail("a planilha tem colunas além da " + std::to_string(limits.maxColumns) +
                        ", o limite do formato");
        if (!covered && (rowsSpanned > 1 || columnsSpanned > 1) && row <= limits.maxRows &&
            column < limits.maxColumns) {
            Merge m{};
            m.firstRow = static_cast<std::uint32_t>(row);
            m.firstColumn = static_cast<std::uint32_t>(column);
            m.lastRow = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(row + rowsSpanned - 1, limits.maxRows));
            m.lastColumn = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(column + columnsSpanned - 1, limits.maxColumns));
            if (!addMerge(std::move(m)))
                return false;
        }
        if (column < limits.maxColumns &&
            !addCell(static_cast<std::uint32_t>(column), cell, static_cast<std::uint32_t>(count)))
            return false;
        column += count;
    }
    return failure.empty();
}

// An ODS cell's value by its type; a formula without one noted.
CellValue SheetSource::State::odsCell(const QXmlStreamAttributes& a, const QString& shown,
                                      std::uint64_t column, std::uint64_t row)
{
    const QStringView type = a.value(kOfficeNs, QLatin1String("value-type"));
    CellValue cell;
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        if (const auto n = numberOf(utf8(a.value(kOfficeNs, QLatin1String("value"))))) {
            cell.type = CellType::Number;
            cell.number = *n;
            cell.text = shortest(*n);
            return cell;
        }
    } else if (type == u"date") {
        if (const auto serial =
                serialOfIso(utf8(a.value(kOfficeNs, QLatin1String("date-value"))))) {
            cell.type = CellType::Date;
            cell.number = *serial;
            cell.text = isoOfSerial(*serial);
            return cell;
        }
    } else if (type == u"boolean") {
        cell.type = CellType::Boolean;
        cell.number = a.value(kOfficeNs, QLatin1String("boolean-value")) == u"true" ? 1.0 : 0.0;
        cell.text = cell.number != 0.0 ? "VERDADEIRO" : "FALSO";
        return cell;
    } else if (type == u"string") {
        const QStringView given =
            a.value(kOfficeNs, QLatin1String("string-value")); // a formula's text result
        cell.text = utf8(given.isEmpty() ? QStringView(shown) : given);
        return cell;
    } else if (type.isEmpty() && !a.value(kTableNs, QLatin1String("formula")).isEmpty()) {
        if (column < limits.maxColumns)
            notesOfRow.emplace_back(column, columnLetters(static_cast<std::uint32_t>(column)) +
                                                std::to_string(row));
        return cell;
    }
    cell.text = utf8(shown);
    return cell;
}

// The merged areas that reach row `row`, in `active`; those that ended before it dropped.
void SheetSource::State::activate(std::uint32_t row)
{
    while (nextMerge < merges.size() && merges[nextMerge].firstRow <= row)
        active.push_back(nextMerge++);
    std::erase_if(active, [&](std::size_t m) { return merges[m].lastRow < row; });
}

// Whether a merged area gives a value to a cell of row `row` below its first row.
bool SheetSource::State::coveredBelow(std::uint32_t row)
{
    activate(row);
    return std::any_of(active.begin(), active.end(), [&](std::size_t i) {
        const Merge& m = merges[i];
        return m.value && !m.value->empty() && row > m.firstRow;
    });
}

// A merged area, once its bounds are known (one that starts past the rows or fields read is
// left out); false when the areas are more, or cover more cells, than the limits allow (a file
// made to multiply its rows).
bool SheetSource::State::addMerge(Merge m)
{
    if (m.firstRow > limits.maxRows || m.firstColumn >= limits.maxFields)
        return true;
    m.lastColumn =
        std::min<std::uint32_t>(m.lastColumn, static_cast<std::uint32_t>(limits.maxFields));
    m.lastRow = std::min(m.lastRow, limits.maxRows);
    if (merges.size() >= limits.maxMergedAreas)
        return fail("a planilha tem mais de " + std::to_string(limits.maxMergedAreas) +
                    " áreas mescladas, o que uma coleção não tem; recusada");
    if (!copied(std::uint64_t{m.lastRow - m.firstRow + 1} * (m.lastColumn - m.firstColumn + 1) - 1,
                0))
        return false;
    m.name = columnLetters(m.firstColumn) + std::to_string(m.firstRow) + ":" +
             columnLetters(m.lastColumn) + std::to_string(m.lastRow);
    merges.push_back(std::move(m));
    return true;
}

// The row read into `cells` as the runner's row: the header's number of fields (more when
// cells lie past it), merged areas filled in, the texts within the row limit.
bool SheetSource::State::giveRow(InputRow& row)
{
    row.notes.clear();
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool header = !headerSeen;
    std::size_t n = cells.empty() ? 0 : std::size_t{cells.back().first} + 1;
    activate(rowNumber);
    for (const std::size_t i : active) {
        Merge& m = merges[i];
        if (rowNumber == m.firstRow && !m.value) {
            const auto it = std::find_if(cells.begin(), cells.end(),
                                         [&](const auto& c) { return c.first == m.firstColumn; });
            m.value = it == cells.end() ? CellValue{} : it->second;
            const std::uint64_t area =
                std::uint64_t{m.lastRow - m.firstRow + 1} * (m.lastColumn - m.firstColumn + 1);
            if (!copied(0, (area - 1) * m.value->text.size()))
                return false;
        }
        if (!header && m.value && !m.value->empty())
            n = std::max(n, std::size_t{m.lastColumn} + 1);
    }
    if (header) {
        headerSeen = true;
        headerFields = std::min(n, limits.maxFields);
    } else {
        n = std::max(n, headerFields);
    }
    csv::Record& record = row.record;
    record = csv::Record();
    record.line = rowNumber;
    record.lastLine = rowNumber;
    record.lineEnding = "\n";
    if (n > limits.maxFields) {
        n = limits.maxFields;
        record.truncated = true;
    }
    texts.resize(n);
    for (std::string& t : texts)
        t.clear();
    row.cells.assign(n, Cell{});
    std::vector<bool> present(n, false);
    std::size_t bytes = 0;
    const auto put = [&](std::size_t column, const CellValue& value) {
        if (bytes + value.text.size() > limits.maxRowBytes) {
            record.truncated = true;
            return false;
        }
        bytes += value.text.size();
        texts[column] = value.text;
        row.cells[column] = Cell{value.type, value.number};
        present[column] = true;
        return true;
    };
    for (const auto& [column, value] : cells) {
        if (column >= n || !put(column, value))
            break;
    }
    // A merged area's top left cell gives its value to the cells the area covers; the
    // header's names stay one to a column.
    for (const std::size_t i : active) {
        const Merge& m = merges[i];
        if (header || !m.value || m.value->empty())
            continue;
        for (std::size_t c = m.firstColumn; c <= m.lastColumn && c < n; ++c) {
            if (present[c] || (rowNumber == m.firstRow && c == m.firstColumn))
                continue;
            if (!put(c, *m.value))
                break;
            row.notes.push_back({c, "valor da célula mesclada " + m.name});
        }
    }
    record.fields.assign(texts.begin(), texts.end());
    for (const auto& [column, cell] : notesOfRow) {
        row.notes.push_back(
            {column < n ? column : csv::kNone,
             "a fórmula da célula " + cell +
                 " não tem valor calculado guardado na planilha; a célula foi lida vazia "
                 "(abra e salve a planilha no programa de planilhas)"});
    }
    return true;
}

SheetSource::SheetSource(const SheetLimits& limits) : state_(std::make_unique<State>())
{
    state_->limits = limits;
    form_.typed = true;
}

SheetSource::~SheetSource() = default;

const std::string& SheetSource::failure() const
{
    return state_->failure;
}

const std::string& SheetSource::sheetName() const
{
    return state_->sheetName;
}

const std::string& SheetSource::notice() const
{
    return state_->notice;
}

namespace {

std::string zipFailure(int error)
{
    if (error == ZIP_ER_NOZIP)
        return "não é uma planilha XLSX nem ODS: o arquivo zip está cortado, ou não é um arquivo "
               "zip";
    zip_error_t z;
    zip_error_init_with_code(&z, error);
    std::string why = zip_error_strerror(&z);
    zip_error_fini(&z);
    return "a planilha está danificada ou cortada (" + why + ")";
}

} // namespace

bool SheetSource::State::start(std::uint64_t size, const std::string& sheet)
{
    inflation.byRatio = std::max(limits.inflationFloor, size * limits.inflationRatio);
    inflation.earned = limits.inflationFloor;
    if (!indexParts())
        return false;
    if (locate("[Content_Types].xml") >= 0) {
        format = SheetFormat::Xlsx;
        return openXlsx(sheet);
    }
    if (locate("content.xml") >= 0 || locate("mimetype") >= 0) {
        format = SheetFormat::Ods;
        return openOds(sheet);
    }
    return fail("é um arquivo zip, mas não uma planilha XLSX nem ODS");
}

bool SheetSource::open(const std::string& path, const std::string& sheet)
{
    State& s = *state_;
    int error = 0;
    s.zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!s.zip) {
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ)
            return s.fail("não foi possível abrir a planilha: " + errorText(errno));
        return s.fail(zipFailure(error));
    }
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    return s.start(ec ? 0 : size, sheet);
}

bool SheetSource::openBytes(std::string_view bytes, const std::string& sheet)
{
    State& s = *state_;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source)
        s.zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!s.zip) {
        if (source)
            zip_source_free(source);
        return s.fail(zipFailure(code));
    }
    return s.start(bytes.size(), sheet);
}

bool SheetSource::next(InputRow& row)
{
    State& s = *state_;
    if (!s.failure.empty() || s.ended)
        return false;
    for (;;) {
        const bool got = s.format == SheetFormat::Xlsx ? s.xlsxRow() : s.odsRow();
        if (!got) {
            s.ended = true;
            return false;
        }
        // In XLSX an empty row can still be written (for its height or style): it is no row either.
        if (s.format == SheetFormat::Xlsx && s.cells.empty() && s.notesOfRow.empty() &&
            !s.coveredBelow(s.rowNumber))
            continue;
        return s.giveRow(row);
    }
}

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The XLSX reader: the workbook, its relationships, styles (which cells are dates), shared
// texts and merged areas, then the chosen sheet's rows, over the guard of sheet_guard.h.
#include "cli/sheets/sheet_state.h"

#include "cli/collection/text_util.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace talumo::batch {

namespace {

// XLSX escapes a character that XML cannot hold as _xHHHH_ (a UTF-16 unit each).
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

std::string unescaped(std::string text)
{
    if (text.find("_x") == std::string::npos)
        return text;
    return unescaped(QString::fromStdString(text)).toStdString();
}

// "AB12" as the zero-based column 27 and row 12; false when it is no cell reference.
bool parseReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row)
{
    std::uint64_t c = 0, r = 0;
    std::size_t i = 0;
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'));
         ++i) {
        c = c * 26 + static_cast<std::uint64_t>((ref[i] & ~0x20) - 'A' + 1);
        if (c > (std::uint64_t{1} << 31))
            return false;
    }
    if (i == 0)
        return false;
    const std::size_t digits = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i) {
        r = r * 10 + static_cast<std::uint64_t>(ref[i] - '0');
        if (r > (std::uint64_t{1} << 31))
            return false;
    }
    if (i != ref.size())
        return false;
    column = static_cast<std::uint32_t>(c - 1);
    row = i == digits ? 0 : static_cast<std::uint32_t>(r);
    return true;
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

} // namespace

// The parts a workbook's relationships name: empty where one leaves the container.
// A cell's element as it was read, before its value is made of it.
struct XlsxCellXml {
    std::string type;  // t: "s" a shared text, "str" a formula's text, "b", "d", "e", "inlineStr"
    int style = 0;     // s: the cell style, which says whether a number is a date
    std::string value; // <v>
    bool hasValue = false, formula = false;
    std::string inlineText; // <is>
    bool hasInline = false;
};

struct XlsxTargets {
    std::map<std::string, std::string> byId;
    std::string sharedStrings, styles;
};

// The text of an <si> or <is> element: its runs' texts, the phonetic guides left out.
std::string SheetSource::State::xlsxText(XmlPart& from, const std::string& name)
{
    std::string text;
    int depth = 1, phonetic = 0;
    while (depth > 0 && step(from, name)) {
        if (from.isStartElement()) {
            ++depth;
            if (from.name() == "rPh") {
                ++phonetic;
            } else if (from.name() == "t" && phonetic == 0) {
                const std::string run = elementText(from, name); // within the row's limit
                if (text.size() <= limits.maxRowBytes)
                    text += run;
                --depth;
            }
        } else if (from.isEndElement()) {
            --depth;
            if (from.name() == "rPh")
                --phonetic;
        }
    }
    return unescaped(text);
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
        if (abandoned && abandoned->load(std::memory_order_relaxed))
            break;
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

bool SheetSource::State::openXlsx(const std::string& sheet)
{
    std::string workbook = "xl/workbook.xml";
    if (!readPart("_rels/.rels", false, [&](XmlPart& r) {
            if (r.name() == "Relationship" && r.attribute("Type").ends_with("/officeDocument"))
                workbook = resolvedTarget({}, r.attribute("Target"));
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
    if (!readPart(workbook, true, [&](XmlPart& r) {
            if (r.name() == "sheet") {
                relationships.emplace_back(r.attributeInSomeNamespace("id"));
                names.emplace_back(r.attribute("name"));
                const std::string_view state = r.attribute("state");
                hidden.push_back(state == "hidden" || state == "veryHidden");
            } else if (r.name() == "workbookPr") {
                const std::string_view v = r.attribute("date1904");
                date1904 = v == "1" || v == "true";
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
    sheetPart = target->second;
    sheetBytes = inflatedSize(sheetPart);
    if ((!targets.styles.empty() && !readStyles(targets.styles)) ||
        (!targets.sharedStrings.empty() && !readSharedStrings(targets.sharedStrings)) ||
        !findMerges())
        return false;

    xml = openPart(sheetPart, true);
    if (!xml)
        return false;
    if (sheetBytes >= limits.aheadFrom)
        xml->readAhead(); // nothing else is read from the container after the sheet
    while (step(*xml, sheetPart)) {
        if (xml->isStartElement() && xml->name() == "sheetData")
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
    return readPart(name, true, [&](XmlPart& r) {
        if (r.name() != "Relationship")
            return;
        const std::string_view type = r.attribute("Type");
        const std::string target = r.attribute("TargetMode") == "External"
                                       ? std::string()
                                       : resolvedTarget(base, r.attribute("Target"));
        const std::string id(r.attribute("Id"));
        if (!targets.byId.emplace(id, target).second)
            fail("a planilha está danificada: a relação " + quotedForMessage(id) +
                 " do livro aparece duas vezes");
        if (type.ends_with("/sharedStrings"))
            targets.sharedStrings = target;
        else if (type.ends_with("/styles"))
            targets.styles = target;
    });
}

// The cell styles that show dates.
bool SheetSource::State::readStyles(const std::string& name)
{
    std::map<int, QString> formats;
    std::vector<int> styleFormats;
    bool inCellXfs = false;
    const bool read = readPart(name, false, [&](XmlPart& r) {
        if (r.name() == "numFmt") {
            const std::string_view code = r.attribute("formatCode");
            formats[asBytes(r.attribute("numFmtId")).toInt()] =
                QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
        } else if (r.name() == "cellXfs") {
            inCellXfs = true;
        } else if (r.name() == "cellStyleXfs" || r.name() == "dxfs") {
            inCellXfs = false;
        } else if (r.name() == "xf" && inCellXfs) {
            styleFormats.push_back(asBytes(r.attribute("numFmtId")).toInt());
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
    const std::unique_ptr<XmlPart> p = openPart(name, false);
    if (!p)
        return failure.empty();
    std::uint64_t held = 0;
    while (step(*p, name)) {
        if (!p->isStartElement() || p->name() != "si")
            continue;
        shared.push_back(xlsxText(*p, name));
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
    XmlPart first(file, pass, limits.maxMarkupGap, limits.maxDepth);
    while (step(first, name)) {
        if (abandoned && abandoned->load(std::memory_order_relaxed))
            return false;
        // As in the rows' pass, markup is earned by the rows and cells it holds, text by itself.
        if (first.isCharacters())
            pass.earned += first.text().size();
        if (first.isStartElement() &&
            (first.name() == "row" || first.name() == "c" || first.name() == "mergeCell"))
            pass.earned += limits.markupPerCell;
        if (!first.isStartElement() || first.name() != "mergeCell")
            continue;
        const std::string_view ref = first.attribute("ref");
        const std::size_t colon = ref.find(':');
        Merge m{};
        if (colon == std::string_view::npos ||
            !parseReference(ref.substr(0, colon), m.firstColumn, m.firstRow) ||
            !parseReference(ref.substr(colon + 1), m.lastColumn, m.lastRow) || m.firstRow == 0 ||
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

// The merged areas looked for on a thread of their own, in a state of the scan's own over its
// own view of the container, with copies of the guard's accounts as they stood.
struct SheetSource::State::MergesScan {
    State state;
    std::atomic<bool> abandon{false}, done{false};
    std::exception_ptr thrown;
    std::thread thread;

    MergesScan() = default;
    MergesScan(const MergesScan&) = delete;
    MergesScan& operator=(const MergesScan&) = delete;
    ~MergesScan()
    {
        abandon = true;
        if (thread.joinable())
            thread.join();
    }
};

// The merged areas of the sheet's part: a large part's looked for alongside the rows (an
// inflation of the whole part that would otherwise come before the first row), a small one's at
// once, as where no second view or thread can be had.
bool SheetSource::State::findMerges()
{
    zip_t* view = secondView && sheetBytes >= limits.mergesAlongsideFrom ? secondView() : nullptr;
    if (!view)
        return readMerges(sheetPart);
    auto scan = std::make_shared<MergesScan>();
    State& t = scan->state;
    t.zip = view;
    t.limits = limits;
    t.parts = parts;
    t.inflation = inflation;
    t.copiedCells = copiedCells;
    t.copiedBytes = copiedBytes;
    t.abandoned = &scan->abandon;
    try {
        scan->thread = std::thread([&s = *scan, name = sheetPart] {
            try {
                s.state.readMerges(name);
            } catch (...) {
                s.thrown = std::current_exception();
            }
            s.done = true;
        });
    } catch (const std::system_error&) {
        return readMerges(sheetPart); // no thread to be had
    }
    mergesScan = std::move(scan);
    return true;
}

// The rows read and held until the merged areas are known (or the room for held rows is
// taken), then the areas taken from the scan. A failure of the scan comes first, as when the
// areas are read before the rows, and no row held is given; the rows' own failure comes after
// the rows held.
void SheetSource::State::holdRowsUntilMerges()
{
    MergesScan& m = *mergesScan;
    while (!m.done && held.bytes() < limits.heldRowBytes && failure.empty() && !ended) {
        if (xlsxRow())
            held.hold(rowNumber, cells, notesOfRow);
        else
            ended = true;
    }
    failureAfterHeld = std::exchange(failure, {});
    m.thread.join();
    const std::shared_ptr<MergesScan> scan = std::exchange(mergesScan, nullptr);
    if (m.thrown)
        std::rethrow_exception(m.thrown);
    State& t = m.state;
    if (!t.failure.empty()) {
        held.clear();
        failureAfterHeld.clear();
        fail(t.failure);
        return;
    }
    // The rows held copied nothing: what the areas' limits counted is all there is.
    merges = std::move(t.merges);
    copiedCells = t.copiedCells;
    copiedBytes = t.copiedBytes;
}

// The rows of the XLSX sheet's data, taken as expat parses them (XmlPart::Listener): a <row> at
// any depth, its <c> cells at any depth within it to the first </row>, and in each cell its value,
// formula and inline text, every other element passed over whole.
struct XlsxRowReader final : XmlPart::Listener {
    explicit XlsxRowReader(SheetSource::State& state) : s(state) {}
    void startElement(XmlPart& part) override;
    void endElement(XmlPart& part) override;
    void characters(XmlPart& part) override;

    SheetSource::State& s;
    enum class At { Sheet, Row, Cell } at = At::Sheet;
    enum class Child { None, Value, Formula, Inline, Other } child = Child::None; // in the cell
    int childDepth = 0; // elements open from the cell's child down, the child included
    int phonetic = 0;   // in <is>: phonetic guides open, whose text is not the cell's
    int runDepth = 0;   // in <is>: the depth of the <t> run open, 0 if none
    std::string run;
    std::uint32_t column = 0; // the one after the cell before
    XlsxCellXml cell;
    bool rowDone = false, sheetDone = false;
};

void XlsxRowReader::startElement(XmlPart& part)
{
    const std::string_view name = part.name();
    if (at == At::Sheet) {
        if (name != "row")
            return;
        if (!s.xlsxRowNumber())
            return part.stop();
        s.earn(1, 0);
        s.cells.clear();
        s.notesOfRow.clear();
        column = 0;
        at = At::Row;
    } else if (at == At::Row) {
        if (name != "c")
            return;
        if (!s.xlsxCell(column, cell))
            return part.stop();
        at = At::Cell;
    } else if (child == Child::None) {
        childDepth = 1;
        if (name == "v") {
            child = Child::Value;
            cell.value.clear();
        } else if (name == "f") {
            child = Child::Formula;
            cell.formula = true;
        } else if (name == "is") {
            child = Child::Inline;
            cell.inlineText.clear();
            phonetic = runDepth = 0;
        } else {
            child = Child::Other;
        }
    } else {
        ++childDepth;
        if (child == Child::Inline && runDepth == 0) {
            if (name == "rPh") {
                ++phonetic;
            } else if (name == "t" && phonetic == 0) {
                runDepth = childDepth;
                run.clear();
            }
        }
    }
}

void XlsxRowReader::endElement(XmlPart& part)
{
    if (at == At::Sheet) {
        if (part.name() == "sheetData") {
            sheetDone = true;
            part.pause();
        }
    } else if (at == At::Row) {
        if (part.name() == "row") {
            rowDone = true;
            at = At::Sheet;
            part.pause();
        }
    } else if (child == Child::None) { // the cell's end
        CellValue value;
        if (!s.xlsxCellValue(cell, column, value) || !s.addCell(column, value))
            return part.stop();
        ++column;
        at = At::Row;
    } else {
        if (child == Child::Inline) {
            if (runDepth == childDepth) {
                if (cell.inlineText.size() <= s.limits.maxRowBytes)
                    cell.inlineText += run;
                runDepth = 0;
            } else if (runDepth == 0 && part.name() == "rPh") {
                --phonetic;
            }
        }
        if (--childDepth > 0)
            return;
        if (child == Child::Value) {
            cell.hasValue = !cell.value.empty(); // an empty value is none (openpyxl writes one
                                                 // with a formula)
        } else if (child == Child::Inline) {
            cell.inlineText = unescaped(std::move(cell.inlineText));
            cell.hasInline = true;
        }
        child = Child::None;
    }
}

// Text within a row's limit (one byte past it kept, to say the row was cut).
void XlsxRowReader::characters(XmlPart& part)
{
    std::string* text = child == Child::Value                     ? &cell.value
                        : child == Child::Inline && runDepth != 0 ? &run
                                                                  : nullptr;
    const std::size_t limit = s.limits.maxRowBytes + 1;
    if (at == At::Cell && text && text->size() < limit)
        text->append(part.text().substr(0, limit - text->size()));
}

// The next row of the XLSX sheet into `cells`; false at the end of its data or on a failure.
bool SheetSource::State::xlsxRow()
{
    if (!xlsxRows)
        xlsxRows = std::make_shared<XlsxRowReader>(*this);
    XlsxRowReader& r = *xlsxRows;
    r.rowDone = false;
    while (!r.rowDone) {
        if (r.sheetDone || !failure.empty())
            return false;
        if (!xml->pump(r))
            return stepEnded(*xml, sheetPart);
    }
    return failure.empty();
}

// The number of the <row> just started, after the row before and within the format's rows.
bool SheetSource::State::xlsxRowNumber()
{
    const std::string_view r = xml->attribute("r");
    std::uint32_t number = rowNumber + 1;
    if (!r.empty()) {
        bool ok = false;
        const qulonglong given = wholeNumber(r, &ok);
        if (!ok || given <= rowNumber)
            return fail("a planilha está danificada: a linha " + std::string(r) +
                        " vem fora de ordem");
        number = given > limits.maxRows ? limits.maxRows + 1 : static_cast<std::uint32_t>(given);
    }
    if (number > limits.maxRows) {
        return fail("a planilha tem linhas além da " + std::to_string(limits.maxRows) +
                    ", o limite do formato; nada foi lido dela");
    }
    rowNumber = number;
    return true;
}

// The <c> element just started, as the row's cell of `column` or the one its reference names,
// its type and style into `c`.
bool SheetSource::State::xlsxCell(std::uint32_t& column, XlsxCellXml& c)
{
    const std::string_view ref = xml->attribute("r");
    std::uint32_t refRow = 0;
    const std::uint32_t least = column; // the one after the cell before
    if (!ref.empty() && !parseReference(ref, column, refRow))
        return fail("a planilha está danificada: a célula " + std::string(ref) +
                    " não tem um nome válido");
    // A cell twice in a row would give one column two values, and readers differ on
    // which is shown.
    if (column < least)
        return fail("a planilha está danificada: a célula " + std::string(ref) +
                    " vem fora de ordem ou repetida na sua linha");
    if (column >= limits.maxColumns)
        return fail("a planilha tem colunas além da " + std::to_string(limits.maxColumns) +
                    ", o limite do formato");
    c.type = xml->attribute("t");
    c.style = wholeInt(xml->attribute("s"));
    c.value.clear();
    c.inlineText.clear();
    c.hasValue = c.formula = c.hasInline = false;
    return true;
}

// What a cell holds, by its type and style; false when it names a shared text that is not there.
bool SheetSource::State::xlsxCellValue(const XlsxCellXml& c, std::uint32_t column, CellValue& cell)
{
    if (c.hasInline || c.type == "inlineStr") {
        cell.text = c.inlineText;
    } else if (!c.hasValue) {
        if (c.formula) {
            notesOfRow.emplace_back(column, columnLetters(column) + std::to_string(rowNumber));
        }
    } else if (c.type == "s") {
        bool ok = false;
        const qulonglong index = wholeNumber(c.value, &ok);
        if (!ok || index >= shared.size())
            return fail("a planilha está danificada: a célula " + columnLetters(column) +
                        std::to_string(rowNumber) + " aponta para um texto que não existe");
        cell.text = shared[index];
    } else if (c.type == "str" || c.type == "e") {
        cell.text = unescaped(c.value);
    } else if (c.type == "b") {
        cell.type = CellType::Boolean;
        cell.number = QString::fromStdString(c.value).trimmed() == u"1" ? 1.0 : 0.0;
        cell.text = cell.number != 0.0 ? "VERDADEIRO" : "FALSO";
    } else if (c.type == "d") {
        if (const auto serial = serialOfIso(c.value)) {
            cell.type = CellType::Date;
            cell.number = *serial;
            cell.text = isoOfSerial(*serial);
        } else {
            cell.text = c.value;
        }
    } else if (double plain = 0.0; plainShortestNumber(c.value, plain) && !dated(c.style)) {
        cell.type = CellType::Number; // as below, with no reading and writing of the number
        cell.number = plain;
        cell.text = c.value;
    } else if (const auto n = numberOf(c.value)) {
        const double serial = *n + (date1904 ? 1462.0 : 0.0);
        if (dated(c.style) && serial >= 0.0 && serial <= kLastSerial) {
            cell.type = CellType::Date;
            cell.number = serial;
            cell.text = isoOfSerial(serial);
        } else {
            cell.type = CellType::Number;
            cell.number = *n;
            cell.text = shortest(*n);
        }
    } else {
        cell.text = c.value; // a number cell whose value is no number: kept as text
    }
    return true;
}

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The ODS reader: the manifest and the styles that hide a table, then the chosen table's rows
// with their repeats and spans, over the guard of sheet_guard.h.
#include "cli/sheets/sheet_state.h"

#include "cli/collection/text_util.h"

#include <algorithm>

namespace talumo::batch {

namespace {

constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";

} // namespace

// A cell's attributes that make its value, kept while its text is read.
struct OdsCellXml {
    std::string type, value, dateValue, booleanValue, stringValue;
    bool formula = false;
};

// The text of an ODS paragraph's content, to the paragraph's end: spaces, tabs and line breaks
// as elements, every nested span's text, no annotation. Past the row's limit nothing is kept
// (one byte past it, to say the row was cut).
void SheetSource::State::appendOdsText(std::string& text)
{
    const std::size_t limit = limits.maxRowBytes + 1;
    for (int depth = 1; depth > 0 && step(*xml, sheetPart);) {
        if (xml->isEndElement()) {
            --depth;
        } else if (xml->isCharacters()) {
            if (text.size() < limit)
                text += xml->text().substr(0, limit - text.size());
        } else if (xml->isStartElement()) {
            const std::string_view name = xml->name();
            std::string shown;
            if (name == "s") {
                const std::string_view count = xml->attribute(kTextNs, "c");
                shown.assign(count.empty() ? 1 : std::clamp(asBytes(count).toInt(), 1, 1000), ' ');
            } else if (name == "tab") {
                shown = "\t";
            } else if (name == "line-break") {
                shown = "\n";
            } else if (name != "annotation" && name != "note") {
                ++depth; // a span, a link: its text is the paragraph's
                continue;
            }
            if (text.size() < limit)
                text += shown;
            skip(*xml, sheetPart);
        }
    }
}

std::string SheetSource::State::odsText()
{
    std::string text;
    bool first = true;
    while (step(*xml, sheetPart)) {
        if (xml->isEndElement())
            break; // the cell's end
        if (!xml->isStartElement())
            continue;
        if (xml->name() == "p" && xml->namespaceUri() == kTextNs) {
            if (!first)
                text += '\n';
            first = false;
            appendOdsText(text);
        } else {
            skip(*xml, sheetPart); // annotations, anything else that is not the text
        }
    }
    return text;
}

// An ODS count (a repeat or a span) of the element just started: 1 when the attribute is absent;
// false (with the reason) when it is no number up to `most`, the sheet's bound, so that no sum of
// counts can overflow.
bool SheetSource::State::countOf(std::string_view attribute, std::uint64_t most,
                                 std::uint64_t& count)
{
    const std::string_view text = xml->attribute(kTableNs, attribute);
    bool ok = text.empty();
    count = ok ? 1 : std::max<qulonglong>(asBytes(text).toULongLong(&ok), 1);
    if (ok && count <= most)
        return true;
    return fail("a planilha pede table:" + std::string(attribute) + "=" +
                quotedForMessage(std::string(text)) + " perto da linha " +
                std::to_string(rowNumber + 1) + ", além das " + std::to_string(most) +
                " que o formato comporta; recusada");
}

bool SheetSource::State::openOds(const std::string& sheet)
{
    if (const std::unique_ptr<XmlPart> mime = openPart("mimetype", false)) {
        char text[128] = {};
        const std::int64_t n = mime->readRaw(text, sizeof text - 1);
        const std::string_view type(text, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (!type.starts_with(kOdsMime)) {
            return fail("o arquivo é do tipo " + quotedForMessage(type) + ", não uma planilha ODS");
        }
    } else if (!failure.empty()) {
        return false;
    }
    bool encrypted = false;
    if (!readPart("META-INF/manifest.xml", false, [&](XmlPart& r) {
            if (r.name() == "encryption-data" && r.namespaceUri() == kManifestNs)
                encrypted = true;
        }))
        return false;
    if (encrypted)
        return fail("a planilha está protegida por senha; salve uma cópia sem senha");

    sheetPart = "content.xml";
    sheetBytes = inflatedSize(sheetPart);
    xml = openPart(sheetPart, true);
    if (!xml)
        return false;
    if (sheetBytes >= limits.aheadFrom)
        xml->readAhead(); // nothing else is read from the container after the content
    // The tables' styles come first: those that hide a table.
    std::vector<std::string> hiddenStyles, names;
    std::vector<bool> hidden;
    while (step(*xml, sheetPart)) {
        if (xml->isStartElement() && xml->name() == "style" && xml->namespaceUri() == kStyleNs &&
            !readOdsStyle(hiddenStyles))
            return false;
        if (!xml->isStartElement() || xml->name() != "table" || xml->namespaceUri() != kTableNs)
            continue;
        const std::string name(xml->attribute(kTableNs, "name"));
        const std::string_view style = xml->attribute(kTableNs, "style-name");
        names.push_back(name);
        hidden.push_back(std::find(hiddenStyles.begin(), hiddenStyles.end(), style) !=
                         hiddenStyles.end());
        if (sheet.empty() ? !hidden.back() : name == sheet) {
            std::size_t chosen = 0; // the names after this one are not known: not checked
            return chooseSheet(names, hidden, sheet.empty() ? std::string() : sheet, chosen);
        }
        skip(*xml, sheetPart);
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
    const bool table = xml->attribute(kStyleNs, "family") == "table";
    const std::string name(xml->attribute(kStyleNs, "name"));
    for (int depth = 1; depth > 0 && step(*xml, sheetPart);) {
        if (xml->isEndElement()) {
            --depth;
            continue;
        }
        if (!xml->isStartElement())
            continue;
        ++depth;
        if (table && xml->name() == "table-properties" &&
            xml->attribute(kTableNs, "display") == "false")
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
    while (step(*xml, sheetPart)) {
        if (xml->isEndElement() && xml->name() == "table" && xml->namespaceUri() == kTableNs)
            return false;
        if (!xml->isStartElement() || xml->name() != "table-row")
            continue;
        std::uint64_t repeated = 1;
        if (!countOf("number-rows-repeated", limits.maxRows, repeated))
            return false;
        const std::uint64_t first = std::uint64_t{rowNumber} + 1;
        earn(1, 0);
        cells.clear();
        notesOfRow.clear();
        if (!odsCells(first, repeated))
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

// The cells of the ODS row `row` just started, to its end, into `cells`; the row stands for
// `repeated` rows, each with the same cells.
bool SheetSource::State::odsCells(std::uint64_t row, std::uint64_t repeated)
{
    std::uint64_t column = 0;
    while (step(*xml, sheetPart)) {
        if (xml->isEndElement() && xml->name() == "table-row")
            break;
        if (!xml->isStartElement())
            continue;
        const bool covered = xml->name() == "covered-table-cell";
        if (!covered && xml->name() != "table-cell") {
            skip(*xml, sheetPart);
            continue;
        }
        std::uint64_t count = 1, rowsSpanned = 1, columnsSpanned = 1;
        if (!countOf("number-columns-repeated", limits.maxColumns, count) ||
            !countOf("number-rows-spanned", limits.maxRows, rowsSpanned) ||
            !countOf("number-columns-spanned", limits.maxColumns, columnsSpanned))
            return false;
        OdsCellXml c;
        c.type = xml->attribute(kOfficeNs, "value-type");
        c.value = xml->attribute(kOfficeNs, "value");
        c.dateValue = xml->attribute(kOfficeNs, "date-value");
        c.booleanValue = xml->attribute(kOfficeNs, "boolean-value");
        c.stringValue = xml->attribute(kOfficeNs, "string-value");
        c.formula = !xml->attribute(kTableNs, "formula").empty();
        std::string shown = odsText();
        if (!failure.empty())
            return false;
        const CellValue cell = odsCell(c, std::move(shown), column, row);
        if (column + count > limits.maxColumns && !cell.empty())
            return fail("a planilha tem colunas além da " + std::to_string(limits.maxColumns) +
                        ", o limite do formato");
        if (!covered && (rowsSpanned > 1 || columnsSpanned > 1) && row <= limits.maxRows &&
            column < limits.maxColumns) {
            Merge m{};
            m.firstRow = static_cast<std::uint32_t>(row);
            m.firstColumn = static_cast<std::uint32_t>(column);
            // Each of the repeated rows starts the same area with the same value: together
            // they are one area over all of them.
            m.lastRow = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(row + rowsSpanned - 1 + (repeated - 1), limits.maxRows));
            if (repeated > 1)
                m.eachRowsHeight = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(rowsSpanned, m.lastRow - m.firstRow + 1));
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
CellValue SheetSource::State::odsCell(const OdsCellXml& c, std::string shown, std::uint64_t column,
                                      std::uint64_t row)
{
    const std::string& type = c.type;
    CellValue cell;
    if (type == "float" || type == "percentage" || type == "currency") {
        if (double plain = 0.0; plainShortestNumber(c.value, plain)) {
            cell.type = CellType::Number;
            cell.number = plain;
            cell.text = c.value;
            return cell;
        }
        if (const auto n = numberOf(c.value)) {
            cell.type = CellType::Number;
            cell.number = *n;
            cell.text = shortest(*n);
            return cell;
        }
    } else if (type == "date") {
        if (const auto serial = serialOfIso(c.dateValue)) {
            cell.type = CellType::Date;
            cell.number = *serial;
            cell.text = isoOfSerial(*serial);
            return cell;
        }
    } else if (type == "boolean") {
        cell.type = CellType::Boolean;
        cell.number = c.booleanValue == "true" ? 1.0 : 0.0;
        cell.text = cell.number != 0.0 ? "VERDADEIRO" : "FALSO";
        return cell;
    } else if (type == "string") {
        // A formula's text result, if given.
        if (c.stringValue.empty())
            cell.text = std::move(shown);
        else
            cell.text = c.stringValue;
        return cell;
    } else if (type.empty() && c.formula) {
        if (column < limits.maxColumns)
            notesOfRow.emplace_back(column, columnLetters(static_cast<std::uint32_t>(column)) +
                                                std::to_string(row));
        return cell;
    }
    cell.text = std::move(shown);
    return cell;
}

} // namespace talumo::batch

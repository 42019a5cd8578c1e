// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The ODS reader: the manifest and the styles that hide a table, then the chosen table's rows
// with their repeats and spans, over the guard of sheet_guard.h.
#include "cli/sheets/sheet_state.h"

#include "cli/collection/text_util.h"

#include <algorithm>

namespace talumo::batch {

namespace {

const QLatin1String kOfficeNs("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QLatin1String kTableNs("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QLatin1String kTextNs("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QLatin1String kManifestNs("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QLatin1String kStyleNs("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
constexpr std::string_view kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";

} // namespace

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

} // namespace talumo::batch

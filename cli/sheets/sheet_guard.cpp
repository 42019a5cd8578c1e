// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheets/sheet_guard.h"

#include "cli/collection/text_util.h"

#include <cctype>
#include <cstring>

namespace talumo::batch {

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

} // namespace

// Every entry of the container by its key; two entries that readers take for one part make the
// file ambiguous (LibreOffice and openpyxl read the last, libzip the first): refused.
bool SheetGuard::indexParts()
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

zip_int64_t SheetGuard::locate(const std::string& name) const
{
    const auto it = parts.find(partKey(name));
    return it == parts.end() ? -1 : static_cast<zip_int64_t>(it->second);
}

std::unique_ptr<ZipPart> SheetGuard::openPart(const std::string& name, bool required)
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
bool SheetGuard::step(QXmlStreamReader& reader, const ZipPart& from, const std::string& name)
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
bool SheetGuard::stepFailed(const ZipPart& from, const std::string& name)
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
void SheetGuard::skip(QXmlStreamReader& reader, const ZipPart& from, const std::string& name)
{
    for (int depth = 1; depth > 0 && step(reader, from, name);) {
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement())
            --depth;
    }
}

// Reads a whole (small) part, handing every start element to `onStart`.
bool SheetGuard::readPart(const std::string& name, bool required,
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
QString SheetGuard::elementText(QXmlStreamReader& reader, const ZipPart& from,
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

// What a row or a filled cell read allows to be inflated (see SheetLimits).
void SheetGuard::earn(std::uint64_t cells, std::uint64_t bytes)
{
    inflation.earned += cells * limits.markupPerCell + bytes;
}

// Cells given another cell's value (a merged area, an ODS repeat), and their text; false past
// the limits, which a collection never needs.
bool SheetGuard::copied(std::uint64_t cells, std::uint64_t bytes)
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

} // namespace talumo::batch

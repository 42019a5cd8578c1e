// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/xlsx_writer.h"

#include "cli/output_file.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace talumo::batch {

namespace {

constexpr std::size_t kWidestColumn = 60; // longer texts wrap to the eye, not the column
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// The length of UTF-8 text cut to at most `limit` characters, at a character's start.
std::size_t cutToCharacters(std::string_view text, std::size_t limit, std::size_t& characters)
{
    // Counts the bytes that start a character and skips continuation bytes, whose top bits are 10.
    // With limit 3, "crânio" counts c, r and the first byte of â, skips its second byte, and stops
    // at n, index 4: "crâ" is three characters in four bytes.
    characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // Tested only at the start of a character, so the last one kept has all its bytes.
        // `characters` then equals `limit`; for shorter text it is the full count, which callers
        // use as the column width.
        if (characters == limit)
            return i;
        ++characters;
    }
    return text.size();
}

std::size_t shownWidth(double value)
{
    // to_chars writes the shortest digits that read back to the same double, at most 24
    // characters, so the buffer always holds them. 0.1 gives 3; a third gives 18 and is cut to 11.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    // Excel's General format shows at most eleven characters of a number.
    return std::min<std::size_t>(static_cast<std::size_t>(end - text), 11);
}

} // namespace

XlsxRowWriter::XlsxRowWriter() = default;

XlsxRowWriter::~XlsxRowWriter()
{
    // finish() clears workbook_ before closing it, so a workbook the library has already freed
    // does not come here again.
    if (workbook_)
        lxw_workbook_free(
            workbook_); // never closed: the run failed, and the file goes with the descriptor
    if (fd_ >= 0)
        ::close(fd_);
}

bool XlsxRowWriter::fail(std::string reason)
{
    // Only the first reason is kept; errors that follow from it do not replace it. The result is
    // always false, so a caller can record the failure and return it in one statement.
    if (!failed_) {
        failed_ = true;
        error_ = std::move(reason);
    }
    return false;
}

bool XlsxRowWriter::check(int error)
{
    // A success does not clear an earlier failure: true speaks for this call only, while failed_
    // stays set for the whole run.
    if (error == LXW_NO_ERROR)
        return true;
    return fail(std::string("não foi possível montar a planilha XLSX: ") +
                lxw_strerror(static_cast<lxw_error>(error)));
}

// Must succeed before anything is written: the sheet and the formats that the other methods pass
// to the library are made here.
bool XlsxRowWriter::open()
{
    fd_ = ::memfd_create("talumo-xlsx", MFD_CLOEXEC);
    if (fd_ < 0) {
        // Without memory files, an unnamed file in the temporary folder does as well.
        const char* folder = std::getenv("TMPDIR");
        fd_ = ::open(folder && *folder ? folder : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    }
    if (fd_ < 0)
        return fail("não foi possível criar o arquivo temporário da planilha XLSX: " +
                    errorText(errno));
    // The library opens the file by name; the descriptor's name in /proc opens the same file.
    const std::string path = "/proc/self/fd/" + std::to_string(fd_);
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory, so cells must be written row
    // by row from the top; a finished row cannot be changed.
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(path.c_str(), &options);
    if (!workbook_)
        return fail("não foi possível criar a planilha XLSX");
    sheet_ = workbook_add_worksheet(workbook_, "estimativas");
    bold_ = workbook_add_format(workbook_);
    hundredths_ = workbook_add_format(workbook_);
    date_ = workbook_add_format(workbook_);
    dateTime_ = workbook_add_format(workbook_);
    if (!sheet_ || !bold_ || !hundredths_ || !date_ || !dateTime_)
        return fail("não foi possível criar a planilha XLSX");
    format_set_bold(bold_);
    format_set_num_format(hundredths_, "0.00");
    format_set_num_format(date_, "yyyy-mm-dd");
    format_set_num_format(dateTime_, "yyyy-mm-dd hh:mm:ss");
    return true;
}

void XlsxRowWriter::fit(std::size_t width)
{
    // A width only grows, up to kWidestColumn. Cells beyond the header's columns have no entry in
    // widths_ and are left out.
    if (column_ < widths_.size())
        widths_[column_] = std::max(widths_[column_], std::min(width, kWidestColumn));
}

void XlsxRowWriter::header(const std::vector<std::string_view>& names, const OutputForm&)
{
    if (failed_)
        return;
    if (names.size() > kXlsxMaxColumns) {
        fail("a planilha XLSX comporta até " + std::to_string(kXlsxMaxColumns) +
             " colunas, e a saída teria " + std::to_string(names.size()));
        return;
    }
    columns_ = names.size();
    // One entry per header name; until this is set, fit() has nothing to record into, so the
    // header comes before the data rows.
    widths_.assign(columns_, 0);
    for (const std::string_view name : names) {
        std::size_t characters = 0;
        // The library wants a null-terminated string, which a string_view need not be. The member
        // buffer is reused, so most cells need no new allocation.
        cellText_.assign(name.substr(0, cutToCharacters(name, kXlsxMaxText, characters)));
        if (!check(worksheet_write_string(sheet_, row_, column_, cellText_.c_str(), bold_)))
            return;
        fit(characters + 2); // bold letters are wider
        ++column_;
    }
    endRow();
    worksheet_freeze_panes(sheet_, 1, 0);
}

void XlsxRowWriter::number(double value, lxw_format* format)
{
    if (failed_)
        return;
    // Negative zero compares equal to 0.0, so this replaces it with the positive one and leaves
    // other values alone.
    if (value == 0.0)
        value = 0.0; // no negative zero
    if (check(worksheet_write_number(sheet_, row_, column_, value, format)))
        fit(format == hundredths_ ? 6 : shownWidth(value));
    ++column_;
}

void XlsxRowWriter::text(std::string_view text)
{
    if (failed_)
        return;
    if (!text.empty()) {
        std::size_t characters = 0;
        cellText_.assign(text.substr(0, cutToCharacters(text, kXlsxMaxText, characters)));
        if (check(worksheet_write_string(sheet_, row_, column_, cellText_.c_str(), nullptr)))
            fit(characters);
    }
    // Moves on even when the text is empty and no cell was written, so the next value still lands
    // under its own header.
    ++column_;
}

void XlsxRowWriter::copy(std::string_view text, const Cell& cell)
{
    switch (cell.type) {
    case CellType::Text:
        // Qualified because the parameter `text` hides the method of that name.
        XlsxRowWriter::text(text);
        return;
    case CellType::Number:
        number(cell.number, nullptr);
        return;
    case CellType::Date: {
        // Dates are day counts with the time as the fraction: 45000.5 is noon and takes dateTime_,
        // while 45000 equals its floor and takes date_.
        const bool timeOfDay = cell.number != std::floor(cell.number);
        number(cell.number, timeOfDay ? dateTime_ : date_);
        fit(timeOfDay ? 19 : 10);
        return;
    }
    case CellType::Boolean:
        if (!failed_ &&
            check(worksheet_write_boolean(sheet_, row_, column_, cell.number != 0.0, nullptr)))
            fit(10);
        ++column_;
        return;
    }
}

void XlsxRowWriter::endRow()
{
    if (failed_)
        return;
    column_ = 0;
    if (row_ + 1 >= kXlsxMaxRows) {
        fail("a planilha XLSX comporta até " + std::to_string(kXlsxMaxRows) +
             " linhas com o cabeçalho, e a entrada tem mais; grave a saída em CSV");
        return;
    }
    ++row_;
}

// Call it before finish(), which gives up workbook_. It keeps its own row counter, so row_ and the
// widths of the first sheet are untouched.
void XlsxRowWriter::addValidation(const ValidationTally& tally)
{
    if (failed_)
        return;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook_, "validação");
    lxw_format* percent = workbook_add_format(workbook_);
    if (!sheet || !percent) {
        fail("não foi possível criar a planilha XLSX");
        return;
    }
    format_set_num_format(percent, "0.00%");
    lxw_row_t row = 0;
    // The result of check() is dropped here and in the two helpers below: a failure stays in
    // failed_, and finish() then returns false.
    const auto put = [&](lxw_col_t column, std::string_view text, lxw_format* format = nullptr) {
        cellText_.assign(text);
        check(worksheet_write_string(sheet, row, column, cellText_.c_str(), format));
    };
    const auto count = [&](lxw_col_t column, std::uint64_t n) {
        check(worksheet_write_number(sheet, row, column, static_cast<double>(n), nullptr));
    };
    const auto share = [&](lxw_col_t column, const std::optional<double>& s) {
        if (s)
            check(worksheet_write_number(sheet, row, column, *s, percent));
        else
            put(column, "sem casos");
    };

    put(0, "crânios de sexo conhecido", bold_);
    count(1, tally.knownSex);
    ++row;
    put(0, "linhas sem sexo reconhecido");
    count(1, tally.unknownSex);
    ++row;
    put(0, "linhas com erro (não contadas)");
    count(1, tally.rowsWithErrors);
    row += 2;
    // Each method takes seven rows and a blank one: the first title is at row 4, the next at row
    // 12 (counted from 0).
    for (int method = 0; method < kMethodCount; ++method) {
        const MethodFigures f = figures(tally, method);
        const auto& c = tally.counts[static_cast<std::size_t>(method)];
        put(0, methodTitle(method), bold_);
        ++row;
        put(0, "sexo real \\ veredito", bold_);
        put(1, "F", bold_);
        put(2, "M", bold_);
        put(3, "I", bold_);
        put(4, "acerto", bold_);
        ++row;
        const std::array<std::string_view, 2> sexes{"F (feminino)", "M (masculino)"};
        const std::array<std::optional<double>, 2> accuracies{f.femaleAccuracy, f.maleAccuracy};
        for (std::size_t s = 0; s < 2; ++s) {
            put(0, sexes[s]);
            for (std::size_t v = 0; v < 3; ++v)
                count(static_cast<lxw_col_t>(1 + v), c[s][v]);
            share(4, accuracies[s]);
            ++row;
        }
        put(0, "acerto geral");
        share(4, f.overallAccuracy);
        ++row;
        put(0, "indeterminados");
        share(4, f.undeterminedShare);
        ++row;
        put(0, "acerto entre os determinados");
        share(4, f.accuracyWhenDetermined);
        row += 2;
    }
    put(0, "Um veredito indeterminado (I) conta como não acerto.");
    check(worksheet_set_column(sheet, 0, 0, 32, nullptr));
    check(worksheet_set_column(sheet, 1, 4, 10, nullptr));
}

bool XlsxRowWriter::finish(OutputFile& out)
{
    if (failed_)
        return false;
    // Widths are known only after the last row, and must be set before the workbook is closed,
    // which writes the file.
    for (std::size_t c = 0; c < widths_.size(); ++c) {
        // At least 4, plus one for margin: a width of 2 becomes 5, and the widest, 60, becomes 61.
        const double width = static_cast<double>(std::max<std::size_t>(widths_[c], 4)) + 1.0;
        if (!check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(c),
                                        static_cast<lxw_col_t>(c), width, nullptr)))
            return false;
    }
    lxw_workbook* workbook = workbook_;
    // workbook_close() frees the workbook even when it fails, so the member is cleared first and
    // the destructor cannot free it again.
    workbook_ = nullptr;
    if (!check(workbook_close(workbook)))
        return false;
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        return fail("não foi possível ler a planilha XLSX montada: " + errorText(errno));
    std::vector<char> chunk(kCopyChunk);
    for (;;) {
        const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        // A read interrupted by a signal has taken no bytes, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("não foi possível ler a planilha XLSX montada: " + errorText(errno));
        // Zero bytes means the end of the file, the only way to succeed: by then every chunk has
        // been accepted by `out`.
        if (n == 0)
            return true;
        if (!out.write(std::string_view(chunk.data(), static_cast<std::size_t>(n))))
            return fail(out.error());
    }
}

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/csv_rows.h"

#include "cli/collection/fields.h"
#include "cli/collection/text_util.h"
#include "cli/csv/csv_scan.h"
#include "estimation/measurement.h"

#include <algorithm>
#include <array>
#include <utility>

namespace talumo::batch {

namespace {

constexpr std::array<char, 3> kDelimiters{',', ';', '\t'};
// Reads start at the small size and double while they fill the buffer, up to the large one: a
// short input costs a small buffer, a long one is read in large pieces.
constexpr std::size_t kFirstReadChunk = std::size_t{1} << 12;
constexpr std::size_t kReadChunk = std::size_t{1} << 18;
constexpr std::size_t kLongestHeader = std::size_t{1} << 20;

// The header read with `delimiter`: how many of the four measurements it names, how many fields.
// `record` is room for reading it.
std::pair<int, std::size_t> headerFit(std::string_view line, char delimiter, csv::Record& record)
{
    const csv::Limits limits;
    std::optional<csv::Reader> reader; // what the record's fields point into
    if (!line.empty() && line.find_first_of("\"\r\n") == std::string_view::npos &&
        line.front() != '\xEF' && line.size() <= limits.maxRecordBytes &&
        static_cast<std::size_t>(std::count(line.begin(), line.end(), delimiter)) <
            limits.maxFields) {
        // No quote, no line ending, no start of a byte order mark (which a reader waits to see
        // whole): the record a reader gives is the line cut at every delimiter, found without one.
        record.fields.clear();
        for (std::string_view rest = line;;) {
            const std::size_t end = rest.find(delimiter);
            record.fields.push_back(rest.substr(0, end));
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
    } else {
        reader.emplace(delimiter);
        reader->feed(line);
        if (!reader->next(record)) {
            reader->finish();
            if (!reader->next(record))
                return {0, 0};
        }
    }
    std::array<bool, kMeasurementCount + 1> seen{};
    int found = 0;
    for (const std::string_view field : record.fields) {
        const int k = measurementOfName(field);
        if (k != 0 && !seen[static_cast<std::size_t>(k)]) {
            seen[static_cast<std::size_t>(k)] = true;
            ++found;
        }
    }
    return {found, record.fields.size()};
}

} // namespace

char chooseDelimiter(std::string_view line)
{
    char best = kDelimiters[0];
    std::pair<int, std::size_t> bestFit{-1, 0};
    csv::Record record;
    for (const char d : kDelimiters) {
        const auto fit = headerFit(line, d, record);
        if (fit > bestFit) {
            bestFit = fit;
            best = d;
        }
    }
    return best;
}

void noteUtf8Lines(std::deque<std::uint64_t>& lines, InputRow& row)
{
    bool noted = false;
    while (!lines.empty() && lines.front() <= row.record.lastLine) {
        if (lines.front() >= row.record.line && !noted) {
            noted = true;
            row.notes.push_back({csv::kNone, "texto em UTF-8 num arquivo lido como Windows-1252: "
                                             "mantido em UTF-8; confira a codificação da linha"});
        }
        lines.pop_front();
    }
}

CsvRowSource::CsvRowSource(Source& in, Notice notice)
    : text_(in, notice), notice_(std::move(notice)), chunk_(kFirstReadChunk)
{
}

bool CsvRowSource::fail(std::string reason)
{
    failure_ = std::move(reason);
    return false;
}

long CsvRowSource::read()
{
    if (lastRead_ == chunk_.size() && chunk_.size() < kReadChunk)
        chunk_.resize(2 * chunk_.size());
    const long n = text_.read(chunk_.data(), chunk_.size());
    lastRead_ = static_cast<std::size_t>(std::max(n, 0L));
    if (n < 0)
        fail("erro de leitura do arquivo");
    else if (keeping_)
        kept_.append(chunk_.data(), static_cast<std::size_t>(n));
    return n;
}

std::string CsvRowSource::takeRest(const csv::Record& header, std::uint64_t& line)
{
    keeping_ = false;
    std::string rest = std::move(kept_);
    line = header.lastLine + 1;
    rest.erase(0, header.lineEnding.empty() ? rest.size() : csv::afterLines(rest, header.lastLine));
    return rest;
}

long CsvRowSource::readInto(std::string& bytes, std::size_t size)
{
    if (ended_)
        return 0;
    const std::size_t at = bytes.size();
    bytes.resize(at + size);
    const long n = text_.read(bytes.data() + at, size);
    bytes.resize(at + static_cast<std::size_t>(std::max(n, 0L)));
    if (n < 0)
        fail("erro de leitura do arquivo");
    ended_ = n == 0;
    return n;
}

void CsvRowSource::resume(std::string bytes, std::uint64_t line)
{
    reader_.emplace(form_.delimiter);
    reader_->continueAt(line);
    head_ = std::move(bytes);
    reader_->feed(head_);
    finished_ = false;
}

// The name of a delimiter in messages.
std::string delimiterName(char delimiter)
{
    switch (delimiter) {
    case ',':
        return "vírgula";
    case ';':
        return "ponto e vírgula";
    case '\t':
        return "tabulação";
    }
    return quotedForMessage(std::string_view(&delimiter, 1));
}

// Why a first line longer than any header is no header: most likely a table far wider than the
// reader keeps, said in columns.
std::string tooLongForAHeader(std::string_view start)
{
    start = start.substr(0, kLongestHeader);
    char most = ',';
    std::size_t count = 0;
    for (const char d : kDelimiters) {
        const auto n = static_cast<std::size_t>(std::count(start.begin(), start.end(), d));
        if (n > count) {
            count = n;
            most = d;
        }
    }
    std::string why =
        "a primeira linha passa de " + std::to_string(kLongestHeader >> 20) + " MiB sem terminar";
    if (count >= csv::Limits{}.maxFields)
        why += " e já tem mais de " + std::to_string(count + 1) + " colunas (separadas por " +
               delimiterName(most) + ")";
    return why + ": um cabeçalho pode ter até " + std::to_string(csv::Limits{}.maxFields) +
           " colunas e 1 MiB";
}

// Excel's hint line, "sep=;": the delimiter it names, or 0 when `line` is no such line.
char hintedDelimiter(std::string_view line)
{
    if (line.size() != 5 || !equalsIgnoringCase(line.substr(0, 4), "sep="))
        return 0;
    return line[4] == '\0' ? '\x01' : line[4]; // a zero byte is no delimiter either
}

// The delimiter is chosen on the first line, so the bytes are read until it is whole; after
// Excel's hint line, the line after it.
bool CsvRowSource::start()
{
    // Each byte is looked at once, however small the pieces the input comes in.
    csv::FirstLineFinder first, afterHint;
    std::size_t hintEnd = 0;
    std::string_view line;
    for (;;) {
        line = first.find(head_, ended_);
        if (!line.empty() && hintedDelimiter(line) != 0 && !hint_) {
            hint_ = hintedDelimiter(line);
            if (std::find(kDelimiters.begin(), kDelimiters.end(), hint_) == kDelimiters.end())
                return fail("a primeira linha, " + quotedForMessage(line) +
                            ", é a indicação de delimitador do Excel, e só vírgula, ponto e "
                            "vírgula ou tabulação são aceitos");
            hintEnd = static_cast<std::size_t>(line.data() - head_.data()) + line.size();
        }
        if (hint_ && !line.empty()) {
            // The header is the first line after the hint line (a LF left of a CRLF is an
            // empty line, which firstLine passes over); a hint line that ends the file has
            // nothing after it.
            line = afterHint.find(
                std::string_view(head_).substr(std::min(hintEnd + 1, head_.size())), ended_);
        }
        if (!line.empty() || ended_)
            break;
        if (head_.size() > kLongestHeader)
            return fail(tooLongForAHeader(head_));
        const long n = read();
        if (n < 0)
            return false;
        head_.append(chunk_.data(), static_cast<std::size_t>(n));
        ended_ = n == 0;
    }
    if (line.empty())
        return fail(hint_ ? "o arquivo só tem a indicação de delimitador do Excel (sep=)"
                          : "o arquivo está vazio");
    form_.delimiter = hint_ ? hint_ : chooseDelimiter(line);
    if (hint_)
        notice_("aviso: a primeira linha é a indicação de delimitador do Excel (sep=" +
                std::string(1, hint_) + "): o delimitador é " + delimiterName(hint_) +
                ", e o cabeçalho é a linha depois dela");
    reader_.emplace(form_.delimiter);
    reader_->feed(head_);
    return true;
}

bool CsvRowSource::next(InputRow& row)
{
    if (!started_) {
        started_ = true;
        if (!start())
            return false;
    }
    if (!failure_.empty())
        return false;
    row.cells.clear();
    row.notes.clear();
    for (;;) {
        if (reader_->next(row.record)) {
            if (row.record.blank)
                continue; // a line with no bytes at all is no row
            noteUtf8Lines(text_.utf8Lines(), row);
            if (hint_ && !hintSkipped_) {
                hintSkipped_ = true; // Excel's hint line, said above
                continue;
            }
            if (!headerSeen_) {
                headerSeen_ = true;
                form_.byteOrderMark = reader_->hadByteOrderMark();
                if (!row.record.lineEnding.empty())
                    form_.lineEnding = row.record.lineEnding;
            }
            return true;
        }
        if (finished_)
            return false;
        if (ended_) {
            reader_->finish();
            finished_ = true;
            continue;
        }
        const long n = read();
        if (n < 0)
            return false;
        if (n == 0)
            ended_ = true;
        else
            reader_->feed(std::string_view(chunk_.data(), static_cast<std::size_t>(n)));
    }
}

void CsvRowWriter::header(const std::vector<std::string_view>& names, const OutputForm& form)
{
    writer_.emplace(form.delimiter, form.decimalMark, form.lineEnding);
    if (form.byteOrderMark && !out_.write("\xEF\xBB\xBF"))
        failed_ = true;
    for (const std::string_view name : names)
        writer_->field(name);
    endRow();
}

void CsvFieldWriter::copy(std::string_view text, const Cell& cell)
{
    // A spreadsheet's number has no written form of its own: it takes the output's mark.
    if (cell.type == CellType::Number)
        writer_->exact(cell.number);
    else
        writer_->field(text);
}

void CsvRowWriter::endRow()
{
    writer_->endRecord();
    if (writer_->size() >= kWritePiece)
        flush();
}

CsvPartWriter::CsvPartWriter(const OutputForm& form)
{
    writer_.emplace(form.delimiter, form.decimalMark, form.lineEnding);
}

void CsvPartWriter::endRow()
{
    writer_->endRecord();
    rowEnds_.push_back(writer_->size());
}

bool CsvRowWriter::flush()
{
    if (failed_)
        return false;
    if (!writer_ || writer_->size() == 0)
        return true;
    if (!out_.write(writer_->bytes()))
        failed_ = true;
    writer_->clear();
    return !failed_;
}

} // namespace talumo::batch

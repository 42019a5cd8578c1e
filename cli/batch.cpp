// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch.h"

#include "cli/csv_reader.h"
#include "cli/text_util.h"
#include "estimation/constants.h"
#include "estimation/format.h"
#include "estimation/reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace talumo::batch {

using csv::kNone;

FieldValue readField(std::string_view field, bool decimalComma)
{
    field = trimBlanks(field);
    if (field.empty())
        return {0.0, FieldProblem::Empty};
    // With a decimal comma the field is read as if it had points.
    char shortCopy[64];
    std::string longCopy;
    std::string_view text = field;
    if (decimalComma && field.find(',') != std::string_view::npos) {
        char* copy = shortCopy;
        if (field.size() > sizeof shortCopy) {
            longCopy.resize(field.size());
            copy = longCopy.data();
        }
        std::replace_copy(field.begin(), field.end(), copy, ',', '.');
        text = std::string_view(copy, field.size());
    }
    const Reading reading = readLeadingNumber(text);
    if (reading.consumed == 0)
        return {0.0, FieldProblem::NotNumeric};
    if (reading.consumed != text.size())
        return {reading.value, FieldProblem::TextAfterNumber};
    if (!isComputable(reading.value))
        return {reading.value, FieldProblem::TooLarge};
    return {reading.value, FieldProblem::None};
}

std::string_view problemText(FieldProblem problem)
{
    switch (problem) {
    case FieldProblem::None:
        return {};
    case FieldProblem::Empty:
        return "vazio";
    case FieldProblem::NotNumeric:
        return "não numérico";
    case FieldProblem::TextAfterNumber:
        return "texto depois do número";
    case FieldProblem::TooLarge:
        return "número grande demais";
    }
    return {};
}

PlausibleRange plausibleRange(int k)
{
    const ConfidenceLimits& l = kReference.limits[static_cast<std::size_t>(k)];
    return {0.6 * l.femaleLower.value, 1.6 * l.maleUpper.value};
}

char* putExact(char* p, double value, char decimalMark) noexcept
{
    if (value == 0.0)
        value = 0.0; // no negative zero
    char* const first = p;
    p = std::to_chars(p, p + 32, value).ptr;
    if (decimalMark != '.') {
        // At most one point, and never in the exponent.
        if (void* point = std::memchr(first, '.', static_cast<std::size_t>(p - first)))
            *static_cast<char*>(point) = decimalMark;
    }
    return p;
}

char* putHundredths(char* p, int hundredths, char decimalMark) noexcept
{
    p = std::to_chars(p, p + 8, hundredths / 100).ptr;
    *p++ = decimalMark;
    *p++ = static_cast<char>('0' + hundredths % 100 / 10);
    *p++ = static_cast<char>('0' + hundredths % 10);
    return p;
}

int hundredthsOfFemalePercent(double probability4) noexcept
{
    return static_cast<int>(std::llround(probability4 * 10000.0));
}

std::string plausibilityWarning(int k, double v, char mark)
{
    const PlausibleRange range = plausibleRange(k);
    const auto inRange = [&](double x) { return x >= range.low && x <= range.high; };
    if (inRange(v))
        return {};
    std::string text(formatGeneral(v, mark).view());
    text += " fora da faixa plausível (";
    text += formatPattern(range.low, "0.0", mark).view();
    text += " a ";
    text += formatPattern(range.high, "0.0", mark).view();
    text += " mm)";
    if (inRange(v * 10.0)) {
        text += " – ×10 = ";
        text += formatGeneral(v * 10.0, mark).view();
        text += ": em centímetros?";
    } else if (inRange(v / 10.0)) {
        text += " – ÷10 = ";
        text += formatGeneral(v / 10.0, mark).view();
        text += ": sem o separador decimal ou em décimos de milímetro?";
    }
    return text;
}

std::string quotedForMessage(std::string_view text, std::size_t limit)
{
    const bool cut = text.size() > limit;
    std::string clean;
    csv::appendReplacingInvalidUtf8(clean, text.substr(0, std::min(text.size(), limit)));
    if (cut) {
        // Do not end inside a character.
        while (!clean.empty() && (static_cast<unsigned char>(clean.back()) & 0xC0) == 0x80)
            clean.pop_back();
        if (!clean.empty() && static_cast<unsigned char>(clean.back()) >= 0xC0)
            clean.pop_back();
    }
    std::string out = "\"";
    for (const char c : clean) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += '?';
        else
            out += c;
    }
    if (cut)
        out += "…";
    out += '"';
    return out;
}

namespace {

constexpr std::array<char, 3> kDelimiters{',', ';', '\t'};
constexpr std::size_t kReadChunk = std::size_t{1} << 18;
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
constexpr std::size_t kLongestHeader = std::size_t{1} << 20;
constexpr std::size_t kLongestNumber = 32; // what putExact and putHundredths may write

int measurementOfName(std::string_view name)
{
    name = trimBlanks(name);
    for (int k = 1; k <= kMeasurementCount; ++k) {
        if (equalsIgnoringCase(name, kMeasurementNames[static_cast<std::size_t>(k)].label))
            return k;
    }
    return 0;
}

bool isIdentifierName(std::string_view name)
{
    name = trimBlanks(name);
    for (const std::string_view id : {"id", "identificador", "caso", "código", "codigo", "amostra"}) {
        if (equalsIgnoringCase(name, id))
            return true;
    }
    return false;
}

bool isSexName(std::string_view name)
{
    name = trimBlanks(name);
    return equalsIgnoringCase(name, "sexo") || equalsIgnoringCase(name, "sex");
}

// The header read with `delimiter`: how many of the four measurements it names, how many fields.
std::pair<int, std::size_t> headerFit(std::string_view line, char delimiter)
{
    csv::Reader reader(delimiter);
    reader.feed(line);
    csv::Record record;
    if (!reader.next(record)) {
        reader.finish();
        if (!reader.next(record))
            return {0, 0};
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

char chooseDelimiter(std::string_view line)
{
    char best = kDelimiters[0];
    std::pair<int, std::size_t> bestFit{-1, 0};
    for (const char d : kDelimiters) {
        const auto fit = headerFit(line, d);
        if (fit > bestFit) {
            bestFit = fit;
            best = d;
        }
    }
    return best;
}

void appendUnsigned(std::string& out, std::uint64_t n)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    (void)ec;
    out.append(buffer, end);
}

// The bytes waiting to be written. A row asks for room for its largest possible size once and
// is then written through a plain pointer, with no checks per byte.
class OutputBuffer {
public:
    char* room(std::size_t n)
    {
        if (size_ + n > bytes_.size())
            bytes_.resize(std::max(bytes_.size() * 2, size_ + n));
        return bytes_.data() + size_;
    }
    void advance(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.data()); }
    void append(std::string_view text) { advance(put(room(text.size()), text)); }
    std::string_view view() const { return {bytes_.data(), size_}; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

    static char* put(char* p, std::string_view text)
    {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }

private:
    std::string bytes_ = std::string(kWriteChunk * 2, '\0');
    std::size_t size_ = 0;
};

class Runner {
public:
    Runner(Sink* out, const Options& options, const Diagnostics& diagnostics)
        : out_(out), options_(options), diagnostics_(diagnostics)
    {
    }

    Result result;

    bool header(const csv::Record& record, bool byteOrderMark, char delimiter);
    void row(const csv::Record& record);
    bool flush();
    bool failed() const { return result.outcome == Outcome::Fatal; }
    void finish();

    void fatal(std::string reason)
    {
        result.outcome = Outcome::Fatal;
        result.reason = std::move(reason);
    }

private:
    void message(const csv::Record& record, std::size_t field, std::string_view kind,
                 std::string_view text, std::string_view value);
    void addProblem(std::string& column, const csv::Record& record, std::size_t field,
                    std::string_view text, std::string_view value, bool warning);
    void addError(const csv::Record& record, std::size_t field, std::string_view text,
                  std::string_view value = {})
    {
        addProblem(errors_, record, field, text, value, false);
    }
    void addWarning(const csv::Record& record, std::size_t field, std::string_view text,
                    std::string_view value = {})
    {
        addProblem(warnings_, record, field, text, value, true);
    }
    std::string columnName(std::size_t field) const;
    void plausibility(const csv::Record& record, const MeasurementSet& m);
    // Writes a field at p, quoted when it holds the delimiter, a quote or a line ending; room
    // for 2 n + 2 bytes must be there.
    char* putField(char* p, std::string_view field) const;
    void writeRow(const csv::Record& record, const EstimationResult* r);

    Sink* out_;
    const Options& options_;
    const Diagnostics& diagnostics_;
    OutputBuffer buffer_;
    std::array<bool, 256> special_{}; // bytes that make a field quoted
    char delimiter_ = ',';
    char mark_ = '.';
    bool decimalComma_ = false;
    std::string lineEnding_ = "\n";
    std::vector<std::string> names_;
    std::array<std::size_t, kMeasurementCount + 1> measurement_{};
    std::array<PlausibleRange, kMeasurementCount + 1> ranges_ = [] {
        std::array<PlausibleRange, kMeasurementCount + 1> r{};
        for (int k = 1; k <= kMeasurementCount; ++k)
            r[static_cast<std::size_t>(k)] = plausibleRange(k);
        return r;
    }();
    std::size_t id_ = kNone, sex_ = kNone;
    std::string errors_, warnings_;
    std::size_t messages_ = 0, unshown_ = 0;
};

std::string Runner::columnName(std::size_t field) const
{
    if (field < names_.size() && !trimBlanks(names_[field]).empty())
        return std::string(trimBlanks(names_[field]));
    std::string name = "campo ";
    appendUnsigned(name, field + 1);
    return name;
}

void Runner::message(const csv::Record& record, std::size_t field, std::string_view kind,
                     std::string_view text, std::string_view value)
{
    if (messages_ >= options_.maxMessages) {
        ++unshown_;
        return;
    }
    ++messages_;
    std::string line = "linha ";
    appendUnsigned(line, record.line);
    if (id_ != kNone && id_ < record.fields.size() && !trimBlanks(record.fields[id_]).empty())
        line += " (" + names_[id_] + " " + quotedForMessage(trimBlanks(record.fields[id_]), 30) + ")";
    if (field != kNone)
        line += ", coluna " + columnName(field);
    line += ": ";
    line += kind;
    line += text;
    if (!value.empty())
        line += ": " + quotedForMessage(value);
    diagnostics_(line);
}

void Runner::addProblem(std::string& column, const csv::Record& record, std::size_t field,
                        std::string_view text, std::string_view value, bool warning)
{
    if (!column.empty())
        column += " | ";
    if (field != kNone)
        column += columnName(field) + ": ";
    column += text;
    message(record, field, warning ? "aviso: " : "", text, value);
}

bool Runner::header(const csv::Record& record, bool byteOrderMark, char delimiter)
{
    delimiter_ = delimiter;
    decimalComma_ = delimiter == ';';
    mark_ = decimalComma_ ? ',' : '.';
    if (!record.lineEnding.empty())
        lineEnding_ = std::string(record.lineEnding);
    measurement_.fill(kNone);
    names_.clear();
    std::string missing;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        std::string name;
        csv::appendReplacingInvalidUtf8(name, record.fields[i]);
        names_.push_back(std::move(name));
        const std::string_view field = record.fields[i];
        if (const int k = measurementOfName(field)) {
            if (measurement_[static_cast<std::size_t>(k)] != kNone) {
                fatal("a coluna " + std::string(kMeasurementNames[static_cast<std::size_t>(k)].label) +
                      " aparece mais de uma vez no cabeçalho");
                return false;
            }
            measurement_[static_cast<std::size_t>(k)] = i;
        } else if (id_ == kNone && isIdentifierName(field)) {
            id_ = i;
        } else if (sex_ == kNone && isSexName(field)) {
            sex_ = i;
        }
    }
    for (int k = 1; k <= kMeasurementCount; ++k) {
        if (measurement_[static_cast<std::size_t>(k)] == kNone) {
            if (!missing.empty())
                missing += ", ";
            missing += kMeasurementNames[static_cast<std::size_t>(k)].label;
        }
    }
    if (!missing.empty()) {
        fatal("o cabeçalho não tem a(s) coluna(s) " + missing +
              " (a primeira linha deve nomear PalMD-PalME, Fi-Enp, SfzD-SfzE e B-L)");
        return false;
    }
    result.delimiter = delimiter;
    result.hasSexColumn = sex_ != kNone;
    if (options_.validate && sex_ == kNone) {
        fatal("a validação precisa de uma coluna de sexo conhecido (\"sexo\" ou \"sex\")");
        return false;
    }
    if (record.invalidUtf8Field != kNone) {
        ++messages_;
        diagnostics_("linha " + std::to_string(record.line) +
                     ": aviso: o cabeçalho não é UTF-8 válido (o arquivo deve estar em UTF-8)");
    }
    if (record.truncated || record.unterminatedQuote) {
        fatal("o cabeçalho não pôde ser lido (aspas sem fechamento ou linha longa demais)");
        return false;
    }

    if (!out_)
        return true;
    for (const char c : {delimiter_, '"', '\n', '\r'})
        special_[static_cast<unsigned char>(c)] = true;
    std::string line = byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const std::string& name : names_) {
        std::string field(2 * name.size() + 2, '\0');
        field.resize(static_cast<std::size_t>(putField(field.data(), name) - field.data()));
        line += field;
        line += delimiter_;
    }
    for (std::size_t i = 0; i < kAddedColumns.size(); ++i) {
        if (i)
            line += delimiter_;
        line += kAddedColumns[i];
    }
    line += lineEnding_;
    buffer_.append(line);
    return flush();
}

void Runner::plausibility(const csv::Record& record, const MeasurementSet& m)
{
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const PlausibleRange& range = ranges_[static_cast<std::size_t>(k)];
        if (m[k] >= range.low && m[k] <= range.high)
            continue;
        const std::string warning = plausibilityWarning(k, m[k], mark_);
        if (!warning.empty())
            addWarning(record, measurement_[static_cast<std::size_t>(k)], warning);
    }
}

char* Runner::putField(char* p, std::string_view field) const
{
    bool quote = false;
    for (const char c : field) {
        if (special_[static_cast<unsigned char>(c)]) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return OutputBuffer::put(p, field);
    *p++ = '"';
    for (const char c : field) {
        if (c == '"')
            *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

bool Runner::flush()
{
    if (!out_ || buffer_.size() == 0)
        return true;
    if (!out_->write(buffer_.view())) {
        fatal("não foi possível gravar a saída");
        return false;
    }
    buffer_.clear();
    return true;
}

void Runner::row(const csv::Record& record)
{
    ++result.rows;
    errors_.clear();
    warnings_.clear();

    const std::size_t n = record.fields.size();
    const std::size_t expected = names_.size();
    if (record.truncated)
        addError(record, kNone, "linha longa demais (parte dos campos foi descartada)");
    if (record.unterminatedQuote)
        addError(record, kNone, "aspas abertas sem fechamento até o fim do arquivo");
    if (record.badQuoteField != kNone)
        addError(record, record.badQuoteField, "texto depois das aspas de fechamento");
    if (record.invalidUtf8Field != kNone)
        addError(record, record.invalidUtf8Field, "UTF-8 inválido");
    if (n != expected) {
        std::string text = "a linha tem ";
        appendUnsigned(text, n);
        text += n == 1 ? " campo" : " campos";
        text += " e o cabeçalho ";
        appendUnsigned(text, expected);
        if (n > expected)
            text += " (os campos a mais não foram repetidos na saída)";
        addError(record, kNone, text);
    }

    MeasurementSet m;
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const std::size_t column = measurement_[static_cast<std::size_t>(k)];
        if (column >= n) {
            addError(record, column, "faltando");
            continue;
        }
        const FieldValue value = readField(record.fields[column], decimalComma_);
        if (value.problem != FieldProblem::None) {
            addError(record, column, problemText(value.problem),
                     value.problem == FieldProblem::Empty ? std::string_view{} : record.fields[column]);
            continue;
        }
        m[k] = value.value;
    }

    if (!errors_.empty()) {
        ++result.withErrors;
        ++result.validation.rowsWithErrors;
        if (!warnings_.empty())
            ++result.withWarnings;
        writeRow(record, nullptr);
        return;
    }

    const EstimationResult r = estimate(m, mark_);
    plausibility(record, m);
    ++result.estimated;
    if (options_.validate) {
        const std::string_view sexField = sex_ < n ? record.fields[sex_] : std::string_view{};
        if (const auto sex = parseSex(sexField)) {
            result.validation.add(*sex, r);
        } else {
            ++result.validation.unknownSex;
            if (!trimBlanks(sexField).empty())
                addWarning(record, sex_, "sexo não reconhecido (use F ou M)", sexField);
        }
    }
    if (!warnings_.empty())
        ++result.withWarnings;
    writeRow(record, &r);
}

void Runner::writeRow(const csv::Record& record, const EstimationResult* r)
{
    if (!out_)
        return;
    const std::size_t n = std::min(record.fields.size(), names_.size());
    std::string replaced; // the row's fields with ill-formed UTF-8 replaced, when it has any
    std::vector<std::string_view> cleanFields;
    const std::vector<std::string_view>* fields = &record.fields;
    if (record.invalidUtf8Field != kNone) {
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < n; ++i) {
            csv::appendReplacingInvalidUtf8(replaced, record.fields[i]);
            ends.push_back(replaced.size());
        }
        for (std::size_t i = 0, start = 0; i < n; start = ends[i], ++i)
            cleanFields.push_back(std::string_view(replaced).substr(start, ends[i] - start));
        fields = &cleanFields;
    }

    // The largest the row can be: every field quoted with every byte a quote, the numbers at
    // their longest, and the two message columns.
    std::size_t bound = lineEnding_.size() + names_.size() + kAddedColumns.size() +
                        kAddedColumns.size() * kLongestNumber + 2 * (errors_.size() + warnings_.size()) + 8;
    for (std::size_t i = 0; i < n; ++i)
        bound += 2 * (*fields)[i].size() + 2;
    char* p = buffer_.room(bound);
    const char d = delimiter_;
    // A row read without any quote cannot hold a byte that needs quotes (the output has the
    // input's delimiter): its fields are copied as they are.
    const bool plain = !record.quotes;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i < n)
            p = plain ? OutputBuffer::put(p, (*fields)[i]) : putField(p, (*fields)[i]);
        *p++ = d;
    }
    if (r) {
        const auto exact = [&](double v) {
            p = putExact(p, v, mark_);
            *p++ = d;
        };
        exact(r->logit);
        exact(r->probability);
        const int female = hundredthsOfFemalePercent(r->probability4);
        p = putHundredths(p, female, mark_);
        *p++ = d;
        p = putHundredths(p, 10000 - female, mark_);
        *p++ = d;
        exact(r->femaleScore);
        exact(r->maleScore);
        std::array<int, 3> tally{};
        for (int method = 0; method < kMethodCount; ++method) {
            const Verdict v = verdictOf(*r, method);
            *p++ = static_cast<char>(v);
            *p++ = d;
            ++tally[v == Verdict::Female ? 0 : v == Verdict::Male ? 1 : 2];
        }
        // Each count is 0 to 6: one digit.
        *p++ = 'F';
        *p++ = static_cast<char>('0' + tally[0]);
        *p++ = ' ';
        *p++ = 'M';
        *p++ = static_cast<char>('0' + tally[1]);
        *p++ = ' ';
        *p++ = 'I';
        *p++ = static_cast<char>('0' + tally[2]);
        *p++ = d;
    } else {
        // The twelve result columns and the concordance stay empty.
        std::memset(p, d, 13);
        p += 13;
    }
    p = putField(p, errors_);
    *p++ = d;
    p = putField(p, warnings_);
    p = OutputBuffer::put(p, lineEnding_);
    buffer_.advance(p);
    if (buffer_.size() >= kWriteChunk)
        flush();
}

void Runner::finish()
{
    if (failed())
        return;
    if (result.withErrors || result.withWarnings || unshown_) {
        std::string line;
        appendUnsigned(line, result.rows);
        line += result.rows == 1 ? " linha lida: " : " linhas lidas: ";
        appendUnsigned(line, result.estimated);
        line += " estimada(s), ";
        appendUnsigned(line, result.withErrors);
        line += " com erro, ";
        appendUnsigned(line, result.withWarnings);
        line += " com aviso";
        if (unshown_) {
            line += " (";
            appendUnsigned(line, unshown_);
            line += " mensagens não mostradas)";
        }
        diagnostics_(line);
    } else if (result.rows == 0) {
        diagnostics_("aviso: o arquivo só tem o cabeçalho, nenhuma linha de dados");
    }
    if (result.withErrors)
        result.outcome = Outcome::SomeRowErrors;
}

} // namespace

Result run(Source& in, Sink* out, const Options& options, const Diagnostics& diagnostics)
{
    Runner runner(out, options, diagnostics);

    // The delimiter is chosen on the first line, so read until it is whole.
    std::string head;
    bool ended = false;
    std::string_view line;
    for (;;) {
        line = csv::firstLine(head, ended);
        if (!line.empty() || ended)
            break;
        if (head.size() > kLongestHeader) {
            runner.fatal("a primeira linha é longa demais para um cabeçalho");
            return runner.result;
        }
        const std::size_t size = head.size();
        head.resize(size + kReadChunk);
        const long n = in.read(head.data() + size, kReadChunk);
        if (n < 0) {
            runner.fatal("erro de leitura do arquivo");
            return runner.result;
        }
        head.resize(size + static_cast<std::size_t>(n));
        ended = n == 0;
    }
    if (line.empty()) {
        runner.fatal("o arquivo está vazio");
        return runner.result;
    }

    const char delimiter = chooseDelimiter(line);
    csv::Reader reader(delimiter);
    csv::Record record;
    bool haveHeader = false;
    const auto drain = [&]() {
        while (!runner.failed() && reader.next(record)) {
            if (record.blank)
                continue; // a line with no bytes at all is no row
            if (!haveHeader) {
                haveHeader = true;
                runner.header(record, reader.hadByteOrderMark(), delimiter);
            } else {
                runner.row(record);
            }
        }
    };

    reader.feed(head);
    drain();
    std::vector<char> chunk(kReadChunk);
    while (!ended && !runner.failed()) {
        const long n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            runner.fatal("erro de leitura do arquivo");
            return runner.result;
        }
        if (n == 0)
            break;
        reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        drain();
    }
    reader.finish();
    drain();
    if (!haveHeader && !runner.failed())
        runner.fatal("o arquivo está vazio");
    if (runner.failed() || !runner.flush())
        return runner.result;
    runner.finish();
    return runner.result;
}

} // namespace talumo::batch

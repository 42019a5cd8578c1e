// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/batch.h"

#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/fields.h"
#include "cli/input_encoding.h"
#include "cli/text_util.h"
#include "estimation/estimate.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace talumo::batch {

using csv::kNone;

namespace {

// Estimates a CSV collection row by row: run() picks the delimiter from the first line, feeds
// decoded chunks to a csv::Reader and hands the records to one Runner. Runner::header() must come
// first, since it maps columns to measurements, settles the output's marks and creates the writer
// that row() leads to. row() gathers a row's problems, estimates it when there are no errors and
// passes it to writeRow(), which fills a buffer that flush() empties into the sink. A bad row is
// reported and the run goes on; a fatal failure is kept in the shared Result and stops the loops
// through failed().
constexpr std::array<char, 3> kDelimiters{',', ';', '\t'};
constexpr std::size_t kReadChunk = std::size_t{1} << 18;
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
// Limits how much is buffered while looking for the end of the first line; without it, input with
// no line ending would be loaded whole.
constexpr std::size_t kLongestHeader = std::size_t{1} << 20;

// Gives the measurement's number, from 1, or 0 for any other name. Entry 0 of the names table is
// skipped, so 0 is free to mean "not a measurement" and callers can test the result as a
// condition.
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
    for (const std::string_view id :
         {"id", "identificador", "identificação", "caso", "código", "codigo", "amostra"}) {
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

// Index in kAddedColumns, or kNone. The match is exact, case included, unlike that of the
// measurement, identifier and sex names.
std::size_t addedColumnOfName(std::string_view name)
{
    name = trimBlanks(name);
    const auto* it = std::find(kAddedColumns.begin(), kAddedColumns.end(), name);
    return it == kAddedColumns.end() ? kNone : static_cast<std::size_t>(it - kAddedColumns.begin());
}

// The header read with `delimiter`: how many of the four measurements it names, how many fields.
std::pair<int, std::size_t> headerFit(std::string_view line, char delimiter)
{
    csv::Reader reader(delimiter);
    reader.feed(line);
    csv::Record record;
    // The line comes without its ending, so the reader may still be waiting for more; finish()
    // makes it give up the last record.
    if (!reader.next(record)) {
        reader.finish();
        if (!reader.next(record))
            return {0, 0};
    }
    std::array<bool, kMeasurementCount + 1> seen{};
    int found = 0;
    for (const std::string_view field : record.fields) {
        const int k = measurementOfName(field);
        // A measurement named twice counts once, so repeated names do not make a delimiter look
        // better.
        if (k != 0 && !seen[static_cast<std::size_t>(k)]) {
            seen[static_cast<std::size_t>(k)] = true;
            ++found;
        }
    }
    return {found, record.fields.size()};
}

// Tries each delimiter and keeps the best fit: measurements found first, then number of fields, as
// pairs compare. For "id;PalMD-PalME;Fi-Enp;SfzD-SfzE;B-L" the comma gives {0, 1} and the
// semicolon {4, 5}, so the semicolon wins. On a tie the earlier entry of kDelimiters stays,
// because only a greater fit replaces it.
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

std::string count(std::uint64_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

// Lines inside a field that hold at least `delimiters` delimiters: what a whole record looks
// like, swallowed by a quote that opened too early.
std::uint64_t recordLikeLines(std::string_view field, char delimiter, std::size_t delimiters)
{
    // With 4 delimiters asked for, a field holding "x", "1;2;3;4;5" and "y" on three lines gives
    // 1. A CRLF is seen as two line ends with an empty line between, which does not count as long
    // as `delimiters` is at least 1.
    std::uint64_t lines = 0;
    bool first = true;
    while (!field.empty()) {
        const std::size_t end = std::min(field.find_first_of("\r\n"), field.size());
        // The field's first line is left out: it is the rest of the record the field belongs to,
        // not a swallowed one.
        if (!first &&
            static_cast<std::size_t>(std::count(
                field.begin(), field.begin() + static_cast<long>(end), delimiter)) >= delimiters)
            ++lines;
        first = false;
        field.remove_prefix(std::min(end + 1, field.size()));
    }
    return lines;
}

// The state of one run: what the header settled, the current row's problems, the output buffer and
// the tallies. It keeps references to the options and diagnostics, which must outlive it. With a
// null `out` no writer is made, and rows are still estimated and counted.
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
    bool failed() const { return result.outcome == Outcome::Failed; }
    void finish();

    // Only records the failure; the caller must return, and run() stops when it next checks
    // failed().
    void fatal(std::string reason)
    {
        result.outcome = Outcome::Failed;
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
    bool isMeasurementColumn(std::size_t field) const;
    void checkQuotes(const csv::Record& record);
    void plausibility(const csv::Record& record, const MeasurementSet& m);
    void writeRow(const csv::Record& record, const EstimationResult* r);

    Sink* out_;
    const Options& options_;
    const Diagnostics& diagnostics_;
    std::optional<CsvWriter> writer_;
    char delimiter_ = ',';
    // The output's decimal mark, also used for the numbers in the texts that estimate() and
    // plausibilityWarning() produce.
    char mark_ = '.';
    // Whether input measurements may use a comma as decimal mark; set for any delimiter but the
    // comma, where it would be ambiguous.
    bool decimalComma_ = false;
    bool rewriteMeasurements_ = false; // the copied measurement fields take the output's mark
    // The header's names with ill-formed UTF-8 replaced; their number is the number of fields a
    // row must have.
    std::vector<std::string> names_;
    std::vector<bool> dropped_; // input columns of an earlier run's results, not copied
    // Input column of each measurement, by its number from 1; entry 0 is unused. Once header() has
    // succeeded, none of the others is kNone.
    std::array<std::size_t, kMeasurementCount + 1> measurement_{};
    // Computed once here because plausibility() needs them for every estimated row.
    std::array<PlausibleRange, kMeasurementCount + 1> ranges_ = [] {
        std::array<PlausibleRange, kMeasurementCount + 1> r{};
        for (int k = 1; k <= kMeasurementCount; ++k)
            r[static_cast<std::size_t>(k)] = plausibleRange(k);
        return r;
    }();
    std::size_t id_ = kNone, sex_ = kNone;
    // errors_ and warnings_ become the last two columns of the current row and are cleared when
    // the next begins; field_ is a scratch buffer for a field that is changed before it is
    // written.
    std::string errors_, warnings_, field_;
    std::vector<std::string> clean_; // a row's fields with ill-formed UTF-8 replaced
    std::size_t messages_ = 0, unshown_ = 0;
};

// A blank name or a field past the header is called by its position from 1: field 2 is "campo 3".
std::string Runner::columnName(std::size_t field) const
{
    if (field < names_.size() && !trimBlanks(names_[field]).empty())
        return std::string(trimBlanks(names_[field]));
    return "campo " + std::to_string(field + 1);
}

bool Runner::isMeasurementColumn(std::size_t field) const
{
    return std::find(measurement_.begin() + 1, measurement_.end(), field) != measurement_.end();
}

void Runner::message(const csv::Record& record, std::size_t field, std::string_view kind,
                     std::string_view text, std::string_view value)
{
    // Past the limit a problem is only counted. The output still carries it, since addProblem()
    // fills the row's column before calling this.
    if (messages_ >= options_.maxMessages) {
        ++unshown_;
        return;
    }
    ++messages_;
    std::string line = "linha " + std::to_string(record.line);
    if (id_ != kNone && id_ < record.fields.size() && !trimBlanks(record.fields[id_]).empty())
        line +=
            " (" + names_[id_] + " " + quotedForMessage(trimBlanks(record.fields[id_]), 30) + ")";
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
    // The offending value goes to the diagnostic but not to the column, as the output row already
    // repeats the input field.
    column += text;
    message(record, field, warning ? "aviso: " : "", text, value);
}

// Maps the columns and makes the checks that can refuse the file before anything is written, so a
// refused header leaves the sink untouched. Returns false after a fatal failure.
bool Runner::header(const csv::Record& record, bool byteOrderMark, char delimiter)
{
    delimiter_ = delimiter;
    decimalComma_ = delimiter != ',';
    const char outDelimiter = options_.outputDelimiter ? options_.outputDelimiter : delimiter;
    // With no mark asked for, it follows the output's delimiter: a semicolon gives a comma, a
    // comma or a tab gives a point. So an input with semicolons written out with commas gets
    // points.
    mark_ = options_.outputDecimalMark ? options_.outputDecimalMark
            : outDelimiter == ';'      ? ','
                                       : '.';
    // Only an explicit choice of mark changes the copied measurements; otherwise they stay as
    // typed.
    rewriteMeasurements_ = options_.outputDecimalMark != 0;
    measurement_.fill(kNone);
    names_.clear();
    dropped_.assign(record.fields.size(), false);
    std::string missing;
    std::vector<std::string_view> added;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        std::string name;
        csv::appendReplacingInvalidUtf8(name, record.fields[i]);
        const std::string_view field = name;
        if (const int k = measurementOfName(field)) {
            if (measurement_[static_cast<std::size_t>(k)] != kNone) {
                fatal("a coluna " +
                      std::string(kMeasurementNames[static_cast<std::size_t>(k)].label) +
                      " aparece mais de uma vez no cabeçalho");
                return false;
            }
            measurement_[static_cast<std::size_t>(k)] = i;
        } else if (const std::size_t a = addedColumnOfName(field); a != kNone) {
            // Keeps the table's own text and not a view of `name`, which is moved away at the end
            // of this pass.
            added.push_back(kAddedColumns[a]);
            dropped_[i] = true;
        } else if (id_ == kNone && isIdentifierName(field)) {
            // The first identifier column wins; a later one is copied as an ordinary column. The
            // same goes for sex.
            id_ = i;
        } else if (sex_ == kNone && isSexName(field)) {
            sex_ = i;
        }
        names_.push_back(std::move(name));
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
    // A file that already has the result columns is an earlier output: its results are
    // replaced. Some of those names alone would give the output two columns of one name.
    std::sort(added.begin(), added.end());
    // unique() drops only neighbouring duplicates, hence the sort. Without this step a name
    // repeated often enough could pass for the complete set.
    added.erase(std::unique(added.begin(), added.end()), added.end());
    // All fifteen names present mean an earlier output; one to fourteen are refused.
    if (!added.empty() && added.size() < kAddedColumns.size()) {
        std::string names;
        for (const std::string_view name : added)
            names += (names.empty() ? "" : ", ") + std::string(name);
        fatal("o cabeçalho já tem a(s) coluna(s) " + names +
              ", que a saída acrescenta; renomeie-as para que a saída não tenha duas colunas com o "
              "mesmo nome");
        return false;
    }
    if (!added.empty()) {
        // This notice is shown whatever the limit, but it uses up one of the messages that
        // message() may show.
        ++messages_;
        diagnostics_("aviso: o arquivo já tem as colunas de resultado de uma estimativa anterior "
                     "(logito a aviso); "
                     "elas foram substituídas pelas desta estimativa");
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
                     ": aviso: o cabeçalho tem bytes que não são texto (trocados por U+FFFD)");
    }
    // A header cut short or with broken quotes may have lost or merged columns, so the rows could
    // not be matched to it.
    if (record.truncated || record.unterminatedQuote || record.quoteRecovered) {
        fatal("o cabeçalho não pôde ser lido (aspas sem fechamento ou linha longa demais)");
        return false;
    }

    if (!out_)
        return true;
    // Output lines end as the header's did; a header with no line ending gets "\n".
    writer_.emplace(outDelimiter, mark_,
                    record.lineEnding.empty() ? std::string("\n") : std::string(record.lineEnding));
    // The mark goes straight to the sink, so this must come before the first flush of the buffered
    // header.
    if (byteOrderMark && !out_->write("\xEF\xBB\xBF")) {
        fatal("não foi possível gravar a saída");
        return false;
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (!dropped_[i])
            writer_->field(names_[i]);
    }
    for (const std::string_view name : kAddedColumns)
        writer_->field(name);
    writer_->endRecord();
    // Flushing now shows an output that cannot be written before any row is estimated.
    return flush();
}

// Broken quotes are errors and keep the row from being estimated; a well-formed field that merely
// looks suspicious is a warning.
void Runner::checkQuotes(const csv::Record& record)
{
    if (record.quoteRecovered) {
        addError(record, kNone,
                 "aspas abertas nesta linha não se fecham direito: o campo foi cortado no fim da "
                 "linha, e as "
                 "linhas seguintes foram lidas cada uma por si");
    }
    if (record.unterminatedQuote)
        addError(record, kNone, "aspas abertas sem fechamento até o fim do arquivo");
    if (record.badQuoteField != kNone)
        addError(record, record.badQuoteField, "texto depois das aspas de fechamento");
    // A file with one column is left out: its records hold no delimiter, so any line inside a
    // field would look like one.
    if (record.lastLine > record.line && names_.size() > 1) {
        // A quoted field over several lines is valid CSV, but one that holds what look like
        // whole records most likely began at a stray quote.
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            const std::uint64_t swallowed =
                recordLikeLines(record.fields[i], delimiter_, names_.size() - 1);
            if (swallowed == 0)
                continue;
            addWarning(record, i,
                       "o campo entre aspas vai da linha " + std::to_string(record.line) + " à " +
                           std::to_string(record.lastLine) + " e tem " +
                           count(swallowed, "linha", "linhas") +
                           " com jeito de registro inteiro: confira se uma aspa ficou sem par");
            // One warning per record is enough to send the user to the quote.
            break;
        }
    }
}

// Runs on rows already free of errors; an odd value adds a warning and the estimate stands.
void Runner::plausibility(const csv::Record& record, const MeasurementSet& m)
{
    for (int k = 1; k <= kMeasurementCount; ++k) {
        if (ranges_[static_cast<std::size_t>(k)].holds(m[k]))
            continue;
        addWarning(record, measurement_[static_cast<std::size_t>(k)],
                   plausibilityWarning(k, m[k], mark_));
    }
}

// Empties the writer's buffer into the sink. True also when there is nothing to write; a failed
// write becomes a fatal failure, which callers may check here or through failed().
bool Runner::flush()
{
    if (!out_ || !writer_ || writer_->size() == 0)
        return true;
    if (!out_->write(writer_->bytes())) {
        fatal("não foi possível gravar a saída");
        return false;
    }
    writer_->clear();
    return true;
}

// Collects every problem it can find before deciding, so that the user sees them together. One
// error is enough to write the row with empty results.
void Runner::row(const csv::Record& record)
{
    ++result.rows;
    errors_.clear();
    warnings_.clear();

    const std::size_t n = record.fields.size();
    const std::size_t expected = names_.size();
    if (record.truncated)
        addError(record, kNone, "linha longa demais (parte dos campos foi descartada)");
    checkQuotes(record);
    if (record.invalidUtf8Field != kNone) {
        // Only a measurement needs its bytes to be read; elsewhere they are replaced and said.
        if (isMeasurementColumn(record.invalidUtf8Field))
            addError(record, record.invalidUtf8Field, "UTF-8 inválido");
        else
            addWarning(record, record.invalidUtf8Field,
                       "bytes que não são texto, trocados por U+FFFD");
    }
    // A wrong count is an error even if four numbers could be read, because the fields may have
    // shifted: an unquoted 97,3 in a file with commas becomes two fields and moves the rest by
    // one.
    if (n != expected) {
        std::string text = "a linha tem " + count(n, "campo", "campos") + " e o cabeçalho " +
                           std::to_string(expected);
        if (n > expected)
            text += " (os campos a mais não foram repetidos na saída)";
        addError(record, kNone, text);
    }

    MeasurementSet m;
    for (int k = 1; k <= kMeasurementCount; ++k) {
        const std::size_t column = measurement_[static_cast<std::size_t>(k)];
        // A short row gets this for each measurement it lacks, besides the error on the count.
        if (column >= n) {
            addError(record, column, "faltando");
            continue;
        }
        const FieldValue value = readField(record.fields[column], decimalComma_);
        if (value.problem != FieldProblem::None) {
            addError(record, column, problemText(value.problem),
                     value.problem == FieldProblem::Empty ? std::string_view{}
                                                          : record.fields[column]);
            continue;
        }
        m[k] = value.value;
    }

    if (!errors_.empty()) {
        ++result.withErrors;
        ++result.validation.rowsWithErrors;
        // A row may count both here and among the errors, so the summary's figures can add up to
        // more than the rows.
        if (!warnings_.empty())
            ++result.withWarnings;
        writeRow(record, nullptr);
        return;
    }

    // All four measurements are set by now: a missing or unreadable one would have left an error.
    const EstimationResult r = estimate(m, mark_);
    plausibility(record, m);
    ++result.estimated;
    if (options_.validate) {
        const std::string_view sexField = sex_ < n ? record.fields[sex_] : std::string_view{};
        if (const auto sex = parseSex(sexField)) {
            result.validation.add(*sex, r);
        } else {
            // The row keeps its estimate and is only left out of the tally. An empty field is
            // counted without a warning; an unrecognised text gets one.
            ++result.validation.unknownSex;
            if (!trimBlanks(sexField).empty())
                addWarning(record, sex_, "sexo não reconhecido (use F ou M)", sexField);
        }
    }
    // Counted after the sex check, which may have added the row's only warning.
    if (!warnings_.empty())
        ++result.withWarnings;
    writeRow(record, &r);
}

// Writes the input's kept fields, the results and the two problem columns. A null `r` marks a row
// with errors. Each row must give as many fields as the header written by header(), or the columns
// drift apart.
void Runner::writeRow(const csv::Record& record, const EstimationResult* r)
{
    if (!writer_)
        return;
    ++result.written;
    CsvWriter& w = *writer_;
    // Fields past the header's are left out (the error says so); missing ones are empty.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (dropped_[i])
            continue;
        std::string_view field = i < record.fields.size() ? record.fields[i] : std::string_view{};
        // The record's flag spares the check on every field of a row that is all valid UTF-8.
        if (record.invalidUtf8Field != kNone && !csv::isValidUtf8(field)) {
            field_.clear();
            csv::appendReplacingInvalidUtf8(field_, field);
            // field_ is reused by the next field, so this view must be written before the loop
            // goes on.
            field = field_;
        } else if (r && rewriteMeasurements_ && isMeasurementColumn(i)) {
            // With output mark '.', "97,3" is written "97.3". Replacing every mark is right only
            // because the field was read as one number; in a row with errors it stays as typed, to
            // show what was refused.
            field_.assign(field);
            std::replace_if(
                field_.begin(), field_.end(), [](char c) { return c == '.' || c == ','; },
                w.decimalMark());
            field = field_;
        }
        w.field(field);
    }
    if (r) {
        w.exact(r->logit);
        w.exact(r->probability);
        const int female = hundredthsOfFemalePercent(r->probability4);
        w.hundredths(female);
        // Taken from the same integer, so the two percentages add up to exactly 100: 6543 gives
        // 65.43 and 34.57.
        w.hundredths(10000 - female);
        w.exact(r->femaleScore);
        w.exact(r->maleScore);
        for (int method = 0; method < kMethodCount; ++method) {
            const char code = static_cast<char>(verdictOf(*r, method));
            w.field(std::string_view(&code, 1));
        }
        w.field(concordance(*r));
    } else {
        // Must match what the branch above writes and the order of kAddedColumns: thirteen here
        // plus the two problem columns make its fifteen.
        w.emptyFields(13); // the twelve result columns and the concordance
    }
    w.field(errors_);
    w.field(warnings_);
    w.endRecord();
    // The result is not needed here: a failed write is recorded as fatal, and the loop in run()
    // tests failed() before taking another record.
    if (w.size() >= kWriteChunk)
        flush();
}

void Runner::finish()
{
    if (failed())
        return;
    // Copies the count of messages held back, which summary() mentions. Rows with errors change
    // the outcome; warnings alone do not.
    result.unshown = unshown_;
    if (result.withErrors)
        result.outcome = Outcome::RowErrors;
}

} // namespace

// For example, "3 linhas lidas, 3 gravadas: 2 estimada(s), 1 com erro, 0 com aviso". The part on
// written rows appears only when there was an output.
std::string summary(const Result& result, bool wroteOutput)
{
    if (result.rows == 0)
        return "aviso: o arquivo só tem o cabeçalho, nenhuma linha de dados";
    std::string line = count(result.rows, "linha lida", "linhas lidas");
    if (wroteOutput)
        line += ", " + count(result.written, "gravada", "gravadas");
    line += ": " + std::to_string(result.estimated) + " estimada(s), " +
            std::to_string(result.withErrors) + " com erro, " +
            std::to_string(result.withWarnings) + " com aviso";
    if (result.unshown)
        line += " (" + std::to_string(result.unshown) + " mensagens não mostradas)";
    return line;
}

// Reads the header's line, sets up the reader, then alternates feeding and draining so that rows
// are handled as they arrive. A null `out` estimates without writing.
Result run(Source& in, Sink* out, const Options& options, const Diagnostics& diagnostics)
{
    Runner runner(out, options, diagnostics);
    DecodingSource text(in, [&](std::string_view notice) { diagnostics(notice); });

    // The delimiter is chosen on the first line, so read until it is whole.
    std::string head;
    std::vector<char> chunk(kReadChunk);
    bool ended = false;
    std::string_view line;
    for (;;) {
        // Looked up again on each pass because the view points into `head`, which may move when
        // more is appended.
        line = csv::firstLine(head, ended);
        if (!line.empty() || ended)
            break;
        if (head.size() > kLongestHeader) {
            runner.fatal("a primeira linha é longa demais para um cabeçalho");
            return runner.result;
        }
        const long n = text.read(chunk.data(), chunk.size());
        if (n < 0) {
            runner.fatal("erro de leitura do arquivo");
            return runner.result;
        }
        head.append(chunk.data(), static_cast<std::size_t>(n));
        // Remembered so that the main loop does not read again after the end.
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
    // Handles the records that are complete so far and leaves a partial one in the reader. It must
    // follow each feed and the final finish().
    const auto drain = [&]() {
        while (!runner.failed() && reader.next(record)) {
            if (record.blank)
                continue; // a line with no bytes at all is no row
            if (!haveHeader) {
                // Set even if the header is refused; the loop then ends through failed(), so no
                // row reaches a Runner without its columns.
                haveHeader = true;
                runner.header(record, reader.hadByteOrderMark(), delimiter);
            } else {
                runner.row(record);
            }
        }
    };

    // `head` may hold many rows past the first line; feeding it whole means that nothing is lost
    // or read twice.
    reader.feed(head);
    drain();
    while (!ended && !runner.failed()) {
        const long n = text.read(chunk.data(), chunk.size());
        if (n < 0) {
            runner.fatal("erro de leitura do arquivo");
            return runner.result;
        }
        if (n == 0)
            break;
        reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        drain();
    }
    // Tells the reader that no more is coming, so that a last record without a line ending is
    // given by the drain below.
    reader.finish();
    drain();
    // There were bytes but no record that counts, as with blank lines alone.
    if (!haveHeader && !runner.failed())
        runner.fatal("o arquivo está vazio");
    // Writes what is left below kWriteChunk; without this the last rows would be missing from the
    // output.
    if (runner.failed() || !runner.flush())
        return runner.result;
    runner.finish();
    return runner.result;
}

} // namespace talumo::batch

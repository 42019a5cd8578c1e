// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/runner.h"

#include "cli/collection/csv_rows.h"
#include "cli/collection/fields.h"
#include "cli/collection/text_util.h"
#include "cli/csv/csv_reader.h"
#include "cli/csv/csv_writer.h"
#include "estimation/estimate.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace talumo::batch {

using csv::kNone;

namespace {

// Blanks around the name and letter case are ignored, so " Caso " matches "caso". readColumns asks
// this only while no identifier has been found: the first match becomes the one quoted in
// messages, and a later one stays an ordinary column.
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

// Unlike the identifier and sex names, this match is exact in letter case: only blanks at the ends
// are forgiven. A column that differs in case is therefore kept as input and not dropped as an
// earlier result.
std::size_t addedColumnOfName(std::string_view name)
{
    name = trimBlanks(name);
    const auto* it = std::find(kAddedColumns.begin(), kAddedColumns.end(), name);
    return it == kAddedColumns.end() ? kNone : static_cast<std::size_t>(it - kAddedColumns.begin());
}

// Characters of UTF-8 text (valid or repaired): the bytes that do not continue a sequence.
std::size_t characters(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // A continuation byte has the form 10xxxxxx, so masking with 0xC0 leaves 0x80. "ç" is C3
        // A7: C3 gives 0xC0 and counts, A7 gives 0x80 and does not, hence one character from two
        // bytes.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Lines inside a field that hold at least `delimiters` delimiters: what a whole record looks
// like, swallowed by a quote that opened too early.
std::uint64_t recordLikeLines(std::string_view field, char delimiter, std::size_t delimiters)
{
    std::uint64_t lines = 0;
    // The first line is not counted: it is the end of the record in which the quote opened. With 2
    // delimiters wanted, "x\r\na,b,c\r\nd,e" gives 1: "a,b,c" has two commas, "d,e" only one.
    bool first = true;
    while (!field.empty()) {
        const std::size_t end = std::min(field.find_first_of("\r\n"), field.size());
        if (!first &&
            static_cast<std::size_t>(std::count(
                field.begin(), field.begin() + static_cast<long>(end), delimiter)) >= delimiters)
            ++lines;
        first = false;
        // Steps over one line-ending byte, so a CRLF yields an extra empty line, which cannot
        // count while at least one delimiter is asked for. The min keeps the last line, which has
        // no ending, from removing more than is left.
        field.remove_prefix(std::min(end + 1, field.size()));
    }
    return lines;
}

} // namespace

// Makes a runner for one part of the rows from a runner that has already read the header. The
// column table and settings come with the copy, while counts and messages restart at zero, so that
// add() does not count anything twice. Only the reference to diagnostics is kept, so that object
// must outlive the runner.
Runner::Runner(Runner layout, RowWriter* out, const Diagnostics& diagnostics)
    : Runner(std::move(layout))
{
    out_ = out;
    diagnostics_ = &diagnostics;
    const Result header = result;
    result = Result();
    result.delimiter = header.delimiter;
    result.hasSexColumn = header.hasSexColumn;
    messages_ = 0;
    unshown_ = 0;
}

// Passes on a line that another runner has already worded, under this runner's cap. A part counts
// its own messages from zero, so several parts together can bring more than maxMessages; the
// excess is counted here as unshown.
void Runner::relay(std::string_view line)
{
    if (messages_ >= options_.maxMessages) {
        ++unshown_;
        return;
    }
    ++messages_;
    (*diagnostics_)(line);
}

// Sums a part's counts into this runner's. The part's unshown_ holds the messages it held back
// itself; those that relay() holds back are already counted here, so the two do not overlap.
void Runner::add(const Runner& part)
{
    const Result& r = part.result;
    result.rows += r.rows;
    result.written += r.written;
    result.estimated += r.estimated;
    result.withErrors += r.withErrors;
    result.withWarnings += r.withWarnings;
    result.validation.add(r.validation);
    unshown_ += part.unshown_;
}

// A column with a blank name, or a field past the header's last, is named by its position counted
// from 1: index 4 becomes "campo 5".
void Runner::appendColumnName(std::string& out, std::size_t field) const
{
    if (field < columns_->names.size() && !trimBlanks(columns_->names[field]).empty()) {
        out += trimBlanks(columns_->names[field]);
    } else {
        out += "campo ";
        out += std::to_string(field + 1);
    }
}

// Written into a buffer the runner keeps: a row's messages take no new blocks of memory.
void Runner::message(const csv::Record& record, std::size_t field, std::string_view kind,
                     std::string_view text, std::string_view value)
{
    // The cap is tested before any text is built, so a collection with very many problems costs
    // little once the cap is reached. The row's own error or warning column is not affected, since
    // addProblem fills it first.
    if (messages_ >= options_.maxMessages) {
        ++unshown_;
        return;
    }
    ++messages_;
    std::string& line = message_;
    line = "linha ";
    line += std::to_string(record.line);
    // The identifier is left out when the row is too short to have it or holds only blanks there;
    // the line number alone then says which row it is.
    if (id_ != kNone && id_ < record.fields.size() && !trimBlanks(record.fields[id_]).empty()) {
        line += " (";
        line += columns_->names[id_];
        line += ' ';
        appendQuotedForMessage(line, trimBlanks(record.fields[id_]), 30);
        line += ')';
    }
    if (field != kNone) {
        line += ", coluna ";
        appendColumnName(line, field);
    }
    line += ": ";
    line += kind;
    line += text;
    if (!value.empty()) {
        line += ": ";
        appendQuotedForMessage(line, value);
    }
    (*diagnostics_)(line);
}

// Records one problem twice: in the row's output column, where several are joined by " | ", and as
// a message. The offending value goes only into the message, because the output row already
// carries the field itself.
void Runner::addProblem(std::string& column, const csv::Record& record, std::size_t field,
                        std::string_view text, std::string_view value, bool warning)
{
    if (!column.empty())
        column += " | ";
    if (field != kNone) {
        appendColumnName(column, field);
        column += ": ";
    }
    column += text;
    message(record, field, warning ? "aviso: " : "", text, value);
}

// Reads the header and prepares all that row() relies on: column positions, decimal marks and the
// output's form. False means the run has failed with its reason set, and row() must not be called
// after it.
bool Runner::header(const csv::Record& record, const InputForm& form)
{
    const char outDelimiter = chooseForms(form);
    // This comes before the search for columns: a header cut at the field limit may have lost its
    // measurement columns, and would otherwise be reported as lacking them.
    if (record.truncated && record.fields.size() >= csv::Limits{}.maxFields) {
        fatal("o cabeçalho tem mais de " + std::to_string(csv::Limits{}.maxFields) +
              " colunas, o máximo de uma linha");
        return false;
    }
    std::vector<std::string_view> added;
    if (!readColumns(record, added) || !checkAddedColumns(added))
        return false;
    result.delimiter = form.delimiter;
    result.hasSexColumn = sex_ != kNone;
    if (options_.validate && sex_ == kNone) {
        fatal("a validação precisa de uma coluna de sexo conhecido (\"sexo\" ou \"sex\")");
        return false;
    }
    if (!checkHeaderRecord(record))
        return false;

    outputForm_.delimiter = outDelimiter;
    outputForm_.decimalMark = mark_;
    outputForm_.lineEnding = form.lineEnding;
    outputForm_.byteOrderMark = form.byteOrderMark;
    return writeHeader();
}

// The input's form and the output's, from the header's reading; gives the output's delimiter.
char Runner::chooseForms(const InputForm& form)
{
    delimiter_ = form.delimiter;
    typed_ = form.typed;
    // A spreadsheet's text cell has no delimiter to clash with a decimal comma.
    decimalComma_ = typed_ || form.delimiter != ',';
    const char outDelimiter = options_.outputDelimiter ? options_.outputDelimiter : form.delimiter;
    // With no mark asked for, the output's delimiter decides: ';' gives a decimal comma, while ','
    // and tab give a point. The mark follows the output's delimiter, whereas decimalComma_ follows
    // the input's.
    mark_ = options_.outputDecimalMark ? options_.outputDecimalMark
            : outDelimiter == ';'      ? ','
                                       : '.';
    // Measurement text is rewritten only when a mark was asked for; otherwise the fields go out as
    // they were typed.
    rewriteMeasurements_ = options_.outputDecimalMark != 0;
    return outDelimiter;
}

// The header's columns: the measurements (each once, all four), an earlier run's results, the
// identifier and the sex; false with the reason.
bool Runner::readColumns(const csv::Record& record, std::vector<std::string_view>& added)
{
    measurement_.fill(kNone);
    auto table = std::make_shared<Columns>();
    table->dropped.assign(record.fields.size(), false);
    // Measurements are numbered from 1, so 0 marks a column that holds none. Slot 0 of
    // measurement_ and read_ is not used for a measurement.
    table->measurementOf.assign(record.fields.size(), 0);
    table->names.reserve(record.fields.size());
    columns_ = table;
    std::string missing;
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
            table->measurementOf[i] = k;
        } else if (const std::size_t a = addedColumnOfName(field); a != kNone) {
            // The view stored is the constant's, not one into the local name, which is moved away
            // at the end of this pass while the list is used after the loop.
            added.push_back(kAddedColumns[a]);
            table->dropped[i] = true;
        } else if (id_ == kNone && isIdentifierName(field)) {
            id_ = i;
        } else if (sex_ == kNone && isSexName(field)) {
            sex_ = i;
        }
        // Dropped columns keep their name here too, so an index into names, dropped or
        // measurementOf is also the field's index in each row.
        table->names.push_back(std::move(name));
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
        // Set for this failure alone: it tells lookBelowHeader that the real header may be further
        // down.
        lacksMeasurements_ = true;
        return false;
    }
    return true;
}

bool Runner::checkAddedColumns(std::vector<std::string_view>& added)
{
    // A file that already has the result columns is an earlier output: its results are
    // replaced. Some of those names alone would give the output two columns of one name.
    std::sort(added.begin(), added.end());
    // Every entry comes from kAddedColumns, so once repeats are gone a count equal to that list's
    // size proves that all the names are there. Without this step a repeated name could stand in
    // for a missing one.
    added.erase(std::unique(added.begin(), added.end()), added.end());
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
        ++messages_;
        (*diagnostics_)(
            "aviso: o arquivo já tem as colunas de resultado de uma estimativa anterior "
            "(logito a aviso); "
            "elas foram substituídas pelas desta estimativa");
    }
    return true;
}

// What the header record itself may not be: too long, or with a quote that never closes.
bool Runner::checkHeaderRecord(const csv::Record& record)
{
    // A warning is enough here, because readColumns has already replaced the bad bytes in the
    // names it keeps.
    if (record.invalidUtf8Field != kNone) {
        ++messages_;
        (*diagnostics_)("linha " + std::to_string(record.line) +
                        ": aviso: o cabeçalho tem bytes que não são texto (trocados por U+FFFD)");
    }
    if (record.truncated) {
        fatal("o cabeçalho passa de 1 MiB, o máximo de uma linha");
        return false;
    }
    if (record.unterminatedQuote || record.quoteRecovered) {
        fatal("o cabeçalho não pôde ser lido: aspas abertas nele não se fecham");
        return false;
    }
    return true;
}

// The kept input columns come first and the result columns after them; writeRow must write its
// fields in this same order. Flushing at once makes an output that cannot be written fail before
// any row is estimated. With no output there is nothing to do and the header succeeds.
bool Runner::writeHeader()
{
    if (!out_)
        return true;
    std::vector<std::string_view> columns;
    columns.reserve(columns_->names.size() + kAddedColumns.size());
    for (std::size_t i = 0; i < columns_->names.size(); ++i) {
        if (!columns_->dropped[i])
            columns.emplace_back(columns_->names[i]);
    }
    columns.insert(columns.end(), kAddedColumns.begin(), kAddedColumns.end());
    out_->header(columns, outputForm_);
    return flush();
}

// Called after the header has failed, so the rows it consumes are not needed for estimation. It
// only replaces the reason with a more useful one when one of the next 20 rows names all four
// measurements.
void Runner::lookBelowHeader(RowSource& in)
{
    if (!lacksMeasurements_)
        return;
    // A title above the header, or a few lines of notes: say where the header is.
    InputRow row;
    for (int i = 0; i < 20 && in.next(row); ++i) {
        // Split at every delimiter the tool knows: the title chose the delimiter, maybe not
        // the header's.
        std::array<bool, kMeasurementCount + 1> named{};
        for (std::string_view field : row.record.fields) {
            while (!field.empty()) {
                const std::size_t end = std::min(field.find_first_of(",;\t"), field.size());
                // Unrecognised pieces all land in slot 0, which the count below skips. Flags are
                // used instead of a counter so that one measurement named twice does not pass for
                // two.
                named[static_cast<std::size_t>(measurementOfName(field.substr(0, end)))] = true;
                field.remove_prefix(std::min(end + 1, field.size()));
            }
        }
        if (std::count(named.begin() + 1, named.end(), true) == kMeasurementCount) {
            result.reason = "a linha " + std::to_string(row.record.line) +
                            " é que nomeia as quatro medidas: apague a(s) linha(s) acima dela "
                            "(um título?), para que ela seja o cabeçalho";
            return;
        }
    }
}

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
    // With a single column the number of delimiters sought would be 0, and every further line of a
    // field would look like a record. With five columns, a line needs four delimiters to count.
    if (record.lastLine > record.line && columns_->names.size() > 1) {
        // A quoted field over several lines is valid CSV, but one that holds what look like
        // whole records most likely began at a stray quote.
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            const std::uint64_t swallowed =
                recordLikeLines(record.fields[i], delimiter_, columns_->names.size() - 1);
            if (swallowed == 0)
                continue;
            addWarning(record, i,
                       "o campo entre aspas vai da linha " + std::to_string(record.line) + " à " +
                           std::to_string(record.lastLine) + " e tem " +
                           numberWithNoun(swallowed, "linha", "linhas") +
                           " com jeito de registro inteiro: confira se uma aspa ficou sem par");
            break;
        }
    }
}

// Either stores the value in m_ and marks it in read_, or adds an error to the row. row()
// estimates only when there are no errors, so all four values are then present.
void Runner::readMeasurement(const InputRow& row, int k)
{
    const csv::Record& record = row.record;
    const std::size_t column = measurement_[static_cast<std::size_t>(k)];
    if (column >= record.fields.size()) {
        addError(record, column, "faltando");
        return;
    }
    const std::string_view text = record.fields[column];
    // A CSV row has no cells, so its fields are taken as text and parsed below.
    const CellType type = column < row.cells.size() ? row.cells[column].type : CellType::Text;
    if (type == CellType::Number) {
        // The number the spreadsheet holds, with no text to read a decimal mark from.
        const double value = row.cells[column].number;
        if (!isComputable(value)) {
            addError(record, column, problemText(FieldProblem::TooLarge), text);
            return;
        }
        m_[k] = value;
        read_[static_cast<std::size_t>(k)] = true;
        return;
    }
    if (type != CellType::Text) {
        addError(record, column,
                 type == CellType::Date ? "uma data, não um número" : "não numérico", text);
        return;
    }
    const FieldValue value = readField(text, decimalComma_);
    if (value.problem != FieldProblem::None) {
        addError(record, column, problemText(value.problem),
                 value.problem == FieldProblem::Empty ? std::string_view{} : text);
        return;
    }
    // The value is still used: the warning only tells that the cell held text, whose decimal mark
    // had to be interpreted.
    if (typed_)
        addWarning(record, column, "número guardado como texto na planilha, lido do texto", text);
    m_[k] = value.value;
    read_[static_cast<std::size_t>(k)] = true;
}

// A field longer than an output cell can hold is cut there; the row says so.
void Runner::checkTextLimit(const InputRow& row)
{
    const std::size_t limit = out_ ? out_->textLimit() : 0;
    if (limit == 0)
        return;
    const csv::Record& record = row.record;
    for (std::size_t i = 0; i < record.fields.size() && i < columns_->names.size(); ++i) {
        // A character takes at least one byte, so a field whose bytes fit needs no counting. With
        // a limit of 5, "ação" (6 bytes, 4 characters) is counted and passes, while "coração" (9
        // bytes, 7 characters) gets the warning.
        if (record.fields[i].size() <= limit || columns_->dropped[i])
            continue;
        if (const std::size_t n = characters(record.fields[i]); n > limit) {
            addWarning(record, i,
                       "texto de " + std::to_string(n) + " caracteres, cortado nos " +
                           std::to_string(limit) + " que uma célula da planilha guarda");
        }
    }
}

// An unusual value is only a warning and does not stop the estimate. It needs all four
// measurements read, so row() calls it only for rows without errors.
void Runner::plausibility(const csv::Record& record, const MeasurementSet& m)
{
    for (int k = 1; k <= kMeasurementCount; ++k) {
        if (ranges_[static_cast<std::size_t>(k)].holds(m[k]))
            continue;
        addWarning(record, measurement_[static_cast<std::size_t>(k)],
                   plausibilityWarning(k, m[k], mark_));
    }
}

// outputFailed sets a failed write apart from a fault in the input, since both end the run through
// fatal(). It needs an output to ask for the error.
void Runner::failWrite()
{
    fatal(out_->error());
    result.outputFailed = true;
}

// After a failure the writer is not touched again and the answer stays false, so the first reason
// is not overwritten.
bool Runner::flush()
{
    if (!out_ || failed())
        return !failed();
    if (!out_->flush()) {
        failWrite();
        return false;
    }
    return true;
}

// Gathers every problem of the row before deciding, so that one run shows all there is to correct.
// A row with errors is still written, without results; one with warnings alone is estimated.
void Runner::row(const InputRow& row)
{
    const csv::Record& record = row.record;
    ++result.rows;
    errors_.clear();
    warnings_.clear();

    const std::size_t n = record.fields.size();
    const std::size_t expected = columns_->names.size();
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
    if (n != expected) {
        std::string& text = text_;
        text = "a linha tem ";
        text += numberWithNoun(n, "campo", "campos");
        text += " e o cabeçalho ";
        text += std::to_string(expected);
        if (n > expected)
            text += " (os campos a mais não foram repetidos na saída)";
        addError(record, kNone, text);
    }
    for (const Note& note : row.notes)
        addWarning(record, note.field, note.text);
    checkTextLimit(row);

    // Both are reset for each row: writeRow consults read_ even for rows with errors, and a
    // leftover mark would pair this row's text with the previous row's number.
    m_ = MeasurementSet();
    read_.fill(false);
    for (int k = 1; k <= kMeasurementCount; ++k)
        readMeasurement(row, k);

    if (!errors_.empty()) {
        // A row may count under both errors and warnings, so the two totals can add up to more
        // than the rows read.
        ++result.withErrors;
        ++result.validation.rowsWithErrors;
        if (!warnings_.empty())
            ++result.withWarnings;
        writeRow(row, nullptr);
        return;
    }

    const EstimationResult r = estimate(m_);
    plausibility(record, m_);
    ++result.estimated;
    if (options_.validate) {
        const std::string_view sexField = sex_ < n ? record.fields[sex_] : std::string_view{};
        if (const auto sex = parseSex(sexField)) {
            result.validation.add(*sex, r);
        } else {
            // An empty sex is counted as unknown without a warning; only a filled field that
            // cannot be understood gets one.
            ++result.validation.unknownSex;
            if (!trimBlanks(sexField).empty())
                addWarning(record, sex_, "sexo não reconhecido (use F ou M)", sexField);
        }
    }
    // Counted only now, because the plausibility and sex checks above can still add warnings.
    if (!warnings_.empty())
        ++result.withWarnings;
    writeRow(row, &r);
}

void Runner::writeRow(const InputRow& row, const EstimationResult* r)
{
    if (!out_)
        return;
    const csv::Record& record = row.record;
    ++result.written;
    RowWriter& w = *out_;
    // Fields past the header's are left out (the error says so); missing ones are empty.
    for (std::size_t i = 0; i < columns_->names.size(); ++i) {
        if (columns_->dropped[i])
            continue;
        std::string_view field = i < record.fields.size() ? record.fields[i] : std::string_view{};
        const Cell cell = i < row.cells.size() ? row.cells[i] : Cell{};
        // The record's mark spares the check of each field in rows whose bytes are all valid. In a
        // marked row every field is tested, since more than one may need repair.
        if (record.invalidUtf8Field != kNone && !csv::isValidUtf8(field)) {
            field_.clear();
            csv::appendReplacingInvalidUtf8(field_, field);
            field = field_;
        } else if (r && rewriteMeasurements_ && isMeasurementColumn(i) &&
                   cell.type == CellType::Text) {
            // Only a row with results gets here, so the text is known to be a number and its mark
            // can be replaced: "12.5" with a comma asked for becomes "12,5". In a row with errors
            // the text stays as typed.
            field_.assign(field);
            std::replace_if(
                field_.begin(), field_.end(), [](char c) { return c == '.' || c == ','; }, mark_);
            field = field_;
        }
        const int k = columns_->measurementOf[i];
        if (k != 0 && read_[static_cast<std::size_t>(k)] && cell.type == CellType::Text)
            w.measurement(field, m_[k]);
        else
            w.copy(field, cell);
    }
    if (r) {
        w.exact(r->logit);
        w.exact(r->probability);
        w.hundredths(r->femaleSteps);
        // Taken from the rounded female share, not rounded apart, so the two add up to exactly
        // 100%: 7342 gives 73.42 and 26.58.
        w.hundredths(10000 - r->femaleSteps);
        w.exact(r->femaleScore);
        w.exact(r->maleScore);
        for (int method = 0; method < kMethodCount; ++method) {
            const char code = static_cast<char>(verdictOf(*r, method));
            w.text(std::string_view(&code, 1));
        }
        w.text(concordance(*r));
    } else {
        // Blank fields hold the places of the results, so that the errors and warnings still fall
        // under their own column names.
        w.empty(kResultColumns);
    }
    w.text(errors_);
    w.text(warnings_);
    w.endRow();
    // One check at the end of the row is enough, because the writer ignores calls after a failure
    // and keeps failed() true.
    if (w.failed())
        failWrite();
}

// Warnings alone do not change the outcome; rows with errors do. After a failure the outcome
// already set is kept.
void Runner::finish()
{
    if (failed())
        return;
    result.unshown = unshown_;
    if (result.withErrors)
        result.outcome = ExitStatus::RowErrors;
}

// The first row is the header and the rest are data. When header() fails the runner is in failure,
// so the loop ends once lookBelowHeader has read its few rows.
Result run(RowSource& in, RowWriter* out, const Options& options, const Diagnostics& diagnostics)
{
    Runner runner(out, options, diagnostics);
    InputRow row;
    bool haveHeader = false;
    while (!runner.failed() && in.next(row)) {
        if (!haveHeader) {
            haveHeader = true;
            if (!runner.header(row.record, in.form()))
                runner.lookBelowHeader(in);
        } else {
            runner.row(row);
        }
    }
    // next() gives false both at the end and on a failure, so the source must be asked. This
    // precedes the test for an empty file, or an input that failed before its first row would be
    // called empty.
    if (!runner.failed() && !in.failure().empty())
        runner.fatal(in.failure());
    if (!haveHeader && !runner.failed())
        runner.fatal("o arquivo está vazio");
    // The last buffered rows can still fail to be written, so finish() settles the outcome only
    // after this flush.
    if (runner.failed() || !runner.flush())
        return runner.result;
    runner.finish();
    return runner.result;
}

Result run(Source& in, Sink* out, const Options& options, const Diagnostics& diagnostics)
{
    // The reading's notices go straight to diagnostics, so they neither use up the message cap nor
    // are held back by it.
    CsvRowSource source(in, [&](std::string_view notice) { diagnostics(notice); });
    // Without a sink the rows are still read, estimated and counted; the runner gets a null writer
    // and skips the output.
    std::optional<CsvRowWriter> writer;
    if (out)
        writer.emplace(*out);
    return run(source, writer ? &*writer : nullptr, options, diagnostics);
}

} // namespace talumo::batch

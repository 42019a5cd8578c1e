// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheets/sheet_reader.h"

#include "cli/collection/native_file.h"
#include "cli/collection/output_file.h"
#include "cli/collection/text_util.h"

#include <QString>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli/sheets/sheet_state.h"

namespace talumo::batch {

namespace {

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

std::string quotedList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
    return list;
}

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

// An archive over bytes in memory, which another archive may read at the same time; null with
// `error`.
zip_t* openArchive(std::string_view bytes, zip_error_t& error)
{
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (source && !zip)
        zip_source_free(source);
    return zip;
}

#ifndef _WIN32
// A container file read with pread() at each archive's own offset, so that two archives over one
// open file can read on two threads at once (libzip's file source moves the descriptor's offset,
// and opening the file again by its name might open another file).
struct OpenFile {
    OpenFile(int descriptor, std::uint64_t bytes) : fd(descriptor), size(bytes) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { ::close(fd); }
    int fd;
    std::uint64_t size;
};

struct PreadSource {
    std::shared_ptr<const OpenFile> file;
    std::uint64_t at = 0;
    zip_error_t error{};
};

zip_int64_t preadSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& s = *static_cast<PreadSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        s.at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::uint64_t left = s.at < s.file->size ? s.file->size - s.at : 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, left));
        ssize_t n;
        do {
            n = ::pread(s.file->fd, data, want, static_cast<off_t>(s.at));
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            zip_error_set(&s.error, ZIP_ER_READ, errno);
            return -1;
        }
        s.at += static_cast<std::uint64_t>(n);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s.error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = s.file->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s.error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s.error);
        delete &s;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t to =
            zip_source_seek_compute_offset(s.at, s.file->size, data, length, &s.error);
        if (to < 0)
            return -1;
        s.at = static_cast<std::uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s.at);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// An archive over `file`; null with `error`.
zip_t* openArchive(const std::shared_ptr<const OpenFile>& file, zip_error_t& error)
{
    auto* state = new PreadSource{file};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function_create(preadSource, state, &error);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        return nullptr;
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip)
        zip_source_free(source);
    return zip;
}
#endif

// Another archive over the same container, for another thread; null where it cannot be had (the
// reading then goes on with the one archive).
template <typename Container> zip_t* secondArchive(const Container& container)
{
    zip_error_t ignored;
    zip_error_init(&ignored);
    zip_t* view = openArchive(container, ignored);
    zip_error_fini(&ignored);
    return view;
}

} // namespace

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

// Whether `text` is already shortest(numberOf(text)), its value then in `value`, read without
// from_chars: "-?I" or "-?I.F" with no leading zero, no zero at the fraction's end, 15 digits at
// most (so no two such texts are the same double, and the text's digits are the double's
// shortest), and no more zeros at the integer's end, or after "0.", than keep this form no
// longer than the exponent form (which shortest() writes when it is shorter). The value is the
// digits over a power of ten, both exact: one rounding, as from_chars rounds.
bool plainShortestNumber(std::string_view text, double& value)
{
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    const std::size_t point = std::min(text.find('.'), text.size());
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point < text.size() ? text.substr(point + 1) : "";
    if (whole.empty() || text.size() - (point < text.size()) > 15 ||
        (whole.size() > 1 && whole.front() == '0') ||
        (point < text.size() && (fraction.empty() || fraction.back() == '0')) ||
        (negative && text == "0"))
        return false;
    std::uint64_t digits = 0;
    for (const std::string_view part : {whole, fraction}) {
        for (const char c : part) {
            if (c < '0' || c > '9')
                return false;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    const std::string_view zeros = fraction.empty() ? whole : whole == "0" ? fraction : "";
    const std::size_t zeroRun =
        fraction.empty() ? zeros.size() - std::min(zeros.find_last_not_of('0') + 1, zeros.size())
                         : std::min(zeros.find_first_not_of('0'), zeros.size());
    if (zeroRun > (fraction.empty() ? 4 : 2))
        return false;
    value = static_cast<double>(digits) / kTens[fraction.size()];
    if (negative)
        value = -value;
    return true;
}

std::string shortest(double value)
{
    if (value == 0.0)
        value = 0.0;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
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

FileKind kindOfHead(std::string_view head)
{
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06"))
        return FileKind::Zip;
    if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return FileKind::OleCompound;
    return FileKind::Other;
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
            const std::vector<std::string> passed(
                names.begin(), names.begin() + static_cast<std::ptrdiff_t>(chosen));
            notice = (chosen == 1 ? "a primeira folha, " : "as primeiras folhas, ") +
                     quotedList(passed) + (chosen == 1 ? ", está oculta" : ", estão ocultas") +
                     "; lida a folha \"" + names[chosen] +
                     "\", a primeira visível (--planilha escolhe outra)";
        }
    }
    sheetName = names[chosen];
    return true;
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

std::string Merge::nameAt(std::uint32_t row) const
{
    if (eachRowsHeight == 0)
        return name;
    const std::uint32_t first = std::max(firstRow, std::min(row, lastRow - eachRowsHeight + 1));
    return columnLetters(firstColumn) + std::to_string(first) + ":" + columnLetters(lastColumn) +
           std::to_string(first + eachRowsHeight - 1);
}

// The row read into `cells` as the runner's row: the header's number of fields (more when
// cells lie past it), merged areas filled in, the texts within the row limit.
bool SheetSource::State::giveRow(InputRow& row)
{
    row.notes.clear();
    const auto byColumn = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(cells.begin(), cells.end(), byColumn)) // as a sheet writes them, mostly
        std::sort(cells.begin(), cells.end(), byColumn);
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
            row.notes.push_back({c, "valor da célula mesclada " + m.nameAt(rowNumber)});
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

// The sheet's rows made on a thread of their own and handed to the runner in batches, so that
// the runner's work on a batch goes on beside the reading of the next. A batch holds its rows'
// texts (their fields point into them); at most kBatches wait, each of at most kRows rows or
// about kBytes of text. The reading's failure is told once every row before it was taken.
struct RowsAhead {
    explicit RowsAhead(SheetSource::State& state) : s(state)
    {
        thread = std::thread([this] { make(); });
    }
    ~RowsAhead()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    RowsAhead(const RowsAhead&) = delete;
    RowsAhead& operator=(const RowsAhead&) = delete;

    bool next(InputRow& row)
    {
        if (at == taking.size()) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !ready.empty() || done; });
            if (ready.empty()) {
                if (thrown)
                    std::rethrow_exception(std::exchange(thrown, nullptr));
                failure = s.failure; // the thread wrote it before it said it was done
                return false;
            }
            spare.push_back(std::move(taking)); // its rows' room, for the thread again
            taking = std::move(ready.front());
            ready.pop_front();
            at = 0;
            lock.unlock();
            changed.notify_all();
        }
        std::swap(row, taking[at++].row); // the row before, its room, goes back with the batch
        return true;
    }

    std::string failure; // as the rows taken saw it

private:
    static constexpr std::size_t kBatches = 4, kRows = 256, kBytes = std::size_t{4} << 20;
    struct Made {
        InputRow row;
        std::vector<std::string> texts;
    };
    void make()
    {
        try {
            for (bool more = true; more;) {
                std::vector<Made> batch;
                {
                    const std::lock_guard lock(mutex);
                    if (!spare.empty()) {
                        batch = std::move(spare.back());
                        spare.pop_back();
                    }
                }
                std::size_t made = 0, bytes = 0;
                while (made < kRows && bytes < kBytes) {
                    if (made == batch.size())
                        batch.emplace_back();
                    Made& m = batch[made];
                    more = s.nextRow(m.row);
                    if (!more)
                        break;
                    ++made;
                    m.texts.swap(s.texts); // where the row's fields point
                    for (const std::string& t : m.texts)
                        bytes += t.size();
                }
                batch.resize(made);
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || ready.size() < kBatches; });
                if (stopping)
                    return;
                if (!batch.empty())
                    ready.push_back(std::move(batch));
                done = !more;
                lock.unlock();
                changed.notify_all();
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            thrown = std::current_exception(); // told by next() when the runner comes to it
            done = true;
            changed.notify_all();
        }
    }

    SheetSource::State& s;
    std::vector<Made> taking;
    std::size_t at = 0;
    std::deque<std::vector<Made>> ready;
    std::vector<std::vector<Made>> spare; // batches taken, whose room is made use of again
    bool done = false, stopping = false;
    std::exception_ptr thrown;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
};

SheetSource::SheetSource(const SheetLimits& limits) : state_(std::make_unique<State>())
{
    state_->limits = limits;
    form_.typed = true;
}

SheetSource::~SheetSource()
{
    state_->rowsAhead.reset(); // its thread ended before the rest of the reading goes
}

const std::string& SheetSource::failure() const
{
    return state_->rowsAhead ? state_->rowsAhead->failure : state_->failure;
}

const std::string& SheetSource::sheetName() const
{
    return state_->sheetName;
}

const std::string& SheetSource::notice() const
{
    return state_->notice;
}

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
#ifndef _WIN32
    // A regular file is read through one descriptor, which a second view can share.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return s.fail("não foi possível abrir a planilha: " + errorText(errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto file =
            std::make_shared<const OpenFile>(fd, static_cast<std::uint64_t>(st.st_size));
        zip_error_t error;
        zip_error_init(&error);
        s.zip = openArchive(file, error);
        const int code = zip_error_code_zip(&error);
        const int system = zip_error_code_system(&error);
        zip_error_fini(&error);
        if (!s.zip) {
            if (code == ZIP_ER_READ)
                return s.fail("não foi possível abrir a planilha: " + errorText(system));
            return s.fail(zipFailure(code));
        }
        s.secondView = [file] { return secondArchive(file); };
        return s.start(file->size, sheet);
    }
    ::close(fd);
#endif
    int error = 0;
    s.zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!s.zip) {
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ)
            return s.fail("não foi possível abrir a planilha: " + errorText(errno));
        return s.fail(zipFailure(error));
    }
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(fileSystemPath(path), ec);
    return s.start(ec ? 0 : size, sheet);
}

bool SheetSource::openBytes(std::string_view bytes, const std::string& sheet)
{
    State& s = *state_;
    zip_error_t error;
    zip_error_init(&error);
    s.zip = openArchive(bytes, error);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!s.zip)
        return s.fail(zipFailure(code));
    s.secondView = [bytes] { return secondArchive(bytes); };
    return s.start(bytes.size(), sheet);
}

// In XLSX an empty row can still be written (for its height or style): it is no row either.
bool SheetSource::State::emptyRow()
{
    return format == SheetFormat::Xlsx && cells.empty() && notesOfRow.empty() &&
           !coveredBelow(rowNumber);
}

bool SheetSource::next(InputRow& row)
{
    State& s = *state_;
    if (!s.rowsAheadTried) {
        s.rowsAheadTried = true;
        try {
            if (s.failure.empty() && !s.ended && s.sheetBytes >= s.limits.aheadFrom)
                s.rowsAhead = std::make_shared<RowsAhead>(s);
        } catch (const std::system_error&) {
            // No thread to be had: the rows are made here as they are taken.
        }
    }
    return s.rowsAhead ? s.rowsAhead->next(row) : s.nextRow(row);
}

bool SheetSource::State::nextRow(InputRow& row)
{
    State& s = *this;
    if (s.mergesScan)
        s.holdRowsUntilMerges();
    if (!s.failure.empty())
        return false;
    while (s.held.take(s.rowNumber, s.cells, s.notesOfRow)) {
        if (!s.emptyRow())
            return s.giveRow(row);
    }
    if (!s.failureAfterHeld.empty())
        return s.fail(std::exchange(s.failureAfterHeld, {}));
    if (s.ended)
        return false;
    for (;;) {
        const bool got = s.format == SheetFormat::Xlsx ? s.xlsxRow() : s.odsRow();
        if (!got) {
            s.ended = true;
            return false;
        }
        if (!s.emptyRow())
            return s.giveRow(row);
    }
}

namespace {

template <typename T> void putBytes(std::string& to, const T& value)
{
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putText(std::string& to, std::string_view text)
{
    putBytes(to, static_cast<std::uint32_t>(text.size()));
    to += text;
}

template <typename T> T takeBytes(std::string_view& from)
{
    T value;
    std::memcpy(&value, from.data(), sizeof value);
    from.remove_prefix(sizeof value);
    return value;
}

std::string_view takeText(std::string_view& from)
{
    const auto size = takeBytes<std::uint32_t>(from);
    const std::string_view text = from.substr(0, size);
    from.remove_prefix(size);
    return text;
}

} // namespace

void HeldRows::hold(std::uint32_t row, const Cells& cells, const Notes& notes)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    if (blocks_.empty() || blocks_.back().size() >= kBlock) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock + 4096);
    }
    std::string& to = blocks_.back();
    const std::size_t before = to.size();
    putBytes(to, row);
    putBytes(to, static_cast<std::uint32_t>(cells.size()));
    for (const auto& [column, value] : cells) {
        putBytes(to, column);
        putBytes(to, value.type);
        putBytes(to, value.number);
        putText(to, value.text);
    }
    putBytes(to, static_cast<std::uint32_t>(notes.size()));
    for (const auto& [column, cell] : notes) {
        putBytes(to, static_cast<std::uint64_t>(column));
        putText(to, cell);
    }
    bytes_ += to.size() - before;
}

bool HeldRows::take(std::uint32_t& row, Cells& cells, Notes& notes)
{
    while (block_ < blocks_.size() && at_ == blocks_[block_].size()) {
        std::string().swap(blocks_[block_++]); // given whole: its room goes
        at_ = 0;
    }
    if (block_ == blocks_.size())
        return false;
    std::string_view from = std::string_view(blocks_[block_]).substr(at_);
    const std::size_t before = from.size();
    row = takeBytes<std::uint32_t>(from);
    cells.resize(takeBytes<std::uint32_t>(from));
    for (auto& [column, value] : cells) {
        column = takeBytes<std::uint32_t>(from);
        value.type = takeBytes<CellType>(from);
        value.number = takeBytes<double>(from);
        value.text = takeText(from);
    }
    notes.resize(takeBytes<std::uint32_t>(from));
    for (auto& [column, cell] : notes) {
        column = static_cast<std::size_t>(takeBytes<std::uint64_t>(from));
        cell = takeText(from);
    }
    at_ += before - from.size();
    return true;
}

} // namespace talumo::batch

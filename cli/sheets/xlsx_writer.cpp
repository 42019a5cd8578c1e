// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheets/xlsx_writer.h"

#include "cli/collection/output_file.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#ifdef _WIN32
#include "cli/collection/native_file.h"

#include <io.h>
#include <mutex>
#include <random>
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace talumo::batch {

namespace {

constexpr std::size_t kWidestColumn = 60; // longer texts wrap to the eye, not the column
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// The length of UTF-8 text cut to at most `limit` characters, at a character's start.
std::size_t cutToCharacters(std::string_view text, std::size_t limit, std::size_t& characters)
{
    characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters == limit)
            return i;
        ++characters;
    }
    return text.size();
}

std::size_t shownWidth(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    // Excel's General format shows at most eleven characters of a number.
    return std::min<std::size_t>(static_cast<std::size_t>(end - text), 11);
}

// --- Text as a cell keeps it ---
//
// A cell's text is XML, and a spreadsheet reads "_xHHHH_" in it as the character U+HHHH. The
// library writes the control characters so (all but tab and line feed) and leaves the rest to
// the caller: a zero byte would end its C string, U+FFFE and U+FFFF cannot be XML at all, and a
// text that itself reads "_x0041_" would come back as "A" (LibreOffice reads "_x4_" as U+0004,
// too). Those are written as escapes as well ("_x005F_" is the underscore), so every text reads
// back as it was.

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether `text` at `i` reads "_xHHHH_", or as LibreOffice also reads it, "_xH_" to "_xHHH_".
bool escapeAt(std::string_view text, std::size_t i)
{
    if (text.substr(i, 2) != "_x")
        return false;
    std::size_t digits = 0;
    while (digits < 4 && i + 2 + digits < text.size() && isHex(text[i + 2 + digits]))
        ++digits;
    return digits > 0 && i + 2 + digits < text.size() && text[i + 2 + digits] == '_';
}

// `text` as the library is to be given it (a C string); false when it is not UTF-8, which the
// readers never hand on.
bool cellText(std::string_view text, std::string& out)
{
    out.clear();
    if (!csv::isValidUtf8(text))
        return false;
    if (text.find_first_of(std::string_view("\0_\xEF", 3)) == std::string_view::npos) {
        out.append(text); // the usual text, as it is
        return true;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            out += "_x0000_";
        } else if (c == '_' && escapeAt(text, i)) {
            out += "_x005F_";
        } else if (c == '\xEF' && text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            out += text[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

// --- The assembled workbook read back ---

// Counts a sheet's rows as its XML streams past ("<row r="N"", N rising) and keeps its last
// bytes for the closing tag; holds no more than those.
class RowCount {
public:
    void feed(std::string_view bytes)
    {
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (matched_ == 0 && !inNumber_) {
                const void* next = std::memchr(bytes.data() + i, '<', bytes.size() - i);
                if (!next)
                    break;
                i = static_cast<std::size_t>(static_cast<const char*>(next) - bytes.data()) + 1;
                matched_ = 1;
                continue;
            }
            const char c = bytes[i++];
            if (inNumber_) {
                if (c >= '0' && c <= '9' && number_ < kMostRows) {
                    number_ = number_ * 10 + static_cast<std::uint64_t>(c - '0');
                    ++digits_;
                } else {
                    endRow(c == '"');
                }
            } else if (c == kRowTag[matched_]) {
                if (++matched_ == kRowTag.size()) {
                    inNumber_ = true;
                    matched_ = 0;
                    number_ = 0;
                    digits_ = 0;
                }
            } else {
                matched_ = c == '<' ? 1 : 0;
            }
        }
        tail_.append(bytes.substr(bytes.size() - std::min(bytes.size(), kKeep)));
        if (tail_.size() > kKeep)
            tail_.erase(0, tail_.size() - kKeep);
    }
    std::uint64_t rows() const { return rows_; }
    bool ordered() const { return ordered_ && !inNumber_; }
    bool ends() const
    {
        std::string_view end(tail_);
        while (!end.empty() && (end.back() == '\n' || end.back() == '\r'))
            end.remove_suffix(1);
        return end.ends_with("</worksheet>");
    }

private:
    void endRow(bool quoted)
    {
        if (!quoted || digits_ == 0 || number_ <= last_)
            ordered_ = false;
        last_ = number_;
        ++rows_;
        inNumber_ = false;
    }

    static constexpr std::string_view kRowTag = "<row r=\"";
    static constexpr std::size_t kKeep = 32;
    static constexpr std::uint64_t kMostRows = std::uint64_t{1} << 40;
    std::string tail_;
    std::size_t matched_ = 0; // characters of kRowTag just seen
    bool inNumber_ = false;   // within a row's number
    std::uint64_t number_ = 0, last_ = 0, rows_ = 0;
    int digits_ = 0;
    bool ordered_ = true;
};

// --- The library's temporary files ---
//
// libxlsxwriter asks lxw_tmpfile() for every temporary file it uses, and a definition in the
// program takes the library's place. Ours hands out a stdio stream over an unnamed file whose
// every read, write and seek is checked; the stream's owner is the writer that is calling into
// the library at that moment (one per thread).

using Scratch = XlsxRowWriter::Scratch;

thread_local Scratch* currentScratch = nullptr;

// Makes `scratch` the owner of the temporaries made while it lives.
class ScratchScope {
public:
    explicit ScratchScope(Scratch& scratch) : saved_(currentScratch) { currentScratch = &scratch; }
    ~ScratchScope() { currentScratch = saved_; }
    ScratchScope(const ScratchScope&) = delete;
    ScratchScope& operator=(const ScratchScope&) = delete;

private:
    Scratch* saved_;
};

void note(Scratch& scratch, int error, const char* doing)
{
    if (scratch.error == 0) {
        scratch.error = error != 0 ? error : EIO;
        scratch.doing = doing;
    }
}

#ifdef _WIN32
// On Windows a temporary is a file that the system removes when it is closed or the process
// ends (FILE_FLAG_DELETE_ON_CLOSE), in the folder of --temporarios or in %TEMP%. Windows has no
// stdio stream over functions of the program's own: the library's writes into it are checked
// when the assembled workbook is read back (verify()), which a lost write fails.

std::string defaultTemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    std::wstring wide(folder, n);
    while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/'))
        wide.pop_back();
    return utf8Name(wide);
}

// Where the temporaries are, for a message.
std::string placeName(const XlsxScratch& where)
{
    return "em " + (where.folder.empty() ? defaultTemporaryFolder() : where.folder);
}

// A new file "talumo-xlsx-XXXXXX.tmp" in `folder`, its name in `name`; INVALID_HANDLE_VALUE with
// errno.
HANDLE newTemporary(const std::string& folder, DWORD access, DWORD share, DWORD flags,
                    std::string& name)
{
    static std::mt19937_64 random{std::random_device{}()};
    static std::mutex lock;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "\\talumo-xlsx-";
        {
            const std::lock_guard guard(lock);
            for (int i = 0; i < 6; ++i)
                name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
        }
        name += ".tmp";
        const HANDLE file = ::CreateFileW(wideName(name).c_str(), access, share, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | flags, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        errno = errnoOf(::GetLastError());
        if (errno != EEXIST)
            return INVALID_HANDLE_VALUE;
    }
    errno = EEXIST;
    return INVALID_HANDLE_VALUE;
}

// A temporary that goes when it is closed, open for reading and writing; -1 with errno.
int unnamedFile(const std::string& folder)
{
    std::string name;
    const HANDLE file = newTemporary(folder, GENERIC_READ | GENERIC_WRITE | DELETE,
                                     FILE_SHARE_DELETE, FILE_FLAG_DELETE_ON_CLOSE, name);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0)
        ::CloseHandle(file);
    return fd;
}

// The assembled workbook has a name while the library writes it (the library opens it by name,
// and cannot share it with a file that goes on closing): Ctrl+C removes it.
std::mutex assembledLock;
std::vector<std::wstring> assembledNames;

BOOL WINAPI removeAssembled(DWORD)
{
    const std::lock_guard guard(assembledLock);
    for (const std::wstring& name : assembledNames)
        ::DeleteFileW(name.c_str());
    return FALSE;
}

void forgetAssembled(std::string& name)
{
    if (name.empty())
        return;
    const std::wstring wide = wideName(name);
    ::DeleteFileW(wide.c_str());
    const std::lock_guard guard(assembledLock);
    std::erase(assembledNames, wide);
    name.clear();
}

#else
struct ScratchFile {
    int fd;
    Scratch* scratch;
    std::FILE* stream = nullptr;
};

ssize_t scratchRead(void* cookie, char* buffer, std::size_t size)
{
    auto* file = static_cast<ScratchFile*>(cookie);
    for (;;) {
        const ssize_t n = ::read(file->fd, buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            note(*file->scratch, errno, "ler");
            return -1;
        }
    }
}

ssize_t scratchWrite(void* cookie, const char* buffer, std::size_t size)
{
    auto* file = static_cast<ScratchFile*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(file->fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            note(*file->scratch, n < 0 ? errno : ENOSPC, "gravar");
            return 0; // stdio's sign of a failed write
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int scratchSeek(void* cookie, off64_t* offset, int whence)
{
    auto* file = static_cast<ScratchFile*>(cookie);
    const off64_t at = ::lseek64(file->fd, *offset, whence);
    if (at < 0) {
        note(*file->scratch, errno, "ler");
        return -1;
    }
    *offset = at;
    return 0;
}

int scratchClose(void* cookie)
{
    auto* file = static_cast<ScratchFile*>(cookie);
    const int result = ::close(file->fd);
    if (result != 0)
        note(*file->scratch, errno, "gravar");
    std::erase(file->scratch->open, file->stream);
    delete file;
    return result;
}

std::string defaultTemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// Where the temporaries are, for a message.
std::string placeName(const XlsxScratch& where)
{
    if (where.memory)
        return "na memória";
    return "em " + (where.folder.empty() ? defaultTemporaryFolder() : where.folder);
}

// An unnamed file in memory, or in `folder`; -1 with errno.
int unnamedFile(bool memory, const std::string& folder)
{
    if (memory)
        return ::memfd_create("talumo-xlsx", MFD_CLOEXEC);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A filesystem without unnamed files: a named one, gone from the folder at once.
    std::string name = folder + "/.talumo-xlsx-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.c_str());
    return named;
}

#endif

// Closes the temporaries the library left open once it is done with them.
void closeLeftOpen(Scratch& scratch)
{
    const std::vector<std::FILE*> left = std::move(scratch.open);
    scratch.open.clear();
    for (std::FILE* stream : left)
        std::fclose(stream);
}

} // namespace

XlsxRowWriter::XlsxRowWriter(std::uint32_t maxRows) : maxRows_(maxRows) {}

XlsxRowWriter::~XlsxRowWriter()
{
    if (workbook_) {
        // Never closed: the run failed, and the file goes with the descriptor.
        ScratchScope scope(scratch_);
        lxw_workbook_free(workbook_);
    }
    closeLeftOpen(scratch_);
    if (fd_ >= 0)
        ::close(fd_);
#ifdef _WIN32
    forgetAssembled(assembled_);
#endif
}

bool XlsxRowWriter::fail(std::string reason)
{
    if (!failed_) {
        failed_ = true;
        error_ = std::move(reason);
    }
    return false;
}

bool XlsxRowWriter::checkScratch()
{
    if (scratch_.error == 0)
        return true;
    return fail("não foi possível " + scratch_.doing + " os dados temporários da planilha XLSX " +
                placeName(scratch_.where) + ": " + errorText(scratch_.error) +
                " (veja --temporarios)");
}

bool XlsxRowWriter::check(int error)
{
    // A temporary file's failure is what made the library fail, if one did.
    if (!checkScratch() || error == LXW_NO_ERROR)
        return !failed_;
    return fail(std::string("não foi possível montar a planilha XLSX: ") +
                lxw_strerror(static_cast<lxw_error>(error)));
}

bool XlsxRowWriter::open(const XlsxScratch& scratch)
{
    scratch_.where = scratch;
#ifdef _WIN32
    if (scratch.memory)
        return fail("--temporarios memoria: no Windows os dados temporários da planilha XLSX vão "
                    "para uma pasta; dê uma pasta ou deixe a opção de fora (a pasta %TEMP%)");
    // The assembled workbook: a file of its own in the temporaries' folder, which the library
    // opens by name (its short name, which has no character outside the system's code page).
    const std::string folder = scratch.folder.empty() ? defaultTemporaryFolder() : scratch.folder;
    static std::once_flag handler;
    std::call_once(handler, [] { ::SetConsoleCtrlHandler(removeAssembled, TRUE); });
    {
        const std::lock_guard guard(assembledLock);
        const HANDLE file =
            newTemporary(folder, GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, assembled_);
        if (file != INVALID_HANDLE_VALUE) {
            assembledNames.push_back(wideName(assembled_));
            fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
            if (fd_ < 0)
                ::CloseHandle(file);
        } else {
            assembled_.clear();
        }
    }
    if (fd_ < 0)
        return fail("não foi possível criar o arquivo temporário da planilha XLSX " +
                    placeName(scratch) + ": " + errorText(errno));
    std::wstring shortName(MAX_PATH + 1, L'\0');
    const std::wstring longName = wideName(assembled_);
    const DWORD length = ::GetShortPathNameW(longName.c_str(), shortName.data(), MAX_PATH + 1);
    shortName.resize(length > 0 && length <= MAX_PATH ? length : 0);
    const std::string path = shortName.empty() ? assembled_ : utf8Name(shortName);
#else
    // The assembled workbook: in memory unless a folder was chosen; without memory files, an
    // unnamed file in the temporary folder does as well.
    const bool inMemory = scratch.memory || scratch.folder.empty();
    fd_ = unnamedFile(inMemory, scratch.folder);
    if (fd_ < 0 && inMemory && !scratch.memory)
        fd_ = unnamedFile(false, defaultTemporaryFolder());
    if (fd_ < 0)
        return fail("não foi possível criar o arquivo temporário da planilha XLSX " +
                    placeName(scratch) + ": " + errorText(errno));
    // The library opens the file by name; the descriptor's name in /proc opens the same file.
    const std::string path = "/proc/self/fd/" + std::to_string(fd_);
#endif
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    ScratchScope scope(scratch_);
    workbook_ = workbook_new_opt(path.c_str(), &options);
    if (!workbook_)
        return checkScratch() && fail("não foi possível criar a planilha XLSX");
    sheet_ = workbook_add_worksheet(workbook_, "estimativas");
    bold_ = workbook_add_format(workbook_);
    hundredths_ = workbook_add_format(workbook_);
    date_ = workbook_add_format(workbook_);
    dateTime_ = workbook_add_format(workbook_);
    if (!checkScratch())
        return false;
    if (!sheet_ || !bold_ || !hundredths_ || !date_ || !dateTime_)
        return fail("não foi possível criar a planilha XLSX");
    // The sheet's rows go to a temporary file from the first one on: if this program's files
    // are not the ones the library uses, its writes go unchecked.
    if (scratch_.files == 0)
        return fail("esta libxlsxwriter não usa os arquivos temporários do talumo-cli, e uma "
                    "falha ao gravá-los passaria em silêncio");
    format_set_bold(bold_);
    format_set_num_format(hundredths_, "0.00");
    format_set_num_format(date_, "yyyy-mm-dd");
    format_set_num_format(dateTime_, "yyyy-mm-dd hh:mm:ss");
    return true;
}

bool XlsxRowWriter::flush()
{
    return !failed_ && checkScratch();
}

void XlsxRowWriter::fit(std::size_t width)
{
    if (column_ < widths_.size())
        widths_[column_] = std::max(widths_[column_], std::min(width, kWidestColumn));
}

bool XlsxRowWriter::writable()
{
    if (failed_)
        return false;
    if (row_ >= maxRows_)
        return fail("a planilha XLSX comporta até " + std::to_string(maxRows_) +
                    " linhas com o cabeçalho, e a entrada tem mais; grave a saída em CSV");
    return true;
}

bool XlsxRowWriter::write(lxw_worksheet* sheet, std::uint32_t row, std::uint16_t column,
                          std::string_view text, lxw_format* format)
{
    if (!cellText(text, cellText_))
        return fail("a linha " + std::to_string(row + 1) +
                    " da planilha XLSX tem um texto que não é UTF-8");
    const int error = worksheet_write_string(sheet, row, column, cellText_.c_str(), format);
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        return fail("a linha " + std::to_string(row + 1) +
                    " da planilha XLSX tem um texto que, com os caracteres escritos como "
                    "_xHHHH_, passa dos " +
                    std::to_string(kXlsxMaxText) + " caracteres de uma célula");
    if (!check(error))
        return false;
    if (sheet == sheet_)
        noteCell();
    return true;
}

void XlsxRowWriter::header(const std::vector<std::string_view>& names, const OutputForm&)
{
    if (!writable())
        return;
    if (names.size() > kXlsxMaxColumns) {
        fail("a planilha XLSX comporta até " + std::to_string(kXlsxMaxColumns) +
             " colunas, e a saída teria " + std::to_string(names.size()));
        return;
    }
    columns_ = names.size();
    widths_.assign(columns_, 0);
    for (const std::string_view name : names) {
        std::size_t characters = 0;
        if (!write(sheet_, row_, column_,
                   name.substr(0, cutToCharacters(name, kXlsxMaxText, characters)), bold_))
            return;
        fit(characters + 2); // bold letters are wider
        ++column_;
    }
    endRow();
    worksheet_freeze_panes(sheet_, 1, 0);
}

void XlsxRowWriter::number(double value, lxw_format* format)
{
    if (!writable())
        return;
    if (value == 0.0)
        value = 0.0; // no negative zero
    if (check(worksheet_write_number(sheet_, row_, column_, value, format))) {
        noteCell();
        fit(format == hundredths_ ? 6 : shownWidth(value));
    }
    ++column_;
}

void XlsxRowWriter::text(std::string_view text)
{
    if (!writable())
        return;
    if (!text.empty()) {
        std::size_t characters = 0;
        if (write(sheet_, row_, column_,
                  text.substr(0, cutToCharacters(text, kXlsxMaxText, characters)), nullptr))
            fit(characters);
    }
    ++column_;
}

void XlsxRowWriter::copy(std::string_view text, const Cell& cell)
{
    switch (cell.type) {
    case CellType::Text:
        XlsxRowWriter::text(text);
        return;
    case CellType::Number:
        number(cell.number, nullptr);
        return;
    case CellType::Date: {
        const bool timeOfDay = cell.number != std::floor(cell.number);
        number(cell.number, timeOfDay ? dateTime_ : date_);
        fit(timeOfDay ? 19 : 10);
        return;
    }
    case CellType::Boolean:
        if (writable() &&
            check(worksheet_write_boolean(sheet_, row_, column_, cell.number != 0.0, nullptr))) {
            noteCell();
            fit(10);
        }
        ++column_;
        return;
    }
}

void XlsxRowWriter::noteCell()
{
    if (sheetRows_ == 0 || lastRow_ != row_) {
        ++sheetRows_;
        lastRow_ = row_;
    }
}

void XlsxRowWriter::endRow()
{
    // A full disk stops the run at the row it happened, not at the end.
    if (!writable() || !checkScratch())
        return;
    column_ = 0;
    ++row_;
}

void XlsxRowWriter::addValidation(const ValidationTally& tally)
{
    if (failed_)
        return;
    lxw_worksheet* sheet = nullptr;
    {
        ScratchScope scope(scratch_);
        sheet = workbook_add_worksheet(workbook_, "validação");
    }
    lxw_format* percent = workbook_add_format(workbook_);
    if (!checkScratch())
        return;
    if (!sheet || !percent) {
        fail("não foi possível criar a planilha XLSX");
        return;
    }
    format_set_num_format(percent, "0.00%");
    lxw_row_t row = 0;
    const auto put = [&](lxw_col_t column, std::string_view text, lxw_format* format = nullptr) {
        write(sheet, row, column, text, format);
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
    for (int method = 0; method < kMethodCount; ++method) {
        const MethodFigures f = figures(tally, method);
        const auto& c = tally.counts[static_cast<std::size_t>(method)];
        put(0, methodTitle(method), bold_);
        ++row;
        put(0, kSexByVerdictLabel, bold_);
        put(1, "F", bold_);
        put(2, "M", bold_);
        put(3, "I", bold_);
        put(4, "acerto", bold_);
        ++row;
        const std::array<std::optional<double>, 2> accuracies{f.femaleAccuracy, f.maleAccuracy};
        for (std::size_t s = 0; s < 2; ++s) {
            put(0, kKnownSexLabels[s]);
            for (std::size_t v = 0; v < 3; ++v)
                count(static_cast<lxw_col_t>(1 + v), c[s][v]);
            share(4, accuracies[s]);
            ++row;
        }
        put(0, kOverallAccuracyLabel);
        share(4, f.overallAccuracy);
        ++row;
        put(0, kUndeterminedLabel);
        share(4, f.undeterminedShare);
        ++row;
        put(0, kAccuracyWhenDeterminedLabel);
        share(4, f.accuracyWhenDetermined);
        row += 2;
    }
    put(0, kUndeterminedNote);
    check(worksheet_set_column(sheet, 0, 0, 32, nullptr));
    check(worksheet_set_column(sheet, 1, 4, 10, nullptr));
}

bool XlsxRowWriter::finish(OutputFile& out)
{
    if (failed_)
        return false;
    for (std::size_t c = 0; c < widths_.size(); ++c) {
        const double width = static_cast<double>(std::max<std::size_t>(widths_[c], 4)) + 1.0;
        if (!check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(c),
                                        static_cast<lxw_col_t>(c), width, nullptr)))
            return false;
    }
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    int closed = LXW_NO_ERROR;
    {
        ScratchScope scope(scratch_);
        errno = 0;
        closed = workbook_close(workbook);
    }
    const int error = errno;
    closeLeftOpen(scratch_);
    if (closed != LXW_NO_ERROR && scratch_.error == 0 &&
        (error == ENOSPC || error == EFBIG || error == EIO || error == ENOMEM
#ifdef EDQUOT
         || error == EDQUOT
#endif
         )) {
        // The zip library's own write into the assembled workbook failed.
        const XlsxScratch& w = scratch_.where;
        return fail("não foi possível montar a planilha XLSX " +
                    (w.memory || w.folder.empty() ? std::string("na memória") : "em " + w.folder) +
                    ": " + errorText(error));
    }
    if (!check(closed) || !verify())
        return false;
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        return fail("não foi possível ler a planilha XLSX montada: " + errorText(errno));
    std::vector<char> chunk(kCopyChunk);
    for (;;) {
        const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("não foi possível ler a planilha XLSX montada: " + errorText(errno));
        if (n == 0)
            return true;
        if (!out.write(std::string_view(chunk.data(), static_cast<std::size_t>(n))))
            return fail(out.error());
    }
}

// Reads the assembled workbook back: every part inflates with its CRC intact, and the first
// sheet holds the rows written, in order, up to its closing tag. What a failed write of the
// library's cost would show.
bool XlsxRowWriter::verify()
{
    const auto broken = [this](const std::string& why) {
        return fail("a planilha XLSX montada está incompleta (" + why +
                    "); nada foi gravado no destino");
    };
    const int copy = ::dup(fd_);
    if (copy < 0)
        return fail("não foi possível ler a planilha XLSX montada: " + errorText(errno));
    int error = 0;
    std::unique_ptr<zip_t, void (*)(zip_t*)> zip(
        zip_fdopen(copy, ZIP_RDONLY | ZIP_CHECKCONS, &error), &zip_discard);
    if (!zip) {
        ::close(copy);
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        return broken(why);
    }
    std::vector<char> chunk(kCopyChunk);
    bool sheetSeen = false;
    const zip_int64_t parts = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < parts; ++i) {
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> part(
            zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
        if (!name || !part)
            return broken(zip_strerror(zip.get()));
        const bool rows = std::strcmp(name, "xl/worksheets/sheet1.xml") == 0;
        RowCount count;
        for (;;) {
            const zip_int64_t n = zip_fread(part.get(), chunk.data(), chunk.size());
            if (n < 0)
                return broken(std::string(name) + ": " + zip_file_strerror(part.get()));
            if (n == 0)
                break;
            if (rows)
                count.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        }
        sheetSeen = sheetSeen || rows;
        if (rows && !count.ends())
            return broken("a folha não termina como devia");
        if (rows && (!count.ordered() || count.rows() != sheetRows_))
            return broken("a folha tem " + std::to_string(count.rows()) +
                          " linhas, e foram escritas " + std::to_string(sheetRows_));
    }
    return sheetSeen || broken("falta a folha");
}

} // namespace talumo::batch

// The library's temporary files, as above.
extern "C" FILE* lxw_tmpfile(char*)
{
    using namespace talumo::batch;
    Scratch* scratch = currentScratch;
    if (!scratch)
        return std::tmpfile(); // another user of the library in this process
    ++scratch->files;
    const XlsxScratch& where = scratch->where;
#ifdef _WIN32
    const int fd = unnamedFile(where.folder.empty() ? defaultTemporaryFolder() : where.folder);
    if (fd < 0) {
        note(*scratch, errno, "criar");
        return nullptr;
    }
    FILE* stream = ::_fdopen(fd, "w+b");
    if (!stream) {
        note(*scratch, errno, "criar");
        ::close(fd);
    }
    return stream;
#else
    const int fd =
        unnamedFile(where.memory, where.folder.empty() ? defaultTemporaryFolder() : where.folder);
    if (fd < 0) {
        note(*scratch, errno, "criar");
        return nullptr;
    }
    cookie_io_functions_t io{scratchRead, scratchWrite, scratchSeek, scratchClose};
    auto* file = new ScratchFile{fd, scratch};
    FILE* stream = ::fopencookie(file, "w+", io);
    if (!stream) {
        note(*scratch, errno, "criar");
        ::close(fd);
        delete file;
        return nullptr;
    }
    file->stream = stream;
    scratch->open.push_back(stream);
    return stream;
#endif
}

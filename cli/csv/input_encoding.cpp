// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/csv/input_encoding.h"

#include "cli/csv/csv_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace talumo::batch {

namespace {

// Reads of the input start small and double while they fill the buffer, up to the large size.
constexpr std::size_t kFirstReadChunk = std::size_t{1} << 12;
constexpr std::size_t kReadChunk = std::size_t{1} << 18;
// Enough of the start of a file to tell UTF-16 without a byte order mark by its zero bytes.
constexpr std::size_t kSniff = 512;
constexpr char kUnreadable = '\xFF';

// Windows-1252's bytes 0x80 to 0x9F, where it differs from Latin-1; 0 for the five bytes the code
// page leaves undefined.
constexpr std::array<char16_t, 32> kWindows1252From80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char* putUtf8(char* out, char32_t c)
{
    const auto byte = [](char32_t bits) {
        return static_cast<char>(static_cast<unsigned char>(bits));
    };
    if (c < 0x80) {
        *out++ = byte(c);
    } else if (c < 0x800) {
        *out++ = byte(0xC0 | (c >> 6));
        *out++ = byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = byte(0xE0 | (c >> 12));
        *out++ = byte(0x80 | ((c >> 6) & 0x3F));
        *out++ = byte(0x80 | (c & 0x3F));
    } else {
        *out++ = byte(0xF0 | (c >> 18));
        *out++ = byte(0x80 | ((c >> 12) & 0x3F));
        *out++ = byte(0x80 | ((c >> 6) & 0x3F));
        *out++ = byte(0x80 | (c & 0x3F));
    }
    return out;
}

// Windows-1252 to UTF-8; a byte that the code page leaves undefined comes through unreadable.
char* fromWindows1252(const char* in, std::size_t n, char* out)
{
    for (const char* const end = in + n; in != end; ++in) {
        const auto byte = static_cast<unsigned char>(*in);
        if (byte < 0x80) {
            *out++ = *in;
        } else if (byte >= 0xA0) {
            out = putUtf8(out, byte);
        } else if (const char16_t c = kWindows1252From80[byte - 0x80]; c != 0) {
            out = putUtf8(out, c);
        } else {
            *out++ = kUnreadable;
        }
    }
    return out;
}

// UTF-16 or UTF-32 (units of `unit` bytes) to UTF-8, unit by unit. A unit that is no character
// (a surrogate without its pair, a number past U+10FFFF) comes through unreadable. Bytes at the
// end that are only part of a character wait for the rest, unless `atEnd`: then they come
// through as one unreadable byte. Returns how many bytes were read.
template <std::size_t unit, bool little>
std::size_t fromUtf16Or32(const char* in, std::size_t n, bool atEnd, char*& out)
{
    const auto at = [in](std::size_t i) {
        char32_t value = 0;
        for (std::size_t k = 0; k < unit; ++k)
            value = value << 8 | static_cast<unsigned char>(in[i + (little ? unit - 1 - k : k)]);
        return value;
    };
    // ASCII, most of a collection, eight bytes at a time: each unit a byte below 0x80 (at `low`)
    // and zero bytes.
    constexpr std::size_t low = little ? 0 : unit - 1;
    constexpr auto notAscii = [] {
        std::array<unsigned char, 8> mask{};
        for (std::size_t k = 0; k < 8; ++k)
            mask[k] = k % unit == low ? 0x80 : 0xFF;
        return std::bit_cast<std::uint64_t>(mask);
    }();
    std::size_t i = 0;
    while (i + unit <= n) {
        if (std::uint64_t word; i + 8 <= n) {
            std::memcpy(&word, in + i, 8);
            if (!(word & notAscii)) {
                for (std::size_t k = low; k < 8; k += unit)
                    *out++ = in[i + k];
                i += 8;
                continue;
            }
        }
        char32_t c = at(i);
        std::size_t length = unit;
        if (unit == 2 && c >= 0xD800 && c < 0xDC00) {
            if (i + 4 > n)
                break;
            const char32_t next = at(i + 2);
            if (next >= 0xDC00 && next < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                length = 4;
            }
        }
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            *out++ = kUnreadable;
        else
            out = putUtf8(out, c);
        i += length;
    }
    if (i < n && atEnd) {
        *out++ = kUnreadable;
        i = n;
    }
    return i;
}

// UTF-32 text of Latin letters has three zero bytes in every four, at the same places.
Encoding utf32ByZeros(std::string_view start)
{
    const std::size_t units = std::min(start.size(), kSniff) / 4;
    if (units < 2)
        return Encoding::Undecided;
    std::size_t little = 0, big = 0;
    for (std::size_t i = 0; i < 4 * units; i += 4) {
        const bool inner = start[i + 1] == '\0' && start[i + 2] == '\0';
        little += inner && start[i] != '\0' && start[i + 3] == '\0';
        big += inner && start[i] == '\0' && start[i + 3] != '\0';
    }
    if (little * 2 >= units && big == 0)
        return Encoding::Utf32LE;
    if (big * 2 >= units && little == 0)
        return Encoding::Utf32BE;
    return Encoding::Undecided;
}

Encoding utf16ByZeros(std::string_view start)
{
    const std::size_t pairs = std::min(start.size(), kSniff) / 2;
    if (pairs < 2)
        return Encoding::Undecided;
    std::size_t zeroFirst = 0, zeroSecond = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        zeroFirst += start[2 * i] == '\0';
        zeroSecond += start[2 * i + 1] == '\0';
    }
    // Text of a CSV file has no zero bytes, UTF-16 text of Latin letters has one in every unit.
    if (zeroSecond * 2 >= pairs && zeroFirst == 0)
        return Encoding::Utf16LE;
    if (zeroFirst * 2 >= pairs && zeroSecond == 0)
        return Encoding::Utf16BE;
    return Encoding::Undecided;
}

// Text without zero bytes, nearly every file, is neither UTF-16 nor UTF-32: one look at the start
// tells.
Encoding byZeros(std::string_view start)
{
    if (start.substr(0, kSniff).find('\0') == std::string_view::npos)
        return Encoding::Undecided;
    const Encoding utf32 = utf32ByZeros(start);
    return utf32 != Encoding::Undecided ? utf32 : utf16ByZeros(start);
}

// From the first byte that is not ASCII: UTF-8 unless most sequences there are ill-formed.
// A sequence cut by the end of `bytes` counts only when no more bytes will come.
Encoding utf8OrWindows1252(std::string_view bytes, bool atEnd)
{
    std::size_t valid = 0, invalid = 0;
    while (!bytes.empty()) {
        if (static_cast<unsigned char>(bytes.front()) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        const long n = csv::utf8SequenceAt(bytes);
        const auto length = static_cast<std::size_t>(n < 0 ? -n : n);
        if (n < 0 && length == bytes.size() && !atEnd && bytes.size() < 4)
            break;
        (n > 0 ? valid : invalid) += 1;
        bytes.remove_prefix(length);
    }
    return invalid > valid ? Encoding::Windows1252 : Encoding::Utf8;
}

// How many bytes at the start are ASCII, eight at a time.
std::size_t asciiPrefix(const char* bytes, std::size_t n)
{
    std::size_t i = 0;
    for (std::uint64_t word; i + 8 <= n; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < n && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

std::string_view encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Undecided:
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf16LE:
        return "UTF-16LE";
    case Encoding::Utf16BE:
        return "UTF-16BE";
    case Encoding::Utf32LE:
        return "UTF-32LE";
    case Encoding::Utf32BE:
        return "UTF-32BE";
    case Encoding::Windows1252:
        return "WINDOWS-1252";
    }
    return "UTF-8";
}

DecodingSource::DecodingSource(Source& in, Notice notice) : in_(in), notice_(std::move(notice)) {}

bool DecodingSource::fill()
{
    if (rawStart_ > 0) {
        raw_.erase(0, rawStart_);
        rawStart_ = 0;
    }
    if (piece_.empty())
        piece_.resize(kFirstReadChunk);
    else if (piece_.size() < kReadChunk && lastFill_ == piece_.size())
        piece_.resize(2 * piece_.size());
    const long n = in_.read(piece_.data(), piece_.size());
    if (n < 0)
        return false;
    lastFill_ = static_cast<std::size_t>(n);
    raw_.append(piece_.data(), static_cast<std::size_t>(n));
    ended_ = n == 0;
    return true;
}

// The first kSniff bytes, or all when there are fewer, read straight into raw_: an input that
// comes in small pieces (a pipe, the tests) costs a read for each, not a pass through fill().
bool DecodingSource::sniff()
{
    std::string& raw = raw_;
    Source& in = in_;
    raw.resize(kSniff);
    std::size_t have = 0;
    long n = 1;
    while (have < kSniff && n > 0) {
        n = in.read(raw.data() + have, kSniff - have);
        have += static_cast<std::size_t>(std::max(n, 0L));
    }
    raw.resize(have);
    ended_ = n == 0;
    return n >= 0;
}

void DecodingSource::decide(Encoding encoding)
{
    encoding_ = encoding;
    if (encoding_ == Encoding::Utf8 || encoding_ == Encoding::Undecided)
        return;
    if (encoding_ == Encoding::Windows1252) {
        notice_("aviso: o arquivo não está em UTF-8; foi lido como Windows-1252 (o \"texto\" de "
                "planilhas em português) e a saída é gravada em UTF-8");
    } else {
        notice_("aviso: o arquivo está em " + std::string(encodingName(encoding_)) +
                "; foi lido como tal e a saída é gravada em UTF-8");
    }
}

// Line endings as csv::Reader counts them: LF, CRLF (one) and a lone CR.
void DecodingSource::countLines(const char* bytes, std::size_t n)
{
    const char* end = bytes + n;
    if (!afterCarriageReturn_ && std::find(bytes, end, '\r') == end) {
        line_ += static_cast<std::uint64_t>(std::count(bytes, end, '\n'));
        return;
    }
    for (; bytes != end; ++bytes) {
        if (*bytes == '\n' && afterCarriageReturn_) {
            afterCarriageReturn_ = false; // the CR counted it
            continue;
        }
        afterCarriageReturn_ = *bytes == '\r';
        line_ += *bytes == '\n' || *bytes == '\r';
    }
}

void DecodingSource::keptAsUtf8()
{
    if (utf8Lines_.empty() || utf8Lines_.back() != line_)
        utf8Lines_.push_back(line_);
}

void DecodingSource::convert(bool atEnd)
{
    const char* in = raw_.data() + rawStart_;
    std::size_t inLeft = raw_.size() - rawStart_;
    // A UTF-16 unit or a Windows-1252 byte is at most three bytes of UTF-8; a pair or a UTF-32
    // unit, four; a UTF-8 sequence kept, its own length.
    decoded_.resize(3 * inLeft + 8);
    decodedStart_ = 0;
    char* out = decoded_.data();
    if (encoding_ != Encoding::Windows1252) {
        const auto decode = encoding_ == Encoding::Utf16LE   ? fromUtf16Or32<2, true>
                            : encoding_ == Encoding::Utf16BE ? fromUtf16Or32<2, false>
                            : encoding_ == Encoding::Utf32LE ? fromUtf16Or32<4, true>
                                                             : fromUtf16Or32<4, false>;
        rawStart_ += decode(in, inLeft, atEnd, out);
        decoded_.resize(static_cast<std::size_t>(out - decoded_.data()));
        return;
    }
    while (inLeft > 0) {
        // Windows-1252 is converted up to the next UTF-8 sequence, which is kept as it is.
        std::size_t plain = 0;
        std::size_t sequence = 0;
        bool wait = false;
        for (; plain < inLeft; ++plain) {
            if (static_cast<unsigned char>(in[plain]) < 0xC2)
                continue;
            const long n = csv::utf8SequenceAt(std::string_view(in + plain, inLeft - plain));
            if (n > 1) {
                sequence = static_cast<std::size_t>(n);
                break;
            }
            if (static_cast<std::size_t>(-n) == inLeft - plain && !atEnd && -n < 4) {
                wait = true; // a sequence cut by the end of what was read
                break;
            }
        }
        countLines(in, plain);
        out = fromWindows1252(in, plain, out);
        in += plain;
        inLeft -= plain;
        if (wait || sequence == 0)
            break;
        keptAsUtf8();
        std::memcpy(out, in, sequence);
        out += sequence;
        in += sequence;
        inLeft -= sequence;
    }
    decoded_.resize(static_cast<std::size_t>(out - decoded_.data()));
    rawStart_ = raw_.size() - inLeft;
}

long DecodingSource::read(char* buffer, std::size_t size)
{
    const auto give = [&](const std::string& from, std::size_t& at, std::size_t n) {
        n = std::min(size, n);
        std::memcpy(buffer, from.data() + at, n);
        at += n;
        return static_cast<long>(n);
    };
    if (!started_) {
        // UTF-16 shows at the very start, by its byte order mark or its zero bytes.
        if (!sniff())
            return -1;
        started_ = true;
        // A UTF-32LE mark starts as a UTF-16LE one does.
        if (raw_.starts_with(std::string_view("\xFF\xFE\0\0", 4)))
            decide(Encoding::Utf32LE);
        else if (raw_.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
            decide(Encoding::Utf32BE);
        else if (raw_.starts_with("\xFF\xFE"))
            decide(Encoding::Utf16LE);
        else if (raw_.starts_with("\xFE\xFF"))
            decide(Encoding::Utf16BE);
        else
            decide(byZeros(raw_));
    }
    for (;;) {
        if (decodedStart_ < decoded_.size())
            return give(decoded_, decodedStart_, decoded_.size() - decodedStart_);
        const std::string_view pending = std::string_view(raw_).substr(rawStart_);
        const bool asItIs = encoding_ == Encoding::Undecided || encoding_ == Encoding::Utf8;
        if (asItIs && pending.empty() && !ended_) {
            // Nothing held: the bytes go straight into the caller's buffer, and only those from
            // a byte that is not ASCII on are held, while the encoding is undecided.
            const long n = in_.read(buffer, size);
            if (n < 0)
                return -1;
            ended_ = n == 0;
            const auto got = static_cast<std::size_t>(n);
            const std::size_t ascii = encoding_ == Encoding::Utf8 ? got : asciiPrefix(buffer, got);
            if (encoding_ == Encoding::Undecided)
                countLines(buffer, ascii); // Windows-1252 may yet need the lines
            if (ascii == got)
                return n;
            raw_.assign(buffer + ascii, got - ascii);
            rawStart_ = 0;
            if (ascii > 0)
                return static_cast<long>(ascii);
            continue;
        }
        if (encoding_ == Encoding::Undecided && !pending.empty()) {
            // ASCII reads the same in both encodings left; the choice waits for the first byte
            // that is not ASCII, and looks at as much after it as one read brings.
            const std::size_t ascii = asciiPrefix(pending.data(), pending.size());
            if (ascii > 0) {
                const long n = give(raw_, rawStart_, ascii);
                countLines(pending.data(), static_cast<std::size_t>(n));
                return n;
            }
            if (ended_ || pending.size() >= kReadChunk) {
                decide(utf8OrWindows1252(pending, ended_));
                continue;
            }
        } else if (encoding_ == Encoding::Utf8 && !pending.empty()) {
            return give(raw_, rawStart_, pending.size());
        } else if (!pending.empty() && encoding_ != Encoding::Undecided) {
            convert(ended_);
            if (decodedStart_ < decoded_.size())
                continue;
        }
        if (ended_)
            return 0;
        if (!fill())
            return -1;
    }
}

} // namespace talumo::batch

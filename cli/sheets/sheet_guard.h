// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The guard every part of a spreadsheet is read through, whatever the format: the zip container
// indexed once (a part twice is refused), each part inflated within SheetLimits as it is read,
// and its XML stepped with the document type declarations, the nesting and the failures
// refused; the cells that copy another's value counted against their limits.

#include "cli/sheets/sheet_reader.h"

#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace talumo::batch {

// What may be inflated from all parts: the bound of the ratio, and what the rows and cells read
// so far have earned (see SheetLimits).
struct Inflation {
    std::uint64_t done = 0;    // bytes inflated
    std::uint64_t byRatio = 0; // the file's size times the ratio, at least the floor
    std::uint64_t earned = 0;  // the floor and the rows' and cells' due
};

// One part of the container, inflated as it is read, within what the inflation allows and with
// no text or tag longer than `maxGap` bytes.
class ZipPart final : public QIODevice {
public:
    ZipPart(zip_file_t* file, Inflation& inflation, std::size_t maxGap)
        : file_(file), inflation_(inflation), maxGap_(maxGap)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered); // the XML reader has its own buffer
    }
    ~ZipPart() override { zip_fclose(file_); }
    ZipPart(const ZipPart&) = delete;
    ZipPart& operator=(const ZipPart&) = delete;
    bool isSequential() const override { return true; }
    bool overBudget = false; // past the ratio
    bool unearned = false;   // past what the rows and cells read have earned
    bool damaged = false;
    bool overlong = false;
    mutable int depth = 0; // elements open, counted by the reader's steps

protected:
    qint64 readData(char* data, qint64 size) override
    {
        if (overBudget || unearned || damaged || overlong)
            return -1;
        const zip_int64_t n = zip_fread(file_, data, static_cast<zip_uint64_t>(size));
        if (n < 0) {
            damaged = true;
            return -1;
        }
        const std::uint64_t done = inflation_.done + static_cast<std::uint64_t>(n);
        overBudget = done > inflation_.byRatio;
        unearned = done > inflation_.earned;
        if (overBudget || unearned)
            return -1;
        inflation_.done = done;
        const std::string_view piece(data, static_cast<std::size_t>(n));
        const std::size_t first = piece.find('<');
        if (first == std::string_view::npos) {
            gap_ += piece.size();
        } else {
            // Within one piece the gaps are shorter than the piece, which is the reader's block.
            if (gap_ + first > maxGap_) {
                overlong = true;
                return -1;
            }
            gap_ = piece.size() - piece.rfind('<') - 1;
        }
        if (gap_ > maxGap_) {
            overlong = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_;
    Inflation& inflation_;
    std::size_t maxGap_;
    std::size_t gap_ = 0; // bytes since the last '<'
};

struct SheetGuard {
    SheetLimits limits;
    zip_t* zip = nullptr;
    std::map<std::string, zip_uint64_t> parts; // the container's entries, by partKey()
    Inflation inflation;
    std::string failure;
    std::uint64_t copiedCells = 0; // cells given another cell's value, and their text
    std::uint64_t copiedBytes = 0;

    SheetGuard() = default;
    SheetGuard(const SheetGuard&) = delete;
    SheetGuard& operator=(const SheetGuard&) = delete;
    ~SheetGuard()
    {
        if (zip)
            zip_discard(zip);
    }

    bool fail(std::string reason)
    {
        if (failure.empty())
            failure = std::move(reason);
        return false;
    }

    bool indexParts();
    zip_int64_t locate(const std::string& name) const;
    std::unique_ptr<ZipPart> openPart(const std::string& name, bool required);
    bool step(QXmlStreamReader& reader, const ZipPart& from, const std::string& name);
    bool stepFailed(const ZipPart& from, const std::string& name);
    void skip(QXmlStreamReader& reader, const ZipPart& from, const std::string& name);
    bool readPart(const std::string& name, bool required,
                  const std::function<void(QXmlStreamReader&)>& onStart);
    QString elementText(QXmlStreamReader& reader, const ZipPart& from, const std::string& name);
    void earn(std::uint64_t cells, std::uint64_t bytes);
    bool copied(std::uint64_t cells, std::uint64_t bytes);
};

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A batch run on bytes in memory: the input given in pieces of a chosen size, the output kept
// (up to a limit, past which writes fail as on a full disk), and every diagnostic line.

#pragma once

#include "cli/collection/batch.h"
#include "cli/collection/parallel_run.h"
#include "cli/collection/runner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace talumo::tests {

class BytesSource final : public batch::Source {
public:
    BytesSource(QByteArray bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
    long read(char* buffer, std::size_t size) override
    {
        const std::size_t n =
            std::min({size, piece_, static_cast<std::size_t>(bytes_.size()) - at_});
        std::memcpy(buffer, bytes_.constData() + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }

private:
    QByteArray bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// Takes the bytes up to `limit` (none when negative), then fails.
class BytesSink final : public batch::Sink {
public:
    explicit BytesSink(qsizetype limit = -1) : limit_(limit) {}
    QByteArray bytes;
    bool write(std::string_view b) override
    {
        auto n = static_cast<qsizetype>(b.size());
        const bool fits = limit_ < 0 || bytes.size() + n <= limit_;
        if (!fits)
            n = limit_ - bytes.size();
        bytes.append(b.data(), n);
        return fits;
    }

private:
    qsizetype limit_;
};

struct Run {
    batch::Result result;
    QByteArray output;
    QStringList diagnostics;
};

// In parts when the options ask for more than one thread, as the program does.
inline Run runInMemory(const QByteArray& input, const batch::Options& options, std::size_t piece,
                       qsizetype outputLimit = -1)
{
    BytesSource source(input, piece);
    BytesSink sink(outputLimit);
    Run run;
    const batch::Diagnostics tell = [&](std::string_view line) {
        run.diagnostics << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    };
    run.result = options.threads > 1 ? batch::runInParts(source, &sink, options, tell)
                                     : batch::run(source, &sink, options, tell);
    run.output = sink.bytes;
    return run;
}

} // namespace talumo::tests

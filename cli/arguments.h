// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line of talumo-cli, read into what it asks for. Every rule about which options
// go together lives here; what is refused comes back as one line saying why.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace talumo::batch {

struct Request {
    enum class Mode { Help, Version, Constants, OneSkull, Collection };
    Mode mode = Mode::OneSkull;
    bool json = false;
    QStringList values; // the four measurements of one skull
    // The paths (report, observationsFile, input, output) are bytes: see pathBytes().
    QString report; // the PDF of one skull, when asked for
    QString caseId, examiner;
    // The rest of the report's record; an empty one is a line to fill in by hand. At most one
    // of the observations and their file is given.
    QString institution, registration, measuredBy, instrument, place;
    QDate examined;
    QString observations, observationsFile;
    // The laboratory's file and the case's file of report fields (cli/case_file.h); the options
    // above and below override them.
    QString labFile, caseFile;
    // The other report fields given as options, by their names in a case file ("autoridade",
    // "validacao", ...), as given.
    QList<std::pair<QString, QString>> reportFields;
    // Signing the report: the certificate's nickname, the NSS database (empty: the default)
    // and the file descriptor the PIN is read from (-1: asked on the terminal).
    QString signNick, nssDatabase;
    int pinDescriptor = -1;
    QString input;  // the collection ("-" is standard input): CSV, XLSX or ODS
    QString sheet;  // the spreadsheet's sheet to read; empty: the first
    QString output; // the estimated collection; empty or "-" is standard output
    bool validate = false;
    char outputDelimiter = 0;   // 0: the input's
    char outputDecimalMark = 0; // 0: the one that goes with the output's delimiter
    enum class Format { Csv, Xlsx };
    Format outputFormat = Format::Csv; // chosen by the option, else by the output's extension
    unsigned threads = 0;              // that estimate a CSV collection; 0: one per core
    // Where an XLSX output's temporary data goes: memory, a folder, or (neither) the default.
    bool scratchInMemory = false;
    QString scratchFolder;

    bool wantsOutputFile() const { return !output.isEmpty() && output != QLatin1String("-"); }
};

inline constexpr unsigned kMostThreads = 1024;

struct Parsed {
    std::optional<Request> request;
    QString refusal; // with no request: why, in Portuguese
};

// `arguments` as the program got them, bytes (the program's name first). Every text must be
// UTF-8; a path may be any bytes.
Parsed parseArguments(const QList<QByteArray>& arguments);

// File names are bytes, and a name that is not UTF-8 still names its file: a path holds each
// byte that is not part of UTF-8 as one lone surrogate, U+DC80 to U+DCFF (no UTF-8 text gives
// one). The bytes of the path, to open it:
QByteArray pathBytes(const QString& path);
// The path for a message, each byte that is not UTF-8 written \xNN.
QString shownPath(const QString& path);

// A day as ISO 8601 (2026-03-14) or as written in Brazil (14/03/2026); null if neither.
QDate dateNamed(const QString& text);

} // namespace talumo::batch

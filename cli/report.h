// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/single.h"
#include "estimation/estimate.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace talumo::batch {

// One method's figures in a validation the laboratory ran (talumo-cli --validar --json) on a
// collection of known sex.
struct MethodTally {
    QString title;
    qint64 cases = 0;        // skulls of known sex
    qint64 right = 0;        // verdicts that name the known sex
    qint64 undetermined = 0; // I verdicts
};

struct LabValidation {
    qint64 cases = 0;
    QDate run;      // when it was run, as the laboratory says; null when not given
    QString digest; // SHA-256 of the validation file, hexadecimal
    QList<MethodTally> methods;
};

struct Question {
    QString question, answer; // an empty answer is a line to fill in by hand
};

// What the report answers and who asked, who examined, where and with what, as the command line
// and the case files gave it (cli/case_file.h); an empty text is printed as a line to fill in by
// hand.
struct ReportInfo {
    QString caseId;
    QString reportNumber; // given, or made from the case and `when`
    QString institution;
    QString address;       // the laboratory's
    QString requester;     // the requesting authority
    QString requestNumber; // its request or document number
    QString evidenceId;    // the skull's evidence identifier
    QDate received;        // the day the skull was received
    QString reviewer;      // the technical reviewer
    QList<Question> questions;
    QString conclusion; // in the examiner's words
    // A band of P, [first, second], within which the report says that the logistic result does
    // not decide; the verdict is the one computed all the same.
    std::optional<std::pair<double, double>> undecided;
    std::optional<LabValidation> validation;
    QString examiner;
    QString registration; // the examiner's professional registration
    QString measuredBy;
    QString instrument;
    QString place;
    QDate examined; // the day of the examination; null when not given
    QString observations;
    QDateTime when; // when the report was made (reportPdf reads the clock itself)
    char decimalMark = '.';
};

// The longest observations text the report takes, in characters (about a page).
inline constexpr qsizetype kObservationsLimit = 5000;
// The longest conclusion, question or answer, in characters.
inline constexpr qsizetype kLongTextLimit = 2000;
// The most questions a report takes.
inline constexpr qsizetype kQuestionLimit = 30;
// At most this many blank lines in a row are kept in a text of several lines.
inline constexpr int kBlankLinesKept = 1;
// The longest text of the other fields, in characters (about three lines of the page).
inline constexpr qsizetype kFieldLimit = 300;

// The observations as the report prints them, or why they cannot be printed.
struct Observations {
    QString text;
    QString problem; // Portuguese, for a message; empty when `text` is good
};

// Line endings made "\n", tabs and other control characters made spaces, trailing blanks
// removed, runs of blank lines cut to kBlankLinesKept; longer than `limit` is a problem.
Observations linesFromText(const QString& text, qsizetype limit);
// linesFromText with kObservationsLimit.
Observations observationsFromText(const QString& text);

// The bytes of an observations file: UTF-8 (with or without a byte order mark), else a problem.
Observations observationsFromUtf8(const QByteArray& bytes);

// Why `text` cannot go into the report, in Portuguese for a message after the option's name;
// empty when it can. The report prints only what its faces (faces/carried_faces.h) draw, so that
// what the page shows is what its text and metadata hold: no control, format or bidirectional
// control character, no noncharacter, no character the faces lack; with `lines`, line breaks are
// kept. An `identity` (the case, the examiner, the registration) must show a mark, not only
// blanks. Needs a QGuiApplication.
// Longer than kFieldLimit without `lines` is a problem too.
QString unprintable(const QString& text, bool identity, bool lines = false);

// Whether the faces the report is drawn in are there (the program carries them).
bool facesReady();

// The case report as HTML for QTextDocument; the texts the user passed in are escaped. The
// warnings are those of `reading`, printed beside the values they concern.
QString reportHtml(const ReportInfo& info, const SkullReading& reading, const EstimationResult& r);

// The number printed on every page: the one given, or the case and the moment, to the second.
QString reportNumberOf(const ReportInfo& info);

// The case report (A4, in Portuguese) as a PDF/A-1b document, every page marked with the case,
// the report's number and the page's number, the metadata naming the case, the report, the
// examiner and the program. Needs a QGuiApplication.
QByteArray reportPdf(const ReportInfo& info, const SkullReading& reading,
                     const EstimationResult& r);

} // namespace talumo::batch

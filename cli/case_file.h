// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The case report's fields, from the laboratory's file, the case's file and the command line.
//
// A case file is UTF-8 text, one field a line: "campo: valor". A line that starts with a space or
// a tab goes on with the field above it, in the same paragraph (only the fields that take several
// lines: observacoes, conclusao, quesito, resposta); a blank line between such lines starts a new
// paragraph. A line whose first character is '#' is a comment. Each field is given once,
// except quesito, which may come up to kQuestionLimit times, each followed by at most one
// resposta. A path (validacao) is taken from the file's own folder.

#include "cli/arguments.h"
#include "cli/report.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace talumo::batch {

// The fields a case file may hold, in the order the manuals list them.
QStringList caseFileFields();

// The longest case file read, in bytes.
inline constexpr qsizetype kCaseFileLimit = qsizetype{256} * 1024;
// The longest validation file read, in bytes.
inline constexpr qsizetype kValidationFileLimit = qsizetype{1024} * 1024;

// The report's record from the request: its files first (the case's over the laboratory's),
// then its options. `observations` is the text of --observacoes or --observacoes-arquivo, read
// and checked already (empty when neither was given). Every text passes unprintable(); on
// failure, the message names the file and line, or the option, and what is wrong. Needs a
// QGuiApplication.
struct CaseRecord {
    ReportInfo info;
    QString problem; // empty when `info` is good
};
CaseRecord caseRecord(const Request& request, const QString& observations);

// The figures of a validation file (talumo-cli --validar --json), or the problem, named after
// `shown` (the path for the message).
struct ValidationRead {
    LabValidation validation;
    QString problem;
};
ValidationRead validationFromJson(const QByteArray& bytes, const QString& shown);

} // namespace talumo::batch

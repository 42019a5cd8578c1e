// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/estimate.h"

#include <QDateTime>
#include <QString>

namespace talumo::batch {

struct ReportInfo {
    QString caseId;
    QString examiner;
    QDateTime when;
    char decimalMark = '.';
};

// The case report as HTML for QTextDocument; the texts the user passed in are escaped.
QString reportHtml(const ReportInfo& info, const EstimationResult& r);

// Writes the case report (A4, in Portuguese) as PDF to `path`, replacing it only once the whole
// document is written. Needs a QGuiApplication. On failure returns false and says why.
bool writeReport(const QString& path, const ReportInfo& info, const EstimationResult& r, QString* error);

} // namespace talumo::batch

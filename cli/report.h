// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/estimate.h"

#include <QByteArray>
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

// The case report (A4, in Portuguese) as a PDF document. Needs a QGuiApplication.
QByteArray reportPdf(const ReportInfo& info, const EstimationResult& r);

} // namespace talumo::batch

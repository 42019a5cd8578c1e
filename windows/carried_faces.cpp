// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/carried_faces.h"

#include <QDir>
#include <QFontDatabase>
#include <QResource>

namespace talumo::windows {

void addCarriedFaces()
{
    // The resources are stored uncompressed and read in place, without a copy.
    const QStringList files = QDir(QStringLiteral(":/faces")).entryList(QDir::Files);
    for (const QString& file : files) {
        const QResource face(QStringLiteral(":/faces/") + file);
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(face.data()),
                                                        static_cast<qsizetype>(face.size()));
        if (QFontDatabase::addApplicationFontFromData(data) < 0)
            qWarning("the face %s could not be added", qPrintable(file));
    }
}

} // namespace talumo::windows

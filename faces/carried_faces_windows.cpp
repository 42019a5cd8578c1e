// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The carried faces on Windows, which has no fontconfig: the toolkit's own font database takes
// the application faces beside the system's, and there is no configuration to read.
#include "faces/carried_faces.h"

#include <QFont>

namespace talumo::faces {

void readFontConfiguration() {}

void drawFamilyAs(const QString& name, const QString& carried)
{
    QFont::insertSubstitution(name, carried);
}

} // namespace talumo::faces

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The display check on Windows, where there is always a desktop. The platform it picks lays text
// out with FreeType, the engine the Linux program uses: with Windows' own engine the carried faces
// measure differently and the opening window's title wraps elsewhere.
#include "app/graphical_session.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <windows.h>

namespace talumo::app {

void explainNoSession(const char* what)
{
    // A program of the graphical subsystem has no console to write to.
    const QString text = QString::fromUtf8(what) +
                         QStringLiteral("\n\nA variável QT_QPA_PLATFORM, se definida, deve nomear "
                                        "uma plataforma do Qt (windows ou offscreen).");
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()), L"TALUMO",
                MB_OK | MB_ICONERROR);
}

bool graphicalSessionNamed(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !platformOnCommandLine(argc, argv))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
    return true;
}

} // namespace talumo::app

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What both platforms share: a platform plug-in that fails to start ends the program with the
// platform's explanation (graphical_session_unix.cpp, graphical_session_windows.cpp).
#include "app/graphical_session.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>

namespace {

// Qt's own handler, which every other message still goes to.
QtMessageHandler qtHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Until a platform plugin has started, the platform name is empty: a fatal message then is
    // Qt giving up on every plugin it tried. The warnings before it (which plugin, which display)
    // have gone out through Qt's handler and say why.
    if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
        talumo::app::explainNoSession(
            "não foi possível abrir a plataforma gráfica (veja a mensagem do Qt acima).");
        std::_Exit(1);
    }
    qtHandler(type, context, message);
}

} // namespace

namespace talumo::app {

bool platformOnCommandLine(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

void exitCleanlyOnPlatformFailure()
{
    qtHandler = qInstallMessageHandler(handleMessage);
}

} // namespace talumo::app

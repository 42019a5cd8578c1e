// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop_operations.h"
#include "app/graphical_session.h"
#include "app/registry.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (!talumo::app::graphicalSessionNamed(argc, argv))
        return 1;
    talumo::app::exitCleanlyOnPlatformFailure();
    talumo::app::StartUpWorker worker(argc, argv);
    QApplication app(argc, argv);
    worker.wait(); // the program's own faces are added to the configuration read
    talumo::app::prepareApplication(app);

    talumo::app::DesktopOperations operations;
    talumo::app::WindowRegistry windows(operations);
    windows.start();
    return QApplication::exec();
}

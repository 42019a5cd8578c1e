// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up exactly as the program's main() runs it (but for the check for a graphical session,
// which only explains a failure to start), ended once the opening window has been
// painted and the event loop has come round, at once and without the program's exit
// (bench/first_paint.h), as the floors end.
//   talumo-bench-startup            start-up, then exit 0
//   talumo-bench-startup --report   also lists what start-up built and when each step ended
//                                   (milliseconds from main), for bench/run
#include "first_paint.h"

#include "app/desktop_operations.h"
#include "app/registry.h"
#include "app/startup.h"
#include "windows/controls.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

void report(const WindowRegistry& windows)
{
    const char* names[] = {"frmEntrada", "frmTalumo", "frmResultados", "frmAjuda"};
    for (const WindowId id : kAllWindows)
        std::printf("window %s %s\n", names[static_cast<int>(id)],
                    windows.exists(id) ? (windows.isShown(id) ? "shown" : "hidden") : "absent");
    int images = 0;
    for (const QWidget* w : QApplication::allWidgets()) {
        if (qobject_cast<const ImageBox*>(w))
            ++images;
    }
    std::printf("imageboxes %d\n", images);
    std::printf("widgets %lld\n", static_cast<long long>(QApplication::allWidgets().size()));
}

} // namespace

int main(int argc, char* argv[])
{
    const bool reporting = argc > 1 && std::strcmp(argv[1], "--report") == 0;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<const char*, double>> steps;
    const auto step = [&](const char* name) {
        if (reporting)
            steps.emplace_back(name, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    };

    StartUpWorker worker(argc, argv);
    QApplication app(argc, argv);
    step("application");
    worker.wait();
    step("fonts");
    prepareApplication(app);
    step("prepared");
    DesktopOperations operations;
    WindowRegistry windows(operations);

    // Armed before the first window exists.
    FirstPaint painted;
    painted.arm(QStringLiteral("frmEntrada"), [&] {
        step("painted");
        if (reporting) {
            report(windows);
            for (const auto& [name, ms] : steps)
                std::printf("step %s %.2f\n", name, ms);
        }
        endAtFirstFrame();
    });
    windows.start();
    step("shown");
    return QApplication::exec();
}

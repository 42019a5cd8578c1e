// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "app/program_icon.h"
#include "faces/carried_faces.h"
#include "talumo/version.h"
#include "windows/classic_style.h"
#include "windows/faces.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <QDBusConnection>
#include <QThread>

#include <cstdlib>
#include <cstring>

#include <sched.h>
#endif

namespace talumo::app {

#if defined(__linux__)
bool platformUsesSessionBus(int argc, char* argv[])
{
    const char* name = std::getenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            name = argv[i + 1];
    }
    return name == nullptr || *name == '\0' || std::strncmp(name, "xcb", 3) == 0 ||
           std::strncmp(name, "wayland", 7) == 0;
}
#endif

namespace {

#if defined(__linux__)
// Linux starts a thread on the processor of the thread that creates it, and there the two take
// turns until the scheduler moves one, often not before the main thread has started the toolkit:
// the worker's few milliseconds then come out of the main thread's. The worker moves to any other
// processor the program may use, first thing, and may use every one again once its own work
// is done (the threads it starts for the toolkit take its processors).
class ProcessorLeft {
public:
    explicit ProcessorLeft(int processor)
    {
        if (processor < 0 || sched_getaffinity(0, sizeof allowed_, &allowed_) != 0 ||
            !CPU_ISSET(processor, &allowed_))
            return;
        cpu_set_t others = allowed_;
        CPU_CLR(processor, &others);
        left_ = CPU_COUNT(&others) > 0 && sched_setaffinity(0, sizeof others, &others) == 0;
    }
    ProcessorLeft(const ProcessorLeft&) = delete;
    ProcessorLeft& operator=(const ProcessorLeft&) = delete;
    void allowAgain()
    {
        if (left_)
            sched_setaffinity(0, sizeof allowed_, &allowed_);
        left_ = false;
    }
    ~ProcessorLeft() { allowAgain(); }

private:
    cpu_set_t allowed_{};
    bool left_ = false;
};
#endif

// The configuration the worker reads (fontconfig's, on Linux) lives as long as the program: in the
// main heap, not in an allocation arena of the worker's own, which would keep margins of its own
// (about 0.2 MiB of start-up's peak). The threads the toolkit starts allocate little.
std::thread startWorker([[maybe_unused]] int argc, [[maybe_unused]] char* argv[])
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
#if defined(__linux__)
    // The toolkit takes for its main thread the first thread that asks which thread it is on: this
    // one, before the worker makes the toolkit's objects of the session bus.
    QThread::currentThread();
    const bool sessionBus = platformUsesSessionBus(argc, argv);
    return std::thread([processor = sched_getcpu(), sessionBus] {
        ProcessorLeft left(processor);
        faces::readFontConfiguration();
        left.allowAgain();
        // The accessibility bridge asks for this connection as the first window is built, and
        // the main thread would wait for the bus to answer (or, without a bus, for libdbus to
        // give up looking for one), a few milliseconds; asked for here, the bridge finds it open.
        if (sessionBus)
            QDBusConnection::sessionBus();
    });
#else
    return std::thread(faces::readFontConfiguration);
#endif
}

} // namespace

StartUpWorker::StartUpWorker(int argc, char* argv[]) : worker_(startWorker(argc, argv)) {}

StartUpWorker::~StartUpWorker()
{
    wait();
}

void StartUpWorker::wait()
{
    if (worker_.joinable())
        worker_.join();
}

void prepareApplication(QApplication& /*app*/)
{
    windows::installLayoutFaces();
    windows::classic::apply();

    QApplication::setApplicationName(QStringLiteral("TALUMO"));
    QApplication::setApplicationVersion(QString::fromUtf8(talumo::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("br.talumo.Talumo"));
    QApplication::setWindowIcon(programIcon());
    // The registry decides when the program ends: hidden windows must not keep it alive, and
    // closing one window while an action shows another must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
}

void loadQtTexts()
{
    // The interface is Portuguese whatever the desktop's language, so Qt's own texts are too.
    static bool loaded = false;
    if (std::exchange(loaded, true))
        return;
    auto* qtTexts = new QTranslator(qApp);
    if (qtTexts->load(QStringLiteral("qtbase_pt_BR"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}

} // namespace talumo::app

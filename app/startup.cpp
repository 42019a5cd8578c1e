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

namespace talumo::app {

namespace {

// The configuration the worker reads (fontconfig's, on Linux) lives as long as the program: in the
// main heap, not in an allocation arena of the worker's own, which would keep margins of its own
// (about 0.2 MiB of start-up's peak). The threads the toolkit starts allocate little.
std::thread startWorker()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
    return std::thread(faces::readFontConfiguration);
}

} // namespace

FontSetUp::FontSetUp() : worker_(startWorker()) {}

FontSetUp::~FontSetUp()
{
    wait();
}

void FontSetUp::wait()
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

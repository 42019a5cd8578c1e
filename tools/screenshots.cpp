// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every window and state to PNG, driving the program as a user would:
//   talumo-screenshots OUTPUT_DIR [WIDTHxHEIGHT]
// With a size, the windows that open maximized are drawn at that size instead of the screen's:
// two machines with different screens, or a screen with nothing that maximizes (wine on an X
// server without a window manager), then draw pictures that can be compared pixel for pixel.
#include "app/registry.h"
#include "app/startup.h"
#include "support/window_fixture.h"
#include "windows/controls.h"
#include "windows/frm_ajuda.h"
#include "windows/frm_entrada.h"
#include "windows/frm_resultados.h"
#include "windows/frm_talumo.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSize>
#include <QStringList>
#include <QTest>

using namespace talumo::app;
using namespace talumo::windows;

namespace {

QSize drawnSize; // from the command line; invalid: as the window opened

bool save(QWidget& w, const QDir& dir, const QString& name)
{
    WindowFixture::settle();
    if (drawnSize.isValid() && (w.isMaximized() || w.property("talumoDrawnSize").toBool())) {
        w.setProperty("talumoDrawnSize", true); // still drawn at that size once shown normal
        w.showNormal();
        w.resize(drawnSize);
        WindowFixture::settle();
    }
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    const bool ok = w.grab().save(path);
    qInfo("%s %s", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareApplication(app);
    // A steady caret, so that a window with a focused entry draws the same picture every time.
    QApplication::setCursorFlashTime(0);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(dir.path());
    if (argc > 2) {
        const QStringList size = QString::fromLatin1(argv[2]).split(QLatin1Char('x'));
        if (size.size() == 2)
            drawnSize = QSize(size.at(0).toInt(), size.at(1).toInt());
        if (drawnSize.isEmpty()) {
            qCritical("talumo-screenshots: the size must be WIDTHxHEIGHT, not %s", argv[2]);
            return 2;
        }
    }

    ScriptedOperations ops;
    WindowRegistry r(ops);
    bool ok = true;

    r.start();
    ok &= save(r.entrada(), dir, QStringLiteral("entrada"));
    r.entrada().cmdEntra->click();
    frmTalumo& main = r.talumo();
    for (int k = 4; k >= 1; --k) {
        main.optPFSB[static_cast<std::size_t>(k)]->click();
        ok &= save(main, dir, QStringLiteral("talumo-figura%1").arg(k));
    }
    const QStringList values{QStringLiteral("34"), QStringLiteral("41"), QStringLiteral("93"),
                             QStringLiteral("122")};
    for (int k = 1; k <= 4; ++k)
        QTest::keyClicks(main.txtPFSB[static_cast<std::size_t>(k)], values.at(k - 1));
    qInfo("entry 1 holds '%s'", qPrintable(main.txtPFSB[1]->text()));
    ok &= save(main, dir, QStringLiteral("talumo-medidas"));
    main.cmdCalcular->click();
    ok &= save(r.resultados(), dir, QStringLiteral("resultados-pagina1"));
    r.resultados().cmdContinuacao->click();
    ok &= save(r.resultados(), dir, QStringLiteral("resultados-pagina2"));
    r.resultados().sobre();
    ok &= save(r.entrada(), dir, QStringLiteral("sobre"));
    r.entrada().cmdEntra->click();
    // The help window, one picture per topic: topic 1 as it opens, then each option clicked.
    r.resultados().ajuda();
    frmAjuda& help = r.ajuda();
    for (int k = 1; k <= 10; ++k) {
        if (k > 1)
            help.optAjuda[static_cast<std::size_t>(k)]->click();
        ok &= save(help, dir, QStringLiteral("ajuda-topico%1").arg(k, 2, 10, QLatin1Char('0')));
    }
    return ok ? 0 : 1;
}

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every window test shares: the program prepared as at start-up, a registry whose message
// boxes are answered by a script, and helpers to act as a user and read what is on screen.

#include "app/registry.h"
#include "app/startup.h"
#include "support/scripted_operations.h"

#include "estimation/measurement.h"
#include "windows/controls.h"
#include "windows/frm_entrada.h"
#include "windows/frm_talumo.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

class WindowFixture {
public:
    WindowFixture() : registry(std::make_unique<talumo::app::WindowRegistry>(ops)) {}
    ~WindowFixture() { reset(); }

    // A fresh program: no window exists, no answers are pending.
    void reset()
    {
        registry.reset();
        settle();
        ops = ScriptedOperations();
        registry = std::make_unique<talumo::app::WindowRegistry>(ops);
    }

    // Lets queued work run (window deletion, activation, the end-of-program check).
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Types into the widget that has the keyboard focus, as a user would.
    static void type(const QString& text)
    {
        QWidget* w = QApplication::focusWidget();
        QVERIFY2(w, "no widget has the focus");
        QTest::keyClicks(w, text);
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* w = QApplication::focusWidget();
        QVERIFY2(w, "no widget has the focus");
        QTest::keyClick(w, k, m);
    }

    // The widget with the keyboard focus once activation has been delivered.
    static QWidget* focused()
    {
        settle();
        return QApplication::focusWidget();
    }

    // Run by every window test's cleanup: a question no answer was scripted for fails the test,
    // even when the "Não" it got instead changed nothing the test looks at.
    void verifyNoUnexpectedQuestion() const
    {
        QVERIFY2(ops.unexpectedQuestions.isEmpty(),
                 qPrintable(QStringLiteral("unexpected question: ") +
                            ops.unexpectedQuestions.join(QStringLiteral(" | "))));
    }

    // Start-up and "&Click para Entrar": the main window on screen, the caret in its first box.
    void enterProgram();
    // Types the four values into the main window's boxes (an empty string leaves a box blank).
    void fill(const QStringList& values);
    // Fills the boxes and presses "&Calcular".
    void calculate(const QStringList& values);

    ScriptedOperations ops;
    std::unique_ptr<talumo::app::WindowRegistry> registry;
};

inline void WindowFixture::enterProgram()
{
    registry->start();
    registry->entrada().cmdEntra->click();
    settle();
}

inline void WindowFixture::fill(const QStringList& values)
{
    talumo::windows::frmTalumo& main = registry->talumo();
    for (int k = 1; k <= talumo::kMeasurementCount; ++k) {
        QLineEdit* box = main.txtPFSB[static_cast<std::size_t>(k)];
        box->clear();
        QTest::keyClicks(box, values.value(k - 1));
    }
}

inline void WindowFixture::calculate(const QStringList& values)
{
    fill(values);
    registry->talumo().cmdCalcular->click();
    settle();
}

// The program's own set-up, once per test executable. The offscreen platform's notes that it
// cannot raise windows or propagate size hints are dropped: they say nothing about the program.
inline void prepareForTests(QApplication& app)
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                         const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
            return;
        previous(type, context, text);
    });
    talumo::app::prepareApplication(app);
}

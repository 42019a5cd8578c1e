// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the windows meet. Each of the four windows exists at most once and only this registry
// creates it: showing a window creates it if needed and brings it to the front; reading or
// writing a control of a window (through its accessor here) creates it hidden. Creation runs the
// window's load step once. Closing a window, by the program or by its own close command,
// destroys it with all its run-time state, and the next access creates it again from its layout.
// No window is modal and the program never hides one. The program ends on the main window's
// confirmed exit, or once an action has finished and no window is left on screen.

#include "app/window_id.h"

#include <QObject>

#include <array>

class FormWindow;
class Operations;
class QWidget;
class frmAjuda;
class frmEntrada;
class frmResultados;
class frmTalumo;

class WindowRegistry : public QObject {
    Q_OBJECT
public:
    explicit WindowRegistry(Operations& operations, QObject* parent = nullptr);
    ~WindowRegistry() override;

    // Start-up: the opening window, created and shown, the only window.
    void start();

    // Access to a window's controls: creates it hidden if it is absent.
    frmEntrada& entrada();
    frmTalumo& talumo();
    frmResultados& resultados();
    frmAjuda& ajuda();
    FormWindow& access(WindowId id);

    void show(WindowId id);
    void close(WindowId id);
    // Gives a control the keyboard focus and makes its window the active one; a window that is
    // not on screen is shown first.
    void focus(QWidget* control);

    FormWindow* existing(WindowId id) const; // nullptr when absent
    bool exists(WindowId id) const { return existing(id) != nullptr; }
    bool isShown(WindowId id) const;

    Operations& operations() const { return operations_; }

    // Ends the program at once: every window leaves the screen and nothing further runs.
    void endProgram();
    bool ended() const { return ended_; }

signals:
    void programEnded();

private:
    FormWindow* create(WindowId id);
    void forget(FormWindow* window);
    void endIfNothingOnScreen();

    Operations& operations_;
    std::array<FormWindow*, kAllWindows.size()> windows_{};
    bool ended_ = false;
};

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
//
// The windows know nothing of each other: each asks the registry, as its Navigator, for what
// lives in another window. This file and its unit are the only ones that know all four.

#include "windows/navigator.h"
#include "windows/window_id.h"

#include <QObject>
#include <QPointer>

#include <array>

class FormWindow;
class frmAjuda;
class frmEntrada;
class frmResultados;
class frmTalumo;

class WindowRegistry : public QObject, public Navigator {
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

    FormWindow* existing(WindowId id) const; // nullptr when absent
    bool exists(WindowId id) const { return existing(id) != nullptr; }
    bool isShown(WindowId id) const;
    bool ended() const { return ended_; }

    // The navigator.
    void show(WindowId id) override;
    void close(WindowId id) override;
    void focus(QWidget* control) override;
    Picture figure(int k) override;
    void publishResults(const talumo::EstimationResult& result) override;
    void clearResultMeasurements() override;
    void clearEntries() override;
    void showMainWindow() override;
    void showAbout() override;
    void endProgram() override;
    Operations& operations() const override { return operations_; }

signals:
    void programEnded();

private:
    FormWindow* create(WindowId id);
    void forget(FormWindow* window);
    void endIfNothingOnScreen();

    Operations& operations_;
    // A window is forgotten when it reports that it closes, before its deferred deletion, so
    // that the rest of the closing action already finds it absent; the guarded pointer also
    // clears itself should a window ever be destroyed without closing.
    std::array<QPointer<FormWindow>, kAllWindows.size()> windows_{};
    bool ended_ = false;
};

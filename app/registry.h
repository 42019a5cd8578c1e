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

#include "app/focus_keeper.h"
#include "windows/navigator.h"
#include "windows/window_id.h"

#include <QObject>
#include <QPointer>

#include <array>

namespace talumo::windows {
class FormWindow;
class frmAjuda;
class frmEntrada;
class frmResultados;
class frmTalumo;
} // namespace talumo::windows

namespace talumo::app {

class WindowRegistry : public QObject, public windows::Navigator {
    Q_OBJECT
public:
    explicit WindowRegistry(windows::Operations& operations, QObject* parent = nullptr);
    ~WindowRegistry() override;

    // Start-up: the opening window, created and shown, the only window.
    void start();

    // Access to a window's controls: creates it hidden if it is absent.
    windows::frmEntrada& entrada();
    windows::frmTalumo& talumo();
    windows::frmResultados& resultados();
    windows::frmAjuda& ajuda();
    windows::FormWindow& access(windows::WindowId id);

    windows::FormWindow* existing(windows::WindowId id) const; // nullptr when absent
    bool exists(windows::WindowId id) const { return existing(id) != nullptr; }
    bool isShown(windows::WindowId id) const;
    bool ended() const { return ended_; }

    // The navigator.
    void show(windows::WindowId id) override;
    void close(windows::WindowId id) override;
    void focus(QWidget* control) override;
    windows::Picture figure(int k) override;
    void publishResults(const talumo::EstimationResult& result) override;
    void clearResultMeasurements() override;
    void clearEntries() override;
    void showMainWindow() override;
    void showAbout() override;
    void endProgram() override;
    windows::Operations& operations() const override { return operations_; }

signals:
    void programEnded();

private:
    windows::FormWindow* create(windows::WindowId id);
    void forget(windows::FormWindow* window);
    void endIfNothingOnScreen();

    windows::Operations& operations_;
    FocusKeeper keyboard_;
    // A window is forgotten when it reports that it closes, before its deferred deletion, so
    // that the rest of the closing action already finds it absent; the guarded pointer also
    // clears itself should a window ever be destroyed without closing.
    std::array<QPointer<windows::FormWindow>, windows::kAllWindows.size()> windows_{};
    bool ended_ = false;
};

} // namespace talumo::app

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/form_window.h"

#include <array>
#include <span>

class QAction;
class QMenu;
class QRadioButton;

namespace talumo::windows {

struct ControlSpec;
class ImageBox;
class Label;
class LineWidget;
class SSFrame;
class SSPanel;

// The help window: the topics on the left, the chosen topic on the right. Option 11 closes it.
class frmAjuda : public FormWindow {
    Q_OBJECT
public:
    explicit frmAjuda(Navigator& navigator);

    // The layout the window is built from, row by row, for the checks that measure it.
    static std::span<const ControlSpec> layoutTable();

    // Shown maximized with the focus on option 1, which selects it: topic 1 is on screen
    // before the user acts.
    void showInitial() override;

    // The handlers.
    void mostrarTopico(int k); // the topic display, each time option k becomes selected
    void sair();
    void sobre();

    std::array<QRadioButton*, 12> optAjuda{}; // 1 to 11
    SSFrame* Frame3D1 = nullptr;
    SSFrame* fraAjuda = nullptr;
    Label* lblAjuda = nullptr;
    ImageBox* imgAjuda = nullptr;
    Label* lblUtiliza = nullptr;
    SSPanel* pnlProb = nullptr;
    SSPanel* pnlFLD = nullptr;
    SSPanel* pnlLC = nullptr;
    std::array<Label*, 28> lblRot{}; // 0, 1 (pnlFLD), 5 and 17 to 27 (pnlLC)
    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    Label* Label3 = nullptr;
    Label* Label4 = nullptr;
    Label* Label5 = nullptr;
    LineWidget* Line1 = nullptr;
    QMenu* mnuArquivo = nullptr;
    QMenu* mnuAjuda = nullptr;
    QAction* mnuSair = nullptr;
    QAction* mnuSobre = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    int pressed_ = 0; // the option being pressed, whose click will show its topic
};

} // namespace talumo::windows

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/measurement.h"
#include "windows/form_window.h"

#include <array>
#include <span>

namespace talumo {
struct EstimationResult;
}

class QAction;

namespace talumo::windows {

struct ControlSpec;
class Label;
class SSCommand;
class SSPanel;

// The results of one calculation, in two pages: measurements and logistic regression first,
// then the discriminant functions and the confidence limits.
class frmResultados : public FormWindow {
    Q_OBJECT
public:
    explicit frmResultados(Navigator& navigator);

    // The layout the window is built from, row by row, for the checks that measure it.
    static std::span<const ControlSpec> layoutTable();

    void load() override;
    void showInitial() override;

    // Written by the main window's calculation and clear commands.
    void clearMeasurements();
    void publish(const talumo::EstimationResult& result);

    // The handlers; each "Arquivo" item calls the same one as its button.
    void continuacao();
    void calcularNovamente();
    void sair();
    void ajuda();
    void sobre();

    std::array<SSPanel*, 5> pnlResult{};
    std::array<Label*, 8> lblResultados{};
    std::array<Label*, kMeasurementCount + 1> lblMostMed{};
    Label* lblResultLogito = nullptr;
    Label* lblResultProb = nullptr;
    SSCommand* cmdContinuacao = nullptr;
    SSCommand* cmdCalcNov = nullptr;
    SSCommand* cmdSair = nullptr;
    QAction* mnuContinuacao = nullptr;
    QAction* mnuCalcNov = nullptr;
    QAction* mnuSair = nullptr;
    QAction* mnuAjuda = nullptr;
    QAction* mnuSobre = nullptr;

private:
    void buildMenus();
};

} // namespace talumo::windows

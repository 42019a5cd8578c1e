// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/measurement.h"
#include "windows/form_window.h"

#include <QStringList>

#include <array>
#include <span>

class QAction;
class QLineEdit;
class QRadioButton;

namespace talumo::windows {

struct ControlSpec;
class ImageBox;
class Label;
class SSCommand;
class SSFrame;
class SSPanel;

// The main measurement window: four entry boxes, the figure viewer and the three commands.
class frmTalumo : public FormWindow {
    Q_OBJECT
public:
    explicit frmTalumo(Navigator& navigator);

    // The layout the window is built from, row by row, for the checks that measure it.
    static std::span<const ControlSpec> layoutTable();

    void load() override;
    void showInitial() override;

    // The handlers; each menu item calls the same one as its button.
    void calcular();
    void limpar();
    void sair();
    void ajuda();
    void sobre();
    void mostrarFigura();

    // Empties the four entries, in order, and puts the caret in the first: the first steps of
    // "Limpar" here and of "Calcular Novamente" and "Sair" in the results window.
    void clearEntries();

    std::array<QLineEdit*, kMeasurementCount + 1> txtPFSB{};
    std::array<QRadioButton*, kMeasurementCount + 1> optPFSB{};
    std::array<Label*, kMeasurementCount + 1> lblPFSB{};
    std::array<SSPanel*, kMeasurementCount + 1> pnlPFSB{};
    ImageBox* imgPFSB = nullptr;
    // The layout names the two frames "frmFotos" and "FraFotos" (object names); here they read
    // by what they hold.
    SSFrame* fraFiguras = nullptr; // "frmFotos", the figure viewer
    SSFrame* fraMedidas = nullptr; // "FraFotos", the four entries
    SSCommand* cmdCalcular = nullptr;
    SSCommand* cmdLimpar = nullptr;
    SSCommand* cmdSair = nullptr;
    QAction* mnuCalcular = nullptr;
    QAction* mnuLimpar = nullptr;
    QAction* mnuSair = nullptr;
    QAction* mnuAjuda = nullptr;
    QAction* mnuSobre = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void entryKey(int k);
    // The values pasted into entry k after its own, one to each entry that follows.
    void pasteFollowing(int k, const QStringList& fields);
    void buildMenus();
    int firstBlankEntry() const; // 0 when none is blank
};

} // namespace talumo::windows

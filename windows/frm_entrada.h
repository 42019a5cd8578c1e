// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "estimation/measurement.h"
#include "windows/form_window.h"

#include <array>
#include <span>

namespace talumo::windows {

struct ControlSpec;
class ImageBox;
class Label;
class Picture;
class SSCommand;

// The opening window: title, credits, the four figures and the entry button. It is also the
// About box and the store of the figures, which the other windows read from it.
class frmEntrada : public FormWindow {
    Q_OBJECT
public:
    explicit frmEntrada(Navigator& navigator);

    // The layout the window is built from, row by row, for the checks that measure it.
    static std::span<const ControlSpec> layoutTable();

    void load() override;
    void showInitial() override;

    // Figure k, 1 to 4, as the other windows show it.
    Picture figure(int k) const;

    // What the button does: enter the program ("&Click para Entrar", from the load step on) or,
    // once the window serves as the About box, only close it ("&OK").
    enum class Mode { Enter, About };
    Mode mode() const { return mode_; }
    void setMode(Mode mode);

    void cmdEntraClick();

    SSCommand* cmdEntra = nullptr;
    std::array<ImageBox*, kMeasurementCount + 1> imgPFSB{};
    std::array<Label*, 9> lblInforProg{}; // elements 0, 1, 2, 4, 5 and 8

private:
    Mode mode_ = Mode::Enter;
};

} // namespace talumo::windows

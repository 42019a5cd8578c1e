// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/form_window.h"

#include <array>

class ImageBox;
class Label;
class Picture;
class SSCommand;

// The opening window: title, credits, the four figures and the entry button. It is also the
// About box and the store of the figures, which the other windows read from it.
class frmEntrada : public FormWindow {
    Q_OBJECT
public:
    explicit frmEntrada(WindowRegistry& registry);

    void load() override;
    void showInitial() override;

    // Figure k, 1 to 4, as the other windows show it.
    Picture figure(int k) const;

    // The About box, as every "Sobre" item shows it: the window on screen, then its button "&OK".
    static void showAbout(WindowRegistry& registry);

    void cmdEntraClick();

    SSCommand* cmdEntra = nullptr;
    std::array<ImageBox*, 5> imgPFSB{};
    std::array<Label*, 9> lblInforProg{}; // elements 0, 1, 2, 4, 5 and 8
};

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/form_window.h"

// The help window: the topics on the left, the chosen topic on the right.
class frmAjuda : public FormWindow {
    Q_OBJECT
public:
    explicit frmAjuda(WindowRegistry& registry);

    void showInitial() override;
};

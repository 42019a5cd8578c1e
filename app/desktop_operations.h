// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/operations.h"

namespace talumo::app {

// The desktop's own: QMessageBox with Portuguese buttons, QApplication::beep,
// QCoreApplication::quit.
class DesktopOperations final : public windows::Operations {
public:
    void beep() override;
    void message(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    void quit() override;
};

} // namespace talumo::app

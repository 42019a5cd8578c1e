// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What both platforms share; whether something maximizes is window_manager_xcb.cpp on Linux,
// window_manager_windows.cpp on Windows.
#include "app/window_manager.h"

#include <QScreen>
#include <QWidget>

namespace talumo::app {

void maximizeWhereNothingElseDoes(QWidget& window)
{
    if (!window.isMaximized() || windowsCanBeMaximized())
        return;
    window.setGeometry(window.screen()->availableGeometry());
}

} // namespace talumo::app

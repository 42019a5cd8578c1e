// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a window can be maximized, on Windows: always, by Windows itself.
#include "app/window_manager.h"

namespace talumo::app {

bool windowsCanBeMaximized()
{
    return true;
}

} // namespace talumo::app

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace talumo::app {

// The program's icon, every window's. The sizes a window frame takes were drawn at build time
// (assets/CMakeLists.txt), so the first window maps without drawing one.
QIcon programIcon();

} // namespace talumo::app

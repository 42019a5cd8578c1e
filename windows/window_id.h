// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace talumo::windows {

enum class WindowId { Entrada, Talumo, Resultados, Ajuda };

inline constexpr std::array kAllWindows{WindowId::Entrada, WindowId::Talumo, WindowId::Resultados,
                                        WindowId::Ajuda};

} // namespace talumo::windows

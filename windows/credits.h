// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace talumo::windows {

// The credit texts of the opening window, by the index of the label that shows them. They name
// roles, not persons, and carry no contact data; a distributor replaces them here alone.
struct Credits {
    const char* advisor;     // lblInforProg(1): the thesis advisor
    const char* coauthor;    // lblInforProg(5): a second person and the university
    const char* developer;   // lblInforProg(4): the developer; long runs of spaces break lines
    const char* thesisTitle; // lblInforProg(8)
};

inline constexpr Credits kCredits{
    "Professor orientador da tese",
    "Coorientador - Universidade",
    "Autor da tese e do programa                  Antropologia Forense                  "
    "Odontologia Legal",
    "Estimativa do sexo em crânios secos por quatro medidas lineares",
};

} // namespace talumo::windows

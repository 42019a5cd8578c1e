// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The display check on Linux: an X11 or Wayland session, or a platform named.
#include "app/graphical_session.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A variable set to nothing counts as not set: `DISPLAY=` gives a pointer to '\0', and so false.
bool setInEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

namespace talumo::app {

void explainNoSession(const char* what)
{
    // `what` is an argument, not part of the format, so a percent sign in it prints as it stands.
    std::fprintf(
        stderr,
        "TALUMO: %s\n"
        "O TALUMO é um programa de janelas e precisa de uma sessão gráfica (X11 ou Wayland):\n"
        "inicie-o pelo menu da área de trabalho ou por um terminal aberto nela.\n"
        "A variável QT_QPA_PLATFORM escolhe onde o Qt mostra as janelas: xcb (X11), wayland,\n"
        "ou offscreen (desenhadas só na memória, sem tela, como nos testes).\n",
        what);
}

bool graphicalSessionNamed(int argc, char* argv[])
{
    // Any one is enough, and none is tried here: a DISPLAY whose server cannot be reached passes,
    // and fails later in QApplication's constructor.
    if (setInEnvironment("DISPLAY") || setInEnvironment("WAYLAND_DISPLAY") ||
        setInEnvironment("QT_QPA_PLATFORM") || platformOnCommandLine(argc, argv))
        return true;
    // main() returns 1 on false without printing, so the reason goes out here.
    explainNoSession(
        "nenhuma sessão gráfica encontrada (DISPLAY e WAYLAND_DISPLAY não estão definidas).");
    return false;
}

} // namespace talumo::app

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/graphical_session.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void explain(const char* what)
{
    std::fprintf(
        stderr,
        "TALUMO: %s\n"
        "O TALUMO é um programa de janelas e precisa de uma sessão gráfica (X11 ou Wayland):\n"
        "inicie-o pelo menu da área de trabalho ou por um terminal aberto nela.\n"
        "A variável QT_QPA_PLATFORM escolhe onde o Qt mostra as janelas: xcb (X11), wayland,\n"
        "ou offscreen (desenhadas só na memória, sem tela, como nos testes).\n",
        what);
}

bool setInEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt's own handler, which every other message still goes to.
QtMessageHandler qtHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Until a platform plugin has started, the platform name is empty: a fatal message then is
    // Qt giving up on every plugin it tried. The warnings before it (which plugin, which display)
    // have gone out through Qt's handler and say why.
    if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
        explain("não foi possível abrir a plataforma gráfica (veja a mensagem do Qt acima).");
        _exit(1);
    }
    qtHandler(type, context, message);
}

} // namespace

namespace talumo::app {

bool graphicalSessionNamed(int argc, char* argv[])
{
    if (setInEnvironment("DISPLAY") || setInEnvironment("WAYLAND_DISPLAY") ||
        setInEnvironment("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    explain("nenhuma sessão gráfica encontrada (DISPLAY e WAYLAND_DISPLAY não estão definidas).");
    return false;
}

void exitCleanlyOnPlatformFailure()
{
    qtHandler = qInstallMessageHandler(handleMessage);
}

} // namespace talumo::app

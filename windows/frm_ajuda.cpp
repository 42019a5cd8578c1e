// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frm_ajuda.h"

frmAjuda::frmAjuda(WindowRegistry& registry) : FormWindow(WindowId::Ajuda, registry)
{
    setObjectName(QStringLiteral("frmAjuda"));
    setWindowTitle(QStringLiteral("T A L U M O  -  Ajuda"));
}

void frmAjuda::showInitial()
{
    showMaximized();
}

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows build, which has no NSS: it signs nothing, and the arguments refuse --assinar.
#include "cli/signing.h"

namespace talumo::batch {

bool signingAvailable()
{
    return false;
}

SignedPdf signPdf(const QByteArray&, const Signing&)
{
    return {{}, QStringLiteral("esta versão do talumo-cli não assina o laudo")};
}

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection/batch.h"

#include "cli/collection/text_util.h"

namespace talumo::batch {

// Builds the closing line, in Portuguese, from the counters of a finished run. An input with only
// a header gets a warning in place of the counts; rows written appear only when there was an
// output, and unshown messages only when there were some.
std::string summary(const Result& result, bool wroteOutput)
{
    if (result.rows == 0)
        return "aviso: o arquivo só tem o cabeçalho, nenhuma linha de dados";
    std::string line = numberWithNoun(result.rows, "linha lida", "linhas lidas");
    if (wroteOutput)
        line += ", " + numberWithNoun(result.written, "gravada", "gravadas");
    line += ": " + std::to_string(result.estimated) + " estimada(s), " +
            std::to_string(result.withErrors) + " com erro, " +
            std::to_string(result.withWarnings) + " com aviso";
    if (result.unshown)
        line += " (" + std::to_string(result.unshown) + " mensagens não mostradas)";
    return line;
}

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace talumo::batch {

// Every reference constant in one canonical text: one line per constant, its name, the value the
// formulas use (shortest text that reads back to the same double) and the text the windows show
// for it, in double quotes. A change to any value or shown text changes this text.
std::string canonicalReferenceText();

// SHA-256 of the canonical text, in lower-case hexadecimal: printed in every case report, so
// that a reader can tell which constants produced it (talumo-cli --constantes prints both).
std::string referenceDigest();

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace talumo::batch {

// talumo-cli's exit statuses, as its manual page gives them. A status other than Done always
// comes with a message on standard error.
enum class ExitStatus : int {
    Done = 0,      // everything asked for was done (every row estimated)
    RowErrors = 1, // the output was written, but some rows could not be estimated
    Failed = 2,    // nothing could be done, or an output could not be written
};

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the batch tool's results go, written so that a failure never passes for success and
// never costs the user an earlier file:
//  - a regular file (or a name that does not exist yet) is written to a temporary file in the
//    same folder, synced, and only then renamed over the target; until then the old file stays
//    whole. The temporary has no name where the filesystem allows it (O_TMPFILE); otherwise it
//    is named and removed again if SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE ends the run
//    (SIGKILL cannot be caught: such a run can leave a ".NAME.talumo-XXXXXX" file behind);
//  - a FIFO or a character device (/dev/null, a terminal) is written straight into, never
//    replaced;
//  - a folder, a block device, a socket or a symbolic link to nothing is refused.
// Every write is checked, and so are the sync and the close before the commit.
// Pure POSIX, no Qt; output_file_windows.cpp is the Windows form, with the same promises.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace talumo::batch {

struct OutputOptions {
    // Off: always use a named temporary, as on filesystems without O_TMPFILE (vfat, exFAT,
    // many network shares).
    bool unnamedTemporary = true;
    // Stands in for ::write, so that tests can make a disk fill up at a chosen byte.
    std::function<ssize_t(int, const void*, std::size_t)> writeCall;
};

class OutputFile {
public:
    using Options = OutputOptions;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile(); // discards what was not committed

    // Opens `path` as above; false with error() on failure.
    bool open(const std::string& path, Options options = Options());
    // Standard output, written straight into (error messages then name "saída padrão").
    void openStandardOutput(Options options = Options());

    // All of `bytes`, or false with error(); after a failure every later write fails too.
    bool write(std::string_view bytes);
    // Makes the output final: for a regular file, sync, close and rename over the target.
    bool commit();
    // Drops what was written (the temporary is removed; the target is left as it was).
    void discard();

    bool failed() const { return failed_; }
    // Why the last call failed, in Portuguese, naming the output.
    const std::string& error() const { return error_; }
    // The name the messages use: the path as given, or "saída padrão".
    const std::string& name() const { return name_; }
    // The temporary's name while one exists with a name (empty otherwise); for tests.
    const std::string& temporaryPath() const { return temporary_; }

private:
    bool fail(std::string_view what, int error);
    bool openTemporary(const std::string& target, mode_t mode, bool keepMode);
    void forgetTemporary();

    Options options_;
    std::string name_;
    std::string target_;    // the path that the commit renames onto (links resolved)
    std::string temporary_; // the named temporary, while it exists
    int fd_ = -1;
    bool direct_ = false; // written straight into: standard output, a FIFO, a device
    bool standardOutput_ = false;
    bool ownsFd_ = false;
    bool unnamed_ = false; // fd_ is an O_TMPFILE file, linked in only at the commit
    bool failed_ = false;
    bool done_ = false;
    std::string error_;
};

// The system's text for an errno value, in Portuguese for the common ones.
std::string errorText(int error);

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// talumo-cli on Windows: the arguments come from the wide command line, as UTF-8 (as Linux gives
// them), whatever the system's code page; standard input, output and error are binary, so that
// the bytes written are Linux's (no "\r" before a "\n").
#include "cli/app.h"
#include "cli/collection/native_file.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

int main()
{
    for (std::FILE* stream : {stdin, stdout, stderr})
        ::_setmode(::_fileno(stream), _O_BINARY);
    int argc = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(talumo::batch::utf8Name(wide[i]));
    ::LocalFree(wide);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return talumo::batch::runCommand(argc, argv.data());
}

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the output file says and does alike on every system (output_file.cpp on Linux,
// output_file_windows.cpp on Windows).
#include "cli/collection/output_file.h"

#include <cerrno>
#include <cstring>

namespace talumo::batch {

// Turns errno values into Portuguese reasons and builds from them the one error message an output
// keeps, shared by both systems' open, write and commit code.
std::string errorText(int error)
{
    switch (error) {
    case ENOSPC:
        return "não há espaço livre no disco";
#ifdef EDQUOT
    case EDQUOT:
        return "a cota de disco acabou";
#endif
    case EFBIG:
        return "o arquivo passou do tamanho máximo permitido";
    case EACCES:
    case EPERM:
        return "sem permissão";
    case EROFS:
        return "o disco só permite leitura";
    // A missing file is no error when opening, since it gets created, so what remains is a missing
    // folder.
    case ENOENT:
        return "a pasta não existe";
    case ENOTDIR:
        return "uma parte do caminho não é uma pasta";
    case EISDIR:
        return "é uma pasta, não um arquivo";
    case EIO:
        return "erro de entrada e saída do disco";
    case EPIPE:
        return "quem lia a saída a fechou";
    case EBADF:
        return "a saída está fechada";
    default:
        return std::strerror(error);
    }
}

OutputFile::~OutputFile()
{
    // commit() and discard() set done_, so only an output left without either is dropped here.
    if (!done_)
        discard();
}

// Always returns false, so callers can return it directly; "criar", a.csv and ENOSPC give "não foi
// possível criar a.csv: não há espaço livre no disco".
bool OutputFile::fail(std::string_view what, int error)
{
    failed_ = true;
    error_ = "não foi possível ";
    if (standardOutput_) {
        error_ += "escrever na saída padrão";
    } else {
        error_ += what;
        error_ += ' ';
        error_ += name_;
    }
    // Zero means no system reason is known, and the message ends at the name.
    if (error != 0) {
        error_ += ": ";
        error_ += errorText(error);
    }
    return false;
}

} // namespace talumo::batch

// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The XLSX write's floor: libxlsxwriter alone, in constant-memory mode, writing the cells that
// talumo-cli writes for a collection, read from the CSV that talumo-cli writes for it (a bold
// header, the measurements and the numbers of the estimate as numbers, the percentages as
// numbers with two decimals, every other non-empty field as text, the header row frozen, the
// column widths set at the end). No checks beyond the library's own: what is left is the
// library's work, its deflate first of all.
//     talumo-bench-xlsx-floor RESULTS.csv OUT.xlsx
#include <xlsxwriter.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kMaxFields = 64 };

// The fields of the next record of `in` (quoted fields with doubled quotes, as talumo-cli writes
// them), NUL-terminated in `line`; -1 at the end.
static int readRecord(FILE* in, char** line, size_t* size, char* fields[kMaxFields])
{
    size_t used = 0;
    int quoted = 0;
    for (;;) {
        const int c = getc(in);
        if (c == EOF) {
            if (used == 0)
                return -1;
            break;
        }
        if (used + 2 > *size) {
            *size = *size ? 2 * *size : 4096;
            *line = realloc(*line, *size);
            if (!*line)
                abort();
        }
        if (c == '"')
            quoted = !quoted;
        if (c == '\n' && !quoted)
            break;
        (*line)[used++] = (char)c;
    }
    (*line)[used] = '\0';
    int n = 0;
    char* at = *line;
    while (n < kMaxFields) {
        char* out = at;
        fields[n++] = out;
        if (*at == '"') {
            ++at;
            for (;;) {
                if (*at == '"' && at[1] == '"') {
                    *out++ = '"';
                    at += 2;
                } else if (*at == '"' || *at == '\0') {
                    at += *at == '"';
                    break;
                } else {
                    *out++ = *at++;
                }
            }
        }
        while (*at != ',' && *at != '\0')
            *out++ = *at++;
        const int last = *at == '\0';
        *out = '\0';
        if (last)
            break;
        ++at;
    }
    return n;
}

// 1: a number; 2: a percentage, a number with two decimals; 0: text.
static int kindOf(const char* name)
{
    static const char* const numbers[] = {
        "PalMD-PalME", "Fi-Enp",          "SfzD-SfzE",        "B-L", "logito",
        "P",           "escore_feminino", "escore_masculino", NULL};
    for (const char* const* n = numbers; *n; ++n)
        if (strcmp(name, *n) == 0)
            return 1;
    return strncmp(name, "pct_", 4) == 0 ? 2 : 0;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s RESULTS.csv OUT.xlsx\n", argv[0]);
        return 2;
    }
    FILE* in = fopen(argv[1], "r");
    if (!in) {
        perror(argv[1]);
        return 2;
    }
    lxw_workbook_options options = {.constant_memory = LXW_TRUE};
    lxw_workbook* workbook = workbook_new_opt(argv[2], &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "estimativas");
    lxw_format* bold = workbook_add_format(workbook);
    lxw_format* hundredths = workbook_add_format(workbook);
    format_set_bold(bold);
    format_set_num_format(hundredths, "0.00");

    char* line = NULL;
    size_t size = 0;
    char* fields[kMaxFields];
    int kind[kMaxFields] = {0};
    int columns = readRecord(in, &line, &size, fields);
    if (columns < 0)
        return 2;
    for (int c = 0; c < columns; ++c) {
        kind[c] = kindOf(fields[c]);
        worksheet_write_string(sheet, 0, (lxw_col_t)c, fields[c], bold);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t row = 1;
    int n;
    while ((n = readRecord(in, &line, &size, fields)) >= 0) {
        for (int c = 0; c < n && c < columns; ++c) {
            const char* f = fields[c];
            if (*f == '\0')
                continue;
            if (kind[c] == 1)
                worksheet_write_number(sheet, row, (lxw_col_t)c, strtod(f, NULL), NULL);
            else if (kind[c] == 2)
                worksheet_write_number(sheet, row, (lxw_col_t)c, strtod(f, NULL), hundredths);
            else
                worksheet_write_string(sheet, row, (lxw_col_t)c, f, NULL);
        }
        ++row;
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, (lxw_col_t)c, (lxw_col_t)c, 12, NULL);
    const lxw_error error = workbook_close(workbook);
    free(line);
    fclose(in);
    if (error != LXW_NO_ERROR) {
        fprintf(stderr, "%s: %s\n", argv[2], lxw_strerror(error));
        return 1;
    }
    return 0;
}

#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The TALUMO developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes features.xlsx with openpyxl: what spreadsheets hold that CSV does not (typed cells,
dates, booleans, a number stored as text, merged cells, a formula without a cached value, an
empty row, a cell past the header, a second sheet)."""
import datetime
import sys

import openpyxl

book = openpyxl.Workbook()
summary = book.active
summary.title = "resumo"
summary.append(["coleção de teste", "sem medidas nesta folha"])
sheet = book.create_sheet("crânios")
sheet.append(["id", "sexo", "PalMD-PalME", "Fi-Enp", "SfzD-SfzE", "B-L", "nascimento", "conferido"])
sheet.append(["A", "F", 34, 41, 93, 122, datetime.date(1990, 5, 17), True])
sheet.append(["B", "M", 36.5, "44,125", 98, 127, None, False])
sheet.append(["C", None, 35, 42.5, 95, 125.3])
sheet.merge_cells("B3:B4")
sheet.append(["D", "F", 33, "=C5+1", 92, 121])  # openpyxl stores no cached value
sheet.append([])
sheet["A7"], sheet["B7"], sheet["C7"], sheet["D7"], sheet["E7"], sheet["F7"] = "E", "F", 36, 44, 98, 127
sheet["J7"] = "além do cabeçalho"
book.save(sys.argv[1] if len(sys.argv) > 1 else "features.xlsx")

#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The TALUMO developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads talumo-cli's XLSX output back with openpyxl (and, when given, the ODS that LibreOffice
made of it) and compares every cell with the tool's CSV output of the same input. Prints one
line per difference and exits 1 when there is any.

    check-output.py saida.xlsx saida.csv [saida-libreoffice.ods]

Numbers must be number cells: in the XLSX equal to the CSV's value to the 16 significant digits
libxlsxwriter writes, in LibreOffice's ODS to the 15 it keeps. Dates and booleans of the input
must come back as such; everything else as the same text."""
import csv
import datetime
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

NUMERIC = {"PalMD-PalME", "Fi-Enp", "SfzD-SfzE", "B-L", "logito", "P", "pct_feminino", "pct_masculino",
           "escore_feminino", "escore_masculino"}
problems = []


def number(text):
    try:
        return float(text.replace(",", "."))  # a measurement copied from a text cell keeps its comma
    except ValueError:
        return None


def same_number(a, b, digits):
    return f"{a:.{digits}g}" == f"{b:.{digits}g}"


def check_xlsx(path, expected):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = [list(r) for r in sheet.iter_rows()]
    if sheet.freeze_panes != "A2":
        problems.append(f"xlsx: header not frozen ({sheet.freeze_panes})")
    if len(rows) != len(expected):
        problems.append(f"xlsx: {len(rows)} rows, CSV {len(expected)}")
    header = expected[0]
    for c, name in enumerate(header):
        cell = rows[0][c]
        if cell.value != name or not cell.font.b:
            problems.append(f"xlsx: header {c + 1} is {cell.value!r}, bold {cell.font.b}")
        letter = openpyxl.utils.get_column_letter(c + 1)
        width = sheet.column_dimensions[letter].width
        if width < min(len(name), 60):
            problems.append(f"xlsx: column {name} is {width} wide")
    for r, (want, got) in enumerate(zip(expected[1:], rows[1:]), start=2):
        got = [c.value for c in got] + [None] * (len(want) - len(got))
        for name, text, value in zip(header, want, got):
            where = f"xlsx row {r} {name}"
            if text == "":
                if value not in (None, ""):
                    problems.append(f"{where}: {value!r}, CSV empty")
            elif isinstance(value, bool):
                if text != ("VERDADEIRO" if value else "FALSO"):
                    problems.append(f"{where}: boolean {value}, CSV {text!r}")
            elif isinstance(value, datetime.datetime):
                shown = value.strftime("%Y-%m-%d" if value.time() == datetime.time() else "%Y-%m-%d %H:%M:%S")
                if shown != text:
                    problems.append(f"{where}: date {shown}, CSV {text!r}")
            elif isinstance(value, (int, float)):
                if number(text) is None or not same_number(value, number(text), 16):
                    problems.append(f"{where}: number {value!r}, CSV {text!r}")
            elif name in NUMERIC and number(text) is not None:
                problems.append(f"{where}: text {value!r} where CSV has the number {text!r}")
            elif value != text:
                problems.append(f"{where}: {value!r}, CSV {text!r}")


def check_ods(path, expected):
    ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
          "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
          "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
    q = lambda p, n: "{%s}%s" % (ns[p], n)
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    table = root.find(".//table:table", ns)
    rows = []
    for row in table.iter(q("table", "table-row")):
        cells = []
        for cell in row:
            repeat = int(cell.get(q("table", "number-columns-repeated"), "1"))
            text = "\n".join("".join(p.itertext()) for p in cell.findall("text:p", ns))
            cells += [(cell.get(q("office", "value-type")), cell.get(q("office", "value")), text)] * min(repeat, 100)
        if any(t for t, _, _ in cells):
            rows.append(cells)
    if len(rows) != len(expected):
        problems.append(f"ods: {len(rows)} rows, CSV {len(expected)}")
    header = expected[0]
    for r, (want, got) in enumerate(zip(expected[1:], rows[1:]), start=2):
        for name, text, (kind, value, shown) in zip(header, want, got):
            if name in NUMERIC and number(text) is not None:
                if kind != "float" or not same_number(float(value), number(text), 15):
                    problems.append(f"ods row {r} {name}: {kind} {value!r}, CSV {text!r}")
            elif kind == "string" and shown != text:
                problems.append(f"ods row {r} {name}: {shown!r}, CSV {text!r}")


with open(sys.argv[2], newline="", encoding="utf-8") as f:
    expected = list(csv.reader(f))
check_xlsx(sys.argv[1], expected)
if len(sys.argv) > 3:
    check_ods(sys.argv[3], expected)
for p in problems:
    print(p)
sys.exit(1 if problems else 0)

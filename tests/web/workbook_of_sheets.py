#!/usr/bin/env python3
"""Writes a workbook (.xlsx) of several worksheets, each the rows of a CSV file as inline
strings, for the page's tests of the sheet choice.

Usage: workbook_of_sheets.py OUT NAME=CSV [NAME:hidden=CSV ...]
"""

import csv
import sys
import zipfile
from xml.sax.saxutils import escape, quoteattr

MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
RELATIONSHIPS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PACKAGE = 'http://schemas.openxmlformats.org/package/2006'


def column(index: int) -> str:
    name = ''
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord('A') + rest) + name
    return name


def sheet_xml(path: str) -> str:
    with open(path, encoding='utf-8-sig', newline='') as handle:
        rows = list(csv.reader(handle))
    lines = []
    for r, row in enumerate(rows, 1):
        cells = ''.join(f'<c r="{column(c)}{r}" t="inlineStr"><is><t xml:space="preserve">'
                        f'{escape(text)}</t></is></c>' for c, text in enumerate(row) if text)
        lines.append(f'<row r="{r}">{cells}</row>')
    return f'<worksheet xmlns="{MAIN}"><sheetData>{"".join(lines)}</sheetData></worksheet>'


def main() -> int:
    out, sheets = sys.argv[1], sys.argv[2:]
    workbook, relationships, types = [], [], []
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as book:
        for n, spec in enumerate(sheets, 1):
            label, path = spec.split('=', 1)
            name, _, state = label.partition(':')
            hidden = f' state="{state}"' if state else ''
            workbook.append(f'<sheet name={quoteattr(name)} sheetId="{n}"{hidden} r:id="rId{n}"/>')
            relationships.append(f'<Relationship Id="rId{n}" Type="{RELATIONSHIPS}/worksheet" '
                                 f'Target="worksheets/sheet{n}.xml"/>')
            types.append(f'<Override PartName="/xl/worksheets/sheet{n}.xml" ContentType="'
                         'application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet'
                         '+xml"/>')
            book.writestr(f'xl/worksheets/sheet{n}.xml', sheet_xml(path))
        book.writestr('[Content_Types].xml',
                      f'<Types xmlns="{PACKAGE}/content-types">'
                      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                      'package.relationships+xml"/><Override PartName="/xl/workbook.xml" '
                      'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
                      f'sheet.main+xml"/>{"".join(types)}</Types>')
        book.writestr('_rels/.rels',
                      f'<Relationships xmlns="{PACKAGE}/relationships"><Relationship Id="rId1" '
                      f'Type="{RELATIONSHIPS}/officeDocument" Target="xl/workbook.xml"/>'
                      '</Relationships>')
        book.writestr('xl/workbook.xml',
                      f'<workbook xmlns="{MAIN}" xmlns:r="{RELATIONSHIPS}"><sheets>'
                      f'{"".join(workbook)}</sheets></workbook>')
        book.writestr('xl/_rels/workbook.xml.rels',
                      f'<Relationships xmlns="{PACKAGE}/relationships">'
                      f'{"".join(relationships)}</Relationships>')
    return 0


if __name__ == '__main__':
    sys.exit(main())

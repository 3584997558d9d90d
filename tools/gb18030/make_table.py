#!/usr/bin/env python3
"""Writes plant/gb18030_table.h: GB18030 as the browser decodes it.

The page, korvel-calc and korvel-calc.exe must read a GB18030 list alike, and the browser's
decoder (the WHATWG one, which follows GB18030-2022) is the one a user cannot swap. So the
table is taken from it: Debian's chromium, headless, decodes every two-byte code and every
four-byte code below U+10000 with TextDecoder('gb18030'); this script checks the rest of the
decoder (one-byte codes, the four-byte codes of U+10000 to U+10FFFF, codes beyond them) and
writes the two-byte codes as one array of steps and the four-byte codes as linear ranges.

Run again only to follow a newer browser:  python3 tools/gb18030/make_table.py
"""
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, 'plant', 'gb18030_table.h')
CHROMIUM = os.environ.get('KORVEL_CHROMIUM', '/usr/bin/chromium')

# The page: decodes each code alone (a fatal decoder: U+FFFD is a character of its own, at
# 84 31 A4 37) and writes what it gave as JSON.
PAGE = r'''<!DOCTYPE html><html><body><pre id="out"></pre><script>
const decoder = new TextDecoder('gb18030', {fatal: true});
const one = (bytes) => {
    try {
        const codes = Array.from(decoder.decode(new Uint8Array(bytes)), (c) => c.codePointAt(0));
        return codes.length === 1 ? codes[0] : -1;
    } catch {
        return -1;
    }
};
const fourBytes = (pointer) => [0x81 + Math.floor(pointer / 12600),
    0x30 + Math.floor(pointer / 1260) % 10, 0x81 + Math.floor(pointer / 10) % 126,
    0x30 + pointer % 10];
const result = {version: navigator.userAgent, single: [], double: [], bmp: [], beyond: {}};
for (let b = 0; b < 256; ++b) result.single.push(one([b]));
for (let lead = 0x81; lead <= 0xFE; ++lead) {
    for (let trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail !== 0x7F) result.double.push(one([lead, trail]));
    }
}
for (let p = 0; p < 39420; ++p) result.bmp.push(one(fourBytes(p)));
for (const p of [39420, 39421, 100000, 188999, 189000, 189001, 500000, 1237575, 1237576,
                 1237577, 1500000]) {
    result.beyond[p] = one(fourBytes(p));
}
document.getElementById('out').textContent = JSON.stringify(result);
</script></body></html>'''


def browser_answer():
    with tempfile.TemporaryDirectory() as folder:
        page = os.path.join(folder, 'decode.html')
        with open(page, 'w', encoding='utf-8') as f:
            f.write(PAGE)
        dom = subprocess.run([CHROMIUM, '--headless', '--no-sandbox', '--disable-gpu',
                              f'--user-data-dir={folder}/profile', '--dump-dom',
                              'file://' + page],
                             check=True, capture_output=True, text=True, timeout=300).stdout
    found = re.search(r'<pre id="out">(.*?)</pre>', dom, re.S)
    if not found:
        sys.exit('chromium gave no answer')
    return json.loads(found.group(1).replace('&amp;', '&').replace('&lt;', '<')
                      .replace('&gt;', '>'))


def main():
    answer = browser_answer()
    single = answer['single']
    # One byte: ASCII, and 0x80 as the euro sign (code page 936's); every other byte begins
    # a longer code or none.
    assert single[:0x80] == list(range(0x80)), 'ASCII'
    assert single[0x80] == 0x20AC, '0x80'
    assert all(c == -1 for c in single[0x81:]), 'lead bytes'
    # The four-byte codes above U+FFFF are U+10000 on, in order, up to U+10FFFF; none beyond.
    beyond = {int(k): v for k, v in answer['beyond'].items()}
    expected = {39420: -1, 39421: -1, 100000: -1, 188999: -1, 189000: 0x10000,
                189001: 0x10001, 500000: 0x10000 + 500000 - 189000, 1237575: 0x10FFFF,
                1237576: -1, 1237577: -1, 1500000: -1}
    assert beyond == expected, beyond

    double = answer['double']
    assert len(double) == 126 * 190
    assert all(0 < c < 0x10000 for c in double if c != -1)
    unmapped = sum(1 for c in double if c == -1)

    # The four-byte codes below U+10000 as runs in which the code point goes up with the code.
    ranges = []
    for pointer, code in enumerate(answer['bmp']):
        code = 0 if code == -1 else code
        if ranges:
            first_pointer, first_code = ranges[-1]
            if (first_code == 0 and code == 0) or (
                    first_code != 0 and code == first_code + (pointer - first_pointer)):
                continue
        ranges.append((pointer, code))

    lines = []
    w = lines.append
    w('// GB18030 as the browser decodes it (the WHATWG decoder, which follows GB18030-2022),')
    w('// written by tools/gb18030/make_table.py from Debian\'s chromium.')
    w('// Do not edit: run the script again.')
    w('#pragma once')
    w('')
    w('#include <array>')
    w('#include <cstddef>')
    w('#include <cstdint>')
    w('')
    w('namespace korvel::plant::gb18030 {')
    w('')
    w('// Two-byte codes: lead 0x81 to 0xFE, trail 0x40 to 0x7E and 0x80 to 0xFE, at')
    w('// (lead - 0x81) * 190 + trail - (trail < 0x7F ? 0x40 : 0x41); 0 where none is assigned')
    w(f'// ({unmapped} are not).')
    w('// Each is kept as its step from the one before it (the first from 0), modulo 0x10000:')
    w('// the long runs of consecutive code points become runs of ones, which the page\'s')
    w('// compressed module holds in a third of the room the codes themselves take.')
    w('// TwoByteCode in plant/gb18030.cpp adds the steps up once, at first use.')
    w('inline constexpr std::size_t kTrailCount = 190;')
    w('inline constexpr std::array<std::uint16_t, 126 * kTrailCount> kTwoByteSteps = {')
    codes = [max(c, 0) for c in double]
    steps = [(code - before) % 0x10000 for before, code in zip([0] + codes, codes)]
    for start in range(0, len(steps), 12):
        w('    ' + ' '.join(f'0x{c:04X},' for c in steps[start:start + 12]))
    w('};')
    w('')
    w('// Four-byte codes below U+10000 by their pointer ((b1 - 0x81) * 12600 + (b2 - 0x30) * 1260')
    w('// + (b3 - 0x81) * 10 + b4 - 0x30): from `pointer` up to the next range\'s, the code point')
    w('// `code` + (pointer - `pointer`), or none where `code` is 0.')
    w('struct FourByteRange {')
    w('    std::uint32_t pointer;')
    w('    std::uint32_t code;')
    w('};')
    w('inline constexpr std::uint32_t kBmpPointers = 39420;')
    w(f'inline constexpr std::array<FourByteRange, {len(ranges)}> kFourByteRanges = {{{{')
    for pointer, code in ranges:
        w(f'    {{{pointer}, 0x{code:04X}}},')
    w('}};')
    w('')
    w('// Four-byte codes from this pointer on are U+10000 onwards, up to U+10FFFF.')
    w('inline constexpr std::uint32_t kSupplementaryPointer = 189000;')
    w('')
    w('}  // namespace korvel::plant::gb18030')
    with open(OUT, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    subprocess.run(['clang-format', '-i', OUT], check=True, cwd=ROOT)
    print(f'{OUT}: {len(double)} two-byte codes ({unmapped} unassigned), '
          f'{len(ranges)} four-byte ranges')


if __name__ == '__main__':
    main()

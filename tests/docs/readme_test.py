#!/usr/bin/env python3
"""The English and the Chinese README say the same things: the same sections in the same
order (each marked by a "<!-- section: NAME -->" line under its heading), the same commands
in their code blocks, a link to each other in their first lines, and links to files of the
repository that exist.

Usage: readme_test.py SOURCE_DIR
"""

import os
import re
import sys

READMES = ("README.md", "README.zh-CN.md")
COMMAND = re.compile(r"^(make|korvel-calc|korvel|sudo|man)\b")


def sections(text):
    return re.findall(r"^<!-- section: ([a-z-]+) -->$", text, re.MULTILINE)


def commands(text):
    """Command lines of the code blocks, without their comments and spacing."""
    found, in_block = set(), False
    for line in text.splitlines():
        if line.startswith("```"):
            in_block = not in_block
        elif in_block and COMMAND.match(line):
            found.add(" ".join(line.split("#")[0].split()))
    return found


def local_links(text):
    return [target.split("#")[0] for target in re.findall(r"\]\(([^)]+)\)", text)
            if not re.match(r"[a-z]+:", target) and not target.startswith("#")]


def main():
    source = sys.argv[1]
    texts = {}
    for name in READMES:
        with open(os.path.join(source, name), encoding="utf-8") as file:
            texts[name] = file.read()
    failures = []
    english, chinese = (texts[name] for name in READMES)

    if not sections(english):
        failures.append("README.md marks no sections")
    if sections(english) != sections(chinese):
        failures.append(f"sections differ: README.md {sections(english)}, "
                        f"README.zh-CN.md {sections(chinese)}")
    for text, name in ((english, READMES[0]), (chinese, READMES[1])):
        headings = re.findall(r"^## ", text, re.MULTILINE)
        marked = re.findall(r"^## .*\n<!-- section: [a-z-]+ -->$", text, re.MULTILINE)
        if not len(headings) == len(marked) == len(sections(text)):
            failures.append(f"{name}: every ## heading needs its section marker on the next line")
    if commands(english) != commands(chinese):
        failures.append(f"commands only in README.md: {sorted(commands(english) - commands(chinese))};"
                        f" only in README.zh-CN.md: {sorted(commands(chinese) - commands(english))}")
    for name, other in ((READMES[0], READMES[1]), (READMES[1], READMES[0])):
        head = "\n".join(texts[name].splitlines()[:5])
        if f"]({other})" not in head:
            failures.append(f"{name} does not link to {other} in its first lines")
        for target in local_links(texts[name]):
            if not os.path.exists(os.path.join(source, target)):
                failures.append(f"{name} links to {target}, which does not exist")

    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        return 1
    print(f"ok: {len(sections(english))} sections and {len(commands(english))} commands in both")
    return 0


if __name__ == "__main__":
    sys.exit(main())

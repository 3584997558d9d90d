#!/usr/bin/env python3
"""Writes NEWS.md as a Debian changelog (the format of debian/changelog), so that the package
carries the users' list of changes in the form that Debian's tools read.

Usage: news_to_changelog.py NEWS.md VERSION "Maintainer <address>" OUT

NEWS.md has a "## VERSION (YYYY-MM-DD)" heading for each version, newest first, each followed
by paragraphs and "- " items. The newest heading must be VERSION, the version being built:
a version without its entry in NEWS.md is a build error.
"""

import datetime
import re
import sys
import textwrap

HEADING = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)$")


def plain(text):
    """Markdown inline markup as plain text: code spans and links lose their marks."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    return text.replace("`", "")


def entries(news):
    """(version, date, [paragraph or item text]) for each version, newest first."""
    result = []
    blocks = None
    for line in news.splitlines():
        heading = HEADING.match(line)
        if heading:
            blocks = []
            result.append((heading.group(1), heading.group(2), blocks))
        elif blocks is None or line.startswith("#"):
            continue
        elif not line.strip():
            if blocks and blocks[-1]:
                blocks.append("")
        elif line.startswith("- ") or not blocks or not blocks[-1]:
            blocks.append(line.removeprefix("- ").strip())
        else:
            blocks[-1] += " " + line.strip()
    return [(version, date, [block for block in blocks if block])
            for version, date, blocks in result]


def changelog(news, maintainer):
    out = []
    for version, date, blocks in entries(news):
        day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        out.append(f"korvel ({version}) unstable; urgency=medium\n")
        for block in blocks:
            out.append(textwrap.fill(plain(block), width=78, initial_indent="  * ",
                                     subsequent_indent="    ", break_on_hyphens=False))
        out.append("")
        out.append(f" -- {maintainer}  {day.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n")
    return "\n".join(out)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[2])
    news_path, version, maintainer, out_path = sys.argv[1:]
    with open(news_path, encoding="utf-8") as file:
        news = file.read()
    found = entries(news)
    if not found or found[0][0] != version:
        newest = found[0][0] if found else "none"
        sys.exit(f"{news_path}: the newest entry is {newest}, but this is version {version}: "
                 f"add a \"## {version} (date)\" section at the top")
    with open(out_path, "w", encoding="utf-8") as file:
        file.write(changelog(news, maintainer))


if __name__ == "__main__":
    main()

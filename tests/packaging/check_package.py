#!/usr/bin/env python3
"""Checks of the Korvel Debian package and the desktop files it carries.

Usage: check_package.py CHECK [options]

  build      build the package with cpack into --deb-dir (the fixture of the others)
  contents   the package's file list and control fields
  run        unpacked into a scratch root, the programs start from there
  desktop    the desktop entry, metadata and icons, as installed, pass the desktop validators
  manpages   the manual pages render without warnings and match korvel-calc's real options
  icons      the installed icons are the drawings that the window compiles in
  lintian    lintian finds no error and no warning, and only the info tags it may give
  sources    desktop-file-validate and appstreamcli validate on the files of the build

Every check prints what it found wrong and exits 1; a missing tool is a failure too, never
a skip, since scripts/install-deps.sh (group test) installs all of them.
"""

import argparse
import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

PACKAGE = "korvel"
METAINFO = "io.github.korvel.Korvel.metainfo.xml"

# Every file the package must hold, and nothing else: a stray install rule (a static
# library, a test program) shows up here instead of on users' systems.
EXPECTED_FILES = {
    "usr/bin/korvel",
    "usr/bin/korvel-calc",
    "usr/share/applications/korvel.desktop",
    "usr/share/metainfo/" + METAINFO,
    "usr/share/icons/hicolor/16x16/apps/korvel.png",
    "usr/share/icons/hicolor/32x32/apps/korvel.png",
    "usr/share/icons/hicolor/scalable/apps/korvel.svg",
    "usr/share/man/man1/korvel.1.gz",
    "usr/share/man/man1/korvel-calc.1.gz",
    "usr/share/doc/korvel/copyright",
    "usr/share/doc/korvel/changelog.gz",
    "usr/share/doc/korvel/examples/plant-list.csv",
}
EXECUTABLES = {"usr/bin/korvel", "usr/bin/korvel-calc"}

# Packages the control file must name: the two font packages that the window's face
# mapping relies on, and some that only dpkg-shlibdeps puts there (so it ran).
REQUIRED_DEPENDS = ["fonts-arphic-gbsn00lp", "fonts-arphic-gkai00mp", "libqt6widgets6",
                    "libqt6gui6", "libqt6core6", "libc6", "libstdc++6", "libxcb1"]

WORKED_EXAMPLE = ["--width", "800", "--speed", "1.6", "--diameter", "500",
                  "--length", "50000", "--capacity", "200", "--lift", "5000"]
WORKED_EXAMPLE_OUTPUT = ("电  滚  功  率 =  6.594877 (kw)\n"
                         "电  滚  转  矩 =  958 (N·m)\n"
                         "电滚园周驱动力 =  3833 (N)\n")


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition

    def finish(self, what):
        if self.messages:
            for message in self.messages:
                print("FAIL: " + message, file=sys.stderr)
            return 1
        print("ok: " + what)
        return 0


def tool(name):
    path = shutil.which(name)
    if path is None:
        sys.exit(f"FAIL: {name} is not installed (scripts/install-deps.sh test installs it)")
    return path


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def the_package(deb_dir):
    debs = glob.glob(os.path.join(deb_dir, "*.deb"))
    if len(debs) != 1:
        sys.exit(f"FAIL: expected one package in {deb_dir}, found {debs or 'none'}")
    return debs[0]


def unpack(deb, root):
    result = run([tool("dpkg-deb"), "-x", deb, root])
    if result.returncode != 0:
        sys.exit(f"FAIL: dpkg-deb -x {deb}: {result.stderr}")


def check_build(args):
    shutil.rmtree(args.deb_dir, ignore_errors=True)
    os.makedirs(args.deb_dir)
    tool("dpkg-shlibdeps")
    result = run([args.cpack, "--config", args.cpack_config, "-G", "DEB", "-B", args.deb_dir])
    if result.returncode != 0:
        print(result.stdout + result.stderr, file=sys.stderr)
        return 1
    print("built " + the_package(args.deb_dir))
    return 0


def control_fields(deb):
    result = run([tool("dpkg-deb"), "-f", deb])
    if result.returncode != 0:
        sys.exit(f"FAIL: dpkg-deb -f {deb}: {result.stderr}")
    fields, name = {}, None
    for line in result.stdout.splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def check_contents(args):
    failures = Failures()
    deb = the_package(args.deb_dir)
    listing = run([tool("dpkg-deb"), "-c", deb])
    if listing.returncode != 0:
        sys.exit(f"FAIL: dpkg-deb -c {deb}: {listing.stderr}")
    files = {}
    for line in listing.stdout.splitlines():
        # -rwxr-xr-x root/root  123 2026-12-12 22:00 ./usr/bin/korvel
        parts = line.split(None, 5)
        mode, path = parts[0], parts[5]
        if not mode.startswith("d"):
            files[path.removeprefix("./")] = mode
    missing = sorted(EXPECTED_FILES - files.keys())
    extra = sorted(files.keys() - EXPECTED_FILES)
    failures.check(not missing, f"the package lacks {missing}")
    failures.check(not extra, f"the package holds files nobody asked for: {extra}")
    for path, mode in sorted(files.items()):
        wanted = "-rwxr-xr-x" if path in EXECUTABLES else "-rw-r--r--"
        failures.check(mode == wanted, f"{path} has mode {mode}, expected {wanted}")
    owners = {line.split()[1] for line in listing.stdout.splitlines()}
    failures.check(owners == {"root/root"}, f"files are owned by {owners}, not root/root")

    fields = control_fields(deb)
    expected = {"Package": PACKAGE, "Version": args.version, "Section": "science",
                "Priority": "optional"}
    for name, value in expected.items():
        failures.check(fields.get(name) == value,
                       f"control field {name} is {fields.get(name)!r}, expected {value!r}")
    failures.check(re.fullmatch(r".+ <[^<>@\s]+@[^<>@\s]+>", fields.get("Maintainer", "")),
                   f"Maintainer {fields.get('Maintainer')!r} is not 'Name <address>'")
    depends = [part.split()[0] for part in re.split(r"[,|]", fields.get("Depends", ""))
               if part.strip()]
    for package in REQUIRED_DEPENDS:
        failures.check(package in depends, f"Depends lacks {package}: {depends}")
    description = fields.get("Description", "").split("\n")
    failures.check(len(description) >= 3 and description[0] and len(description[0]) <= 80,
                   f"Description needs a short line of at most 80 characters and a long "
                   f"text: {description}")
    failures.check(all(line.startswith(" ") and len(line) <= 80 for line in description[1:]),
                   "the long description's lines must begin with a blank and be at most 80 "
                   "characters long")
    return failures.finish(f"{deb}: {len(files)} files, Depends: {fields.get('Depends')}")


def check_run(args):
    failures = Failures()
    deb = the_package(args.deb_dir)
    with tempfile.TemporaryDirectory() as root:
        unpack(deb, root)
        calc = os.path.join(root, "usr/bin/korvel-calc")
        version = run([calc, "--version"])
        failures.check(version.returncode == 0 and version.stdout == f"korvel-calc {args.version}\n",
                       f"korvel-calc --version gave status {version.returncode}, "
                       f"{version.stdout!r} {version.stderr!r}")
        example = run([calc] + WORKED_EXAMPLE)
        failures.check(example.returncode == 0 and example.stdout == WORKED_EXAMPLE_OUTPUT,
                       f"korvel-calc on the worked example gave status {example.returncode}, "
                       f"{example.stdout!r} {example.stderr!r}")
        # The sample plant list that the manual page names reads as a list, with the working.
        sample = os.path.join(root, "usr/share/doc/korvel/examples/plant-list.csv")
        listed = run([calc, "--csv", sample, "--explain"])
        # Standard error holds the closing summary only: its one warning is a power beyond the
        # motor series.
        failures.check(listed.returncode == 0 and len(listed.stderr.splitlines()) == 1 and
                       "9 rows: 6 results" in listed.stderr and
                       "1 row with warnings (1 warning, 1 info note)" in listed.stderr and
                       listed.stdout.splitlines()[0].endswith(
                           "force_n,moving_mass_kg_m,length_coefficient,drum_speed_rpm,"
                           "motor_rating_kw,notes"),
                       f"korvel-calc --csv {sample} --explain gave status {listed.returncode}, "
                       f"{listed.stdout[:200]!r} {listed.stderr!r}")
        # The window is not started (it would wait for a click), but every library it
        # needs must be found on this system.
        ldd = run([tool("ldd"), os.path.join(root, "usr/bin/korvel")])
        failures.check(ldd.returncode == 0 and "not found" not in ldd.stdout,
                       f"ldd korvel: {ldd.stdout}{ldd.stderr}")
    return failures.finish(f"korvel-calc from the unpacked package: {version.stdout.strip()}")


def validator_output(command):
    """Runs a validator; returns its complaints (empty when it passed with nothing to say)."""
    result = run(command)
    text = (result.stdout + result.stderr).strip()
    if result.returncode != 0:
        return f"{' '.join(command)} failed with status {result.returncode}:\n{text}"
    # appstreamcli names each file it read and ends with a line of success, with the count
    # of pedantic hints (a component id with capitals is one, and common).
    lines = [line for line in text.splitlines()
             if line.strip() and not re.fullmatch(r"\S+\.(xml|desktop)", line.strip())
             and not line.strip().startswith(("✔ Validation was successful",
                                              "Validation was successful", "P: "))]
    return "\n".join(lines)


def check_desktop_files(failures, desktop, metainfo_dir):
    complaint = validator_output([tool("desktop-file-validate"), desktop])
    failures.check(not complaint, f"desktop-file-validate {desktop}:\n{complaint}")
    complaint = validator_output([tool("appstreamcli"), "validate", "--no-net", "--strict",
                                  os.path.join(metainfo_dir, METAINFO)])
    failures.check(not complaint, f"appstreamcli validate {METAINFO}:\n{complaint}")


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                entry[key] = value
    return entry


def check_desktop(args):
    failures = Failures()
    deb = the_package(args.deb_dir)
    with tempfile.TemporaryDirectory() as root:
        unpack(deb, root)
        share = os.path.join(root, "usr/share")
        desktop = os.path.join(share, "applications/korvel.desktop")
        check_desktop_files(failures, desktop, os.path.join(share, "metainfo"))
        # The metadata, the desktop entry it launches and the icons, checked together.
        complaint = validator_output([tool("appstreamcli"), "validate-tree", "--no-net",
                                      "--strict", root])
        failures.check(not complaint, f"appstreamcli validate-tree:\n{complaint}")
        # What the menu needs to show and start the program: its command and its icon.
        entry = desktop_entry(desktop)
        failures.check(entry.get("Name") == "Korvel" and entry.get("Name[zh_CN]") == "Korvel",
                       f"the entry's names are {entry.get('Name')!r}, "
                       f"{entry.get('Name[zh_CN]')!r}")
        failures.check(os.access(os.path.join(root, "usr/bin", entry.get("Exec", "")),
                                 os.X_OK), f"Exec={entry.get('Exec')} is not in usr/bin")
        for size in ("16x16", "32x32"):
            failures.check(os.path.isfile(os.path.join(
                share, "icons/hicolor", size, "apps", entry.get("Icon", "") + ".png")),
                f"Icon={entry.get('Icon')} has no {size} PNG in the hicolor theme")
    return failures.finish("desktop entry, metadata and icons pass the validators")


def option_names(text):
    # A hyphen after a placeholder such as <name> is part of a file name (<name>-korvel.csv),
    # not an option.
    return set(re.findall(r"(?<![\w>-])--?[a-z][a-z-]*", text))


def check_manpages(args):
    failures = Failures()
    deb = the_package(args.deb_dir)
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    with tempfile.TemporaryDirectory() as root:
        unpack(deb, root)
        man1 = os.path.join(root, "usr/share/man/man1")
        pages = {}
        for page in ("korvel.1.gz", "korvel-calc.1.gz"):
            path = os.path.join(man1, page)
            with gzip.open(path, "rt", encoding="utf-8") as file:
                source = file.read()
            groff = run([tool("groff"), "-k", "-man", "-ww", "-z", "-Tutf8"], input=source,
                        env=environment)
            failures.check(groff.returncode == 0 and not groff.stderr,
                           f"groff -man -ww on {page}: {groff.stderr}")
            man = run([tool("man"), "--warnings", "-l", path], env=environment)
            failures.check(man.returncode == 0 and not man.stderr and man.stdout,
                           f"man -l {page}: status {man.returncode}, {man.stderr}")
            pages[page] = man.stdout

        # The options on the page are the ones the tool takes, no more and no fewer.
        calc = os.path.join(root, "usr/bin/korvel-calc")
        help_text = run([calc, "--help"]).stdout
        from_help = option_names(help_text)
        from_page = option_names(pages["korvel-calc.1.gz"].split("EXIT STATUS")[0])
        failures.check(len(from_help) >= 9, f"--help lists too few options: {from_help}")
        failures.check(from_help == from_page,
                       f"options only in --help: {sorted(from_help - from_page)}; "
                       f"only in the manual page: {sorted(from_page - from_help)}")
        # The exit statuses the page documents are the ones the tool gives.
        statuses = re.findall(r"^ {7}(\d)\s", pages["korvel-calc.1.gz"].split("EXIT STATUS")[1]
                              .split("DIAGNOSTICS")[0], re.MULTILINE)
        failures.check(statuses == ["0", "1", "2"], f"EXIT STATUS lists {statuses}")
        observed = {
            "0": run([calc] + WORKED_EXAMPLE).returncode,
            "1": run([calc, "--width", "800"]).returncode,
            "2": run([calc, "--no-such-option"]).returncode,
        }
        for status, got in observed.items():
            failures.check(str(got) == status, f"the case for status {status} gave {got}")
        failures.check(f"korvel-calc {args.version}" in pages["korvel-calc.1.gz"].replace("‐", "-"),
                       "the manual page does not name the version korvel-calc prints")
        failures.check("/usr/share/doc/korvel/examples/plant-list.csv" in
                       pages["korvel-calc.1.gz"].replace("‐", "-"),
                       "the manual page does not name the sample plant list")
    return failures.finish("manual pages render cleanly and match korvel-calc")


def read_png(path):
    """RGBA rows of an 8-bit, non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}"
                         " is not read by this check")
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], None
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        previous = previous or bytearray(stride)
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else
                                      up if pb <= pc else corner)) & 255
        previous = line
        rows.append([tuple(line[x * channels:(x + 1) * channels]) + ((255,) if channels == 3
                                                                     else ())
                     for x in range(width)])
    return width, height, rows


def check_icons(args):
    failures = Failures()
    deb = the_package(args.deb_dir)
    with tempfile.TemporaryDirectory() as root:
        unpack(deb, root)
        hicolor = os.path.join(root, "usr/share/icons/hicolor")
        for size in (16, 32):
            png = os.path.join(hicolor, f"{size}x{size}/apps/korvel.png")
            width, height, png_rows = read_png(png)
            if not failures.check((width, height) == (size, size),
                                  f"{png} is {width}x{height}, not {size}x{size}"):
                continue
            with open(png, "rb") as installed, \
                    open(os.path.join(args.art, f"korvel-{size}.png"), "rb") as drawn:
                failures.check(installed.read() == drawn.read(),
                               f"{png} differs from the window's korvel-{size}.png")
            opaque = sum(1 for row in png_rows for pixel in row if pixel[3])
            failures.check(0 < opaque < size * size,
                           f"{png} has {opaque} opaque pixels: not a star on a clear ground")
        with open(os.path.join(hicolor, "scalable/apps/korvel.svg"), "rb") as installed, \
                open(os.path.join(args.art, "korvel.svg"), "rb") as drawn:
            failures.check(installed.read() == drawn.read(),
                           "the installed korvel.svg differs from ui/art/korvel.svg")
    return failures.finish("icons hold the pixels of the drawings")


# The info tags lintian may give, each with the reason it stays: none today.
ALLOWED_INFO_TAGS = {}


def check_lintian(args):
    failures = Failures()
    deb = the_package(args.deb_dir)
    result = run([tool("lintian"), "--display-info", "--tag-display-limit", "0", deb])
    tags = [line for line in result.stdout.splitlines() if re.match(r"[A-Z]: ", line)]
    failures.check(result.returncode in (0, 2) and not result.stderr.replace(
        "running with root privileges is not recommended!", "").strip(" \n"),
        f"lintian failed with status {result.returncode}: {result.stderr}")
    for line in tags:
        kind, tag = line[0], line.split(": ", 2)[2].split()[0] if line.count(": ") >= 2 else line
        failures.check(kind == "I" and tag in ALLOWED_INFO_TAGS, f"lintian: {line}")
    return failures.finish(f"lintian on {os.path.basename(deb)}: "
                           f"{', '.join(tags) or 'nothing to say'}")


def check_sources(args):
    failures = Failures()
    check_desktop_files(failures, os.path.join(args.packaging, "korvel.desktop"),
                        args.configured)
    return failures.finish("desktop-file-validate and appstreamcli validate pass on the build's "
                           "files")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=["build", "contents", "run", "desktop", "manpages",
                                          "icons", "lintian", "sources"])
    parser.add_argument("--deb-dir", help="where the package is built and looked for")
    parser.add_argument("--cpack", help="the cpack program")
    parser.add_argument("--cpack-config", help="the build's CPackConfig.cmake")
    parser.add_argument("--art", help="ui/art, the icon drawings")
    parser.add_argument("--version", help="the project's version, which the package must carry")
    parser.add_argument("--configured", help="the build's packaging folder: the metadata with "
                        "its version filled in")
    parser.add_argument("--packaging", help="packaging/, the desktop files in the tree")
    args = parser.parse_args()
    checks = {"build": check_build, "contents": check_contents, "run": check_run,
              "desktop": check_desktop, "manpages": check_manpages, "icons": check_icons,
              "lintian": check_lintian, "sources": check_sources}
    return checks[args.check](args)


if __name__ == "__main__":
    sys.exit(main())

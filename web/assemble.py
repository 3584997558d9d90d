#!/usr/bin/env python3
"""Builds the web page, one self-contained file, from the window's layout (layout.json,
written by the layout tool from the dialog's description in form/), the page's template, styles and
scripts, the calculation module and the window's art. Everything is inlined; the page's
Content-Security-Policy allows exactly its own inline style and scripts, the module, and
data: images, so it can make no network request.

Also writes the floor page of the start-up benchmark: the same form with the same
controls and styles, and nothing else (no script, no module, no logo, no icon).
"""

from __future__ import annotations

import argparse
import base64
import gzip
import hashlib
import html
import json
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))

def read(path: str, mode: str = "r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as handle:
        return handle.read()


def data_url(mime: str, data: bytes) -> str:
    return f"data:{mime};base64,{base64.b64encode(data).decode('ascii')}"


def csp_hash(text: str) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def rgb(colour: list[int]) -> str:
    red, green, blue = colour
    return f"rgb({red}, {green}, {blue})"


def control_css(layout: dict) -> str:
    """The panel's colours and the controls' size; places, sizes, stacking and text colours
    of the controls, in CSS pixels."""
    stacking = layout["stackingFrontToBack"]
    size = f"width: {layout['width']}px; height: {layout['height']}px;"
    rules = [f":root {{ --panel-ground: {rgb(layout['panel']['ground'])}; "
             f"--panel-ink: {rgb(layout['panel']['ink'])}; "
             f"--controls-size: {layout['controlsFont']['points']}pt; }}",
             f"#{layout['name']}, #{layout['name']}-frame {{ {size} }}"]
    for control in layout["controls"]:
        name = control["name"]
        # Front to back: the first named lies on top. Labels lie on the window itself.
        z = len(stacking) - stacking.index(name) if name in stacking else 0
        # A combo box is its field, its button and its list in one box.
        selector = f"#{name}-box" if control["kind"] == "combo" else f"#{name}"
        rules.append(f"{selector} {{ left: {control['left']}px; top: {control['top']}px; "
                     f"width: {control['width']}px; height: {control['height']}px; "
                     f"z-index: {z}; }}")
        if control["textColour"] is not None:
            rules.append(f"#{name} {{ color: {rgb(control['textColour'])}; }}")
    return "\n".join(rules) + "\n"


def control_html(control: dict, lists: dict, logo: str | None, children: str) -> str:
    name, kind = control["name"], control["kind"]
    text = html.escape(control["text"])
    # Labels and frames never take the focus; the others in the table's tab order.
    tab = f' tabindex="{control["tabIndex"] + 1}"'
    # A field is named by its caption, which screen readers then skip as loose text; it
    # carries the calculation's name for the field it feeds, and opens a number keypad.
    field = ""
    if control["feeds"] is not None:
        field = (f' aria-labelledby="{control["captionedBy"]}" data-field="{control["feeds"]}"'
                 ' inputmode="decimal" autocomplete="off" spellcheck="false"')
    if kind == "label":
        hidden = ' aria-hidden="true"' if control.get("captions") else ""
        return f'<div class="control label" id="{name}"{hidden}>{text}</div>'
    if kind == "frame":
        return f'<div class="control frame" id="{name}">{children}</div>'
    if kind == "button":
        return f'<button class="control button" id="{name}" type="button"{tab}>{text}</button>'
    if kind == "text":
        return (f'<input class="control text" id="{name}" type="text"{tab}{field} '
                f'data-max-chars="{control["maxLength"]}">')
    if kind == "combo":
        options = "".join(f'<li role="option" id="{name}-item{i}" aria-selected="false">'
                          f'{html.escape(item)}</li>' for i, item in enumerate(lists[name]))
        return (f'<div class="control combo" id="{name}-box">'
                f'<input id="{name}" type="text" role="combobox"{tab}{field} '
                f'aria-expanded="false" aria-autocomplete="none" aria-controls="{name}-list">'
                f'<button class="drop" type="button" tabindex="-1" aria-hidden="true"></button>'
                f'<ul role="listbox" id="{name}-list" hidden>{options}</ul></div>')
    if kind == "picture" and control["role"] == "panel":
        return (f'<div class="control" id="{name}" role="group" aria-label="计算结果"{tab}>'
                f'<div id="{name}-lines" role="status" aria-live="polite"></div>{children}</div>')
    if kind == "picture":
        if logo is None:
            return ""
        return (f'<img class="control" id="{name}" src="{logo}" alt="Korvel" '
                f'width="{control["width"]}" height="{control["height"]}"{tab}>')
    raise ValueError(f"unknown control kind {kind!r} of {name}")


def reading_order(layout: dict) -> list[dict]:
    """The dialog's top-level controls in the order they are read and, on a phone, shown:
    row by row each field's caption, then the field (or the frame that holds it); then the
    buttons in tab order, the result panel, the other labels and the empty frames. Every
    control has its place and stacking from the table, so this order changes no pixel."""
    controls = {c["name"]: c for c in layout["controls"]}
    top = layout["name"]

    def outermost(name: str) -> dict:
        while controls[name]["parent"] != top:
            name = controls[name]["parent"]
        return controls[name]

    order: list[dict] = []

    def add(control: dict) -> None:
        if control not in order:
            order.append(control)

    for field in layout["fields"]:
        add(controls[field["captionedBy"]])
        add(outermost(field["control"]))
    rest = [c for c in layout["controls"] if c["parent"] == top]
    for kind in ("button", "picture", "label", "frame", "text", "combo"):
        for control in sorted((c for c in rest if c["kind"] == kind),
                              key=lambda c: c["tabIndex"]):
            add(control)
    return order


def form_html(layout: dict, logo: str | None) -> str:
    """The controls in reading order, each container holding its children."""
    captions = {field["captionedBy"] for field in layout["fields"]}
    controls = [dict(c, captions=c["name"] in captions) for c in layout["controls"]]
    by_name = {c["name"]: c for c in controls}

    def build(control: dict) -> str:
        children = "".join(build(c) for c in controls if c["parent"] == control["name"])
        return control_html(control, layout["lists"], logo, children)

    return "\n".join(build(by_name[c["name"]]) for c in reading_order(layout))


def page(layout: dict, style: str, form: str, scripts: list[str], icon: str | None,
         data_blocks: str, floor: bool = False) -> str:
    script_src = " ".join([csp_hash(s) for s in scripts] + ["'wasm-unsafe-eval'"]) \
        if scripts else "'none'"
    csp = (f"default-src 'none'; script-src {script_src}; style-src {csp_hash(style)}; "
           "img-src data:; base-uri 'none'; form-action 'none'")
    template = read(os.path.join(HERE, "page.html"))
    # The page's own parts around the dialog (the notice without JavaScript, the working);
    # the floor page is the dialog alone.
    template = re.sub(r"<!--page-->\n(.*?)<!--/page-->\n", "" if floor else r"\1", template,
                      flags=re.S)
    # The scripts before the module's block: the dialog is set up as soon as it is read.
    script_tags = "".join(f"<script>{s}</script>" for s in scripts) + data_blocks
    out = template.replace("@CSP@", csp).replace("@TITLE@", html.escape(layout["title"]))
    out = out.replace('<link rel="icon" href="@ICON@">\n',
                      f'<link rel="icon" href="{icon}">\n' if icon else "")
    # The form and the scripts go in last, so that no marker inside them is replaced.
    out = out.replace("@STYLE@", style).replace("@FORM@", form)
    return out.replace("@SCRIPTS@", script_tags)


# The page's scripts, in the order they run: the module's interface, the dialog's parts (each
# one job), the plant list.
SCRIPTS = (
    "calculator.js",
    "page/fit.js",
    "page/fields.js",
    "page/combo.js",
    "page/panel.js",
    "page/module.js",
    "page/sheet.js",
    "page/commands.js",
    "page/tab_order.js",
    "plant.js",
)


def form_script(layout: dict) -> str:
    """What the scripts take from the dialog's description: the window's name, the control
    of each role, the fields' invisible characters."""
    form = {"name": layout["name"], "roles": layout["roles"], "invisible": layout["invisible"]}
    return ("'use strict';\n// The dialog's description (form/), written by the page's build.\n"
            f"const KorvelForm = Object.freeze({json.dumps(form, ensure_ascii=False)});\n"
            "const KorvelPage = {};\n")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--layout", required=True)
    parser.add_argument("--wasm", required=True)
    parser.add_argument("--art", required=True, help="the window's art folder (ui/art)")
    parser.add_argument("--out", required=True)
    parser.add_argument("--floor", required=True)
    args = parser.parse_args()

    layout = json.loads(read(args.layout))
    # The table's places first: the page's own rules (the phone's layout, print) follow them.
    style = control_css(layout) + read(os.path.join(HERE, "page.css"))
    logo = data_url("image/png", read(os.path.join(args.art, "logo.png"), "rb"))
    icon = data_url("image/svg+xml", read(os.path.join(args.art, "korvel.svg"), "rb"))
    script = form_script(layout) + "".join(read(os.path.join(HERE, name)) for name in SCRIPTS)
    # Gzipped, half the size: the browser's own DecompressionStream unpacks it.
    wasm = base64.b64encode(gzip.compress(read(args.wasm, "rb"), mtime=0)).decode("ascii")
    # Not run: the script decodes the module from this block.
    wasm_block = f'\n<script type="application/wasm+gzip" id="korvel-wasm">{wasm}</script>'

    with open(args.out, "w", encoding="utf-8") as handle:
        handle.write(page(layout, style, form_html(layout, logo), [script], icon, wasm_block))
    with open(args.floor, "w", encoding="utf-8") as handle:
        handle.write(page(layout, style, form_html(layout, None), [], None, "", floor=True))
    return 0


if __name__ == "__main__":
    raise SystemExit(main())

#!/usr/bin/env python3
"""Writes a fresh demo project (XML project file) for the main window:
    demo-project.py <project.trwx> <Rules.ini> <start URL> <output folder>
The project names the rule set, the start URL and an absolute output folder;
everything else keeps the program's defaults.

    demo-project.py --package <examples/Rules/Demo> <program folder>
installs the demo rule package for the window into <program folder>/Rules/Demo
(a copy whose product names are routed to the window's Results pane, the
field of the README's promise) and switches the Data List on in
<program folder>/settings.ini, keeping every other line of that file."""
import os
import re
import shutil
import sys
from xml.sax.saxutils import quoteattr


def install_package(source, program_dir):
    target = os.path.join(program_dir, "Rules", "Demo")
    if os.path.islink(target) or os.path.isfile(target):
        os.remove(target)
    elif os.path.isdir(target):
        shutil.rmtree(target)
    shutil.copytree(source, target)
    products = os.path.join(target, "Products.ini")
    with open(products, encoding="utf-8") as f:
        text = f.read()
    # OutputIndex 1: the value itself as a line of the Results pane.
    text = re.sub(r"^\[Name\]\n", "[Name]\nOutputIndex=1\n", text, count=1, flags=re.M)
    with open(products, "w", encoding="utf-8") as f:
        f.write(text)
    set_setting(os.path.join(program_dir, "settings.ini"), "DisplayMode", "1")


def set_setting(path, key, value):
    """Sets key=value in [Default] without touching the other lines."""
    lines = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    section = None
    default_at = None
    for i, line in enumerate(lines):
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            section = stripped[1:-1].strip().lower()
            if section == "default" and default_at is None:
                default_at = i
            continue
        if section == "default" and stripped.split("=", 1)[0].strip().lower() == key.lower():
            lines[i] = f"{key}={value}"
            break
    else:
        if default_at is None:
            lines = ["[Default]", f"{key}={value}"] + lines
        else:
            lines.insert(default_at + 1, f"{key}={value}")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if len(sys.argv) == 4 and sys.argv[1] == "--package":
    install_package(sys.argv[2], sys.argv[3])
    sys.exit(0)

project, rules, url, output = sys.argv[1:5]
text = f"""<?xml version="1.0" encoding="UTF-8"?>
<root>
\t<options>
\t\t<outputpath text={quoteattr(output)}/>
\t\t<rulefile text={quoteattr(rules)}/>
\t</options>
\t<starturls count="1">
\t\t<item text={quoteattr(url)}/>
\t</starturls>
</root>
"""
with open(project, "w", encoding="utf-8") as f:
    f.write(text)

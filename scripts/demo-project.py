#!/usr/bin/env python3
"""Writes a fresh demo project (XML project file) for the main window:
    demo-project.py <project.trwx> <Rules.ini> <start URL> <output folder>
The project names the rule set, the start URL and an absolute output folder;
everything else keeps the program's defaults."""
import sys
from xml.sax.saxutils import quoteattr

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

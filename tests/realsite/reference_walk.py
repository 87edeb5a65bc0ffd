#!/usr/bin/env python3
"""The reference for the real-site test: walks the same site as a rule run,
with Python's own html.parser and urllib.parse.urljoin, and compares what
the run wrote (its Urls.csv) with it.

The walk is the rule package's: level 0 is the start page, every next level
reads the links of the level before (one read per page and level, the
fragment never sent); a link counts when its href contains ".html" and does
not start with "http". Links are resolved as a browser resolves them and
written percent-encoded as a browser sends them.

Prints one JSON object: the counts and every difference, each with its kind.
"""

import argparse
import csv
import html.parser
import json
import os
import sys
import urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = []
        self.in_title = False
        self.hrefs = []

    def handle_starttag(self, tag, attrs):
        if tag == "title":
            self.in_title = True
        if tag == "a":
            for name, value in attrs:
                if name == "href" and value is not None:
                    self.hrefs.append(value)

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False

    def handle_data(self, data):
        if self.in_title:
            self.title.append(data)


def encode(part, also):
    out = []
    for byte in part.encode("utf-8"):
        ch = chr(byte)
        if byte <= 0x20 or byte >= 0x7F or ch in also:
            out.append("%%%02X" % byte)
        else:
            out.append(ch)
    return "".join(out)


def as_sent(url):
    """The URL percent-encoded as a browser sends it ("%" kept as found)."""
    parts = urllib.parse.urlsplit(url)
    out = parts.scheme + ":"
    if parts.netloc or url.startswith(parts.scheme + "://"):
        out += "//" + parts.netloc
    out += encode(parts.path, '"<>`{}?#')
    if parts.query or "?" in url.split("#", 1)[0]:
        out += "?" + encode(parts.query, "\"<>'#")
    if "#" in url:
        out += "#" + encode(parts.fragment, '"<>`')
    return out


def resolve(page, href):
    href = href.strip(" \t\n\r\f").replace("\t", "").replace("\n", "").replace("\r", "")
    return as_sent(urllib.parse.urljoin(page, href))


def page_key(url):
    return url.split("#", 1)[0].lower()


def normal(text):
    return " ".join(text.split())


def walk(root, base, start, levels):
    pages = {}      # key -> {"url", "title", "links": [(href, url)]}
    missing = set()
    level = [base + start]
    for _ in range(levels):
        seen = set()
        following = []
        for url in level:
            key = page_key(url)
            if key in seen:
                continue
            seen.add(key)
            path = urllib.parse.unquote(urllib.parse.urlsplit(url).path)
            file = os.path.join(root, path.lstrip("/"))
            if path.endswith("/"):
                file = os.path.join(file, "index.html")
            if not os.path.isfile(file):
                missing.add(key)
                continue
            if key not in pages:
                parser = Page()
                with open(file, encoding="utf-8", errors="replace") as f:
                    parser.feed(f.read())
                links = []
                for href in parser.hrefs:
                    raw = href
                    if ".html" not in raw.lower() or raw.strip().lower().startswith("http"):
                        if raw.strip() != "":
                            continue
                    links.append((raw, resolve(url.split("#", 1)[0], raw)))
                pages[key] = {"url": url.split("#", 1)[0], "title": normal("".join(parser.title)), "links": links}
            for raw, link in pages[key]["links"]:
                if raw.strip() != "":
                    following.append(link)
        # The next level gets each link once (as the run's list does).
        once, level = set(), []
        for link in following:
            if link.lower() not in once:
                once.add(link.lower())
                level.append(link)
    return pages, missing


def read_run(csv_file):
    """Rows of the run by page: the first block of rows each page wrote (a
    page read again right after itself, at the next level, joins it: the
    comparison takes as many rows as one read gives)."""
    blocks = {}
    current = None
    with open(csv_file, encoding="utf-8", newline="") as f:
        for row in csv.reader(f):
            if len(row) < 3:
                continue
            text, title, source = row[0], row[1], row[2]
            key = page_key(source)
            if current != key:
                current = key
                if key in blocks:
                    current = ("again", key)
                    continue
                blocks[key] = []
            if isinstance(current, tuple):
                continue
            blocks[key].append((text, title))
    return blocks


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--base", required=True)
    ap.add_argument("--start", required=True)
    ap.add_argument("--levels", type=int, required=True)
    ap.add_argument("--csv", required=True)
    a = ap.parse_args()

    pages, missing = walk(a.root, a.base, a.start, a.levels)
    run = read_run(a.csv)
    differences = []
    titles = links = 0
    for key, page in sorted(pages.items()):
        rows = run.get(key)
        if rows is None:
            differences.append({"kind": "page not reached", "page": page["url"]})
            continue
        # The page's own title comes first (no link of its own: empty, or the
        # page itself where links are resolved against it).
        first = rows[0] if rows else ("?", "")
        if first[0] in ("", page["url"]):
            rows = rows[1:]
            if normal(first[1]) == page["title"]:
                titles += 1
            else:
                differences.append({"kind": "title", "page": page["url"], "expected": page["title"],
                                    "got": first[1]})
        else:
            differences.append({"kind": "title", "page": page["url"], "expected": page["title"], "got": None})
        expected = []
        for raw, link in page["links"]:
            if raw.strip() == "":
                differences.append({"kind": "empty href", "page": page["url"], "expected": link})
                continue
            expected.append(link)
        got = [text for text, _ in rows[:len(expected)]]
        links += len(expected)
        if got != expected:
            for i in range(max(len(got), len(expected))):
                g = got[i] if i < len(got) else None
                e = expected[i] if i < len(expected) else None
                if g != e:
                    differences.append({"kind": "link", "page": page["url"], "expected": e, "got": g})
    for key in sorted(set(run) - set(pages)):
        differences.append({"kind": "page not in the reference", "page": key})
    json.dump({"reference_pages": len(pages), "reference_missing": len(missing), "run_pages": len(run),
               "titles_matched": titles, "reference_links": links, "differences": differences},
              sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()

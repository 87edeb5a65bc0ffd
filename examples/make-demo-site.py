#!/usr/bin/env python3
"""Writes the static demo shop that the Demo rule package walks.

    make-demo-site.py OUTDIR [--categories N] [--items N] [--per-page N]
                             [--manual-every N]

The shop: an index linking one list per category; every list is paged
(page-1.html, page-2.html, ...) and says how many products it has and how
many a page shows; every product has a page with its name, price, an image
and, for some, a manual to download. The same script makes the small site
of examples/demo-site and the large one of the crawl benchmark.
"""
import argparse
import os
import struct
import zlib

CATEGORIES = ["kettles", "teapots", "cups", "spoons", "trays", "jars", "bowls", "plates"]
COLOURS = ["red", "blue", "green", "white", "black", "yellow", "grey", "brown"]
PNG_COLOURS = {
    "kettles": (200, 60, 40), "teapots": (40, 120, 60), "cups": (40, 80, 200), "spoons": (150, 150, 150),
    "trays": (120, 80, 40), "jars": (200, 200, 60), "bowls": (60, 160, 160), "plates": (220, 220, 220),
}


def png(rgb, size=16):
    """A small single-colour PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(rgb) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    data = text.encode("utf-8") if isinstance(text, str) else text
    with open(full, "wb") as f:
        f.write(data)


def page(title, body):
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%s</title>"
            "<link rel=\"stylesheet\" href=\"/style.css\"></head>\n<body>\n"
            "<div class=\"top\"><a href=\"/index.html\">Demo Shop</a></div>\n%s"
            "<div class=\"foot\">Demo Shop &middot; a static site for trying rule packages</div>\n"
            "</body></html>\n") % (title, body)


def product(category, number):
    colour = COLOURS[(number - 1) % len(COLOURS)]
    name = "%s %s No. %d" % (colour.capitalize(), category[:-1], number)
    price = 300 + (number * 137 + len(category) * 71) % 9700
    return name, price


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("--categories", type=int, default=4)
    ap.add_argument("--items", type=int, default=50, help="products per category")
    ap.add_argument("--per-page", type=int, default=10)
    ap.add_argument("--manual-every", type=int, default=20, help="every Nth product has a manual (0: none)")
    args = ap.parse_args()
    root = args.outdir
    cats = CATEGORIES[:args.categories]

    write(root, "style.css", "body{font-family:sans-serif;margin:2em}.price{color:#a00}"
                             ".foot{margin-top:2em;color:#888}ul.products li{margin:.2em 0}\n")
    nav = "".join("<li><a href=\"/category/%s/page-1.html\">%s</a></li>\n" % (c, c.capitalize()) for c in cats)
    write(root, "index.html", page("Demo Shop", "<h1>Demo Shop</h1>\n<ul class=\"categories\">\n%s</ul>\n" % nav))

    pages_per_cat = (args.items + args.per_page - 1) // args.per_page
    for c in cats:
        write(root, "img/%s.png" % c, png(PNG_COLOURS[c]))
        for p in range(1, pages_per_cat + 1):
            first = (p - 1) * args.per_page + 1
            last = min(args.items, p * args.per_page)
            items = ""
            for n in range(first, last + 1):
                name, price = product(c, n)
                items += ("<li><a href=\"/item/%s-%04d.html\">%s</a> <span class=\"price\">%d yen</span></li>\n"
                          % (c, n, name, price))
            pager = " ".join("<a href=\"page-%d.html\">%d</a>" % (q, q) for q in range(1, pages_per_cat + 1))
            body = ("<h1>%s</h1>\n<p class=\"count\"><span class=\"total\">%d</span> products, "
                    "<span class=\"per-page\">%d</span> a page</p>\n<ul class=\"products\">\n%s</ul>\n"
                    "<div class=\"pager\">%s</div>\n" % (c.capitalize(), args.items, args.per_page, items, pager))
            write(root, "category/%s/page-%d.html" % (c, p), page("%s, page %d" % (c.capitalize(), p), body))
        for n in range(1, args.items + 1):
            name, price = product(c, n)
            manual = ""
            if args.manual_every and n % args.manual_every == 0:
                file = "files/%s-%04d-manual.txt" % (c, n)
                manual = "<p><a class=\"manual\" href=\"/%s\">Manual</a></p>\n" % file
                write(root, file, "Manual of the %s.\n\n1. Unpack it.\n2. Use it.\n3. Keep it clean.\n" % name)
            body = ("<div class=\"product\">\n<h1>%s</h1>\n<p><span class=\"price\">Price: %s yen</span></p>\n"
                    "<p><img src=\"/img/%s.png\" alt=\"%s\"></p>\n%s"
                    "<p class=\"about\">A %s for everyday use.</p>\n</div>\n"
                    % (name, format(price, ","), c, name, manual, c[:-1]))
            write(root, "item/%s-%04d.html" % (c, n), page(name, body))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reads a web archive (WARC 1.1, gzip per record or plain) on its own,
with the standard library only, and checks every record: the version line,
the fields every record needs, Content-Length, the block digest and, for
responses and resources, the payload digest (sha1, base32). A cut-off last
record is reported and skipped, as a reader must. Prints one JSON object
(counts per type, the target URIs, whether a tail was skipped); exit 1 on
the first record that is wrong."""

import base64
import hashlib
import json
import sys
import zlib

NEEDED = ("WARC-Type", "WARC-Record-ID", "WARC-Date", "Content-Length")


def fail(message):
    print(json.dumps({"error": message}))
    sys.exit(1)


def members(data):
    """The inflated gzip members in file order; the last may be None (cut off)."""
    pos = 0
    while pos < len(data):
        inflater = zlib.decompressobj(wbits=31)
        try:
            out = inflater.decompress(data[pos:])
        except zlib.error:
            yield None
            return
        if not inflater.eof:
            yield None
            return
        yield out
        pos = len(data) - len(inflater.unused_data)


def records(block):
    """The records of a plain byte string; a cut-off last one is None."""
    pos = 0
    while pos < len(block):
        head_end = block.find(b"\r\n\r\n", pos)
        if head_end < 0:
            yield None
            return
        lines = block[pos:head_end].split(b"\r\n")
        if lines[0] != b"WARC/1.1":
            fail("version line %r at byte %d" % (lines[0], pos))
        fields = {}
        for line in lines[1:]:
            name, sep, value = line.partition(b":")
            if not sep:
                fail("field line %r" % line)
            fields.setdefault(name.strip().decode().lower(), value.strip().decode())
        length = int(fields.get("content-length", "-1"))
        start = head_end + 4
        if length < 0 or start + length + 4 > len(block):
            yield None
            return
        if block[start + length:start + length + 4] != b"\r\n\r\n":
            fail("record at byte %d does not end after its Content-Length" % pos)
        yield fields, block[start:start + length]
        pos = start + length + 4


def digest(data):
    return "sha1:" + base64.b32encode(hashlib.sha1(data).digest()).decode()


def check(fields, block, summary):
    for name in NEEDED:
        if name.lower() not in fields:
            fail("a record without %s" % name)
    kind = fields["warc-type"]
    summary["types"][kind] = summary["types"].get(kind, 0) + 1
    if fields.get("warc-block-digest") != digest(block):
        fail("block digest of %s %s" % (kind, fields.get("warc-target-uri")))
    if kind in ("response", "request"):
        if not fields.get("warc-target-uri"):
            fail("%s without WARC-Target-URI" % kind)
        if not fields.get("content-type", "").startswith("application/http"):
            fail("%s of type %s" % (kind, fields.get("content-type")))
    if kind == "response":
        head, sep, body = block.partition(b"\r\n\r\n")
        if not sep or not head.startswith(b"HTTP/"):
            fail("response without an HTTP head: %s" % fields["warc-target-uri"])
        if fields.get("warc-payload-digest") != digest(body):
            fail("payload digest of %s" % fields["warc-target-uri"])
        summary["responses"].append(fields["warc-target-uri"])
    if kind == "resource":
        if fields.get("warc-payload-digest") != digest(block):
            fail("payload digest of resource %s" % fields.get("warc-target-uri"))
        summary["resources"].append(fields.get("warc-target-uri"))


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    summary = {"types": {}, "responses": [], "resources": [], "cut_off": False, "first": None}
    blocks = members(data) if data[:2] == b"\x1f\x8b" else [data]
    for member in blocks:
        if member is None:
            summary["cut_off"] = True
            break
        for record in records(member):
            if record is None:
                summary["cut_off"] = True
                break
            if summary["first"] is None:
                summary["first"] = record[0]["warc-type"]
            check(record[0], record[1], summary)
    print(json.dumps(summary))


main()

#!/usr/bin/env python3
# A small web server for the screenshot pieces: serves a folder on
# 127.0.0.1 (a free port, written to PORTFILE), sends archives slowly when
# asked to, and answers proxy-style requests ("GET http://host/path") from
# the same folder, so it can stand in for a working proxy.
#   slowserve.py ROOT SECONDS-PER-CHUNK PORTFILE
import http.server
import os
import socketserver
import sys
import time
import urllib.parse

root, delay, portfile = sys.argv[1], float(sys.argv[2]), sys.argv[3]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("http://"):
            self.path = urllib.parse.urlsplit(self.path).path or "/"
        if delay > 0 and self.path.endswith(".zip"):
            full = os.path.join(root, self.path.lstrip("/"))
            if os.path.isfile(full):
                data = open(full, "rb").read()
                self.send_response(200)
                self.send_header("Content-Type", "application/zip")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                for i in range(0, len(data), 8192):
                    self.wfile.write(data[i:i + 8192])
                    self.wfile.flush()
                    time.sleep(delay)
                return
        super().do_GET()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
with open(portfile, "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()

"""An FTP server on 127.0.0.1 that lies in one scripted way (for the
download tests): its SIZE answers half or double the real size, or its
first RETR is cut short (with a "226 Transfer complete" all the same),
after which REST is ignored (350, then the file from byte 0) or refused.

usage: FtpFaultServer.py PORT ROOT FAULT [CUT_BYTES]
FAULT: honest, size-half, size-double, cut, rest-ignored, cut-no-rest
"""
import os
import sys
import tempfile

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

PORT = int(sys.argv[1])
ROOT = sys.argv[2]
FAULT = sys.argv[3]
CUT = int(sys.argv[4]) if len(sys.argv) > 4 else 150000
SCRATCH = tempfile.mkdtemp(prefix="ftp-fault-")
retrievals = 0


class FaultHandler(FTPHandler):
    def ftp_SIZE(self, path):
        if FAULT in ("size-half", "size-double") and os.path.isfile(path):
            real = os.path.getsize(path)
            self.respond("213 %d" % (real // 2 if FAULT == "size-half" else real * 2))
            return
        return FTPHandler.ftp_SIZE(self, path)

    def ftp_REST(self, line):
        if FAULT == "cut-no-rest":
            self.respond("502 Command not implemented.")
            return
        return FTPHandler.ftp_REST(self, line)

    def ftp_RETR(self, file):
        global retrievals
        retrievals += 1
        start = self._restart_position
        if FAULT == "rest-ignored":
            start = self._restart_position = 0
        if FAULT in ("cut", "rest-ignored", "cut-no-rest") and retrievals == 1 and os.path.isfile(file):
            with open(file, "rb") as whole:
                whole.seek(start)
                part = whole.read(CUT)
            cut = os.path.join(SCRATCH, "cut")
            with open(cut, "wb") as out:
                out.write(part)
            self._restart_position = 0
            return FTPHandler.ftp_RETR(self, cut)
        return FTPHandler.ftp_RETR(self, file)


def main():
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(ROOT)
    FaultHandler.authorizer = authorizer
    FaultHandler.passive_ports = None
    server = FTPServer(("127.0.0.1", PORT), FaultHandler)
    server.max_cons = 16
    server.serve_forever(timeout=0.5)


if __name__ == "__main__":
    main()

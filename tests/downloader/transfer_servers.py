"""Local stand-ins of an update source for the transfer client's tests.

  transfer_servers.py http ROOT LOG [CERT KEY]   HTTP (HTTPS with a certificate)
  transfer_servers.py ftp ROOT LOG USER PASSWORD FTP

Each binds a free loopback port, prints it on the first line of standard
output and serves ROOT until it is terminated. LOG receives one line per
request (HTTP: method, path, Range header; FTP: the server's command log).

The HTTP server serves files with byte ranges. Files beside a served file
change how it is served, so a test can stage failures:
  NAME.cut      holds a count: only that many bytes are sent, then the
                connection drops (the file is removed, so the next request
                gets the whole file)
  NAME.norange  the Range header is ignored (a full 200 answer)
  NAME.stall    the headers are sent, then nothing more
  NAME.slow     the answer comes after 1.5 s, and its body in blocks of
                64 KiB, one every 50 ms
A folder is answered with its file ".listing" as plain text when it has one,
else with the standard HTML index. Requests for absolute URLs (a client that
takes this server for its proxy) get 407. Paths under /secret/ need Basic
authentication with the credentials "user:password" written in ROOT/.credentials.
"""

import base64
import http.server
import logging
import os
import ssl
import sys
import threading
import time


def serve_http(root, log_path, cert=None, key=None):
    log_lock = threading.Lock()

    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def log_message(self, *args):
            pass

        def note(self):
            with log_lock, open(log_path, "a") as log:
                log.write("%s %s %s\n" % (self.command, self.path, self.headers.get("Range", "-")))

        def answer(self, code, body, headers=()):
            self.send_response(code)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def authorized(self):
            try:
                with open(os.path.join(root, ".credentials"), "rb") as f:
                    expected = f.read().strip()
            except OSError:
                return False
            given = self.headers.get("Authorization", "")
            return given == "Basic " + base64.b64encode(expected).decode()

        def do_HEAD(self):
            self.do_GET()

        def do_GET(self):
            self.note()
            if "://" in self.path:
                self.answer(407, b"proxy authentication required\n")
                return
            if self.path.startswith("/secret/") and not self.authorized():
                self.answer(401, b"no\n", [("WWW-Authenticate", 'Basic realm="kalo"')])
                return
            path = self.translate_path(self.path)
            if os.path.isdir(path):
                listing = os.path.join(path, ".listing")
                if os.path.isfile(listing):
                    with open(listing, "rb") as f:
                        self.answer(200, f.read())
                    return
                self.close_connection = True
                super().do_GET()
                return
            if not os.path.isfile(path):
                self.answer(404, b"<!DOCTYPE HTML>\n<html><body>404</body></html>\n")
                return
            with open(path, "rb") as f:
                data = f.read()
            size = len(data)
            start = 0
            ranged = self.headers.get("Range")
            if ranged and not os.path.exists(path + ".norange"):
                start = int(ranged.split("=")[1].split("-")[0])
                if start >= size:
                    self.answer(416, b"", [("Content-Range", "bytes */%d" % size)])
                    return
            body = data[start:]
            slow = os.path.exists(path + ".slow")
            if slow:
                time.sleep(1.5)
            self.send_response(206 if start else 200)
            if start:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command == "HEAD":
                return
            if os.path.exists(path + ".stall"):
                time.sleep(60)
                return
            if slow:
                for at in range(0, len(body), 65536):
                    self.wfile.write(body[at:at + 65536])
                    self.wfile.flush()
                    time.sleep(0.05)
                return
            cut = path + ".cut"
            if os.path.exists(cut):
                with open(cut) as f:
                    count = int(f.read())
                os.remove(cut)
                self.wfile.write(body[:count])
                self.wfile.flush()
                self.close_connection = True
                return
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def serve_ftp(root, log_path, user, password):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    logging.basicConfig(filename=log_path, level=logging.INFO, format="%(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


def end_with_parent():
    """A test that dies without stopping its server takes the server along."""
    import ctypes

    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, 15)
    if os.getppid() == 1:
        sys.exit(0)


if __name__ == "__main__":
    end_with_parent()
    if sys.argv[1] == "http":
        serve_http(*sys.argv[2:])
    else:
        serve_ftp(*sys.argv[2:])

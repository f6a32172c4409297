#!/usr/bin/env python3
"""A bounded HTTP test server on loopback.

Listens on 127.0.0.1 on a free port, prints "port N" on its first line of
standard output, serves at most --max-requests requests and stops by itself
after --lifetime seconds in any case.  With --https CERT KEY it speaks TLS
with that certificate.

Paths:
  /bytes/N           N bytes of the pattern byte(i) = i % 251, generated as
                     sent (any size); honours Range (one range: 206 with
                     Content-Range; several: 206 multipart/byteranges;
                     unsatisfiable: 416)
  /chunked/N/K       the same N bytes sent chunked in K pieces
  /endless           a chunked body that never ends (until the client goes
                     or the server's lifetime is over)
  /echo              POST or PUT: the request body back (chunked request
                     bodies too), with the request's Content-Type, and the
                     headers X-Body-Length, X-Body-Digest (SHA-256, hex) and
                     X-Transfer-Coding ("chunked" or "length")
  /headers           the request's header lines back, one per line, as
                     the bytes that came
  /status/NNN        a response with status NNN and reason "Reason NNN"
                     (no reason text for 599); ?reason=TEXT gives TEXT
  /slow/MS           waits MS milliseconds (at most 10000), then answers "slow"
  /redirect/N        302 to /bytes/N; every hit counted
  /hits              how many times /redirect/ was asked for, as text
  /served            how many requests came before this one, as text
  /basic/USER/PASS   200 "welcome" for Basic credentials USER:PASS, else 401
  /bearer/TOKEN      200 "welcome" for "Authorization: Bearer TOKEN", else 401
Every path answers HEAD with the headers of GET, DELETE with 200 "deleted",
and TRACE with the request message as message/http.  A request in absolute
form (as a client sends it to a proxy) is answered by this server itself,
never forwarded, with the header X-Proxied: yes; /proxy-auth then answers
the Proxy-Authorization it was given (407 without one).
"""
import argparse
import base64
import hashlib
import http.server
import re
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

MAX_BODY = 64 * 1024 * 1024
PERIOD = 251
BLOCK = bytes(i % PERIOD for i in range(PERIOD * 4096))


def pattern(n):
    return pattern_slice(0, n)


def pattern_slice(first, count):
    """The count bytes of the pattern from offset first."""
    out = bytearray()
    for piece in pattern_pieces(first, count):
        out += piece
    return bytes(out)


def pattern_pieces(first, count, piece=1 << 20):
    """The same bytes in pieces of at most about a block."""
    while count > 0:
        start = first % PERIOD
        n = min(count, len(BLOCK) - start, piece)
        yield BLOCK[start:start + n]
        first += n
        count -= n


def parse_ranges(header, size):
    """A list of (first, last) for a Range header, None when it is not
    bytes ranges, [] when none is satisfiable."""
    m = re.fullmatch(r"\s*bytes\s*=\s*(.+)", header)
    if not m:
        return None
    ranges = []
    for item in m.group(1).split(","):
        item = item.strip()
        if not item:
            continue
        first, sep, last = item.partition("-")
        if not sep:
            return None
        first, last = first.strip(), last.strip()
        if first == "":
            if not last.isdigit():
                return None
            n = int(last)
            if n == 0:
                continue
            ranges.append((max(size - n, 0), size - 1))
        else:
            if not first.isdigit() or (last and not last.isdigit()):
                return None
            a = int(first)
            b = int(last) if last else size - 1
            if a > b:
                return None
            if a >= size:
                continue
            ranges.append((a, min(b, size - 1)))
    return ranges


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "vektest/1"
    sys_version = ""
    redirect_hits = [0]
    hits_lock = threading.Lock()

    def log_message(self, fmt, *args):
        pass

    # ---- helpers -------------------------------------------------------
    def start(self, code, ctype, length=None, extra=(), reason=None):
        if reason is None:
            self.send_response(code)
        else:
            self.send_response_only(code, reason)
            self.send_header("Server", self.version_string())
            self.send_header("Date", self.date_time_string())
        self.send_header("Content-Type", ctype)
        if length is not None:
            self.send_header("Content-Length", str(length))
        if self.proxied:
            self.send_header("X-Proxied", "yes")
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()

    def send(self, code, body=b"", ctype="application/octet-stream", extra=(), reason=None):
        self.start(code, ctype, len(body), extra, reason)
        if self.command != "HEAD":
            self.wfile.write(body)

    def read_body(self):
        """The body and its transfer coding."""
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            out = bytearray()
            while True:
                line = self.rfile.readline(1024)
                size = int(line.split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline(1024) not in (b"\r\n", b"\n", b""):
                        pass
                    return bytes(out), "chunked"
                if len(out) + size > MAX_BODY:
                    raise ValueError("body too large")
                out += self.rfile.read(size)
                self.rfile.readline(8)
        n = int(self.headers.get("Content-Length", "0") or "0")
        if n < 0 or n > MAX_BODY:
            raise ValueError("bad length")
        return self.rfile.read(n), "length"

    def credentials(self, header, scheme):
        value = self.headers.get(header, "")
        kind, _, rest = value.partition(" ")
        return rest.strip() if kind.lower() == scheme.lower() else None

    # ---- paths ---------------------------------------------------------
    def serve_bytes(self, n):
        header = self.headers.get("Range")
        ranges = parse_ranges(header, n) if header else None
        if ranges is None:
            self.start(200, "application/octet-stream", n, [("Accept-Ranges", "bytes")])
            if self.command != "HEAD":
                for piece in pattern_pieces(0, n):
                    self.wfile.write(piece)
            return
        if not ranges:
            return self.send(416, b"", extra=[("Content-Range", "bytes */%d" % n)])
        if len(ranges) == 1:
            a, b = ranges[0]
            self.start(206, "application/octet-stream", b - a + 1,
                       [("Content-Range", "bytes %d-%d/%d" % (a, b, n))])
            if self.command != "HEAD":
                for piece in pattern_pieces(a, b - a + 1):
                    self.wfile.write(piece)
            return
        boundary = b"vektestboundary"
        heads = [b"--%s\r\nContent-Type: application/octet-stream\r\n"
                 b"Content-Range: bytes %d-%d/%d\r\n\r\n" % (boundary, a, b, n)
                 for a, b in ranges]
        tail = b"--%s--\r\n" % boundary
        length = sum(len(h) + (b - a + 1) + 2 for h, (a, b) in zip(heads, ranges)) + len(tail)
        self.start(206, "multipart/byteranges; boundary=" + boundary.decode(), length)
        if self.command == "HEAD":
            return
        for h, (a, b) in zip(heads, ranges):
            self.wfile.write(h)
            for piece in pattern_pieces(a, b - a + 1):
                self.wfile.write(piece)
            self.wfile.write(b"\r\n")
        self.wfile.write(tail)

    def serve_chunked(self, n, k):
        self.start(200, "application/octet-stream", extra=[("Transfer-Encoding", "chunked")])
        if self.command == "HEAD":
            return
        k = max(1, k)
        step = max(1, -(-n // k))
        for i in range(0, n, step):
            piece = pattern_slice(i, min(step, n - i))
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.flush()
        self.wfile.write(b"0\r\n\r\n")

    def serve_endless(self):
        self.start(200, "application/octet-stream", extra=[("Transfer-Encoding", "chunked")])
        if self.command == "HEAD":
            return
        piece = BLOCK[:65536]
        while time.monotonic() < self.server.deadline:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.flush()
            time.sleep(0.01)

    def serve_echo(self):
        body, coding = self.read_body()
        self.send(200, body, ctype=self.headers.get("Content-Type", "text/plain"),
                  extra=[("X-Body-Length", str(len(body))),
                         ("X-Body-Digest", hashlib.sha256(body).hexdigest()),
                         ("X-Transfer-Coding", coding)])

    def dispatch(self, path, query):
        if self.command == "TRACE":
            message = ("%s\r\n" % self.requestline).encode("latin-1") + bytes(self.headers)
            return self.send(200, message, ctype="message/http")
        if self.command == "DELETE":
            return self.send(200, b"deleted", ctype="text/plain")
        m = re.fullmatch(r"/bytes/(\d{1,12})", path)
        if m:
            return self.serve_bytes(int(m.group(1)))
        m = re.fullmatch(r"/chunked/(\d{1,9})/(\d{1,6})", path)
        if m and int(m.group(1)) <= MAX_BODY:
            return self.serve_chunked(int(m.group(1)), int(m.group(2)))
        if path == "/endless":
            return self.serve_endless()
        if path == "/echo" and self.command in ("POST", "PUT"):
            return self.serve_echo()
        if path == "/headers":
            lines = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
            return self.send(200, lines.encode("latin-1", "replace"), ctype="text/plain")
        m = re.fullmatch(r"/status/(\d{3})", path)
        if m:
            code = int(m.group(1))
            reason = "" if code == 599 else "Reason %d" % code
            if "reason" in query:
                reason = query["reason"][0]
            return self.send(code, b"status %d" % code, ctype="text/plain", reason=reason)
        m = re.fullmatch(r"/slow/(\d{1,5})", path)
        if m:
            time.sleep(min(int(m.group(1)), 10000) / 1000.0)
            return self.send(200, b"slow", ctype="text/plain")
        m = re.fullmatch(r"/redirect/(\d{1,9})", path)
        if m:
            with self.hits_lock:
                self.redirect_hits[0] += 1
            return self.send(302, b"moved", ctype="text/plain",
                             extra=[("Location", "/bytes/" + m.group(1))])
        if path == "/served":
            return self.send(200, b"%d" % (self.server.served[0] - 1), ctype="text/plain")
        if path == "/hits":
            return self.send(200, b"%d" % self.redirect_hits[0], ctype="text/plain")
        m = re.fullmatch(r"/basic/([^/]+)/([^/]+)", path)
        if m:
            given = self.credentials("Authorization", "Basic")
            wanted = base64.b64encode(("%s:%s" % (urllib.parse.unquote(m.group(1)),
                                                  urllib.parse.unquote(m.group(2)))).encode())
            if given is not None and given.encode() == wanted:
                return self.send(200, b"welcome", ctype="text/plain")
            return self.send(401, b"who are you", ctype="text/plain",
                             extra=[("WWW-Authenticate", 'Basic realm="vektest"')])
        m = re.fullmatch(r"/bearer/([^/]+)", path)
        if m:
            if self.credentials("Authorization", "Bearer") == urllib.parse.unquote(m.group(1)):
                return self.send(200, b"welcome", ctype="text/plain")
            return self.send(401, b"who are you", ctype="text/plain",
                             extra=[("WWW-Authenticate", 'Bearer realm="vektest"')])
        if path == "/proxy-auth" and self.proxied:
            given = self.headers.get("Proxy-Authorization")
            if given is None:
                return self.send(407, b"proxy credentials wanted", ctype="text/plain",
                                 extra=[("Proxy-Authenticate", 'Basic realm="vektest"')])
            return self.send(200, given.encode("latin-1"), ctype="text/plain")
        self.send(404, b"not found", ctype="text/plain")

    def handle_one(self):
        target = self.path
        self.proxied = re.match(r"(?i)https?://", target) is not None
        if self.proxied:
            target = "/" + target.split("/", 3)[3] if target.count("/") >= 3 else "/"
        path, _, query = target.partition("?")
        try:
            if self.command in ("POST", "PUT") and path != "/echo":
                self.read_body()
            self.dispatch(path, urllib.parse.parse_qs(query))
        except (ValueError, ConnectionError, ssl.SSLError):
            self.close_connection = True

    do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_TRACE = handle_one


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def handle_error(self, request, client_address):
        # A client that goes away mid-request is what several tests do.
        if not isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLError, TimeoutError)):
            super().handle_error(request, client_address)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--max-requests", type=int, default=200)
    ap.add_argument("--lifetime", type=float, default=60.0)
    ap.add_argument("--https", nargs=2, metavar=("CERT", "KEY"))
    args = ap.parse_args()

    served = [0]

    class Counting(Handler):
        def handle_one(self):
            served[0] += 1
            super().handle_one()
        do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_TRACE = handle_one

    server = Server(("127.0.0.1", 0), Counting)
    server.timeout = 0.1
    server.served = served
    server.deadline = time.monotonic() + args.lifetime
    if args.https:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.https[0], args.https[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("port %d" % server.server_address[1], flush=True)
    try:
        while served[0] < args.max_requests and time.monotonic() < server.deadline:
            server.handle_request()
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

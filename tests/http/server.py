#!/usr/bin/env python3
"""A bounded HTTP test server on loopback.

Listens on 127.0.0.1 on a free port, prints "port N" on its first line of
standard output, serves at most --max-requests requests and stops by itself
after --lifetime seconds in any case.

Paths:
  /bytes/N           N bytes of the pattern byte(i) = i % 251; honours Range
                     (one range: 206 with Content-Range; several: 206
                     multipart/byteranges; unsatisfiable: 416)
  /chunked/N/K       the same N bytes sent chunked in K pieces
  /echo              POST or PUT: the request body back (chunked request
                     bodies too), with the request's Content-Type
  /headers           the request's header lines back, one per line
  /status/NNN        a response with status NNN and reason "Reason NNN"
                     (no reason text for 599)
  /slow/MS           waits MS milliseconds (at most 5000), then answers "slow"
Every path answers HEAD with the headers of GET, DELETE with 200 "deleted",
and TRACE with the request message as message/http.
"""
import argparse
import http.server
import re
import socketserver
import sys
import time

MAX_BODY = 64 * 1024 * 1024


def pattern(n):
    return bytes(i % 251 for i in range(n))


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

    def log_message(self, fmt, *args):
        pass

    # ---- helpers -------------------------------------------------------
    def send(self, code, body=b"", ctype="application/octet-stream", extra=(), reason=None):
        if reason is None:
            self.send_response(code)
        else:
            self.send_response_only(code, reason)
            self.send_header("Server", self.version_string())
            self.send_header("Date", self.date_time_string())
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            out = bytearray()
            while True:
                line = self.rfile.readline(1024)
                size = int(line.split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline(1024) not in (b"\r\n", b"\n", b""):
                        pass
                    return bytes(out)
                if len(out) + size > MAX_BODY:
                    raise ValueError("body too large")
                out += self.rfile.read(size)
                self.rfile.readline(8)
        n = int(self.headers.get("Content-Length", "0") or "0")
        if n < 0 or n > MAX_BODY:
            raise ValueError("bad length")
        return self.rfile.read(n)

    # ---- paths ---------------------------------------------------------
    def serve_bytes(self, n):
        body = pattern(n)
        header = self.headers.get("Range")
        ranges = parse_ranges(header, n) if header else None
        if ranges is None:
            return self.send(200, body, extra=[("Accept-Ranges", "bytes")])
        if not ranges:
            return self.send(416, b"", extra=[("Content-Range", "bytes */%d" % n)])
        if len(ranges) == 1:
            a, b = ranges[0]
            return self.send(206, body[a:b + 1],
                             extra=[("Content-Range", "bytes %d-%d/%d" % (a, b, n))])
        boundary = "vektestboundary"
        parts = bytearray()
        for a, b in ranges:
            parts += b"--%s\r\nContent-Type: application/octet-stream\r\n" % boundary.encode()
            parts += b"Content-Range: bytes %d-%d/%d\r\n\r\n" % (a, b, n)
            parts += body[a:b + 1] + b"\r\n"
        parts += b"--%s--\r\n" % boundary.encode()
        self.send(206, bytes(parts), ctype="multipart/byteranges; boundary=" + boundary)

    def serve_chunked(self, n, k):
        body = pattern(n)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        if self.command == "HEAD":
            return
        k = max(1, k)
        step = max(1, -(-n // k))
        for i in range(0, n, step):
            piece = body[i:i + step]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.flush()
        self.wfile.write(b"0\r\n\r\n")

    def dispatch(self):
        path = self.path.split("?", 1)[0]
        if self.command == "TRACE":
            message = ("%s\r\n" % self.requestline).encode() + bytes(self.headers)
            return self.send(200, message, ctype="message/http")
        if self.command == "DELETE":
            return self.send(200, b"deleted", ctype="text/plain")
        m = re.fullmatch(r"/bytes/(\d{1,9})", path)
        if m and int(m.group(1)) <= MAX_BODY:
            return self.serve_bytes(int(m.group(1)))
        m = re.fullmatch(r"/chunked/(\d{1,9})/(\d{1,6})", path)
        if m and int(m.group(1)) <= MAX_BODY:
            return self.serve_chunked(int(m.group(1)), int(m.group(2)))
        if path == "/echo" and self.command in ("POST", "PUT"):
            body = self.read_body()
            return self.send(200, body, ctype=self.headers.get("Content-Type", "text/plain"))
        if path == "/headers":
            lines = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
            return self.send(200, lines.encode("latin-1", "replace"), ctype="text/plain")
        m = re.fullmatch(r"/status/(\d{3})", path)
        if m:
            code = int(m.group(1))
            reason = "" if code == 599 else "Reason %d" % code
            return self.send(code, b"status %d" % code, ctype="text/plain", reason=reason)
        m = re.fullmatch(r"/slow/(\d{1,4})", path)
        if m:
            time.sleep(min(int(m.group(1)), 5000) / 1000.0)
            return self.send(200, b"slow", ctype="text/plain")
        self.send(404, b"not found", ctype="text/plain")

    def handle_one(self):
        try:
            if self.command in ("POST", "PUT") and not self.path.startswith("/echo"):
                self.read_body()
            self.dispatch()
        except (ValueError, ConnectionError):
            self.close_connection = True

    do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_TRACE = handle_one


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = False


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--max-requests", type=int, default=200)
    ap.add_argument("--lifetime", type=float, default=60.0)
    args = ap.parse_args()

    served = [0]

    class Counting(Handler):
        def handle_one(self):
            served[0] += 1
            super().handle_one()
        do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_TRACE = handle_one

    server = Server(("127.0.0.1", 0), Counting)
    server.timeout = 0.1
    print("port %d" % server.server_address[1], flush=True)
    deadline = time.monotonic() + args.lifetime
    try:
        while served[0] < args.max_requests and time.monotonic() < deadline:
            server.handle_request()
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

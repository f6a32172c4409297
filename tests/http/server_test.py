#!/usr/bin/env python3
"""Checks the HTTP test server's answers, so that a test of the client that
fails points at the client: ranges, chunked bodies, echoes, statuses."""
import http.client
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def pattern(n):
    return bytes(i % 251 for i in range(n))


def main():
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "server.py"),
                               "--max-requests", "60", "--lifetime", "30"],
                              stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split()[1])
        failures = []

        def request(method, path, body=None, headers=None, chunked=False):
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            c.request(method, path, body=body, headers=headers or {}, encode_chunked=chunked)
            r = c.getresponse()
            data = r.read()
            c.close()
            return r, data

        def check(what, got, expected):
            if got != expected:
                failures.append("%s: got %r, expected %r" % (what, got, expected))

        r, d = request("GET", "/bytes/1000")
        check("whole body", (r.status, d), (200, pattern(1000)))
        for header, status, body, content_range in [
            ("bytes=0-99", 206, pattern(1000)[0:100], "bytes 0-99/1000"),
            ("bytes=500-", 206, pattern(1000)[500:], "bytes 500-999/1000"),
            ("bytes=-200", 206, pattern(1000)[800:], "bytes 800-999/1000"),
            ("bytes=990-2000", 206, pattern(1000)[990:], "bytes 990-999/1000"),
            ("bytes=2000-3000", 416, b"", "bytes */1000"),
        ]:
            r, d = request("GET", "/bytes/1000", headers={"Range": header})
            check(header, (r.status, d, r.getheader("Content-Range")),
                  (status, body, content_range))
        r, d = request("GET", "/bytes/1000", headers={"Range": "bytes=0-9, 20-29"})
        check("two ranges", (r.status, r.getheader("Content-Type").split(";")[0],
                             d.count(b"Content-Range: bytes ")), (206, "multipart/byteranges", 2))
        r, d = request("GET", "/chunked/10000/7")
        check("chunked", (r.status, r.getheader("Transfer-Encoding"), d),
              (200, "chunked", pattern(10000)))
        for method in ("POST", "PUT"):
            r, d = request(method, "/echo", body=b"payload\x00\xff", headers={"Content-Type": "x/y"})
            check(method + " echo", (r.status, d, r.getheader("Content-Type")),
                  (200, b"payload\x00\xff", "x/y"))
        r, d = request("POST", "/echo", body=iter([b"ab", b"cd"]),
                       headers={"Transfer-Encoding": "chunked"}, chunked=True)
        check("chunked upload", d, b"abcd")
        r, d = request("GET", "/headers", headers={"X-Test": "one two"})
        check("header echo", b"X-Test: one two\n" in d, True)
        r, d = request("GET", "/status/404")
        check("status 404", (r.status, r.reason), (404, "Reason 404"))
        r, d = request("GET", "/status/599")
        check("status 599", (r.status, r.reason), (599, ""))
        r, d = request("HEAD", "/bytes/50")
        check("head", (r.status, r.getheader("Content-Length"), d), (200, "50", b""))
        r, d = request("DELETE", "/anything")
        check("delete", (r.status, d), (200, b"deleted"))
        r, d = request("TRACE", "/t", headers={"X-Trace": "1"})
        check("trace", (r.status, d.startswith(b"TRACE /t HTTP/1.1\r\n"), b"X-Trace: 1" in d),
              (200, True, True))
        r, d = request("POST", "/echo", body=b"abc", headers={"Content-Type": "x/y"})
        check("echo headers", (r.getheader("X-Body-Length"), r.getheader("X-Transfer-Coding"),
                               r.getheader("X-Body-Digest")),
              ("3", "length", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"))
        r, d = request("GET", "/bytes/6000000000", headers={"Range": "bytes=5000000000-5000000009"})
        check("past 4 GiB", (r.status, d), (206, bytes((5000000000 + i) % 251 for i in range(10))))
        r, d = request("GET", "/status/418?reason=I%27m%20a%20teapot")
        check("reason", (r.status, r.reason), (418, "I'm a teapot"))
        for path, headers, status in [
            ("/basic/u/p", {"Authorization": "Basic dTpw"}, 200),
            ("/basic/u/p", {"Authorization": "Basic dTpx"}, 401),
            ("/bearer/t1", {"Authorization": "Bearer t1"}, 200),
            ("/bearer/t1", {}, 401),
        ]:
            r, d = request("GET", path, headers=headers)
            check(path, r.status, status)
        r, d = request("GET", "/redirect/5")
        check("redirect", (r.status, r.getheader("Location")), (302, "/bytes/5"))
        r, d = request("GET", "/hits")
        check("hits", d, b"1")
        r, d = request("GET", "http://elsewhere.invalid/proxy-auth",
                       headers={"Proxy-Authorization": "Basic eDp5"})
        check("proxy", (r.status, r.getheader("X-Proxied"), d), (200, "yes", b"Basic eDp5"))
        r, d = request("GET", "/served")
        check("served", d.isdigit(), True)
        for f in failures:
            print("FAIL", f)
        return 1 if failures else 0
    finally:
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())

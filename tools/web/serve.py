#!/usr/bin/python3
"""Serves a folder on 127.0.0.1 with Python's own http.server: the right types for .wasm and
the manifest, and no-cache so a new build is seen at once (the page keeps its offline copy
itself). A file with a precompressed twin beside it (FILE.br, FILE.gz, written by stage.py) is
sent as that twin with Content-Encoding when the browser's Accept-Encoding takes it, brotli
first. Prints the address on its first line; --port 0 (the default) takes a free port.
--log prints the path of every request on stdout after that (the tests count fetches).

usage: serve.py DIR [--port N] [--log]
"""
import argparse
import functools
import http.server
import os
import sys
import urllib.parse

# Twin suffix and Content-Encoding, in the order they are preferred.
ENCODINGS = ((".br", "br"), (".gz", "gzip"))


def accepted(header: str) -> set:
    """The codings an Accept-Encoding header takes (a q of 0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key.strip() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".json": "application/json",
    }

    log_requests = False
    vary = False

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        if self.vary:
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def send_head(self):
        if self.log_requests:
            print(urllib.parse.urlsplit(self.path).path, flush=True)
        path = self.translate_path(self.path)
        if os.path.isfile(path) and not path.endswith(tuple(t for t, _ in ENCODINGS)):
            takes = accepted(self.headers.get("Accept-Encoding", ""))
            for twin, coding in ENCODINGS:
                if os.path.isfile(path + twin):
                    self.vary = True  # the plain file too: a cache between must ask again
                    if coding in takes and self.fresh(path, path + twin):
                        return self.send_twin(path, path + twin, coding)
        return super().send_head()

    stale_told = set()

    def fresh(self, path: str, twin: str) -> bool:
        """A twin older than its file (the file was changed by hand, stage.py not run again)
        would send the old bytes: the file itself goes instead. (Two seconds of slack: a copy
        of the site made without keeping the times writes a twin just before its file.)"""
        try:
            if os.stat(twin).st_mtime >= os.stat(path).st_mtime - 2:
                return True
        except OSError:
            return False
        if twin not in self.stale_told:
            self.stale_told.add(twin)
            print(f"serve: {twin} is older than the file beside it: that file is sent uncompressed", file=sys.stderr)
        return False

    def send_twin(self, path: str, twin: str, coding: str):
        try:
            f = open(twin, "rb")
        except OSError:
            return super().send_head()
        try:
            fs = os.fstat(f.fileno())
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", coding)
            self.send_header("Content-Length", str(fs.st_size))
            self.send_header("Last-Modified", self.date_time_string(fs.st_mtime))
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def log_message(self, format, *args):  # quiet: the tests fetch hundreds of files
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that closes while a file is on its way is no fault of the server's.
        if isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            return
        super().handle_error(request, client_address)


def main() -> int:
    ap = argparse.ArgumentParser(description="Serve the Tallyfruit page on 127.0.0.1")
    ap.add_argument("dir")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--log", action="store_true", help="print each request's path")
    a = ap.parse_args()
    if not 0 <= a.port <= 65535:
        print(f"serve: port {a.port} is out of range", file=sys.stderr)
        return 2
    Handler.log_requests = a.log
    handler = functools.partial(Handler, directory=a.dir)
    try:
        server = Server(("127.0.0.1", a.port), handler)
    except OSError as e:
        print(f"serve: cannot listen on 127.0.0.1:{a.port}: {e.strerror}", file=sys.stderr)
        return 1
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

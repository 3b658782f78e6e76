#!/usr/bin/python3
"""Serves a folder on 127.0.0.1 with Python's own http.server: the right types for .wasm and
the manifest, and no-cache so a new build is seen at once (the page keeps its offline copy
itself). Prints the address on its first line; --port 0 (the default) takes a free port.

usage: serve.py DIR [--port N]
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".json": "application/json",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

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
    a = ap.parse_args()
    if not 0 <= a.port <= 65535:
        print(f"serve: port {a.port} is out of range", file=sys.stderr)
        return 2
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

#!/usr/bin/env python3
"""Serves the web build's page folder on this machine only (127.0.0.1) and prints its address.

    tools/serve-web.py FOLDER [--port N]    (N = 0, the default 8080 taken or not, picks a free one)

The first line written is the address, so that a script can read it; the server runs until it is
stopped. Files go out as they are, with the types browsers insist on (application/wasm for the
game's code), and are never cached, so that a rebuilt page is the one a reload shows.
"""
import argparse
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if self.server.verbose:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--verbose", action="store_true", help="log every request")
    arguments = parser.parse_args()
    handler = functools.partial(PageHandler, directory=arguments.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", arguments.port), handler)
    except OSError:
        if arguments.port == 0:
            raise
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.verbose = arguments.verbose
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Serves the web build's page folder on this machine only (127.0.0.1) and prints its address.

    tools/serve-web.py FOLDER [--port N] [--lan]
        N = 0 (or the default 8080 when taken) picks a free port
        --lan  serves on every network of the machine, and prints the address a phone on the same
               network opens (the page plays there, but without its service worker: browsers
               allow one only on https or on the phone's own 127.0.0.1, so no offline play and no
               install from that address)

The first line written is the address, so that a script can read it; the server runs until it is
stopped. Files go out as they are, with the types browsers insist on (application/wasm for the
game's code), and are never cached by the browser itself, so that a rebuilt page is the one a
reload shows (the page's service worker keeps its own copy, checked against each new build).
"""
import argparse
import functools
import http.server
import socket
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if self.server.verbose:
            super().log_message(format, *args)


def lan_address():
    """The machine's address on its network: the one its packets to elsewhere would leave from."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        # Nothing is sent: a datagram socket only picks its route.
        probe.connect(("192.0.2.1", 9))
        return probe.getsockname()[0]
    except OSError:
        return None
    finally:
        probe.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--lan", action="store_true",
                        help="serve on every network of the machine, for a phone beside it")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    arguments = parser.parse_args()
    host = "127.0.0.1"
    shown = host
    if arguments.lan:
        shown = lan_address()
        if shown is None:
            print("serve-web: this machine has no network address for a phone to reach",
                  file=sys.stderr)
            return 1
        host = "0.0.0.0"
    handler = functools.partial(PageHandler, directory=arguments.folder)
    try:
        server = http.server.ThreadingHTTPServer((host, arguments.port), handler)
    except OSError:
        if arguments.port == 0:
            raise
        server = http.server.ThreadingHTTPServer((host, 0), handler)
    server.verbose = arguments.verbose
    print(f"http://{shown}:{server.server_address[1]}/", flush=True)
    if arguments.lan:
        print("serve-web: at this address the game plays without its service worker (a browser "
              "allows one only on https or 127.0.0.1): no offline play, no install",
              file=sys.stderr)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

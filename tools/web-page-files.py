#!/usr/bin/env python3
"""Makes a built web page installable and playable offline: writes its manifest and its service
worker beside the page's files.

    tools/web-page-files.py PAGE-FOLDER [--palette src/scenes/palette.h]
                            [--worker src/front/web/service-worker.js]

The manifest (manifest.webmanifest) names the game, its three icons (icon-192.png, icon-512.png
and icon-maskable-512.png, drawn by the game at build time), full-screen display in any
orientation, and the colours of its board (theme) and walls (splash), read from the palette.
The service worker (sw.js) is the template with the build's version, the SHA-256 of all the
page's files together, as its cache's name, and each file with its own SHA-256. Run again after
any file of the folder changes: a changed file is a new version.
"""
import argparse
import hashlib
import json
import pathlib
import re
import sys

CHECKOUT = pathlib.Path(__file__).resolve().parent.parent
WORKER = "sw.js"
MANIFEST = "manifest.webmanifest"
ICONS = [("icon-192.png", 192, "any"), ("icon-512.png", 512, "any"),
         ("icon-maskable-512.png", 512, "maskable")]


def palette_colour(header, name):
    """The colour `name` of the palette header as #rrggbb."""
    match = re.search(r"\b" + name + r"\{([0-9.]+)f, ([0-9.]+)f, ([0-9.]+)f", header)
    if match is None:
        raise SystemExit(f"web-page-files: no colour {name} in the palette")
    return "#" + "".join(f"{round(float(part) * 255):02x}" for part in match.groups())


def manifest(palette):
    return {
        "name": "Turnstile",
        "short_name": "Turnstile",
        "description": "A grid puzzle: push boxes, turn turnstiles, bring every figure home.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "any",
        "theme_color": palette_colour(palette, "kBoardBackground"),
        "background_color": palette_colour(palette, "kWall"),
        "icons": [{"src": name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": purpose}
                  for name, size, purpose in ICONS],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page")
    parser.add_argument("--palette", default=str(CHECKOUT / "src/scenes/palette.h"))
    parser.add_argument("--worker", default=str(CHECKOUT / "src/front/web/service-worker.js"))
    arguments = parser.parse_args()
    page = pathlib.Path(arguments.page)
    for name, _, _ in ICONS:
        if not (page / name).is_file():
            raise SystemExit(f"web-page-files: {page / name} is missing")
    palette = pathlib.Path(arguments.palette).read_text(encoding="utf-8")
    (page / MANIFEST).write_text(json.dumps(manifest(palette), indent=2) + "\n", encoding="utf-8")

    files = {}
    for path in sorted(page.iterdir()):
        if path.is_file() and path.name != WORKER:
            files[path.name] = hashlib.sha256(path.read_bytes()).hexdigest()
    # The version covers every name and every content.
    version = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    worker = pathlib.Path(arguments.worker).read_text(encoding="utf-8")
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(files, indent=2))
    (page / WORKER).write_text(worker, encoding="utf-8")
    print(f"web-page-files: version {version} of {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())

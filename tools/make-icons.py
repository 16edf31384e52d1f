#!/usr/bin/python3
"""Draws the web page's icons with the game itself: a picture of a level's board, as the desktop
game's screenshot mode renders it, cut square round the board's middle and scaled.

    tools/make-icons.py GAME OUT-FOLDER [--level N]

GAME is the desktop game (build/turnstile). Writes icon-192.png and icon-512.png (the board to
the edges) and icon-maskable-512.png (the board inside the middle circle of 80%, which a phone's
mask of any shape leaves, on the colour round the board), for the page's manifest.
Needs Debian's python3-pil.
"""
import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile

from PIL import Image

# "Last turn": a figure, boxes, two turnstiles, water and the exit on a board nearly square.
DEFAULT_LEVEL = 59
SHOT = 1536  # pixels each way of the picture the icons are cut from
MASKABLE_SHARE = 0.56  # of the maskable icon's side: the square inside the middle circle of 80%


def board_picture(game, level, work):
    script = work / "icon.script"
    script.write_text(f"canvas {SHOT} {SHOT}\nlevel {level}\nframes 30\ndump\n")
    shot = work / "board.png"
    environment = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_RENDER_DRIVER="software",
                       SDL_AUDIODRIVER="dummy")
    run = subprocess.run([game, "--screenshot", str(shot), "--size", f"{SHOT}x{SHOT}",
                          "--script", str(script)], env=environment, capture_output=True,
                         text=True, check=False)
    if run.returncode != 0:
        raise SystemExit(f"make-icons: the game drew no picture:\n{run.stderr}")
    dumped = [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]
    x, y, width, height = dumped[-1]["board"]
    picture = Image.open(shot).convert("RGB")
    scale = picture.width / SHOT  # the canvas is the window's pixels
    side = min(width, height) * scale
    left = (x + width / 2) * scale - side / 2
    top = (y + height / 2) * scale - side / 2
    return picture.crop((round(left), round(top), round(left + side), round(top + side)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("out")
    parser.add_argument("--level", type=int, default=DEFAULT_LEVEL)
    arguments = parser.parse_args()
    out = pathlib.Path(arguments.out)
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        board = board_picture(arguments.game, arguments.level, pathlib.Path(work))
    for size in (192, 512):
        board.resize((size, size), Image.LANCZOS).save(out / f"icon-{size}.png", optimize=True)
    # The maskable one: the colour at the board's corner (round the board) fills the rest.
    maskable = Image.new("RGB", (512, 512), board.getpixel((0, 0)))
    inner = round(512 * MASKABLE_SHARE)
    offset = (512 - inner) // 2
    maskable.paste(board.resize((inner, inner), Image.LANCZOS), (offset, offset))
    maskable.save(out / "icon-maskable-512.png", optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

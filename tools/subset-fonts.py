#!/usr/bin/python3
"""Cuts the web page's fonts down to the characters the game can show, and checks the cut fonts.

    tools/subset-fonts.py OUT-FOLDER FONT... [--texts FOLDER...] [--characters FILE]

The whole DejaVu faces are most of what a phone would download; the game draws a few hundred of
their six thousand glyphs. The characters kept are every printable ASCII and Latin-1 character
(the level number field shows whatever a phone's keyboard types) and every other character that
the game's C++ sources (as written, or spelled as escapes in a literal) and level files hold (by
default src/ and levels/ of this checkout), so a new text or level title with a new character
brings its glyph along at the next build. Each kept character must have its glyph in every cut
font: a character a font lacks stops the build, naming the file that holds it, rather than
drawing as an empty box on a phone.

Writes OUT-FOLDER/NAME.ttf for each FONT, and the characters kept to FILE when asked.
Needs Debian's fonttools (python3-fonttools).
"""
import argparse
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

CHECKOUT = pathlib.Path(__file__).resolve().parent.parent
# Printable ASCII and Latin-1: what a keyboard types into a text field.
TYPED = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
# The files the game's shown texts come from: its code and its level files.
TEXT_SUFFIXES = {".cpp", ".h", ".txt"}
# Characters a C++ literal spells as escapes: UTF-8 bytes ("\xe2\x96\xb2", an arrow) or a code
# point ("\u2605", a star).
BYTE_ESCAPES = re.compile(r"(?:\\x[0-9a-fA-F]{2})+")
POINT_ESCAPES = re.compile(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})")


def spelled_characters(text):
    """The characters `text` holds, as written and as its escapes spell them."""
    found = set(text)
    for escapes in BYTE_ESCAPES.findall(text):
        found |= set(bytes.fromhex(escapes.replace("\\x", "")).decode("utf-8", errors="ignore"))
    for short, long in POINT_ESCAPES.findall(text):
        found.add(chr(int(short or long, 16)))
    return found


def shown_characters(folders):
    """Answers {character: the first file that holds it} for the characters the game may draw."""
    found = {character: "printable ASCII and Latin-1" for character in TYPED}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if not path.is_file() or path.suffix not in TEXT_SUFFIXES:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for character in spelled_characters(text):
                if ord(character) >= 0x80 and character.isprintable():
                    found.setdefault(character, str(path))
    return found


def cut(font_path, characters, out_path):
    options = subset.Options()
    # A character a font lacks is drawn as this box (the check below keeps that from happening).
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.drop_tables += ["FFTM"]  # FontForge's time stamps, which nothing reads
    # The hinting stays: the glyphs are rasterised at small sizes and should look as before.
    font = subset.load_font(str(font_path), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(character) for character in characters])
    subsetter.subset(font)
    subset.save_font(font, str(out_path), options)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("fonts", nargs="+")
    parser.add_argument("--texts", nargs="+",
                        default=[str(CHECKOUT / "src"), str(CHECKOUT / "levels")])
    parser.add_argument("--characters")
    arguments = parser.parse_args()
    characters = shown_characters(arguments.texts)
    out = pathlib.Path(arguments.out)
    out.mkdir(parents=True, exist_ok=True)
    missing = []
    for font_path in map(pathlib.Path, arguments.fonts):
        out_path = out / font_path.name
        cut(font_path, characters, out_path)
        cmap = TTFont(str(out_path)).getBestCmap()
        for character, source in sorted(characters.items()):
            if ord(character) not in cmap:
                missing.append(f"{font_path.name} has no glyph for {character!r} "
                               f"(U+{ord(character):04X}), which {source} holds")
    if missing:
        print("subset-fonts: " + "\n".join(missing), file=sys.stderr)
        return 1
    if arguments.characters:
        pathlib.Path(arguments.characters).write_text("".join(sorted(characters)) + "\n",
                                                      encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# The page's fonts are cut to the characters the game can show (tools/subset-fonts.py): a
# character that only a level's title or a source's text holds (written as it is, or as escapes)
# must keep its glyph in both cut faces, and a character the fonts have no glyph for must stop the build, naming its file, rather
# than show as an empty box on a phone.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dejavu=/usr/share/fonts/truetype/dejavu
fonts=("$dejavu/DejaVuSans.ttf" "$dejavu/DejaVuSans-Bold.ttf")

mkdir -p "$work/texts/levels" "$work/texts/src"
printf 'title: Caf\xc3\xa9 \xe2\x86\x92 \xce\xa9\nhint: \xc2\xbd way\n---\n#1E#\n' \
  > "$work/texts/levels/level-00.txt"
printf 'const char* kWait = "Wait\xe2\x80\xa6";\n' > "$work/texts/src/wait.cpp"
# Characters spelled as escapes in a literal: an arrow as its UTF-8 bytes, a star by code point.
cat > "$work/texts/src/marks.h" << 'SOURCE'
constexpr const char* kUp = "\xe2\x96\xb2";
constexpr const char* kStar = "\u2605 in par";
SOURCE
"$checkout/tools/subset-fonts.py" "$work/cut" "${fonts[@]}" --texts "$work/texts" \
  --characters "$work/characters.txt"
/usr/bin/python3 - "$work" << 'CHECK'
import sys
from fontTools.ttLib import TTFont
work = sys.argv[1]
kept = open(f"{work}/characters.txt", encoding="utf-8").read()
wanted = "Café→Ω½…▲★09azAZ!?ÿ"
for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
    cmap = TTFont(f"{work}/cut/{name}").getBestCmap()
    lost = [c for c in wanted if ord(c) not in cmap or c not in kept]
    assert not lost, f"{name} lost {lost}"
    # Cut, not whole: the faces hold thousands of glyphs, the game shows a few hundred at most.
    assert len(cmap) < 400, f"{name} keeps {len(cmap)} characters"
print("the cut fonts keep every character of the texts")
CHECK

# A character no DejaVu face draws (a CJK ideograph) stops the cut, and the message names its file.
printf 'title: \xe7\xb5\x82\n---\n#1E#\n' > "$work/texts/levels/level-01.txt"
if "$checkout/tools/subset-fonts.py" "$work/cut" "${fonts[@]}" --texts "$work/texts" \
  2> "$work/error"; then
  echo "FAIL: a character without a glyph was let through"
  exit 1
fi
if ! grep -q "U+7D42.*level-01.txt" "$work/error"; then
  echo "FAIL: the message does not say where:" && cat "$work/error"
  exit 1
fi
echo "a character without a glyph stops the cut: $(head -c 200 "$work/error")"

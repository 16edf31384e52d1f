#include "scenes/level_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "game/grid.h"
#include "store/number_text.h"

namespace game {

std::string LevelError::text() const {
  // A file that could not be read at all has no line to point at.
  if (line <= 0) return file + ": " + reason;
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason;
}

char LevelDefinition::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return ' ';
  return rows[static_cast<std::size_t>(height - 1 - y)][static_cast<std::size_t>(x)];
}

namespace {

bool isBoxLetter(char c) {
  return c >= 'a' && c <= 'z';
}
bool isMarker(char c) {
  return c >= '1' && c <= '4';
}
bool isLegendCharacter(char c) {
  return std::string_view(" #.~E+-|").find(c) != std::string_view::npos || isMarker(c) ||
         isBoxLetter(c);
}
constexpr std::string_view kLegend = "#.~E1234+-| and a-z";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trimEnd(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string hexByte(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0xf];
}

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is not one (a stray
// continuation byte, an overlong or cut-off sequence, a surrogate or a value past U+10FFFF).
std::size_t utf8Length(std::string_view text, char32_t* decoded = nullptr) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    value = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    value = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3f);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
    return 0;
  }
  if (decoded) *decoded = value;
  return length;
}

// A piece of a line as messages quote it: in quotes, printable ASCII as it is, every other byte
// escaped (\xff), and cut after a few characters so that a message stays one short line.
std::string quoted(std::string_view piece) {
  constexpr std::size_t kLongest = 24;
  std::string out = "'";
  for (std::size_t i = 0; i < piece.size() && i < kLongest; ++i) {
    const auto byte = static_cast<unsigned char>(piece[i]);
    if (byte == '\\' || byte == '\'') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += static_cast<char>(byte);
    } else {
      out += hexByte(byte);
    }
  }
  if (piece.size() > kLongest) out += "...";
  return out + "'";
}

// What the character at the start of `text` is, for a message: 'Q', '\x07', U+00E9, or a byte
// that is not UTF-8.
std::string describeCharacter(std::string_view text) {
  char32_t value = 0;
  const std::size_t length = utf8Length(text, &value);
  if (length == 0) return quoted(text.substr(0, 1)) + " (not UTF-8 text)";
  if (length == 1) return quoted(text.substr(0, 1));
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string code = "U+";
  const int digits = value > 0xfffff ? 6 : value > 0xffff ? 5 : 4;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    code += kDigits[(value >> shift) & 0xf];
  return code;
}

// The offset of the first byte of `text` that is not printable UTF-8 text (an invalid sequence
// or a control character other than a tab), or npos.
std::size_t firstNonText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return i;
    const std::size_t length = utf8Length(text.substr(i));
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string footprintList() {
  std::string list;
  for (int i = 0; i < kFootprintCount; ++i) {
    const FootprintInfo& info = footprintInfo(static_cast<Footprint>(i));
    if (!list.empty()) list += ", ";
    list += std::to_string(info.width) + "x" + std::to_string(info.height);
  }
  return list;
}

}  // namespace

namespace {

// A problem a level file has, where it was found; none while the file reads well.
using Problem = std::optional<LevelError>;

// Reads one level file's text part by part: the header, the map, the legend's markers and the
// pieces (boxes and hurdles). Each part answers the first problem it finds, in the file's order.
class LevelReader {
 public:
  LevelReader(std::string_view text, const std::string& file, int levelNumber) : file_(file) {
    level_.file = file;
    level_.number = levelNumber;
    lines_ = splitLines(text);
  }

  LevelParseResult read() {
    if (Problem problem = readHeader()) return *problem;
    if (Problem problem = readMap()) return *problem;
    if (Problem problem = readMarkers()) return *problem;
    if (Problem problem = readBoxes()) return *problem;
    if (Problem problem = readHurdles()) return *problem;
    return std::move(level_);
  }

 private:
  // The text's lines; a line ends with LF, CR LF or a lone CR.
  static std::vector<std::string_view> splitLines(std::string_view text) {
    // A byte-order mark that some editors put at the start says nothing about the level.
    constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string_view> lines;
    for (std::size_t begin = 0;;) {
      const std::size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
      lines.push_back(text.substr(begin, end - begin));
      if (end == text.size()) break;
      begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
  }

  LevelError fail(int line, int column, std::string reason) const {
    return LevelError{file_, line, column, std::move(reason)};
  }
  // A problem at a cell of the map, at its place in the file.
  LevelError failAt(Cell cell, std::string reason) const {
    return fail(firstLine_ + (level_.height - 1 - cell.y), cell.x + 1, std::move(reason));
  }

  // The header: the lines before the one holding only ---; a file without that line is all map.
  Problem readHeader() {
    const auto separator = std::find_if(
        lines_.begin(), lines_.end(), [](std::string_view line) { return trimEnd(line) == "---"; });
    if (separator == lines_.end()) return std::nullopt;
    mapStart_ = static_cast<std::size_t>(separator - lines_.begin()) + 1;
    for (std::size_t i = 0; i < mapStart_ - 1; ++i) {
      if (Problem problem = readHeaderLine(lines_[i], static_cast<int>(i) + 1)) return problem;
    }
    return std::nullopt;
  }

  // One header line: blank, a ';' comment, or 'key: value'.
  Problem readHeaderLine(std::string_view raw, int lineNumber) {
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';') return std::nullopt;
    const auto columnOf = [&](std::string_view piece) {
      return static_cast<int>(piece.data() - raw.data()) + 1;
    };
    if (const std::size_t bad = firstNonText(line); bad != std::string_view::npos) {
      return fail(lineNumber, columnOf(line.substr(bad)),
                  "the header holds " + describeCharacter(line.substr(bad)) +
                      "; header lines are printable UTF-8 text");
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      return fail(lineNumber, columnOf(line),
                  "expected 'key: value' or a ';' comment in the header");
    }
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    const int valueColumn = columnOf(value.empty() ? line.substr(colon) : value);
    if (key == "title") {
      level_.title = value;
    } else if (key == "hint") {
      level_.hint = value;
    } else if (key == "solution") {
      return readSolution(value, lineNumber, valueColumn);
    } else if (key == "par") {
      return readPar(value, lineNumber, valueColumn);
    } else if (key == "boxspeed") {
      return readBoxSpeed(value, lineNumber, valueColumn);
    } else {
      return fail(
          lineNumber, columnOf(line),
          "unknown header key " + quoted(key) + " (known: title, hint, solution, par, boxspeed)");
    }
    return std::nullopt;
  }

  Problem readSolution(std::string_view value, int lineNumber, int valueColumn) {
    // Spaces may group the moves; they are not kept.
    for (std::size_t k = 0; k < value.size(); ++k) {
      const char move = value[k];
      if (move == ' ') continue;
      if (kSolutionMoves.find(move) == std::string_view::npos) {
        return fail(lineNumber, valueColumn + static_cast<int>(k),
                    "solution move " + describeCharacter(value.substr(k)) +
                        " is none of U, D, L, R (steps), X (change) and Z (undo)");
      }
      level_.solution += move;
    }
    return std::nullopt;
  }

  Problem readPar(std::string_view value, int lineNumber, int valueColumn) {
    int par = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), par);
    if (value.empty() || parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() ||
        par < 0) {
      return fail(lineNumber, valueColumn, "par must be a whole number of steps");
    }
    level_.par = par;
    return std::nullopt;
  }

  Problem readBoxSpeed(std::string_view value, int lineNumber, int valueColumn) {
    // Slower than half a cell a second a box seems stuck; at fifty a push is over in about one
    // frame.
    constexpr float kSlowest = 0.5f, kFastest = 50.0f;
    float speed = 0.0f;
    const auto parsed = platform::fromChars(value.data(), value.data() + value.size(), speed);
    if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() ||
        !(speed >= kSlowest && speed <= kFastest)) {
      return fail(
          lineNumber, valueColumn,
          "boxspeed must be a number of cells per second from 0.5 to 50, not " + quoted(value));
    }
    level_.boxSpeed = speed;
    return std::nullopt;
  }

  // The map: leading and trailing blank lines are not part of it. Its size is checked before
  // any row is copied, so that a huge map costs no more than reading it.
  Problem readMap() {
    constexpr std::size_t kLargestSide = 256;
    std::size_t first = mapStart_, last = lines_.size();
    while (first < last && trim(lines_[first]).empty()) ++first;
    while (last > first && trim(lines_[last - 1]).empty()) --last;
    if (first == last) return fail(static_cast<int>(mapStart_) + 1, 1, "the level has no map");
    firstLine_ = static_cast<int>(first) + 1;
    if (last - first > kLargestSide) {
      return fail(static_cast<int>(first + kLargestSide) + 1, 1,
                  "the map is taller than " + std::to_string(kLargestSide) + " rows");
    }
    for (std::size_t i = first; i < last; ++i) {
      std::string_view row = lines_[i];
      while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
      const int lineNumber = static_cast<int>(i) + 1;
      for (std::size_t x = 0; x < row.size(); ++x) {
        const int column = static_cast<int>(x) + 1;
        if (x == kLargestSide) {
          return fail(lineNumber, column,
                      "the map is wider than " + std::to_string(kLargestSide) + " cells");
        }
        if (row[x] == '\t') {
          return fail(lineNumber, column, "tab characters are not allowed in the map; use spaces");
        }
        if (!isLegendCharacter(row[x])) {
          return fail(lineNumber, column,
                      "unknown map character " + describeCharacter(row.substr(x)) +
                          " (the legend is " + std::string(kLegend) + ")");
        }
      }
      level_.width = std::max(level_.width, static_cast<int>(row.size()));
      level_.rows.emplace_back(row);
    }
    level_.height = static_cast<int>(level_.rows.size());
    for (std::string& row : level_.rows) row.resize(static_cast<std::size_t>(level_.width), ' ');
    return std::nullopt;
  }

  // The legend's markers: an exit at least, every spawn marker the level's figures need and each
  // at most once; the box letters' cells are gathered for readBoxes.
  Problem readMarkers() {
    bool anyExit = false;
    for (int y = level_.height - 1; y >= 0; --y) {
      for (int x = 0; x < level_.width; ++x) {
        const char c = level_.at(x, y);
        const Cell cell{x, y};
        if (c == 'E') {
          anyExit = true;
        } else if (isMarker(c)) {
          auto& spawn = level_.spawns[static_cast<std::size_t>(c - '1')];
          if (spawn) return failAt(cell, std::string("spawn marker '") + c + "' appears twice");
          spawn = cell;
        } else if (isBoxLetter(c)) {
          boxCells_[c].push_back(cell);
        }
      }
    }
    if (!anyExit) return fail(firstLine_, 1, "the map has no exit 'E'");
    const int figures = figuresInLevel(level_.number);
    for (int k = 0; k < figures; ++k) {
      if (!level_.spawns[static_cast<std::size_t>(k)]) {
        return fail(firstLine_, 1,
                    "level " + std::to_string(level_.number) + " has " + std::to_string(figures) +
                        " figure" + (figures > 1 ? "s" : "") + " and needs spawn marker '" +
                        std::to_string(k + 1) + "'");
      }
    }
    return std::nullopt;
  }

  // Boxes: each letter must fill a rectangle of one of the footprints.
  Problem readBoxes() {
    for (auto& [letter, cells] : boxCells_) {
      int minX = cells[0].x, maxX = minX, minY = cells[0].y, maxY = minY;
      for (const Cell& cell : cells) {
        minX = std::min(minX, cell.x);
        maxX = std::max(maxX, cell.x);
        minY = std::min(minY, cell.y);
        maxY = std::max(maxY, cell.y);
      }
      const int width = maxX - minX + 1, height = maxY - minY + 1;
      if (static_cast<int>(cells.size()) != width * height) {
        return failAt(cells[0], std::string("box '") + letter +
                                    "' does not fill a rectangle; each letter is one box");
      }
      const std::optional<Footprint> footprint = footprintOfSize(width, height);
      if (!footprint) {
        return failAt(cells[0], std::string("box '") + letter + "' is " + std::to_string(width) +
                                    "x" + std::to_string(height) + "; boxes are " +
                                    footprintList());
      }
      const FootprintInfo& info = footprintInfo(*footprint);
      LevelBox box;
      box.letter = letter;
      box.footprint = *footprint;
      box.pivot = {minX - info.minDx, minY - info.minDy};
      box.cells = cells;  // already in reading order
      level_.boxes.push_back(std::move(box));
    }
    return std::nullopt;
  }

  // Hurdles: arms belong to the one pivot beside them along their own axis; a pivot has arms.
  Problem readHurdles() {
    for (int y = level_.height - 1; y >= 0; --y) {
      for (int x = 0; x < level_.width; ++x) {
        const char c = level_.at(x, y);
        if (c == '-' || c == '|') {
          if (Problem problem = checkArm(c, {x, y})) return problem;
        }
        if (c != '+') continue;
        LevelHurdle hurdle = hurdleAt({x, y});
        if (hurdle.armCount == 0) return failAt({x, y}, "hurdle pivot '+' has no arms");
        level_.hurdles.push_back(std::move(hurdle));
      }
    }
    return std::nullopt;
  }

  // An arm `c` at `cell` has exactly one pivot beside it along its own axis.
  Problem checkArm(char c, Cell cell) const {
    const int x = cell.x, y = cell.y;
    const bool horizontal = c == '-';
    const int pivots = (level_.at(horizontal ? x - 1 : x, horizontal ? y : y - 1) == '+') +
                       (level_.at(horizontal ? x + 1 : x, horizontal ? y : y + 1) == '+');
    if (pivots == 0) {
      return failAt(cell, std::string("hurdle arm '") + c + "' has no pivot '+' " +
                              (horizontal ? "left or right of it" : "above or below it"));
    }
    if (pivots == 2) return failAt(cell, "hurdle arm lies between two pivots");
    return std::nullopt;
  }

  // The hurdle whose pivot is at `pivot`: its arms as the map draws them, and which of them is
  // arm 1 (none when the pivot has no arms).
  LevelHurdle hurdleAt(Cell pivot) const {
    LevelHurdle hurdle;
    hurdle.pivot = pivot;
    for (int d = 0; d < 4; ++d) {
      const char arm = level_.at(pivot.x + kArmStepX[d], pivot.y + kArmStepY[d]);
      if ((d % 2 == 0 && arm == '-') || (d % 2 == 1 && arm == '|')) {
        hurdle.armDirections.push_back(d);
      }
    }
    hurdle.armCount = static_cast<int>(hurdle.armDirections.size());
    if (hurdle.armCount == 0) return hurdle;
    const int firstArm = firstArmDirection(hurdle);
    hurdle.orientation = firstArm + 1;
    for (int d : hurdle.armDirections) hurdle.arms.push_back((d - firstArm + 4) % 4 + 1);
    std::sort(hurdle.arms.begin(), hurdle.arms.end());
    return hurdle;
  }

  // The direction of arm 1 of a hurdle with arms (and whether it is a straight bar).
  static int firstArmDirection(LevelHurdle& hurdle) {
    const auto has = [&](int d) {
      return std::find(hurdle.armDirections.begin(), hurdle.armDirections.end(), d) !=
             hurdle.armDirections.end();
    };
    if (hurdle.armCount == 1) return hurdle.armDirections[0];
    if (hurdle.armCount == 2 && has((hurdle.armDirections[0] + 2) % 4)) {
      hurdle.straight = true;
      return has(0) ? 0 : 3;  // a straight bar's arm 1 points right or up
    }
    if (hurdle.armCount == 4) return 0;
    // An L or three arms: arm 1 follows the gap going clockwise.
    for (int d = 0; d < 4; ++d) {
      if (!has(d) && has((d + 1) % 4)) return (d + 1) % 4;
    }
    return 0;
  }

  const std::string& file_;
  LevelDefinition level_;
  std::vector<std::string_view> lines_;
  std::size_t mapStart_ = 0;  // the index of the map's first line (after the header's ---)
  int firstLine_ = 0;         // the file's line number of the map's top row
  std::map<char, std::vector<Cell>> boxCells_;
};

}  // namespace

LevelParseResult parseLevel(std::string_view text, const std::string& file, int levelNumber) {
  return LevelReader(text, file, levelNumber).read();
}

}  // namespace game

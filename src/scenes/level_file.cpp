#include "scenes/level_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "boxes/block.h"
#include "boxes/drop_box.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "hurdles/move_parent.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "store/number_text.h"
#include "engine/physics.h"
#include "scenes/palette.h"
#include "scenes/screen_layout.h"
#include "undo/undo.h"

namespace game {

using platform::Colour;
using platform::Prefab;
using platform::SpriteShape;
using platform::Vec3;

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
bool isBoardCell(char c) {
  return c != ' ';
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

// Clockwise directions from right, as unit steps.
constexpr int kDirX[4] = {1, 0, -1, 0};
constexpr int kDirY[4] = {0, -1, 0, 1};

}  // namespace

LevelParseResult parseLevel(std::string_view text, const std::string& file, int levelNumber) {
  LevelDefinition level;
  level.file = file;
  level.number = levelNumber;
  const auto fail = [&](int line, int column, std::string reason) -> LevelParseResult {
    return LevelError{file, line, column, std::move(reason)};
  };

  // A byte-order mark that some editors put at the start says nothing about the level.
  constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  // Split into lines, remembering their numbers; a line ends with LF, CR LF or a lone CR.
  std::vector<std::string_view> lines;
  for (std::size_t begin = 0;;) {
    const std::size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
    lines.push_back(text.substr(begin, end - begin));
    if (end == text.size()) break;
    begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }

  std::size_t mapStart = 0;
  const auto separator = std::find_if(lines.begin(), lines.end(),
                                      [](std::string_view line) { return trimEnd(line) == "---"; });
  if (separator != lines.end()) {
    mapStart = static_cast<std::size_t>(separator - lines.begin()) + 1;
    for (std::size_t i = 0; i < mapStart - 1; ++i) {
      const int lineNumber = static_cast<int>(i) + 1;
      const std::string_view line = trim(lines[i]);
      if (line.empty() || line.front() == ';') continue;
      const auto columnOf = [&](std::string_view piece) {
        return static_cast<int>(piece.data() - lines[i].data()) + 1;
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
        level.title = value;
      } else if (key == "hint") {
        level.hint = value;
      } else if (key == "solution") {
        // Spaces may group the moves; they are not kept.
        for (std::size_t k = 0; k < value.size(); ++k) {
          const char move = value[k];
          if (move == ' ') continue;
          if (kSolutionMoves.find(move) == std::string_view::npos) {
            return fail(lineNumber, valueColumn + static_cast<int>(k),
                        "solution move " + describeCharacter(value.substr(k)) +
                            " is none of U, D, L, R (steps), X (change) and Z (undo)");
          }
          level.solution += move;
        }
      } else if (key == "par") {
        int par = 0;
        const auto parsed = std::from_chars(value.data(), value.data() + value.size(), par);
        if (value.empty() || parsed.ec != std::errc() ||
            parsed.ptr != value.data() + value.size() || par < 0) {
          return fail(lineNumber, valueColumn, "par must be a whole number of steps");
        }
        level.par = par;
      } else if (key == "boxspeed") {
        // Slower than half a cell a second a box seems stuck; at fifty a push is over in
        // about one frame.
        constexpr float kSlowest = 0.5f, kFastest = 50.0f;
        float speed = 0.0f;
        const auto parsed = platform::fromChars(value.data(), value.data() + value.size(), speed);
        if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() ||
            !(speed >= kSlowest && speed <= kFastest)) {
          return fail(
              lineNumber, valueColumn,
              "boxspeed must be a number of cells per second from 0.5 to 50, not " + quoted(value));
        }
        level.boxSpeed = speed;
      } else {
        return fail(
            lineNumber, columnOf(line),
            "unknown header key " + quoted(key) + " (known: title, hint, solution, par, boxspeed)");
      }
    }
  }

  // The map: leading and trailing blank lines are not part of it. Its size is checked before
  // any row is copied, so that a huge map costs no more than reading it.
  constexpr std::size_t kLargestSide = 256;
  std::size_t first = mapStart, last = lines.size();
  while (first < last && trim(lines[first]).empty()) ++first;
  while (last > first && trim(lines[last - 1]).empty()) --last;
  if (first == last) return fail(static_cast<int>(mapStart) + 1, 1, "the level has no map");
  const int firstLine = static_cast<int>(first) + 1;
  if (last - first > kLargestSide) {
    return fail(static_cast<int>(first + kLargestSide) + 1, 1,
                "the map is taller than " + std::to_string(kLargestSide) + " rows");
  }
  for (std::size_t i = first; i < last; ++i) {
    std::string_view row = lines[i];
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
    level.width = std::max(level.width, static_cast<int>(row.size()));
    level.rows.emplace_back(row);
  }
  level.height = static_cast<int>(level.rows.size());
  for (std::string& row : level.rows) row.resize(static_cast<std::size_t>(level.width), ' ');
  // File position of a cell, for messages.
  const auto lineOf = [&](int y) { return firstLine + (level.height - 1 - y); };
  const auto failAt = [&](Cell cell, std::string reason) {
    return fail(lineOf(cell.y), cell.x + 1, std::move(reason));
  };

  std::map<char, std::vector<Cell>> boxCells;
  bool anyExit = false;
  for (int y = level.height - 1; y >= 0; --y) {
    for (int x = 0; x < level.width; ++x) {
      const char c = level.at(x, y);
      const Cell cell{x, y};
      if (c == 'E') {
        anyExit = true;
      } else if (isMarker(c)) {
        auto& spawn = level.spawns[static_cast<std::size_t>(c - '1')];
        if (spawn) return failAt(cell, std::string("spawn marker '") + c + "' appears twice");
        spawn = cell;
      } else if (isBoxLetter(c)) {
        boxCells[c].push_back(cell);
      }
    }
  }
  if (!anyExit) return fail(firstLine, 1, "the map has no exit 'E'");
  const int figures = figuresInLevel(levelNumber);
  for (int k = 0; k < figures; ++k) {
    if (!level.spawns[static_cast<std::size_t>(k)]) {
      return fail(firstLine, 1,
                  "level " + std::to_string(levelNumber) + " has " + std::to_string(figures) +
                      " figure" + (figures > 1 ? "s" : "") + " and needs spawn marker '" +
                      std::to_string(k + 1) + "'");
    }
  }

  // Boxes: each letter must fill a rectangle of one of the footprints.
  for (auto& [letter, cells] : boxCells) {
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
                                  "x" + std::to_string(height) + "; boxes are " + footprintList());
    }
    const FootprintInfo& info = footprintInfo(*footprint);
    LevelBox box;
    box.letter = letter;
    box.footprint = *footprint;
    box.pivot = {minX - info.minDx, minY - info.minDy};
    box.cells = cells;  // already in reading order
    level.boxes.push_back(std::move(box));
  }

  // Hurdles: arms belong to the one pivot beside them along their own axis.
  for (int y = level.height - 1; y >= 0; --y) {
    for (int x = 0; x < level.width; ++x) {
      const char c = level.at(x, y);
      if (c == '-' || c == '|') {
        const bool horizontal = c == '-';
        const int pivots = (level.at(horizontal ? x - 1 : x, horizontal ? y : y - 1) == '+') +
                           (level.at(horizontal ? x + 1 : x, horizontal ? y : y + 1) == '+');
        if (pivots == 0) {
          return failAt({x, y}, std::string("hurdle arm '") + c + "' has no pivot '+' " +
                                    (horizontal ? "left or right of it" : "above or below it"));
        }
        if (pivots == 2) return failAt({x, y}, "hurdle arm lies between two pivots");
      }
      if (c != '+') continue;
      LevelHurdle hurdle;
      hurdle.pivot = {x, y};
      for (int d = 0; d < 4; ++d) {
        const char arm = level.at(x + kDirX[d], y + kDirY[d]);
        if ((d % 2 == 0 && arm == '-') || (d % 2 == 1 && arm == '|')) {
          hurdle.armDirections.push_back(d);
        }
      }
      hurdle.armCount = static_cast<int>(hurdle.armDirections.size());
      if (hurdle.armCount == 0) return failAt({x, y}, "hurdle pivot '+' has no arms");
      const auto has = [&](int d) {
        return std::find(hurdle.armDirections.begin(), hurdle.armDirections.end(), d) !=
               hurdle.armDirections.end();
      };
      int firstArm = 0;  // direction of arm 1
      if (hurdle.armCount == 1) {
        firstArm = hurdle.armDirections[0];
      } else if (hurdle.armCount == 2 && has((hurdle.armDirections[0] + 2) % 4)) {
        hurdle.straight = true;
        firstArm = has(0) ? 0 : 3;  // a straight bar's arm 1 points right or up
      } else if (hurdle.armCount == 4) {
        firstArm = 0;
      } else {
        // An L or three arms: arm 1 follows the gap going clockwise.
        for (int d = 0; d < 4; ++d) {
          if (!has(d) && has((d + 1) % 4)) {
            firstArm = (d + 1) % 4;
            break;
          }
        }
      }
      hurdle.orientation = firstArm + 1;
      for (int d : hurdle.armDirections) hurdle.arms.push_back((d - firstArm + 4) % 4 + 1);
      std::sort(hurdle.arms.begin(), hurdle.arms.end());
      level.hurdles.push_back(std::move(hurdle));
    }
  }
  return level;
}

}  // namespace game

namespace game {

namespace {

// Drawing order on the board, bottom first.
constexpr int kFloorOrder = -2;
constexpr int kWaterOrder = -1;
constexpr int kFixtureOrder = 1;  // walls and the exit
constexpr int kBoxOrder = 2;
constexpr int kHurdleOrder = 3;

constexpr Colour kFloorColour = palette::kFloor;
constexpr Colour kWallColour = palette::kWall;
constexpr Colour kWaterColour = palette::kWater;
constexpr Colour kExitColour = palette::kExit;
constexpr Colour kHurdleColour = palette::kHurdle;

Colour boxColour(char letter) {
  return palette::kBoxes[static_cast<std::size_t>((letter - 'a') % palette::kBoxes.size())];
}

int boxPattern(char letter) {
  return palette::kBoxPatterns[static_cast<std::size_t>((letter - 'a') %
                                                        palette::kBoxPatterns.size())];
}

Vec3 at(Cell cell) {
  return {static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f};
}

template <class T, class... Args>
std::function<void(platform::GameObject&)> add(Args... args) {
  return [=](platform::GameObject& object) { object.addComponent<T>(args...); };
}

std::function<void(platform::GameObject&)> sprite(SpriteShape shape, Colour colour, int order,
                                                  float width = 1.0f, float height = 1.0f,
                                                  Vec3 offset = {}, Colour outline = {0, 0, 0, 0}) {
  return [=](platform::GameObject& object) {
    auto& drawn = object.addComponent<platform::Sprite>();
    drawn.shape = shape;
    drawn.colour = colour;
    drawn.outline = outline;
    drawn.sortingOrder = order;
    drawn.width = width;
    drawn.height = height;
    drawn.offset = offset;
  };
}

Prefab cellObject(std::string name, std::string tag, Cell cell) {
  Prefab object;
  object.name = std::move(name);
  object.tag = std::move(tag);
  object.localPosition = at(cell);
  return object;
}

// A box: its collider covers its whole footprint; child 0 draws it (with the "Turn" animation on
// its own child 0); children 1 to N are the water probes, one over each cell in reading order.
// A probe's collider sits off the cell's centre lines and clear of its outer quarter, so that
// once the box has sunk, figures and other boxes probe past it onto the floor it has become.
}  // namespace

Prefab wallTemplate(Cell cell) {
  Prefab wall = cellObject("Wall", kTagUnMoveable, cell);
  wall.components.push_back(add<platform::BoxCollider2D>(1.0f, 1.0f));
  wall.components.push_back(sprite(SpriteShape::Wall, kWallColour, kFixtureOrder));
  return wall;
}

Prefab floorTemplate(Cell cell) {
  Prefab floor = cellObject("Floor", "Untagged", cell);
  floor.components.push_back(sprite(SpriteShape::Floor, kFloorColour, kFloorOrder));
  return floor;
}

Prefab boxTemplate(const LevelBox& box, float speed) {
  const FootprintInfo& info = footprintInfo(box.footprint);
  const Vec3 centre{0.5f * static_cast<float>(info.minDx + info.maxDx),
                    0.5f * static_cast<float>(info.minDy + info.maxDy)};
  const float width = static_cast<float>(info.width), height = static_cast<float>(info.height);
  Prefab root = cellObject(std::string("Box ") + box.letter, kTagMoveable, box.pivot);
  root.piece = true;
  root.components.push_back(add<platform::BoxCollider2D>(width - 0.04f, height - 0.04f, centre));
  const Footprint footprint = box.footprint;
  root.components.push_back([footprint, speed](platform::GameObject& object) {
    auto& block = object.addComponent<Block>();
    setFootprint(block, footprint);
    block.moveable = true;
    block.speed = speed;
  });
  Prefab& look = root.addChild({});
  look.name = "Sprite";
  look.components.push_back(sprite(SpriteShape::Box, boxColour(box.letter), kBoxOrder, width,
                                   height, centre, palette::kOutline));
  const int pattern = boxPattern(box.letter);
  look.components.push_back([pattern](platform::GameObject& object) {
    object.getComponent<platform::Sprite>()->variant = pattern;
  });
  // Sinking, it goes down into the water and comes to lie as floor.
  const Colour crate = boxColour(box.letter);
  look.components.push_back([crate](platform::GameObject& object) {
    auto& settles = object.addComponent<platform::SinkingLook>();
    settles.crate = crate;
    settles.water = kWaterColour;
    settles.floor = kFloorColour;
  });
  Prefab& animation = look.addChild({});
  animation.name = "Animation";
  animation.components.push_back([](platform::GameObject& object) {
    object.addComponent<platform::Animator>().setBool(kTurnParameter, false);
  });
  int index = 1;
  for (const Cell& cell : box.cells) {
    Prefab& probe = root.addChild({});
    probe.name = "WaterProbe" + std::to_string(index++);
    probe.localPosition = {static_cast<float>(cell.x - box.pivot.x),
                           static_cast<float>(cell.y - box.pivot.y)};
    probe.components.push_back(
        add<platform::BoxCollider2D>(0.15f, 0.15f, Vec3{0.12f, 0.12f}, true));
    probe.components.push_back(add<DropBox>());
  }
  return root;
}

namespace {

// A box of `along` x `across` in an arm's frame (u along the arm, v to its counter-clockwise
// side), placed for the arm pointing `direction` (clockwise from right).
std::function<void(platform::GameObject&)> armCollider(int direction, float u0, float u1, float v0,
                                                       float v1, bool trigger) {
  const float ax = static_cast<float>(kDirX[direction]), ay = static_cast<float>(kDirY[direction]);
  const float cx = -ay, cy = ax;  // the counter-clockwise side
  const float cu = 0.5f * (u0 + u1), cv = 0.5f * (v0 + v1);
  const float du = u1 - u0, dv = v1 - v0;
  const Vec3 offset{cu * ax + cv * cx, cu * ay + cv * cy};
  const float width = std::abs(ax) * du + std::abs(cx) * dv;
  const float height = std::abs(ay) * du + std::abs(cy) * dv;
  return add<platform::BoxCollider2D>(width, height, offset, trigger);
}

// A rotating hurdle. The root stands on the pivot and turns; child 0 draws it; children 1 on
// are the faces of the existing arms in the order of their names; then come the blockers at the
// arm tips, which stop a figure walking at an arm end-on. Arms are laid out for orientation 1
// (arm 1 right, arm 2 down, arm 3 left, arm 4 up) and the root is turned to the map's one.
Prefab hurdlePrefab(const LevelHurdle& hurdle, int number) {
  constexpr float kTipStart = 0.4375f;  // along the arm, where the faces end and the tip begins
  Prefab root = cellObject("Hurdle" + std::to_string(number), kTagUnMoveable, hurdle.pivot);
  root.piece = true;
  // Arm 1 right, down, left or up.
  constexpr float kStartAngles[4] = {0.0f, -90.0f, 180.0f, 90.0f};
  root.localRotation = kStartAngles[(hurdle.orientation - 1) & 3];
  root.components.push_back(add<platform::BoxCollider2D>(0.6f, 0.6f));
  const bool oneSided = hurdle.armCount == 1, twoSided = hurdle.armCount == 2 && hurdle.straight,
             twoSidedL = hurdle.armCount == 2 && !hurdle.straight,
             threeSided = hurdle.armCount == 3, fourSided = hurdle.armCount == 4;
  root.components.push_back([=](platform::GameObject& object) {
    auto& block = object.addComponent<Block>();
    block.oneSide = oneSided;
    block.sTwoSide = twoSided;
    block.twoSide = twoSidedL;
    block.threeSide = threeSided;
    block.fourSide = fourSided;
  });

  Prefab& look = root.addChild({});
  look.name = "Sprite";
  look.components.push_back(sprite(SpriteShape::HurdlePivot, kHurdleColour, kHurdleOrder + 1, 0.5f,
                                   0.5f, {}, palette::kOutline));
  for (int arm : hurdle.arms) {
    const int direction = arm - 1;
    Prefab& bar = look.addChild({});
    bar.name = "Arm" + std::to_string(arm);
    bar.localPosition = {0.5f * static_cast<float>(kDirX[direction]),
                         0.5f * static_cast<float>(kDirY[direction])};
    const bool horizontal = direction % 2 == 0;
    bar.components.push_back(sprite(SpriteShape::HurdleArm, kHurdleColour, kHurdleOrder,
                                    horizontal ? 1.4f : 0.26f, horizontal ? 0.26f : 1.4f, {},
                                    palette::kOutline));
  }

  const std::array<hurdlesBool, 8> flags = faceFlagsForOrientation(hurdle.orientation);
  for (int arm : hurdle.arms) {
    const int direction = arm - 1;
    for (int side = 0; side < 2; ++side) {
      const int faceNumber = 2 * arm - 1 + side;  // odd face on the counter-clockwise side
      Prefab& face = root.addChild({});
      face.name = kFaceTags[faceNumber - 1];
      face.tag = kFaceTags[faceNumber - 1];
      face.localPosition = {static_cast<float>(kDirX[direction]),
                            static_cast<float>(kDirY[direction])};
      // The two faces overlap across the arm's centre line, so that no probe slips between them.
      // Their extents are binary fractions, so that their outer sides lie exactly on the cell's
      // edges, where the water under an arm begins too.
      face.components.push_back(
          side == 0 ? armCollider(direction, -0.5f, kTipStart, -0.0625f, 0.5f, true)
                    : armCollider(direction, -0.5f, kTipStart, -0.5f, 0.0625f, true));
      const hurdlesBool start = flags[static_cast<std::size_t>(faceNumber - 1)];
      face.components.push_back([=](platform::GameObject& object) {
        auto& behaviour = object.addComponent<MoveParent>();
        behaviour.oneSided = oneSided;
        behaviour.twoSided = twoSided;
        behaviour.twoSidedL = twoSidedL;
        behaviour.threeSided = threeSided;
        behaviour.fourSided = fourSided;
        behaviour.downMove = start.downMove;
        behaviour.leftMove = start.leftMove;
        behaviour.upMove = start.upMove;
        behaviour.rightMove = start.rightMove;
      });
    }
  }
  for (int arm : hurdle.arms) {
    const int direction = arm - 1;
    Prefab& tip = root.addChild({});
    tip.name = "ArmTip" + std::to_string(arm);
    tip.tag = kTagUnMoveable;
    tip.localPosition = {static_cast<float>(kDirX[direction]),
                         static_cast<float>(kDirY[direction])};
    tip.components.push_back(armCollider(direction, kTipStart, 0.5f, -0.5f, 0.5f, false));
  }
  // Every face knows the hurdle root and its sibling faces by name.
  root.link = [](platform::GameObject& object) {
    std::vector<MoveParent*> faces;
    for (platform::GameObject* child : object.children()) {
      if (auto* face = child->getComponent<MoveParent>()) faces.push_back(face);
    }
    for (MoveParent* face : faces) {
      face->parent = &object;
      for (MoveParent* sibling : faces) {
        const std::string& tag = sibling->gameObject().tag();
        for (int k = 0; k < 8; ++k) {
          if (tag != kFaceTags[k]) continue;
          MoveParent** slots[8] = {&face->one,  &face->two, &face->three, &face->four,
                                   &face->five, &face->six, &face->seven, &face->eight};
          *slots[k] = sibling;
        }
      }
    }
  };
  return root;
}

}  // namespace

platform::Prefab buildLevelPrefab(const LevelDefinition& level) {
  Prefab root;
  root.name = "Level";

  Prefab& grid = root.addChild({});
  grid.name = kPuzzleGrid;
  grid.components.push_back(add<Undo>());
  // The undo lists name every box, hurdle root and water cell of the copy.
  grid.link = [](platform::GameObject& object) {
    auto* undo = object.getComponent<Undo>();
    platform::GameObject* level = object.parent();
    if (!undo || !level) return;
    for (platform::GameObject* child : level->children()) {
      if (child->tag() == kTagMoveable) {
        undo->pushBox.push_back(child);
      } else if (child->tag() == kTagWater) {
        undo->water.push_back(child);
      } else if (child->getComponent<Block>()) {
        undo->rotatingHurdles.push_back(child);
      }
    }
  };

  Prefab& camera = root.addChild({});
  camera.name = "Camera";
  const float margin = 0.6f;
  const Vec3 worldMin{-0.5f - margin, -0.5f - margin};
  const Vec3 worldMax{static_cast<float>(level.width) - 0.5f + margin,
                      static_cast<float>(level.height) - 0.5f + margin};
  const bool hasHint = !level.hint.empty();
  camera.components.push_back([=](platform::GameObject& object) {
    auto& view = object.addComponent<platform::Camera>();
    view.worldMin = worldMin;
    view.worldMax = worldMax;
    view.background = palette::kBoardBackground;
    // The board's place on the canvas as it is now (under the hint's band when the level has a
    // hint); the scene moves it when the canvas changes.
    const Rect board = gameplayLayout(object.engine().canvas(), {.hint = hasHint}).board;
    view.viewportX = board.x;
    view.viewportY = board.y;
    view.viewportW = board.w;
    view.viewportH = board.h;
  });

  // Hurdles come before the cells. A probe that enters an arm's cell meets the face and the
  // water under it at the same edge, and of two colliders met at the same distance the earlier
  // made is reported: so a figure beside an arm that lies on water pushes the face (which then
  // refuses), and another hurdle's sweep sees an arm there, not just water.
  int number = 1;
  for (const LevelHurdle& hurdle : level.hurdles) {
    root.children.push_back(hurdlePrefab(hurdle, number++));
  }

  // Cells outside the board that touch it block like walls, so nothing leaves the board.
  const auto touchesBoard = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (isBoardCell(level.at(x + dx, y + dy))) return true;
      }
    }
    return false;
  };

  for (int y = -1; y <= level.height; ++y) {
    for (int x = -1; x <= level.width; ++x) {
      const char c = level.at(x, y);
      const Cell cell{x, y};
      if (c == ' ') {
        if (!touchesBoard(x, y)) continue;
        Prefab outside = cellObject("Outside", kTagUnMoveable, cell);
        outside.components.push_back(add<platform::BoxCollider2D>(1.0f, 1.0f));
        root.children.push_back(std::move(outside));
        continue;
      }
      if (c == '#') {
        root.children.push_back(wallTemplate(cell));
        continue;
      }
      if (c == '~') {
        Prefab water = cellObject("Water", kTagWater, cell);
        water.components.push_back(add<platform::BoxCollider2D>(1.0f, 1.0f));
        water.components.push_back(sprite(SpriteShape::Water, kWaterColour, kWaterOrder));
        root.children.push_back(std::move(water));
        continue;
      }
      // Everything else stands on floor.
      root.children.push_back(floorTemplate(cell));
      if (c == 'E') {
        Prefab exit = cellObject("Exit", kTagExit, cell);
        exit.components.push_back(add<platform::BoxCollider2D>(1.0f, 1.0f, Vec3{}, true));
        exit.components.push_back(add<WinState>());
        exit.components.push_back(sprite(SpriteShape::Exit, kExitColour, kFixtureOrder));
        root.children.push_back(std::move(exit));
      }
    }
  }

  for (std::size_t k = 0; k < level.spawns.size(); ++k) {
    if (!level.spawns[k]) continue;
    root.children.push_back(cellObject(kSpawnMarkers[k], "Untagged", *level.spawns[k]));
  }
  for (const LevelBox& box : level.boxes) root.children.push_back(boxTemplate(box, level.boxSpeed));
  return root;
}

}  // namespace game

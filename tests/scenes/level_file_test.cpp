/*
 * Checks the level text format from both ends: what parseLevel reads or refuses, and what
 * buildLevelPrefab makes of the result. Text goes in as a string and comes back as either a
 * LevelDefinition or a LevelError with file, line, column and reason; the tests of good input go
 * through parsed, those of bad input look at the error directly. The later tests instantiate the
 * template in a bare engine and probe it with raycasts, as a figure would. Cells count from the
 * bottom-left corner at (0, 0), while error lines and columns count from 1 at the top left.
 */
#include "scenes/level_file.h"

#include <gtest/gtest.h>

#include "boxes/block.h"
#include "hurdles/move_parent.h"
#include "engine/physics.h"
#include "scenes/level_template.h"
#include "support/engine_fixture.h"
#include "undo/undo.h"

namespace game {
namespace {

using platform::GameObject;
using platform::Vec3;

// Unwraps a result that should be good. A parse error is recorded as a test failure and an empty
// definition is returned, since a fatal assertion cannot be used in a function that returns a
// value. The test therefore runs on, and callers assert the size of a list before they index it.
// The default number 0 asks for no second figure.
LevelDefinition parsed(const std::string& text, int number = 0) {
  LevelParseResult result = parseLevel(text, "test.txt", number);
  if (auto* error = std::get_if<LevelError>(&result)) {
    ADD_FAILURE() << error->text();
    return {};
  }
  return std::get<LevelDefinition>(result);
}

// The map has four rows, so the row with the start is y = 2 and the one with the box is y = 1.
// That row is only three characters long; the width of 5 comes from the longest row, and at(3, 1)
// must answer with a blank instead of reading past the text.
TEST(LevelFile, ReadsHeaderAndMapWithTheBottomLeftCellAtTheOrigin) {
  const LevelDefinition level = parsed(
      "title: Bridge\n"
      "; a comment\n"
      "boxspeed: 6.5\n"
      "---\n"
      "#####\n"
      "#1.E#\n"
      "#.a\n"
      "#####\n");
  EXPECT_EQ(level.title, "Bridge");
  EXPECT_FLOAT_EQ(level.boxSpeed, 6.5f);
  EXPECT_EQ(level.width, 5);
  EXPECT_EQ(level.height, 4);
  EXPECT_EQ(level.at(1, 2), '1');
  EXPECT_EQ(level.at(3, 2), 'E');
  EXPECT_EQ(level.at(3, 1), ' ') << "beyond a short line is outside";
  ASSERT_TRUE(level.spawns[0]);
  EXPECT_EQ(*level.spawns[0], (Cell{1, 2}));
  ASSERT_EQ(level.boxes.size(), 1u);
  EXPECT_EQ(level.boxes[0].pivot, (Cell{2, 1}));
}

// One text that must be refused and the place where it must be refused. The line and column count
// from 1 over the whole file, header included, and reason needs to be only a part of the message.
struct BrokenCase {
  const char* what;
  const char* text;
  // The level number given to the parser; 5 makes it demand a second figure.
  int number;
  int line;
  int column;
  const char* reason;
};

TEST(LevelFile, ReportsEveryProblemWithLineAndColumn) {
  // Columns point at the offending character or value: in "solution: RR DxL" the value starts at
  // column 11 and the x is at 15. A fault of the whole map is reported at its first row, column 1,
  // and a faulty box at its top-left cell. Some strings are split after a hex escape because the
  // escape would otherwise swallow a following E or c as another hex digit.
  const BrokenCase cases[] = {
      {"unknown character", "#####\n#1?E#\n#####\n", 0, 2, 3, "unknown map character '?'"},
      {"header without colon", "title Bridge\n---\n#1E#\n", 0, 1, 1, "key: value"},
      {"unknown header key", "speed: 3\n---\n#1E#\n", 0, 1, 1, "unknown header key 'speed'"},
      {"bad box speed", "boxspeed: fast\n---\n#1E#\n", 0, 1, 11, "boxspeed"},
      {"no exit", "####\n#1.#\n####\n", 0, 1, 1, "no exit"},
      {"no map", "title: x\n---\n\n", 0, 3, 1, "no map"},
      {"second figure missing", "#####\n#1.E#\n#####\n", 5, 1, 1, "needs spawn marker '2'"},
      {"marker twice", "#1.1E#\n", 0, 1, 4, "spawn marker '1' appears twice"},
      {"box not a rectangle", "#####\n#1aE#\n#.aa#\n#####\n", 0, 2, 3, "does not fill a rectangle"},
      {"box of no size", "######\n#1aaE#\n#.aa.#\n#.aa.#\n#.aa.#\n######\n", 0, 2, 3,
       "box 'a' is 2x4"},
      {"arm without pivot", "######\n#1.-E#\n######\n", 0, 2, 4, "has no pivot"},
      {"arm between pivots", "#######\n#1+-+E#\n#######\n", 0, 2, 4, "between two pivots"},
      {"pivot without arms", "######\n#1.+E#\n######\n", 0, 2, 4, "no arms"},
      {"tab in the map", "#1\tE#\n", 0, 1, 3, "tab"},
      {"line numbers count the header", "title: x\n---\n#####\n#1.E#\n#.Q.#\n", 0, 5, 3, "'Q'"},
      {"a solution move that the game cannot replay", "solution: RR DxL\n---\n#1E#\n", 0, 1, 15,
       "solution move 'x'"},
      {"a par that is not a whole number", "par: 12.5\n---\n#1E#\n", 0, 1, 6, "par must be"},
      {"a negative par", "par: -3\n---\n#1E#\n", 0, 1, 6, "par must be"},
      {"an empty par", "par:\n---\n#1E#\n", 0, 1, 4, "par must be"},
      {"byte that is not UTF-8",
       "#1\xff"
       "E#\n",
       0, 1, 3, "unknown map character '\\xff' (not UTF-8 text)"},
      {"letter outside the legend",
       "#1\xc3\xa9"
       "E#\n",
       0, 1, 3, "unknown map character U+00E9"},
      {"control character",
       "#1\x07"
       "E#\n",
       0, 1, 3, "unknown map character '\\x07'"},
      {"cut-off UTF-8 at the end", "#1E#\xe2\x82", 0, 1, 5, "'\\xe2' (not UTF-8 text)"},
      {"title that is not UTF-8",
       "title: Br\xfc"
       "cke\n---\n#1E#\n",
       0, 1, 10, "the header holds '\\xfc' (not UTF-8 text)"},
      {"box speed too slow", "boxspeed: 0.4\n---\n#1E#\n", 0, 1, 11, "from 0.5 to 50, not '0.4'"},
      {"box speed too fast", "boxspeed: 51\n---\n#1E#\n", 0, 1, 11, "from 0.5 to 50"},
      {"box speed infinite", "boxspeed: inf\n---\n#1E#\n", 0, 1, 11, "from 0.5 to 50"},
      {"box speed not a number", "boxspeed: nan\n---\n#1E#\n", 0, 1, 11, "from 0.5 to 50"},
      {"box speed with a unit", "boxspeed: 4 cells\n---\n#1E#\n", 0, 1, 11, "from 0.5 to 50"},
      {"value column found after the key", "title: title\nboxspeed: boxspeed\n---\n#1E#\n", 0, 2,
       11, "boxspeed must be"},
      {"lines counted across CR line ends", "title: x\r---\r#1E#\r#?.#\r", 0, 4, 2, "'?'"},
      {"lines counted after a byte-order mark", "\xef\xbb\xbf#1E#\n#?.#\n", 0, 2, 2, "'?'"},
  };
  for (const BrokenCase& c : cases) {
    LevelParseResult result = parseLevel(c.text, "levels/level-07.txt", c.number);
    const auto* error = std::get_if<LevelError>(&result);
    // Without an error there is nothing to compare, and the lines below would follow a null
    // pointer.
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(error->file, "levels/level-07.txt") << c.what;
    EXPECT_EQ(error->line, c.line) << c.what << ": " << error->text();
    EXPECT_EQ(error->column, c.column) << c.what << ": " << error->text();
    EXPECT_NE(error->reason.find(c.reason), std::string::npos) << c.what << ": " << error->text();
  }
}

// The blanks in "RRRR XZ DU" are dropped, which leaves eight moves. The par is read from its own
// header line and stays unset when that line is absent, so a reader has to test it before use.
TEST(LevelFile, ReadsTheHintTheStoredSolutionAndThePar) {
  const LevelDefinition level = parsed(
      "title: Stepping stone\n"
      "hint: Push the box into the water, then walk over it\n"
      "solution: RRRR XZ DU\n"
      "par: 8\n"
      "---\n"
      "######\n"
      "#1a~E#\n"
      "######\n");
  EXPECT_EQ(level.hint, "Push the box into the water, then walk over it");
  EXPECT_EQ(level.solution, "RRRRXZDU") << "spaces only group the moves";
  ASSERT_TRUE(level.par);
  EXPECT_EQ(*level.par, 8);
  EXPECT_FALSE(parsed("######\n#1a~E#\n######\n").par) << "no par unless the header gives one";
}

// Each form holds the same header and the same two rows, so the same values must come out. A
// carriage return left on a row would make it five wide or count as an unknown character, and a
// byte-order mark left in front would spoil the first header key.
TEST(LevelFile, ReadsTheFormsThatEditorsWrite) {
  struct FormCase {
    const char* what;
    std::string text;
  };
  const FormCase cases[] = {
      {"LF line ends", "title: Bridge\nboxspeed: 6\n---\n#1E#\n#..#\n"},
      {"CR LF line ends", "title: Bridge\r\nboxspeed: 6\r\n---\r\n#1E#\r\n#..#\r\n"},
      {"old Mac CR line ends", "title: Bridge\rboxspeed: 6\r---\r#1E#\r#..#\r"},
      {"a byte-order mark first", "\xef\xbb\xbftitle: Bridge\nboxspeed: 6\n---\n#1E#\n#..#\n"},
      {"blanks after the separator", "title: Bridge\nboxspeed: 6\n--- \t \n#1E#\n#..#\n"},
  };
  for (const FormCase& c : cases) {
    const LevelDefinition level = parsed(c.text);
    EXPECT_EQ(level.title, "Bridge") << c.what;
    EXPECT_FLOAT_EQ(level.boxSpeed, 6.0f) << c.what;
    EXPECT_EQ(level.height, 2) << c.what;
    EXPECT_EQ(level.width, 4) << c.what;
    EXPECT_EQ(level.at(1, 1), '1') << c.what;
  }
  EXPECT_EQ(parsed("title: Br\xc3\xbc"
                   "cke\n---\n#1E#\n")
                .title,
            "Br\xc3\xbc"
            "cke")
      << "a title in UTF-8 is kept as it is";
  // Both ends of the speed range are allowed; the refused cases above lie just outside, at 0.4 and
  // 51.
  EXPECT_FLOAT_EQ(parsed("boxspeed: 0.5\n---\n#1E#\n").boxSpeed, 0.5f);
  EXPECT_FLOAT_EQ(parsed("boxspeed: 50\n---\n#1E#\n").boxSpeed, 50.0f);
}

// A map of `width` x `height` cells: walls around floor, with the start and the exit.
std::string mapOfSize(int width, int height) {
  // Rows are built from the top down. The height must be at least 3 to keep the marker row clear
  // of the bottom wall, and the width at least 4 to keep E off the right wall.
  std::string text;
  for (int y = 0; y < height; ++y) {
    std::string row(static_cast<std::size_t>(width), y == 0 || y == height - 1 ? '#' : '.');
    row.front() = row.back() = '#';
    if (y == 1) row[1] = '1', row[2] = 'E';
    text += row + "\n";
  }
  return text;
}

// The limit is inclusive: 256 by 256 reads, while the 257th cell of a row or the 257th row is an
// error. That error names the first cell or row over the limit.
TEST(LevelFile, AMapUpTo256CellsEachWayReadsAndALargerOneIsRefusedWhereItOverflows) {
  const LevelDefinition largest = parsed(mapOfSize(256, 256));
  EXPECT_EQ(largest.width, 256);
  EXPECT_EQ(largest.height, 256);

  struct TooLarge {
    const char* what;
    std::string text;
    int line;
    int column;
    const char* reason;
  };
  // One row of twenty thousand cells over three short ones: refused at its 257th cell, before
  // any row is padded out to that width.
  const std::string wideRow = "#1E#\n#" + std::string(20000, '.') + "#\n####\n";
  const TooLarge cases[] = {
      {"one row too wide", "title: x\n---\n" + mapOfSize(257, 3), 3, 257,
       "the map is wider than 256 cells"},
      {"one very long row", wideRow, 2, 257, "the map is wider than 256 cells"},
      {"one row too many", "\n\n" + mapOfSize(4, 257), 259, 1, "the map is taller than 256 rows"},
      {"many rows of one cell", std::string(100000, '#') + "\n", 1, 257, "wider than 256"},
  };
  for (const TooLarge& c : cases) {
    LevelParseResult result = parseLevel(c.text, "big.txt", 0);
    const auto* error = std::get_if<LevelError>(&result);
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(error->line, c.line) << c.what << ": " << error->text();
    EXPECT_EQ(error->column, c.column) << c.what << ": " << error->text();
    EXPECT_NE(error->reason.find(c.reason), std::string::npos) << c.what << ": " << error->text();
  }
  // Trailing blanks of a row are not cells.
  EXPECT_EQ(parsed("#1E#" + std::string(1000, ' ') + "\n").width, 4);
}

// Feeds in long, binary and foreign text and checks the finished message, not just its reason.
// Whatever the file holds, the line must stay under 140 characters and contain only bytes from
// 0x20 to 0x7e, so that it can be shown on any terminal.
TEST(LevelFile, ErrorLinesArePrintableAsciiAndQuoteOnlyAShortPieceOfTheLine) {
  const std::string longKey(5000, 'k');
  // The text with a zero byte is given its length of 6, since a string made from the bare literal
  // would end at that byte and lose the rest.
  const std::string texts[] = {
      longKey + ": x\n---\n#1E#\n",
      "boxspeed: " + std::string(5000, '9') + "\n---\n#1E#\n",
      "title: \x01\x02\n---\n#1E#\n",
      std::string("#1E\0#\n", 6),
      "#1E#\xf0\x9f\x98\x80\n",  // an emoji, valid UTF-8 but no map character
      "#1E#\xed\xa0\x80\n",      // an encoded surrogate, which UTF-8 does not allow
      "#1E#\xc0\xaf\n",          // an overlong form of '/'
      "\xfe\xff title: x\n---\n#1E#\n",
      "solution: RR\xc3\xa9\n---\n#1E#\n",  // a move that is a letter of another alphabet
  };
  for (const std::string& text : texts) {
    LevelParseResult result = parseLevel(text, "odd.txt", 0);
    const auto* error = std::get_if<LevelError>(&result);
    ASSERT_NE(error, nullptr) << text.substr(0, 40);
    const std::string line = error->text();
    EXPECT_LT(line.size(), 140u) << line;
    for (const char c : line) {
      // Where char is signed, a byte above 0x7f is negative and fails the first test; where it is
      // unsigned, it fails the second. The cast in the message prints its value as 0 to 255 either
      // way.
      EXPECT_TRUE(c >= 0x20 && c < 0x7f)
          << "raw byte " << int(static_cast<unsigned char>(c)) << " in: " << line;
    }
  }
  LevelParseResult result = parseLevel(texts[0], "odd.txt", 0);
  // A long key is quoted by its beginning and three dots, which is what keeps the message short.
  EXPECT_NE(std::get<LevelError>(result).reason.find("'kkkkkkkkkkkkkkkkkkkkkkkk...'"),
            std::string::npos)
      << std::get<LevelError>(result).text();
  result = parseLevel("#1E#\xf0\x9f\x98\x80\n", "odd.txt", 0);
  // The four bytes are valid UTF-8, so the message names the decoded code point; bytes that do not
  // decode are named as hex escapes instead.
  EXPECT_NE(std::get<LevelError>(result).reason.find("U+1F600"), std::string::npos)
      << std::get<LevelError>(result).text();
}

// The pivot is the cell that the box's position refers to, and no single formula gives it. Two
// cells side by side have it on the right, two stacked cells on the bottom one, a 2x2 box at the
// top right, and four in a row on the leftmost. A change to one footprint must leave the others as
// they are.
TEST(LevelFile, FindsEachBoxPivotFromItsFootprint) {
  struct BoxCase {
    const char* map;  // one box drawn with its bottom-left cell at (1, 1)
    Footprint footprint;
    Cell pivot;
  };
  const BoxCase cases[] = {
      {"a", Footprint::Box1x1, {1, 1}},
      {"a\na", Footprint::Box1x2, {1, 1}},
      {"a\na\na", Footprint::Box1x3, {1, 2}},
      {"aa", Footprint::Box2x1, {2, 1}},
      {"aa\naa", Footprint::Box2x2, {2, 2}},
      {"aa\naa\naa", Footprint::Box2x3, {2, 2}},
      {"aaa", Footprint::Box3x1, {2, 1}},
      {"aaa\naaa", Footprint::Box3x2, {2, 2}},
      {"aaa\naaa\naaa", Footprint::Box3x3, {2, 2}},
      {"aaaa", Footprint::Box4x1, {1, 1}},
  };
  for (const BoxCase& c : cases) {
    // Wraps the box in just enough map to place it. The first row holds the start and the exit,
    // each box row gets a floor cell in front, and a floor row goes below. For "aa\naa" the rows
    // are 1E, .aa, .aa and .., which puts the box on (1, 1) to (2, 2).
    std::string text = "1E\n";
    std::string rows = c.map;
    std::string map;
    std::size_t begin = 0;
    // The condition includes rows.size() so that the last row, which has no line break, is handled
    // too; begin then moves to one past the size and the loop ends.
    while (begin <= rows.size()) {
      std::size_t end = rows.find('\n', begin);
      if (end == std::string::npos) end = rows.size();
      map += "." + rows.substr(begin, end - begin) + "\n";
      begin = end + 1;
    }
    text += map + "..\n";
    const LevelDefinition level = parsed(text);
    ASSERT_EQ(level.boxes.size(), 1u) << c.map;
    EXPECT_EQ(level.boxes[0].footprint, c.footprint) << c.map;
    EXPECT_EQ(level.boxes[0].pivot, c.pivot) << c.map;
  }
}

// Orientation tells where arm 1 points: 1 is right, 2 down, 3 left and 4 up. The other arms follow
// clockwise, so an L of up and right starts at up and gives 4, and three arms with a gap on the
// right start at down and give 2. A straight bar could start at either end; the one across reads 1
// and the upright one 4.
TEST(LevelFile, InfersHurdleShapeAndOrientationFromItsArms) {
  struct HurdleCase {
    const char* what;
    const char* around;  // 3x3 around the pivot, rows top first
    int arms;
    // Tells a bar from an L, since both have two arms.
    bool straight;
    int orientation;
  };
  const HurdleCase cases[] = {
      {"lone arm up", ".|.\n.+.\n...", 1, false, 4},
      {"lone arm left", "...\n-+.\n...", 1, false, 3},
      {"bar across", "...\n-+-\n...", 2, true, 1},
      {"bar upright", ".|.\n.+.\n.|.", 2, true, 4},
      {"L right and down", "...\n.+-\n.|.", 2, false, 1},
      {"L up and right", ".|.\n.+-\n...", 2, false, 4},
      {"three arms, gap up", "...\n-+-\n.|.", 3, false, 1},
      {"three arms, gap right", ".|.\n-+.\n.|.", 3, false, 2},
      {"four arms", ".|.\n-+-\n.|.", 4, false, 1},
  };
  for (const HurdleCase& c : cases) {
    const LevelDefinition level = parsed(std::string("1.E\n") + c.around + "\n");
    ASSERT_EQ(level.hurdles.size(), 1u) << c.what;
    EXPECT_EQ(level.hurdles[0].armCount, c.arms) << c.what;
    EXPECT_EQ(level.hurdles[0].straight, c.straight) << c.what;
    EXPECT_EQ(level.hurdles[0].orientation, c.orientation) << c.what;
  }
}

// Builds one of each piece and checks the names, tags, child order and links by which other code
// finds them. Reordering the children or renaming a tag breaks this contract even when the level
// looks the same.
TEST(LevelFile, BuildsATemplateThatKeepsTheSceneContract) {
  testing_support::BareEngine bare;
  const LevelDefinition level = parsed(
      "#######\n"
      "#1.aa~#\n"
      "#.+-.E#\n"
      "#######\n");
  bare.engine.instantiate(buildLevelPrefab(level));
  GameObject* grid = bare.engine.find("PuzzleGrid");
  ASSERT_NE(grid, nullptr);
  auto* undo = grid->getComponent<Undo>();
  ASSERT_NE(undo, nullptr);
  // The lists in Undo are the way to the built pieces, so their sizes are asserted before index 0
  // is used.
  ASSERT_EQ(undo->pushBox.size(), 1u);
  ASSERT_EQ(undo->water.size(), 1u);
  ASSERT_EQ(undo->rotatingHurdles.size(), 1u);

  GameObject* box = undo->pushBox[0];
  EXPECT_EQ(box->tag(), "Moveable");
  // The box covers (3, 2) and (4, 2), and its position is the pivot, the right-hand cell. The
  // water probes, in contrast, run from left to right.
  EXPECT_EQ(box->position(), (Vec3{4, 2}));
  ASSERT_NE(box->getComponent<Block>(), nullptr);
  EXPECT_TRUE(box->getComponent<Block>()->box2x1);
  ASSERT_EQ(box->childCount(), 3u) << "sprite, then one water probe per cell";
  EXPECT_EQ(box->child(1)->position(), (Vec3{3, 2}));
  EXPECT_EQ(box->child(2)->position(), (Vec3{4, 2}));

  EXPECT_EQ(undo->water[0]->tag(), "Water");
  EXPECT_EQ(undo->water[0]->position(), (Vec3{5, 2}));
  EXPECT_EQ(bare.engine.find("SpawnPoint")->position(), (Vec3{1, 2}));
  EXPECT_EQ(bare.engine.findWithTag("Exit")->position(), (Vec3{5, 1}));

  GameObject* hurdle = undo->rotatingHurdles[0];
  EXPECT_TRUE(hurdle->getComponent<Block>()->oneSide);
  ASSERT_GE(hurdle->childCount(), 3u);
  EXPECT_EQ(hurdle->child(1)->tag(), "one");
  EXPECT_EQ(hurdle->child(2)->tag(), "two");
  // The arm points right from the pivot at (2, 1), so a push down on face one turns it clockwise.
  // Face two is the same arm met from below.
  auto* faceOne = hurdle->child(1)->getComponent<MoveParent>();
  EXPECT_TRUE(faceOne->downMove) << "orientation 1: face one is pushed downward";
  EXPECT_EQ(faceOne->two, hurdle->child(2)->getComponent<MoveParent>());
  EXPECT_EQ(faceOne->parent, hurdle);
  EXPECT_EQ(hurdle->child(1)->position(), (Vec3{3, 1}));

  // A figure beside the arm, above it, meets face one; end-on at the tip it meets a blocker.
  auto& physics = bare.engine.physics();
  // Each ray starts on an edge of the arm's cell and goes 0.25 inwards. Both faces share the cell
  // (3, 1), so it is the side the ray comes from that decides which one is hit.
  EXPECT_EQ(physics.raycast({3, 1.5f}, {0, -1}, 0.25f, nullptr)->tag(), "one");
  EXPECT_EQ(physics.raycast({3, 0.5f}, {0, 1}, 0.25f, nullptr)->tag(), "two");
  EXPECT_EQ(physics.raycast({3.5f, 1}, {-1, 0}, 0.25f, nullptr)->tag(), "UnMoveable");
  // The outside ring blocks like a wall.
  EXPECT_EQ(physics.raycast({0.5f, 2}, {-1, 0}, 0.25f, nullptr)->tag(), "UnMoveable");
}

// Each orientation after the first turns the root a further 90 degrees clockwise: 0, -90, then 180
// and 90 in place of -180 and -270. The comparison is exact, so an equal angle written another way
// would fail.
TEST(LevelFile, AHurdleRootStartsAtTheAngleOfItsOrientation) {
  struct Case {
    const char* around;  // 3x3 round the pivot, rows top first
    float angle;
  };
  const Case cases[] = {{"...\n.+-\n...", 0.0f},
                        {"...\n.+.\n.|.", -90.0f},
                        {"...\n-+.\n...", 180.0f},
                        {".|.\n.+.\n...", 90.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.around);
    testing_support::BareEngine bare;
    bare.engine.instantiate(buildLevelPrefab(parsed(std::string("1.E\n") + c.around + "\n")));
    GameObject* root = bare.engine.find("Hurdle1");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->rotation(), c.angle);
    // The lone arm is arm 1, wherever the map draws it; face one lies on it.
    const Vec3 arm = root->child(1)->position() - root->position();
    // The offset of the drawn arm from the pivot, one cell long, for the angle of this case. It
    // must match face one's offset after the root's rotation has been applied.
    const Vec3 drawn = c.angle == 0.0f     ? Vec3{1, 0}
                       : c.angle == -90.0f ? Vec3{0, -1}
                       : c.angle == 180.0f ? Vec3{-1, 0}
                                           : Vec3{0, 1};
    EXPECT_EQ(arm, drawn);
  }
}

// The root's angle and the push flags of the faces are separate state, and a turn has to change
// both. The test sets them by hand for each orientation and then checks from outside that they
// agree.
TEST(LevelFile, AFigureBesideAnArmMeetsTheFaceThatItsDirectionPushes) {
  // Four arms round (2, 2), turned to each orientation: from either side of each arm the figure's
  // probe meets the face whose flag is the way the figure moves; end-on it meets a blocker.
  const LevelDefinition level = parsed(
      "1....\n"
      "..|..\n"
      ".-+-.\n"
      "..|..\n"
      "....E\n");
  for (int orientation = 1; orientation <= 4; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    testing_support::BareEngine bare;
    bare.engine.instantiate(buildLevelPrefab(level));
    GameObject* root = bare.engine.find("Hurdle1");
    const float angles[4] = {0.0f, -90.0f, 180.0f, 90.0f};
    // Rotating the root moves the faces but does not rewrite their flags, so the orientation is
    // applied in a second step. It is called on face one alone, and the loop below expects all
    // eight faces to have followed.
    root->setRotation(angles[orientation - 1]);
    auto* first = root->child(1)->getComponent<MoveParent>();
    first->applyOrientation(orientation);
    static const char* kTags[8] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
    // Child 0 is not a face, so face k is child k and its tag is entry k - 1.
    for (int k = 1; k <= 8; ++k) {
      GameObject* face = root->child(static_cast<std::size_t>(k));
      ASSERT_EQ(face->tag(), kTags[k - 1]);
      const auto* flags = face->getComponent<MoveParent>();
      // Turns the face's flag into a direction of movement. Right is what remains when none of the
      // other three flags is set.
      const Vec3 d = flags->downMove   ? Vec3{0, -1}
                     : flags->leftMove ? Vec3{-1, 0}
                     : flags->upMove   ? Vec3{0, 1}
                                       : Vec3{1, 0};
      // The figure stands a cell back from the face against the push and probes from its edge.
      const Vec3 origin = face->position() - d * 0.5f;
      const auto hit = bare.engine.physics().raycast(origin, d, 0.25f, nullptr);
      ASSERT_TRUE(hit) << kTags[k - 1];
      EXPECT_EQ(hit->object, face) << kTags[k - 1];
      // End-on, from beyond the arm's tip towards the pivot.
      const Vec3 outward = face->position() - root->position();
      // The offset is one cell long, so half of it beyond the face is the outer edge of the arm's
      // cell: (3.5, 2) for the arm on the right, with the ray going left.
      const auto tip = bare.engine.physics().raycast(face->position() + outward * 0.5f,
                                                     outward * -1.0f, 0.25f, nullptr);
      ASSERT_TRUE(tip);
      EXPECT_EQ(tip->tag(), "UnMoveable");
      // A blocker without MoveParent gives a figure nothing to push, so walking into the tip
      // cannot turn the arms.
      EXPECT_EQ(tip->object->getComponent<MoveParent>(), nullptr);
    }
    EXPECT_EQ(root->child(9)->name(), "ArmTip1") << "blockers follow the faces";
  }
}

}  // namespace
}  // namespace game

// What the desktop renderer draws of a level, looked at in the picture as a player would: a
// figure fills most of its cell whatever its shape, and a box's letter shows in the pattern on
// its face, so that boxes of one wood still tell apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "front/desktop/painter.h"
#include "engine/graphics.h"
#include "support/drawn_picture.h"
#include "support/playthrough.h"

namespace platform::desktop {
namespace {

using testing_support::DrawnPicture;
using testing_support::Pixel;
using testing_support::pixelOf;
using testing_support::Playthrough;

// The sprite an object draws with, on itself or on its first child (a box's look).
const Sprite& spriteOf(GameObject& object) {
  if (const Sprite* own = object.getComponent<Sprite>()) return *own;
  return *object.child(0)->getComponent<Sprite>();
}

// The box around the pixels near `centre` (within `reach` cells) that have one of `colours`,
// in cells: its width and height.
std::pair<float, float> extentOf(const DrawnPicture& picture, Vec3 centre, float reach,
                                 const std::vector<Pixel>& colours) {
  const CanvasPoint middle = picture.canvasPoint(centre);
  const int span = static_cast<int>(reach * picture.cellPixels());
  int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
  for (int y = static_cast<int>(middle.y) - span; y <= static_cast<int>(middle.y) + span; ++y) {
    for (int x = static_cast<int>(middle.x) - span; x <= static_cast<int>(middle.x) + span; ++x) {
      const Pixel pixel = picture.at(x, y);
      if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return {0.0f, 0.0f};
  return {static_cast<float>(right - left + 1) / picture.cellPixels(),
          static_cast<float>(bottom - top + 1) / picture.cellPixels()};
}

TEST(DrawnBoard, EveryFigureFillsAtLeastSevenTenthsOfItsCell) {
  // Figure 1 alone (a level of several rings the steered one), then figures 2 to 4 unsteered.
  struct Case {
    int level;
    const char* map;
    std::vector<int> figures;
  };
  const Case cases[] = {
      {3, "#######\n#.....#\n#..1..#\n#....E#\n#######\n", {1}},
      {27, "#########\n#1.2.3.4#\n#.......#\n#......E#\n#########\n", {2, 3, 4}},
  };
  for (const Case& c : cases) {
    Playthrough play;
    play.startLevel(c.level, c.map);
    play.frames(30);
    DrawnPicture picture(play.engine());
    ASSERT_GT(picture.cellPixels(), 20.0f);
    for (int k : c.figures) {
      GameObject& figure = *play.figure(k);
      const Sprite& sprite = spriteOf(figure);
      const auto [width, height] =
          extentOf(picture, figure.position(), 0.6f, {pixelOf(sprite.colour), pixelOf(sprite.outline)});
      EXPECT_GE(width, 0.7f) << "figure " << k << " (shape " << sprite.variant << ") across";
      EXPECT_GE(height, 0.7f) << "figure " << k << " (shape " << sprite.variant << ") up";
      EXPECT_LE(std::max(width, height), 1.0f) << "figure " << k << " stays in its cell";
    }
  }
}

TEST(DrawnBoard, EachBoxLetterShowsItsOwnPatternOnTheFace) {
  Playthrough play;
  play.startLevel(3,
                  "###############\n"
                  "#1............#\n"
                  "#.a.b.c.d.e.f.#\n"
                  "#............E#\n"
                  "###############\n");
  play.frames(30);
  DrawnPicture picture(play.engine());
  // The marks on each face: the pixels of its pattern's colour over the middle of the box.
  std::vector<std::vector<bool>> marks;
  for (GameObject* object : play.engine().objects()) {
    if (object->name().rfind("Box ", 0) != 0) continue;
    const Sprite& sprite = spriteOf(*object);
    const Pixel mark = pixelOf(darker(sprite.colour, 0.35f));
    const CanvasPoint middle = picture.canvasPoint(object->position());
    const int span = static_cast<int>(0.25f * picture.cellPixels());
    std::vector<bool> face;
    for (int y = -span; y <= span; ++y) {
      for (int x = -span; x <= span; ++x) {
        face.push_back(picture.at(static_cast<int>(middle.x) + x, static_cast<int>(middle.y) + y) ==
                       mark);
      }
    }
    const auto marked = std::count(face.begin(), face.end(), true);
    EXPECT_GT(marked, static_cast<long>(face.size()) / 20) << object->name() << " shows a pattern";
    marks.push_back(face);
  }
  ASSERT_EQ(marks.size(), 6u);
  for (std::size_t a = 0; a < marks.size(); ++a) {
    for (std::size_t b = a + 1; b < marks.size(); ++b) {
      long differing = 0;
      for (std::size_t i = 0; i < marks[a].size(); ++i) differing += marks[a][i] != marks[b][i];
      EXPECT_GT(differing, static_cast<long>(marks[a].size()) / 20)
          << "box " << static_cast<char>('a' + a) << " looks like box "
          << static_cast<char>('a' + b);
    }
  }
}

}  // namespace
}  // namespace platform::desktop

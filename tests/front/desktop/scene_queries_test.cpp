// What the desktop front end reads from the scene: the drawing order, the element a pointer lands
// on, the camera, the music wish and the animation state behind figures and boxes.
#include "front/desktop/scene_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace platform::desktop {
namespace {

using testing_support::BareEngine;

// Turning the pointers into names, in the same order, lets a test compare a whole drawing order at
// once and makes a mismatch print readable names instead of addresses. Every pointer in the list
// must be non-null.
std::vector<std::string> namesOf(const std::vector<GameObject*>& objects) {
  std::vector<std::string> names;
  for (const GameObject* object : objects) names.push_back(object->name());
  return names;
}

// Creates an object with a rectangle given as left, top, width and height; without a parent it
// becomes a root. The engine owns the object, so the returned reference is good only while
// `engine` lives and the object has not been removed. Returning it lets a test chain the component
// that makes the element a button, panel or field.
GameObject& uiElement(Engine& engine, const std::string& name, UiRect rect,
                      GameObject* parent = nullptr) {
  GameObject& object = engine.createObject(name, parent);
  object.addComponent<UiRect>(rect.x, rect.y, rect.w, rect.h);
  return object;
}

// LateChild is created last, yet it comes out second: the order walks the tree, parent first and
// then its children, and only roots follow one another by creation. A plain creation order would
// give Menu, Overlay, LateChild.
TEST(UiDrawOrder, ChildCreatedLateIsDrawnWithItsParentBeforeLaterRoots) {
  BareEngine bare;
  Engine& engine = bare.engine;
  GameObject& menu = engine.createObject("Menu");
  engine.createObject("Overlay");
  engine.createObject("LateChild", &menu);
  EXPECT_EQ(namesOf(uiDrawOrder(engine)),
            (std::vector<std::string>{"Menu", "LateChild", "Overlay"}));
}

// Only the parent is switched off. UnderHidden keeps its own active flag, so it can be missing
// from the result only because the walk skips the whole branch.
TEST(UiDrawOrder, InactiveObjectIsLeftOutWithEverythingUnderIt) {
  BareEngine bare;
  Engine& engine = bare.engine;
  GameObject& hidden = engine.createObject("Hidden");
  engine.createObject("UnderHidden", &hidden);
  engine.createObject("Shown");
  hidden.setActive(false);
  EXPECT_EQ(namesOf(uiDrawOrder(engine)), (std::vector<std::string>{"Shown"}));
}

// The engine keeps the interface part of the drawing order between frames; whatever changes the
// tree (an object created or removed, switched off or on, or given an interface part) is seen by
// the next tap, or a tap would reach a button under a panel just shown.
TEST(CanvasDrawOrder, IsTheInterfacePartOfTheDrawOrderAfterEveryChangeOfTheTree) {
  BareEngine bare;
  Engine& engine = bare.engine;
  // The reference the engine's kept list is measured against: it walks the tree afresh on each
  // call and keeps the objects on the canvas, so it cannot be stale itself.
  const auto interfacePart = [&engine] {
    std::vector<GameObject*> part;
    for (GameObject* object : uiDrawOrder(engine)) {
      if (object->onCanvas()) part.push_back(object);
    }
    return namesOf(part);
  };
  // Board and Tile start without a rectangle, so they belong to the full drawing order but not to
  // the interface part.
  GameObject& board = engine.createObject("Board");
  GameObject& tile = engine.createObject("Tile", &board);
  GameObject& canvas = uiElement(engine, "Canvas", {0, 0, 540, 960});
  uiElement(engine, "Arrow", {0, 0, 100, 100}, &canvas).addComponent<Button>();
  EXPECT_EQ(namesOf(engine.canvasDrawOrder()), (std::vector<std::string>{"Canvas", "Arrow"}));

  // Created after Arrow under the same parent, so the panel is drawn over it. It covers the point
  // (50, 50), which also lies in Arrow's 100 by 100 square; which of the two a tap finds there
  // shows whether the list is up to date.
  GameObject& panel = uiElement(engine, "Question", {0, 0, 540, 960}, &canvas);
  panel.addComponent<Panel>().blocksInput = true;
  EXPECT_EQ(namesOf(engine.canvasDrawOrder()), interfacePart()) << "a panel created";
  EXPECT_EQ(pointerTargetAt(engine.canvasDrawOrder(), 50, 50)->object, &panel);

  panel.setActive(false);
  EXPECT_EQ(namesOf(engine.canvasDrawOrder()), interfacePart()) << "the panel hidden";
  EXPECT_EQ(pointerTargetAt(engine.canvasDrawOrder(), 50, 50)->object->name(), "Arrow");
  panel.setActive(true);
  EXPECT_EQ(namesOf(engine.canvasDrawOrder()), interfacePart()) << "the panel shown again";
  EXPECT_EQ(pointerTargetAt(engine.canvasDrawOrder(), 50, 50)->object, &panel);

  // Tile was created before Canvas, so its place is at the front even though its rectangle arrives
  // last. Appending new interface parts to the end of the kept list would fail here.
  tile.addComponent<UiRect>(0, 0, 10, 10);
  EXPECT_EQ(namesOf(engine.canvasDrawOrder()), interfacePart()) << "a late interface part";
  EXPECT_EQ(namesOf(engine.canvasDrawOrder()),
            (std::vector<std::string>{"Tile", "Canvas", "Arrow", "Question"}));

  // A frame runs between the removal and the next look at the order. `panel` must not be used from
  // here on, as its object has been removed.
  engine.removeObject(panel);
  engine.runFrame(1.0f / 60.0f);
  EXPECT_EQ(namesOf(engine.canvasDrawOrder()), interfacePart()) << "the panel removed";
  EXPECT_EQ(pointerTargetAt(engine.canvasDrawOrder(), 50, 50)->object->name(), "Arrow");
}

// The squares overlap from 50 to 100 on both axes: (75, 75) lies in both and goes to the one drawn
// later, (10, 10) lies only in Below, and (300, 300) is past Above's far edge at 150.
TEST(PointerTarget, LaterDrawnButtonIsTopmost) {
  BareEngine bare;
  Engine& engine = bare.engine;
  uiElement(engine, "Below", {0, 0, 100, 100}).addComponent<Button>();
  uiElement(engine, "Above", {50, 50, 100, 100}).addComponent<Button>();
  const auto overlap = pointerTargetAt(uiDrawOrder(engine), 75, 75);
  ASSERT_TRUE(overlap.has_value());
  EXPECT_EQ(overlap->object->name(), "Above");
  EXPECT_EQ(overlap->kind, PointerTargetKind::Button);
  const auto belowOnly = pointerTargetAt(uiDrawOrder(engine), 10, 10);
  ASSERT_TRUE(belowOnly.has_value());
  EXPECT_EQ(belowOnly->object->name(), "Below");
  EXPECT_FALSE(pointerTargetAt(uiDrawOrder(engine), 300, 300).has_value());
}

// The label has the button's exact rectangle and, as its child, is drawn after it. Picking simply
// the last drawn element under the pointer would return the label and the button could not be
// pressed.
TEST(PointerTarget, LabelTextOverAButtonLetsThePointerThrough) {
  BareEngine bare;
  Engine& engine = bare.engine;
  GameObject& button = uiElement(engine, "Play", {0, 0, 200, 80});
  button.addComponent<Button>();
  uiElement(engine, "PlayLabel", {0, 0, 200, 80}, &button).addComponent<Text>().text = "Play";
  const auto target = pointerTargetAt(uiDrawOrder(engine), 100, 40);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->object, &button);
  EXPECT_NE(target->button, nullptr);
}

// One panel goes through three states over the same button. Being drawn on top with a visible tint
// is not enough to stop a tap; `blocksInput` is what does it.
TEST(PointerTarget, BlockingPanelCoversTheButtonBeneathButAPlainPanelDoesNot) {
  BareEngine bare;
  Engine& engine = bare.engine;
  uiElement(engine, "Button", {0, 0, 200, 200}).addComponent<Button>();
  GameObject& tint = uiElement(engine, "Tint", {0, 0, 200, 200});
  tint.addComponent<Panel>().background = {0, 0, 0, 0.5f};
  auto plain = pointerTargetAt(uiDrawOrder(engine), 20, 20);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->object->name(), "Button");

  tint.getComponent<Panel>()->blocksInput = true;
  auto blocked = pointerTargetAt(uiDrawOrder(engine), 20, 20);
  ASSERT_TRUE(blocked.has_value());
  EXPECT_EQ(blocked->kind, PointerTargetKind::BlockingPanel);
  EXPECT_EQ(blocked->object, &tint);

  // `blocksInput` stays set here; the panel stops blocking because an inactive object is no longer
  // in the drawing order passed in.
  tint.setActive(false);
  auto uncovered = pointerTargetAt(uiDrawOrder(engine), 20, 20);
  ASSERT_TRUE(uncovered.has_value());
  EXPECT_EQ(uncovered->object->name(), "Button");
}

// A tap on a disabled button must not fall through and press the one hidden under it. The disabled
// button is therefore returned as the target, and the caller has to ask `accepts()` before acting
// on it.
TEST(PointerTarget, DisabledButtonStillCoversWhatLiesBeneath) {
  BareEngine bare;
  Engine& engine = bare.engine;
  uiElement(engine, "Beneath", {0, 0, 200, 200}).addComponent<Button>();
  uiElement(engine, "Disabled", {0, 0, 100, 100}).addComponent<Button>().interactable = false;
  const auto target = pointerTargetAt(uiDrawOrder(engine), 50, 50);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->object->name(), "Disabled");
  EXPECT_FALSE(target->button->accepts());
}

TEST(PointerTarget, TextFieldIsFound) {
  BareEngine bare;
  Engine& engine = bare.engine;
  GameObject& field = uiElement(engine, "Name", {10, 10, 200, 40});
  field.addComponent<TextField>();
  // The field spans x from 10 to 210 and y from 10 to 50, so (15, 45) is inside, while y = 50 is
  // already the far edge.
  const auto target = pointerTargetAt(uiDrawOrder(engine), 15, 45);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->kind, PointerTargetKind::TextField);
  EXPECT_EQ(target->textField, field.getComponent<TextField>());
  // The rectangle's far edges are outside it.
  EXPECT_FALSE(pointerTargetAt(uiDrawOrder(engine), 15, 50).has_value());
}

// With no camera in the scene the result is null, so callers have to allow for that. Switching off
// the first camera's object is enough to hand over to the next one.
TEST(ActiveCamera, FirstCameraOnAnActiveObjectIsUsed) {
  BareEngine bare;
  Engine& engine = bare.engine;
  EXPECT_EQ(activeCamera(engine), nullptr);
  GameObject& first = engine.createObject("First");
  first.addComponent<Camera>();
  GameObject& second = engine.createObject("Second");
  const Camera& secondCamera = second.addComponent<Camera>();
  EXPECT_EQ(activeCamera(engine), first.getComponent<Camera>());
  first.setActive(false);
  EXPECT_EQ(activeCamera(engine), &secondCamera);
}

// Figure is created first but drawn last because of its sorting order of 5. The two floors keep
// the default order, so creation decides between them, and Hidden, created between them, drops out
// without disturbing that.
TEST(SpriteOrder, SortingOrderFirstThenCreationOrder) {
  BareEngine bare;
  Engine& engine = bare.engine;
  GameObject& figure = engine.createObject("Figure");
  figure.addComponent<Sprite>().sortingOrder = 5;
  GameObject& floorA = engine.createObject("FloorA");
  floorA.addComponent<Sprite>();
  GameObject& hidden = engine.createObject("Hidden");
  hidden.addComponent<Sprite>();
  hidden.setActive(false);
  GameObject& floorB = engine.createObject("FloorB");
  floorB.addComponent<Sprite>();
  GameObject& box = engine.createObject("Box");
  box.addComponent<Sprite>().sortingOrder = 2;

  std::vector<std::string> order;
  for (const SpriteToDraw& item : spriteDrawOrder(engine)) order.push_back(item.object->name());
  EXPECT_EQ(order, (std::vector<std::string>{"FloorA", "FloorB", "Box", "Figure"}));
}

TEST(MusicWish, WantedWhileAnActiveObjectHasAnEnabledAudioSource) {
  BareEngine bare;
  Engine& engine = bare.engine;
  EXPECT_FALSE(musicWanted(engine));
  GameObject& sound = engine.createObject("Sound");
  AudioSource& source = sound.addComponent<AudioSource>();
  EXPECT_TRUE(musicWanted(engine));
  source.enabled = false;
  EXPECT_FALSE(musicWanted(engine));
  // The source is enabled again first, so that the last check can fail only through the inactive
  // object: both switches have to be on for music.
  source.enabled = true;
  sound.setActive(false);
  EXPECT_FALSE(musicWanted(engine));
}

// A figure without an Animator stands, whereas one with an Animator whose parameter was never set
// faces up. From 0 the values run clockwise: up, right, down, left; 4 means standing.
TEST(FigureFacing, FollowsTheDirectionParameter) {
  BareEngine bare;
  GameObject& figure = bare.engine.createObject("Figure");
  EXPECT_EQ(figureFacing(figure), Facing::Standing);
  Animator& animator = figure.addComponent<Animator>();
  EXPECT_EQ(figureFacing(figure), Facing::Up);  // an unset parameter reads as 0
  animator.setInteger("Direction", 1);
  EXPECT_EQ(figureFacing(figure), Facing::Right);
  animator.setInteger("Direction", 2);
  EXPECT_EQ(figureFacing(figure), Facing::Down);
  animator.setInteger("Direction", 3);
  EXPECT_EQ(figureFacing(figure), Facing::Left);
  animator.setInteger("Direction", 4);
  EXPECT_EQ(figureFacing(figure), Facing::Standing);
}

// The box, Model and Mesh form the chain that is searched. Probe has to be created after Model,
// since that is what makes it the second child and so outside the chain.
TEST(BoxTurn, ReadFromTheBoxItsFirstChildOrThatChildsFirstChild) {
  BareEngine bare;
  Engine& engine = bare.engine;
  GameObject& box = engine.createObject("Box");
  GameObject& model = engine.createObject("Model", &box);
  GameObject& mesh = engine.createObject("Mesh", &model);
  GameObject& secondChild = engine.createObject("Probe", &box);
  EXPECT_FALSE(boxIsTurned(box));

  Animator& probeAnimator = secondChild.addComponent<Animator>();
  probeAnimator.setBool("Turn", true);
  EXPECT_FALSE(boxIsTurned(box)) << "only the first child counts";

  // Model has no Animator of its own, so this passes only if the search goes on past it to Mesh.
  Animator& meshAnimator = mesh.addComponent<Animator>();
  meshAnimator.setBool("Turn", true);
  EXPECT_TRUE(boxIsTurned(box));
  meshAnimator.setBool("Turn", false);
  EXPECT_FALSE(boxIsTurned(box));

  // Mesh's flag is still false at this point, so the true result comes from the box's own
  // Animator.
  box.addComponent<Animator>().setBool("Turn", true);
  EXPECT_TRUE(boxIsTurned(box));
}

}  // namespace
}  // namespace platform::desktop

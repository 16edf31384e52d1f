// Keys as the engine sees them: held, down and up per frame, and routed to the button that
// carries them as a shortcut exactly where a tap would reach it; and held buttons let go once a
// tap could no longer reach them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/ui.h"
#include "engine/ui_layers.h"
#include "support/engine_fixture.h"

namespace platform {
namespace {

using testing_support::BareEngine;

// What the input shows in the frame: "D" went down, "U" went up, "H" held, "-" none of these.
class KeyWatcher : public Behaviour {
 public:
  // Writes one entry per frame into the test's own vector, so an entry's place in it tells the
  // frame.
  explicit KeyWatcher(std::vector<std::string>& seen) : seen_(seen) {}
  void frameTick() override {
    const Input& keys = engine().input();
    std::string state;
    // The letters go in the fixed order D, U, H, so a fresh press reads DH: the key counts as held
    // from the frame it goes down.
    if (keys.keyDown(Key::Up)) state += "D";
    if (keys.keyUp(Key::Up)) state += "U";
    if (keys.keyHeld(Key::Up)) state += "H";
    seen_.push_back(state.empty() ? "-" : state);
  }

 private:
  std::vector<std::string>& seen_;
};

TEST(Keys, AKeyIsDownForAtLeastOneFrameEvenWhenItsReleaseArrivesInTheSameGap) {
  struct Case {
    const char* name;
    void (*queue)(Input&);
    std::vector<std::string> seen;  // frames 1 to 4
  };
  // A release queued in the same gap as its press waits one frame: frame 1 shows DH and frame 2
  // shows U. Applied at once, a quick tap would be invisible to code that looks once per frame.
  const Case cases[] = {
      {"tap", [](Input& in) { in.queueKeyTap(Key::Up); }, {"DH", "U", "-", "-"}},
      {"down and up at once",
       [](Input& in) {
         in.queueKeyDown(Key::Up);
         in.queueKeyUp(Key::Up);
       },
       {"DH", "U", "-", "-"}},
      {"down only", [](Input& in) { in.queueKeyDown(Key::Up); }, {"DH", "H", "H", "H"}},
      {"down twice is one press",
       [](Input& in) {
         in.queueKeyDown(Key::Up);
         in.queueKeyDown(Key::Up);
       },
       {"DH", "H", "H", "H"}},
      {"up without a press", [](Input& in) { in.queueKeyUp(Key::Up); }, {"-", "-", "-", "-"}},
      {"released by losing the keyboard",
       [](Input& in) {
         in.queueKeyDown(Key::Up);
         in.queueReleaseAll();
       },
       {"DH", "U", "-", "-"}},
  };
  for (const Case& c : cases) {
    BareEngine bare;
    std::vector<std::string> seen;
    bare.engine.createObject("Watcher").addComponent<KeyWatcher>(seen);
    c.queue(bare.engine.input());
    bare.frames(4);
    EXPECT_EQ(seen, c.seen) << c.name;
    // Down is a mark of one frame and is cleared when the frame ends. Held is not checked here,
    // since it stays set for a key that is still pressed.
    EXPECT_FALSE(bare.engine.input().keyDown(Key::Up)) << "nothing is down between frames";
  }
}

TEST(Keys, AHeldKeyComesUpInTheFrameAfterItsRelease) {
  BareEngine bare;
  std::vector<std::string> seen;
  bare.engine.createObject("Watcher").addComponent<KeyWatcher>(seen);
  bare.engine.input().queueKeyDown(Key::Up);
  bare.frames(3);
  // The press was seen three frames ago, so nothing delays the release: it shows as U in the very
  // next frame, the fourth.
  bare.engine.input().queueKeyUp(Key::Up);
  bare.frames(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"DH", "H", "H", "U", "-"}));
}

// A button on the canvas that notes its events.
Button& noisyButton(Engine& engine, const std::string& name, std::vector<std::string>& events,
                    UiRect rect = {0, 0, 100, 100}, GameObject* parent = nullptr) {
  // A button made later covers an earlier one where their rectangles overlap; the tests below rely
  // on that order.
  GameObject& object = engine.createObject(name, parent);
  object.addComponent<UiRect>(rect.x, rect.y, rect.w, rect.h);
  Button& button = object.addComponent<Button>();
  // `name` is copied into each handler because they run long after this call; `events` is taken by
  // reference, so the buttons of a test write into one list and the order between them can be
  // checked.
  button.onPress.push_back([&events, name] { events.push_back(name + " press"); });
  button.onRelease.push_back([&events, name] { events.push_back(name + " release"); });
  button.onClick.push_back([&events, name] { events.push_back(name + " click"); });
  return button;
}

TEST(Shortcuts, AKeyPressesItsButtonAndReleasesAndClicksItWhenItComesUp) {
  BareEngine bare;
  std::vector<std::string> events;
  Button& button = noisyButton(bare.engine, "Pause", events);
  button.shortcut = Key::Escape;
  // A second button clear of the first, with another key: its events would show in the same list
  // if Escape reached it.
  noisyButton(bare.engine, "Other", events, {200, 0, 100, 100}).shortcut = Key::Up;
  bare.engine.input().queueKeyDown(Key::Escape);
  bare.frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"Pause press"}));
  EXPECT_TRUE(button.held());
  bare.frames(5);
  bare.engine.input().queueKeyUp(Key::Escape);
  bare.frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"Pause press", "Pause release", "Pause click"}));
  EXPECT_FALSE(button.held());
}

TEST(Shortcuts, AKeyReachesOnlyAButtonThatATapWouldReach) {
  struct Case {
    const char* name;
    void (*arrange)(Button& below, Button& above, GameObject& panel);
    // A null pointer is not allowed here, since the value is copied into a std::string below.
    const char* pressed;  // the button the key presses, or "" for none
  };
  const Case cases[] = {
      {"the topmost of two", [](Button&, Button&, GameObject&) {}, "Above"},
      {"the one below when the one above is hidden",
       [](Button&, Button& above, GameObject&) { above.gameObject().setActive(false); }, "Below"},
      {"none when the one above is not interactable: it still covers the one below",
       [](Button&, Button& above, GameObject&) { above.interactable = false; }, ""},
      {"none under a panel that blocks input",
       [](Button&, Button& above, GameObject& panel) {
         above.gameObject().setActive(false);
         panel.setActive(true);
       },
       ""},
      {"none when the only one is not interactable",
       [](Button& below, Button& above, GameObject&) {
         below.interactable = false;
         above.gameObject().setActive(false);
       },
       ""},
  };
  for (const Case& c : cases) {
    BareEngine bare;
    std::vector<std::string> events;
    Button& below = noisyButton(bare.engine, "Below", events);
    // The two overlap in the square from 50 to 100 on both axes and share one key, so something
    // has to choose between them.
    Button& above = noisyButton(bare.engine, "Above", events, {50, 50, 100, 100});
    below.shortcut = above.shortcut = Key::Left;
    GameObject& panel = bare.engine.createObject("Panel");
    panel.addComponent<UiRect>(0, 0, 300, 300);
    panel.addComponent<Panel>().blocksInput = true;
    // Made last, the panel lies over both buttons, so it starts hidden and comes in only where a
    // case shows it.
    panel.setActive(false);
    c.arrange(below, above, panel);
    bare.engine.input().queueKeyTap(Key::Left);
    // One frame for the press and one for the release and click, since a tap is spread over two
    // frames.
    bare.frames(2);
    const std::string name = c.pressed;
    const std::vector<std::string> expected =
        name.empty()
            ? std::vector<std::string>{}
            : std::vector<std::string>{name + " press", name + " release", name + " click"};
    EXPECT_EQ(events, expected) << c.name;
  }
}

TEST(Shortcuts, AButtonHiddenWhileItsKeyIsHeldIsLetGoWithoutAClick) {
  BareEngine bare;
  std::vector<std::string> events;
  Button& button = noisyButton(bare.engine, "Arrow", events);
  button.shortcut = Key::Right;
  bare.engine.input().queueKeyDown(Key::Right);
  bare.frames(1);
  // The key is still down, so this takes the button away in the middle of a press. The release has
  // to be sent all the same, or whatever began at the press would go on; a click would act on a
  // button that is gone.
  button.gameObject().setActive(false);
  bare.frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"Arrow press", "Arrow release"}))
      << "let go in the frame after, with the key still down";
  EXPECT_FALSE(button.held());
  bare.engine.input().queueKeyUp(Key::Right);
  bare.frames(1);
  // The key's own release finds no held button any more, so it adds neither a second release nor a
  // click.
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(keyboardTarget(bare.engine, Key::Right), nullptr);
}

// Notes, in its late tick, whether a button is held.
class HoldWatcher : public Behaviour {
 public:
  HoldWatcher(const Button& button, std::vector<std::string>& events)
      : button_(button), events_(events) {}
  // Runs after the check for held buttons, so its entry shows what code in a late tick finds in
  // that same frame.
  void lateTick() override { events_.push_back(button_.held() ? "late: held" : "late: free"); }

 private:
  const Button& button_;
  std::vector<std::string>& events_;
};

TEST(HeldButtons, OneThatATapCanNoLongerReachIsLetGoThroughItsReleaseBeforeTheLateTicks) {
  struct Case {
    const char* name;
    void (*change)(Button& held, GameObject& panel, Button& other);
    bool letGo;
  };
  const Case cases[] = {
      {"hidden", [](Button& held, GameObject&, Button&) { held.gameObject().setActive(false); },
       true},
      {"its parent hidden",
       [](Button& held, GameObject&, Button&) { held.gameObject().parent()->setActive(false); },
       true},
      {"made not interactable",
       [](Button& held, GameObject&, Button&) { held.interactable = false; }, true},
      {"under a panel that blocks input",
       [](Button&, GameObject& panel, Button&) { panel.setActive(true); }, true},
      {"under another button",
       [](Button&, GameObject&, Button& other) { other.gameObject().setActive(true); }, true},
      {"under a panel that lets taps through",
       [](Button&, GameObject& panel, Button&) {
         panel.getComponent<Panel>()->blocksInput = false;
         panel.setActive(true);
       },
       false},
      {"left as it is", [](Button&, GameObject&, Button&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BareEngine bare;
    std::vector<std::string> events;
    GameObject& set = bare.engine.createObject("Set");
    // The button sits under Set so that a case can hide it through its parent, while its own
    // active flag stays on.
    Button& held = noisyButton(bare.engine, "Arrow", events, {0, 0, 100, 100}, &set);
    Button& other = noisyButton(bare.engine, "Other", events, {0, 0, 100, 100});
    other.gameObject().setActive(false);
    GameObject& panel = bare.engine.createObject("Panel");
    panel.addComponent<UiRect>(0, 0, 300, 300);
    panel.addComponent<Panel>().blocksInput = true;
    panel.setActive(false);
    bare.engine.createObject("Watcher").addComponent<HoldWatcher>(held, events);
    // Pressed directly, with no key or pointer behind it, so no input event can be what ends the
    // hold.
    held.press();
    bare.frames(1);
    c.change(held, panel, other);
    // Drops the press and the first late entry, so the list covers just the two frames after the
    // change.
    events.clear();
    bare.frames(2);
    // When the button is let go, its release comes before the first late entry. No click follows,
    // and the second frame sends no second release.
    const std::vector<std::string> expected =
        c.letGo ? std::vector<std::string>{"Arrow release", "late: free", "late: free"}
                : std::vector<std::string>{"late: held", "late: held"};
    EXPECT_EQ(events, expected);
    // Shown again, it is not pressed again by itself.
    held.gameObject().setActive(true);
    set.setActive(true);
    held.interactable = true;
    panel.setActive(false);
    other.gameObject().setActive(false);
    bare.frames(1);
    EXPECT_EQ(held.held(), !c.letGo);
  }
}

}  // namespace
}  // namespace platform

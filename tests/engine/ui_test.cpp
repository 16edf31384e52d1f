// Tests of the components the front ends present on scene objects: buttons, text fields and the
// animation parameters.
#include "engine/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/cloud_storage.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "store/services.h"
#include "store/settings.h"

namespace platform {
namespace {

// An engine with no window and no files, for tests that need scene objects.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : settings_("", services_), engine_(services_, settings_, cloud_) {
    services_.setEchoToStderr(false);
  }

  // Members are built in this order and destroyed in reverse. The settings take the services and
  // the engine takes all three, so the engine has to stay last.
  Services services_;
  SettingsStore settings_;
  OfflineCloudStorage cloud_;
  Engine engine_;
};

using TextFieldTest = SceneTest;
using AnimatorTest = SceneTest;

// A button with handlers that note each event in `events`.
class ButtonTest : public SceneTest {
 protected:
  ButtonTest()
      : canvas_(engine_.createObject("Canvas")),
        object_(engine_.createObject("Next", &canvas_)),
        button_(object_.addComponent<Button>()) {
    button_.onPress.push_back([this] { events_.push_back("press"); });
    button_.onRelease.push_back([this] { events_.push_back("release"); });
    button_.onClick.push_back([this] { events_.push_back("click"); });
  }

  // The order matters here too: the object is created as a child of the canvas, and the button is
  // added to that object.
  GameObject& canvas_;
  GameObject& object_;
  Button& button_;
  std::vector<std::string> events_;
};

// A click depends on accepts() alone and not on a press before it: here it is reported although
// the button is no longer held. A release, in contrast, counts only while the button is held.
TEST_F(ButtonTest, ShownInteractableButtonHoldsOnPressAndReportsEveryEvent) {
  EXPECT_TRUE(button_.accepts());
  button_.press();
  EXPECT_TRUE(button_.held());
  button_.release();
  EXPECT_FALSE(button_.held());
  button_.click();
  EXPECT_EQ(events_, (std::vector<std::string>{"press", "release", "click"}));
  button_.release();
  EXPECT_EQ(events_.size(), 3u) << "a release without a press has nothing to end";
}

// An inactive parent is enough to shut the button off even when its own object is active. As the
// press is refused, nothing becomes held, and the release that follows has nothing to report.
TEST_F(ButtonTest, HiddenOrNonInteractableButtonIgnoresPressReleaseAndClick) {
  struct Case {
    const char* name;
    bool objectActive;
    bool parentActive;
    bool interactable;
  };
  const Case cases[] = {
      {"object inactive", false, true, true},
      {"parent panel inactive", true, false, true},
      {"not interactable", true, true, false},
      {"everything off", false, false, false},
  };
  // Each row sets all three switches, so nothing carries over from the row before.
  for (const Case& c : cases) {
    object_.setActive(c.objectActive);
    canvas_.setActive(c.parentActive);
    button_.interactable = c.interactable;
    events_.clear();
    EXPECT_FALSE(button_.accepts()) << c.name;
    button_.press();
    button_.release();
    button_.click();
    EXPECT_FALSE(button_.held()) << c.name;
    EXPECT_TRUE(events_.empty()) << c.name;
  }
}

// Release asks whether the button is held, not whether it still accepts events. If it asked the
// latter, a button hidden under the finger would stay held for good and its release handlers would
// never run.
TEST_F(ButtonTest, HeldButtonIsReleasedEvenAfterItWasHiddenOrDisabled) {
  struct Case {
    const char* name;
    void (*disable)(GameObject& canvas, GameObject& object, Button& button);
  };
  const Case cases[] = {
      {"object hidden", [](GameObject&, GameObject& object, Button&) { object.setActive(false); }},
      {"panel hidden", [](GameObject& canvas, GameObject&, Button&) { canvas.setActive(false); }},
      {"made non-interactable",
       [](GameObject&, GameObject&, Button& b) { b.interactable = false; }},
  };
  for (const Case& c : cases) {
    // Undoes whatever the previous row switched off; otherwise the press below would be refused.
    object_.setActive(true);
    canvas_.setActive(true);
    button_.interactable = true;
    events_.clear();
    button_.press();
    ASSERT_TRUE(button_.held()) << c.name;
    c.disable(canvas_, object_, button_);
    button_.release();
    EXPECT_FALSE(button_.held()) << c.name;
    // The release reaches the button that was pressed, so that it ends what the press began.
    EXPECT_EQ(events_, (std::vector<std::string>{"press", "release"})) << c.name;
    button_.release();
    EXPECT_EQ(events_.size(), 2u) << c.name << ": nothing is held any more";
  }
}

// The click made while hidden is dropped, not kept for later, so only one is noted.
TEST_F(ButtonTest, ButtonShownAgainAcceptsEventsAgain) {
  object_.setActive(false);
  button_.click();
  object_.setActive(true);
  button_.click();
  EXPECT_EQ(events_, (std::vector<std::string>{"click"}));
}

// The first handler destroys the list it was called from, itself included. click() therefore has
// to work through a list that handlers cannot change, and new handlers take effect from the next
// click.
TEST_F(ButtonTest, EveryHandlerRunsInOrderAndAHandlerMayRewireTheButton) {
  // Removes the fixture's own handler, leaving just the handlers of this test.
  button_.onClick.clear();
  std::vector<int> calls;
  button_.onClick.push_back([&] {
    calls.push_back(1);
    // Replacing the handlers mid-click (with enough of them to move the list in memory) must
    // neither skip the second handler nor run the new ones in this click.
    button_.onClick.clear();
    // The inner lambdas refer to the test's `calls` and not to the lambda that adds them, so they
    // stay valid after that one has been cleared away.
    for (int i = 0; i < 32; ++i) button_.onClick.push_back([&] { calls.push_back(3); });
  });
  button_.onClick.push_back([&] { calls.push_back(2); });
  button_.click();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  calls.clear();
  button_.click();
  EXPECT_EQ(calls, std::vector<int>(32, 3));
}

// Here the list grows without being cleared. If the added handlers ran in the same call, each
// count would come to 33 instead of 1.
TEST_F(ButtonTest, PressAndReleaseHandlersMayAddHandlersWhileBeingCalled) {
  int presses = 0;
  int releases = 0;
  button_.onPress.push_back([&] {
    ++presses;
    for (int i = 0; i < 32; ++i) button_.onPress.push_back([&] { ++presses; });
  });
  button_.onRelease.push_back([&] {
    ++releases;
    for (int i = 0; i < 32; ++i) button_.onRelease.push_back([&] { ++releases; });
  });
  button_.press();
  button_.release();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
}

// The fixture's handler notes the press first, then this one hides the object. The button must end
// up held even though it stopped accepting events during the press, or the release would be lost.
TEST_F(ButtonTest, PressHandlerThatHidesTheButtonStillLeavesItReleasable) {
  button_.onPress.push_back([this] { object_.setActive(false); });
  button_.press();
  EXPECT_TRUE(button_.held());
  button_.release();
  EXPECT_FALSE(button_.held());
  EXPECT_EQ(events_, (std::vector<std::string>{"press", "release"}));
}

// Handlers run in the order they were added and receive the new text. Clearing the field is a
// change like any other, so the empty text is announced too.
TEST_F(TextFieldTest, SetTextUpdatesTheTextAndTellsEveryHandler) {
  TextField& field = engine_.createObject("Name").addComponent<TextField>();
  std::vector<std::string> heard;
  field.onChanged.push_back([&](const std::string& text) { heard.push_back("a:" + text); });
  field.onChanged.push_back([&](const std::string& text) { heard.push_back("b:" + text); });
  field.setText("Ada");
  EXPECT_EQ(field.text, "Ada");
  field.setText("");
  EXPECT_EQ(field.text, "");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:Ada", "b:Ada", "a:", "b:"}));
}

// The first call runs the two original handlers, although the first of them clears the list. The
// second call runs the 32 replacements only, which gives 34 in all.
TEST_F(TextFieldTest, HandlerMayRewireTheFieldWhileBeingCalled) {
  TextField& field = engine_.createObject("Name").addComponent<TextField>();
  int calls = 0;
  field.onChanged.push_back([&](const std::string&) {
    ++calls;
    field.onChanged.clear();
    for (int i = 0; i < 32; ++i) field.onChanged.push_back([&](const std::string&) { ++calls; });
  });
  field.onChanged.push_back([&](const std::string&) { ++calls; });
  field.setText("x");
  EXPECT_EQ(calls, 2);
  field.setText("y");
  EXPECT_EQ(calls, 2 + 32);
}

TEST_F(AnimatorTest, UnknownParametersReadAsZeroFalseAndNeverChanged) {
  Animator& animator = engine_.createObject("Figure").addComponent<Animator>();
  EXPECT_EQ(animator.getInteger("Direction"), 0);
  EXPECT_FALSE(animator.getBool("Turn"));
  // -1.0 marks a parameter that has never changed, which keeps it apart from a real game time.
  EXPECT_EQ(animator.changedAt("Direction"), -1.0);
}

// Integers and booleans share one set of values by name: setBool stores 1 or 0, and getBool is
// true for whatever is not zero, so -7 reads as true.
TEST_F(AnimatorTest, KeepsEachParameterByNameWithBooleansAsZeroAndOne) {
  Animator& animator = engine_.createObject("Figure").addComponent<Animator>();
  animator.setInteger("Direction", 3);
  animator.setBool("Turn", true);
  animator.setInteger("Count", -7);
  EXPECT_EQ(animator.getInteger("Direction"), 3);
  EXPECT_EQ(animator.getInteger("Turn"), 1);
  EXPECT_TRUE(animator.getBool("Turn"));
  EXPECT_TRUE(animator.getBool("Count"));
  EXPECT_EQ(animator.getInteger("Count"), -7);
  animator.setBool("Turn", false);
  EXPECT_EQ(animator.getInteger("Turn"), 0);
  EXPECT_EQ(animator.getInteger("Direction"), 3);
}

// The time is kept for each parameter separately and moves only when the stored value really
// differs. Setting Direction to 2 again in a later frame leaves its time alone, and so does
// changing Turn.
TEST_F(AnimatorTest, RecordsTheGameTimeOfEachRealChange) {
  Animator& animator = engine_.createObject("Figure").addComponent<Animator>();
  engine_.runFrame(0.5f);
  animator.setInteger("Direction", 2);
  const double firstChange = engine_.time();
  EXPECT_EQ(animator.changedAt("Direction"), firstChange);
  // Shows that the frame moved the clock; with a time stuck at 0 the comparisons below would prove
  // little.
  EXPECT_GT(firstChange, 0.0);

  engine_.runFrame(0.25f);
  animator.setInteger("Direction", 2);  // the same value: no change to show
  EXPECT_EQ(animator.changedAt("Direction"), firstChange);
  animator.setBool("Turn", false);  // an unknown parameter already reads false
  EXPECT_EQ(animator.changedAt("Turn"), -1.0);

  animator.setBool("Turn", true);
  EXPECT_EQ(animator.changedAt("Turn"), engine_.time());
  EXPECT_EQ(animator.changedAt("Direction"), firstChange);
  EXPECT_GT(engine_.time(), firstChange);
}

}  // namespace
}  // namespace platform

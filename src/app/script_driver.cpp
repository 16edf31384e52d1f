/*
 * Runs a script against the game, one command to a line, and writes the game's state as JSON when
 * the script asks for it. Each line is split into words and its first word picks a ScriptDriver
 * method from a table; that method reads its own arguments and throws when they are wrong, which
 * ends the run. Keys, touches, settings and scene changes act on the one shared game, while time
 * moves on only when a command plays frames. The frame time, the frame count and the fingers held
 * down carry over from command to command. A dump gathers its parts from the engine's objects, the
 * settings and the level's undo.
 */
#include "app/script_driver.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <variant>
#include <vector>

#include "app/script_words.h"
#include "app/solution_replay.h"
#include "boxes/block.h"
#include "boxes/footprint.h"
#include "game/game_manager.h"
#include "game/saved_game.h"
#include "game/scene_names.h"
#include "hurdles/move_parent.h"
#include "menu/main_manager.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "store/settings.h"
#include "engine/ui.h"
#include "player/move.h"
#include "player/walk.h"
#include "scenes/level_library.h"
#include "undo/undo.h"
#include "versus/versus.h"

namespace app {

using nlohmann::json;
using platform::GameObject;

namespace {

json vec(platform::Vec3 v) {
  return json::array({v.x, v.y, v.z});
}
json colour(platform::Colour c) {
  return json::array({c.r, c.g, c.b, c.a});
}
// A reference that leads to no object becomes JSON null, so it cannot be confused with an object
// whose name is empty.
json nameOf(const platform::ObjectRef& ref) {
  GameObject* object = ref.get();
  return object ? json(object->name()) : json(nullptr);
}

// Two taps on screen, one alias: the undo button opens its panel, whose button confirms.
const std::map<std::string, std::vector<std::string>> kMultiTapAliases = {
    {"undo", {"undo", "undo.confirm"}},
};

// Hidden buttons are found too, and several buttons may share an id. The list is complete before
// the caller acts on any of them, so the walk through the engine's objects is over by the time a
// button's action runs.
std::vector<platform::Button*> buttonsWithId(platform::Engine& engine, const std::string& id) {
  std::vector<platform::Button*> found;
  for (GameObject* object : engine.objects()) {
    if (auto* button = object->getComponent<platform::Button>(); button && button->id == id) {
      found.push_back(button);
    }
  }
  return found;
}

// Writes one undo snapshot under numbered keys. Players count from 1 to 4, water cells and
// children from 1 to 9 and hurdle faces from 1 to 8, as the snapshot's accessors do.
json snapshotJson(const game::objectValues& s) {
  json out;
  out["gameObject"] = nameOf(s.gameObject);
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    out["player" + n] = nameOf(s.player(k));
    out["playerPosition" + n] = vec(s.playerPosition(k));
    out["isPlayer" + n + "Active"] = s.isPlayerActive(k);
  }
  out["playerCount"] = s.playerCount;
  out["noChange"] = s.noChange;
  out["noChange1"] = s.noChange1;
  out["noChange2"] = s.noChange2;
  out["boxPosition"] = vec(s.boxPosition);
  out["boxAnimation"] = s.boxAnimation;
  out["isBoxColliderActive"] = s.isBoxColliderActive;
  out["boxOrderLayer"] = s.boxOrderLayer;
  out["boxColor"] = colour(s.boxColor);
  static const char* kNumbers[9] = {"One", "Two",   "Three", "Four", "Five",
                                    "Six", "Seven", "Eight", "Nine"};
  // The accessors count from 1 and the array of number words from 0, hence k - 1: k = 1 writes
  // "waterOne" and "childOne", k = 9 writes "waterNine" and "childNine". A cell that no longer
  // resolves is null, but its child value is still written.
  for (int k = 1; k <= 9; ++k) {
    GameObject* cell = s.water(k).get();
    out[std::string("water") + kNumbers[k - 1]] = cell ? vec(cell->position()) : json(nullptr);
    out[std::string("child") + kNumbers[k - 1]] = s.child(k);
  }
  out["hurdleRotation"] = s.hurdleRotation;
  // The keys come from kFaceTags, again one index lower than the face: face 1 is written under
  // kFaceTags[0]. Each of the four flags is written as it stands, so a face with none or several
  // set shows up as such.
  for (int k = 1; k <= 8; ++k) {
    const game::hurdlesBool& f = s.face(k);
    out[game::kFaceTags[k - 1]] = {{"downMove", f.downMove},
                                   {"leftMove", f.leftMove},
                                   {"upMove", f.upMove},
                                   {"rightMove", f.rightMove}};
  }
  return out;
}

// A hurdle face's shape and orientation flag by their field names ("" and null when unset).
std::string shapeName(const game::MoveParent& face) {
  // The first flag that is set wins, so the order of the tests decides the name should a face ever
  // carry two of them.
  if (face.oneSided) return "oneSided";
  if (face.twoSided) return "twoSided";
  if (face.twoSidedL) return "twoSidedL";
  if (face.threeSided) return "threeSided";
  if (face.fourSided) return "fourSided";
  return "";
}
// As with the shape, the first flag set decides. Null means that no direction is set, which
// differs from a hurdle's shape, where that case is an empty string.
json orientationName(const game::MoveParent& face) {
  if (face.downMove) return "downMove";
  if (face.leftMove) return "leftMove";
  if (face.upMove) return "upMove";
  if (face.rightMove) return "rightMove";
  return nullptr;
}

// A missing text component and an empty text both come out as "", so the dump does not tell them
// apart.
std::string shownText(const platform::Text* text) {
  return text ? text->text : std::string();
}

// Gives null both when the reference leads to no object and when the object carries no text;
// shownText accepts either.
const platform::Text* textOf(const platform::ObjectRef& ref) {
  GameObject* object = ref.get();
  return object ? object->getComponent<platform::Text>() : nullptr;
}

// The writers of the dump, one for each part of the state.

// Every stored setting by its key.
json settingsState(const platform::SettingsStore& store) {
  json settings = json::object();
  for (const auto& [key, value] : store.all()) {
    // The stored value is a variant, and visiting it hands the value to JSON in its own type. A
    // whole number therefore stays a whole number in the dump and is not turned into text.
    settings[key] = std::visit([](const auto& held) { return json(held); }, value);
  }
  return settings;
}

// The level's manager: its counts, its flags and the texts it shows (null outside a level).
json levelState(platform::Engine& engine) {
  game::GameManager* level = engine.findObjectOfType<game::GameManager>();
  if (!level) return nullptr;
  json fields = {{"no", level->no},
                 {"countStep", level->countStep},
                 {"moves", level->moves()},
                 {"replaying", level->replaying()},
                 {"count", level->count},
                 {"timercheck", level->timercheck},
                 {"stopTimer", level->stopTimer},
                 {"onePlayer", level->onePlayer},
                 {"twoPlayer", level->twoPlayer},
                 {"threePlayer", level->threePlayer},
                 {"fourPlayer", level->fourPlayer},
                 {"active1st", level->active1st},
                 {"active2nd", level->active2nd},
                 {"active3rd", level->active3rd},
                 {"active4th", level->active4th},
                 {"noChange", level->noChange},
                 {"noChange1", level->noChange1},
                 {"noChange2", level->noChange2}};
  fields["texts"] = {{"step", shownText(level->step)},
                     {"timer", shownText(level->timer)},
                     {"vsstep", shownText(level->vsstep)},
                     {"vstimer", shownText(level->vstimer)},
                     {"vsseries", shownText(level->vsseries)},
                     {"finishTitle", shownText(level->finishTitle)},
                     {"finishFigures", shownText(level->finishFigures)}};
  return fields;
}

// Whether each panel is shown, by its object's name.
json panelsState(platform::Engine& engine) {
  json panels = json::object();
  for (GameObject* object : engine.objects()) {
    // Panels are keyed by object name, so of two panels with the same name the later one in the
    // engine's list is the one reported. activeInHierarchy also counts hidden parents, which is
    // what decides whether the panel can be seen.
    if (object->getComponent<platform::Panel>())
      panels[object->name()] = object->activeInHierarchy();
  }
  return panels;
}

// The board's rectangle on the canvas, where the scene has one.
std::optional<json> boardArea(platform::Engine& engine) {
  const GameObject* board = engine.find("Board");
  const auto* rect = board != nullptr ? board->getComponent<platform::UiRect>() : nullptr;
  // Without a board the result is empty rather than JSON null, and dump() then leaves the "board"
  // key out altogether. The level, menu and versus parts keep their key and hold null instead.
  if (rect == nullptr) return std::nullopt;
  return json{rect->x, rect->y, rect->w, rect->h};
}

// Every button by its id: shown, interactable, its label and where it is.
json buttonsState(platform::Engine& engine) {
  json buttons = json::object();
  for (GameObject* object : engine.objects()) {
    auto* button = object->getComponent<platform::Button>();
    if (!button) continue;
    // The assignment replaces the whole entry, so when two buttons share an id the later one is
    // reported, and a box left by the earlier one goes with it. The reference then lets the box be
    // added to that same entry.
    json& entry = buttons[button->id] = {{"shown", object->activeInHierarchy()},
                                         {"interactable", button->interactable},
                                         {"label", button->label}};
    // Where a finger would tap it, in the canvas's logical pixels (scripts that drive a real
    // window find the button there).
    if (const auto* rect = object->getComponent<platform::UiRect>())
      entry["box"] = {rect->x, rect->y, rect->w, rect->h};
  }
  return buttons;
}

// Every figure: where it is, where it walks to and which way it faces, and whether it walks to
// a tapped cell (`walkTo`, that cell, or null).
json figuresState(platform::Engine& engine) {
  json figures = json::array();
  for (game::Move* move : engine.findAllOfType<game::Move>()) {
    GameObject& figure = move->gameObject();
    const auto* animator = figure.getComponent<platform::Animator>();
    const auto* walk = figure.getComponent<game::Walk>();
    // A figure without a Walk component is treated like one that has no goal: "walking" is false
    // and "walkTo" is null.
    const std::optional<game::Cell> goal = walk ? walk->goalCell() : std::nullopt;
    // The position is where the figure stands now and the destination where its current move ends,
    // so the two differ while it is between cells. A figure without an animator reports 4 as its
    // Direction.
    figures.push_back({{"name", figure.name()},
                       {"tag", figure.tag()},
                       {"active", figure.activeSelf()},
                       {"position", vec(figure.position())},
                       {"destination", vec(move->destination)},
                       {"Direction", animator ? animator->getInteger("Direction") : 4},
                       {"finish", move->finish},
                       {"speed", move->speed},
                       {"walking", goal.has_value()},
                       {"walkTo", goal ? json::array({goal->x, goal->y}) : json(nullptr)}});
  }
  return figures;
}

// The main menu's choices and what it shows (null outside the menu).
json menuState(platform::Engine& engine) {
  game::MainManager* menu = engine.findObjectOfType<game::MainManager>();
  if (!menu) return nullptr;
  // The notification, the hint and the music mark may each be absent from the menu, so every one
  // is tested before it is read. A hint that exists but is hidden gives an empty string, so a text
  // here means that the player sees it.
  return {{"no", menu->typedLevel()},
          {"vsMode", menu->vsMode},
          {"musicOffBool", menu->musicOffBool},
          {"musicOff", menu->musicOff && menu->musicOff->activeInHierarchy()},
          {"recordBreakText", shownText(menu->recordBreakText)},
          {"levelHint", menu->levelHint && menu->levelHint->gameObject().activeInHierarchy()
                            ? menu->levelHint->text
                            : std::string()},
          {"Break", menu->notification && menu->notification->getBool("Break")}};
}

// The versus series: its turns, its records and the download's message (null without one).
json versusState() {
  // The series is reached through its static pointer and not by a search of the scene's objects,
  // which is why this writer needs no engine.
  game::versus* series = game::versus::_versus;
  if (!series) return nullptr;
  json fields = {{"turns", series->turns},
                 {"combinations", series->combinations},
                 {"levelLoad", series->levelLoad},
                 {"lineNO", series->lineNO},
                 {"steps", series->steps},
                 {"timer", series->timer},
                 {"win", series->win},
                 {"levelsNo", series->levelsNo},
                 {"textArray", series->textArray.size()},
                 {"recordSteps", shownText(textOf(series->recordSteps))},
                 {"recordTime", shownText(textOf(series->recordTime))}};
  // The record arrays by their names in the game: combination3, best3, steps3, time3, ...
  const char* const lengths[4] = {"3", "5", "7", "9"};
  const game::RecordTables tables = series->recordTables();
  // Table i belongs to lengths[i], so i = 1 writes combination5, best5, steps5 and time5. The
  // tables must come in the order 3, 5, 7, 9, and there must be no more of them than there are
  // names in lengths.
  for (std::size_t i = 0; i < tables.size(); ++i) {
    fields[std::string("combination") + lengths[i]] = *tables[i].combination;
    fields[std::string("best") + lengths[i]] = *tables[i].best;
    fields[std::string("steps") + lengths[i]] = *tables[i].steps;
    fields[std::string("time") + lengths[i]] = *tables[i].time;
  }
  GameObject* message = series->downloadText.get();
  fields["downloadText"] = {{"shown", message && message->activeInHierarchy()},
                            {"text", shownText(textOf(series->downloadText))}};
  return fields;
}

// The level's undo, which also knows every box, water cell and hurdle (null outside a level).
const game::Undo* undoOf(platform::Engine& engine) {
  // The undo sits on the puzzle grid object. Without the grid, or with a grid that has no Undo on
  // it, the result is null, and every writer that takes the pointer has to accept that.
  GameObject* grid = engine.find(game::kPuzzleGrid);
  return grid ? grid->getComponent<game::Undo>() : nullptr;
}

// The undo stack: its size and every snapshot on it.
json undoState(const game::Undo* undo) {
  if (!undo) return nullptr;
  json snapshots = json::array();
  for (const game::objectValues& snapshot : undo->snapshots()) {
    snapshots.push_back(snapshotJson(snapshot));
  }
  return {{"stackSize", undo->stackSize}, {"snapshots", snapshots}};
}

// Every pushable box: its footprint, where it is and goes, and how it looks.
json boxesState(const game::Undo* undo) {
  // Outside a level the answer is an empty list rather than null, so a reader can loop over it
  // without a test; waterState and hurdlesState do the same.
  json boxes = json::array();
  if (!undo) return boxes;
  for (GameObject* box : undo->pushBox) {
    const auto* block = box->getComponent<game::Block>();
    const auto* collider = box->getComponent<platform::BoxCollider2D>();
    // The looks are found by position in the tree: the sprite is on the box's first child and the
    // animator on that child's first child. A change to the order of the children would make the
    // dump read the wrong object, or fall back to 0, null and false.
    GameObject* look = box->child(0);
    const auto* sprite = look ? look->getComponent<platform::Sprite>() : nullptr;
    GameObject* animation = look ? look->child(0) : nullptr;
    const auto* animator = animation ? animation->getComponent<platform::Animator>() : nullptr;
    const auto footprint = block ? game::footprintOf(*block) : std::nullopt;
    boxes.push_back(
        {{"name", box->name()},
         {"footprint", footprint ? std::string(game::footprintInfo(*footprint).name) : ""},
         {"position", vec(box->position())},
         {"destination", block ? vec(block->destination) : json(nullptr)},
         {"collider", collider && collider->enabled()},
         {"sortingOrder", sprite ? sprite->sortingOrder : 0},
         {"colour", sprite ? colour(sprite->colour) : json(nullptr)},
         {"Turn", animator && animator->getBool("Turn")}});
  }
  return boxes;
}

// Every water cell a box can cover: open water is active, a covered one a trigger.
json waterState(const game::Undo* undo) {
  json water = json::array();
  if (!undo) return water;
  for (GameObject* cell : undo->water) {
    const auto* collider = cell->getComponent<platform::BoxCollider2D>();
    water.push_back({{"position", vec(cell->position())},
                     {"active", cell->activeSelf()},
                     {"trigger", collider && collider->isTrigger()}});
  }
  return water;
}

// Every hurdle: its shape, its turn and each face's orientation.
json hurdlesState(const game::Undo* undo) {
  json hurdles = json::array();
  if (!undo) return hurdles;
  for (GameObject* root : undo->rotatingHurdles) {
    json faces = json::array();
    std::string shape;
    for (GameObject* child : root->children()) {
      const auto* face = child->getComponent<game::MoveParent>();
      if (!face) continue;
      // The shape is taken from the first face that names one, since it is reported once for the
      // whole hurdle. Children without a MoveParent are not faces and were skipped above.
      if (shape.empty()) shape = shapeName(*face);
      faces.push_back({{"tag", child->tag()},
                       {"orientation", orientationName(*face)},
                       {"onWater", face->onWater},
                       {"doubleJumpCheck", face->doubleJumpCheck}});
    }
    hurdles.push_back({{"name", root->name()},
                       {"position", vec(root->position())},
                       {"shape", shape},
                       {"rotation", root->rotation()},
                       {"faces", faces}});
  }
  return hurdles;
}

// The limits of int, held in a wider type. Numbers are read as long long and checked against these
// first, so the later casts to int cannot change their value.
constexpr long long kIntLowest = std::numeric_limits<int>::min();
constexpr long long kIntHighest = std::numeric_limits<int>::max();

// The frames that `wait` and `realtime` play for their seconds at a frame time of `frameTime`.
long long framesToWait(CommandWords& words, float frameTime) {
  // This upper bound assumes the longest frame time allowed. At a shorter frame time the same
  // seconds need more frames, so the count is checked again below.
  const double waited =
      words.decimal("seconds", 0.0, ScriptDriver::kMostFrames * ScriptDriver::kLongestFrame);
  words.noMoreWords();
  // A part of a frame counts as a whole one: 0.25 s at 0.1 s is 2.5 and plays 3 frames. The small
  // subtraction absorbs float rounding: 0.02 is held as slightly less than 0.02, so 0.1 s comes to
  // about 5.0000001, which would otherwise round up to 6 frames instead of 5. Zero seconds play no
  // frames.
  const double frames = std::ceil(waited / frameTime - 1e-6);
  if (frames > ScriptDriver::kMostFrames) {
    throw std::runtime_error(words.command() + ": " + std::to_string(waited) + " s are more than " +
                             std::to_string(ScriptDriver::kMostFrames) + " frames of " +
                             std::to_string(frameTime) + " s");
  }
  return static_cast<long long>(frames);
}

// The key a key command names, its last word.
platform::Key keyNamed(CommandWords& words) {
  // The names are matched exactly, in lower case. The extra-word check comes before the lookup,
  // and an unknown name throws, so nothing is queued for a bad line.
  const std::string name = words.word("a key");
  words.noMoreWords();
  static const std::map<std::string, platform::Key> keys = {{"up", platform::Key::Up},
                                                            {"down", platform::Key::Down},
                                                            {"left", platform::Key::Left},
                                                            {"right", platform::Key::Right},
                                                            {"escape", platform::Key::Escape}};
  const auto key = keys.find(name);
  if (key == keys.end()) throw std::runtime_error("unknown key '" + name + "'");
  return key->second;
}

// The button (or alias of buttons) a button command names, its last word.
std::string buttonName(CommandWords& words) {
  const std::string alias = words.word("a button");
  words.noMoreWords();
  return alias;
}

// Does `act` to every button that `alias` stands for, the alias's ids in order.
template <typename Act>
void onButtonsNamed(GameApp& game, const std::string& alias, Act act) {
  const auto multi = kMultiTapAliases.find(alias);
  // A plain id becomes a list of one, so aliases and ids take the same path below.
  const std::vector<std::string> ids =
      multi != kMultiTapAliases.end() ? multi->second : std::vector<std::string>{alias};
  bool known = false;
  for (const std::string& id : ids) {
    // The buttons are looked up afresh for each id, after the previous id's buttons have been
    // acted on. For "undo" this means that "undo.confirm" is searched for once the first button
    // has already done its work.
    for (platform::Button* button : buttonsWithId(game.engine(), id)) {
      known = true;
      act(*button);
    }
  }
  // A button that the scene does not have is like one that is not shown: nothing happens.
  if (!known) game.services().log("(driver) no button '" + alias + "' in this scene");
}

}  // namespace

// Nearly every command that needs the running game calls this, so start() is reached many times in
// one script and must leave a game that already runs as it is. Settings, seed, levelfile, dt and
// internet do not call it, so a script can use them to prepare the game before its first scene.
void ScriptDriver::ensureStarted() {
  game_.start();
}

// The one place where frames, wait and realtime advance the game, so the limit holds for their sum
// and not for each command. A negative limit means none. The test comes before the count: with a
// limit of 2, two frames play and the third call throws.
void ScriptDriver::frame() {
  if (frameLimit_ >= 0 && framesPlayed_ >= frameLimit_) {
    throw std::runtime_error("the script plays more than " + std::to_string(frameLimit_) +
                             " frames");
  }
  ++framesPlayed_;
  ensureStarted();
  game_.engine().runFrame(dt_);
}

// Stops at the first line that fails, reports its number and returns false; what earlier lines did
// to the game and wrote to the output stays. Blank lines and remarks are counted too, so the
// number matches the script as a text editor shows it.
bool ScriptDriver::run(std::istream& script, std::ostream& out, std::ostream& errors) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    try {
      execute(line, out);
    } catch (const std::exception& failure) {
      errors << "script line " << number << ": " << failure.what() << "\n";
      return false;
    }
    // A quit asked for by the game ends the script early, but as a success: the remaining lines
    // are left unread and the result is true.
    if (game_.services().quitRequested()) break;
  }
  return true;
}

void ScriptDriver::execute(const std::string& line, std::ostream& out) {
  CommandWords words(line);
  // Blank lines and remarks are skipped. Only a # at the start of the first word makes a remark;
  // one later in the line is an argument like any other.
  if (words.command().empty() || words.command().front() == '#') return;
  using Command = void (ScriptDriver::*)(CommandWords&, std::ostream&);
  // All handlers share one signature so that they fit in one table, which is why many take an
  // output stream they do not use. A new command needs an entry here and a method that reads its
  // words.
  static const std::map<std::string, Command> kCommands = {
      {"settings", &ScriptDriver::setSettings},
      {"seed", &ScriptDriver::seedRandom},
      {"levelfile", &ScriptDriver::loadLevelFile},
      {"start", &ScriptDriver::startGame},
      {"level", &ScriptDriver::playLevel},
      {"scene", &ScriptDriver::loadScene},
      {"frames", &ScriptDriver::playFrames},
      {"dt", &ScriptDriver::setFrameTime},
      {"wait", &ScriptDriver::wait},
      {"realtime", &ScriptDriver::waitInRealTime},
      {"key", &ScriptDriver::tapKey},
      {"keydown", &ScriptDriver::holdKey},
      {"keyup", &ScriptDriver::letGoKey},
      {"press", &ScriptDriver::pressButton},
      {"release", &ScriptDriver::releaseButton},
      {"click", &ScriptDriver::clickButton},
      {"touch", &ScriptDriver::touch},
      {"tap", &ScriptDriver::tapCell},
      {"canvas", &ScriptDriver::resizeCanvas},
      {"text", &ScriptDriver::typeText},
      {"internet", &ScriptDriver::switchInternet},
      {"moves", &ScriptDriver::playMoves},
      {"putaway", &ScriptDriver::putAway},
      {"dump", &ScriptDriver::printDump},
  };
  const auto command = kCommands.find(words.command());
  if (command == kCommands.end()) {
    throw std::runtime_error("unknown command '" + words.command() + "'");
  }
  (this->*command->second)(words, out);
}

// Each pair is stored as soon as it is read, so when a later pair on the line is wrong, the
// earlier ones have already been set.
void ScriptDriver::setSettings(CommandWords& words, std::ostream&) {
  while (const auto pair = words.optionalWord()) {
    const std::size_t equals = pair->find('=');
    // The split is at the first equals sign, so a value may contain more of them. An equals sign
    // in first place would leave the key empty and is refused.
    if (equals == std::string::npos || equals == 0) {
      throw std::runtime_error("settings expects KEY=VALUE, got '" + *pair + "'");
    }
    const std::string key = pair->substr(0, equals), value = pair->substr(equals + 1);
    const std::string what = "settings: the value of " + key;
    // The point in the text chooses the stored type: "x=1.0" is stored as a float and "x=1" as an
    // int. A script has to write the point for a setting that the game reads as a float, even when
    // the value is whole.
    if (value.find('.') != std::string::npos) {
      constexpr double kLargestFloat = std::numeric_limits<float>::max();
      game_.settings().setFloat(
          key, static_cast<float>(decimalNumber(value, -kLargestFloat, kLargestFloat, what)));
    } else {
      game_.settings().setInt(key,
                              static_cast<int>(wholeNumber(value, kIntLowest, kIntHighest, what)));
    }
  }
}

void ScriptDriver::seedRandom(CommandWords& words, std::ostream&) {
  // The range is that of 32 unsigned bits, 0 to 4294967295, so a negative seed is refused instead
  // of wrapping round in the cast.
  const auto seed = words.whole("a seed", 0, std::numeric_limits<std::uint32_t>::max());
  words.noMoreWords();
  game_.services().seed(static_cast<unsigned>(seed));
}

void ScriptDriver::loadLevelFile(CommandWords& words, std::ostream&) {
  const std::string file = words.word("a file");
  // Without a second word the file takes the place of level 0.
  int index = 0;
  if (const auto level = words.optionalWord()) {
    index = static_cast<int>(wholeNumber(*level, 0, kIntHighest, "levelfile: the level"));
  }
  words.noMoreWords();
  // A file that cannot be read at all is a mistake in the script; one that reads but is no
  // valid level is loaded as the game loads it (the level is not offered, the log says why).
  const auto error = game_.levels().loadFile(index, file, game_.services());
  // A positive line number means that the file was read and the fault lies in its contents, so the
  // script goes on. Zero or less means that there was no line to blame, and that ends the script.
  if (error && error->line <= 0) throw std::runtime_error(error->text());
}

void ScriptDriver::startGame(CommandWords& words, std::ostream&) {
  words.noMoreWords();
  ensureStarted();
}

// Opens a level by the same steps as the window's --level option, but without asking first whether
// the level exists: any int is accepted, negative ones too, so a script can try what the game does
// with a bad number.
void ScriptDriver::playLevel(CommandWords& words, std::ostream&) {
  const int level = static_cast<int>(words.whole("a level number", kIntLowest, kIntHighest));
  words.noMoreWords();
  ensureStarted();
  game_.settings().setInt(game::kLevelKey, level);
  // The versus setting is stored between scenes, so it is cleared here; otherwise a value left
  // from an earlier versus game would still stand when the level opens.
  game_.settings().setInt(game::kVsModeKey, 0);
  game_.engine().loadScene(game::kGameplayScene);
}

void ScriptDriver::loadScene(CommandWords& words, std::ostream&) {
  ensureStarted();
  // The rest of the line is the name, so a scene name may contain spaces. The name is checked
  // before loading, so a misspelt one ends the script with its line number.
  const std::string name = words.rest();
  if (!game_.engine().hasScene(name)) throw std::runtime_error("no scene named '" + name + "'");
  game_.engine().loadScene(name);
}

void ScriptDriver::playFrames(CommandWords& words, std::ostream&) {
  const long long count = words.whole("a number of frames", 0, kMostFrames);
  words.noMoreWords();
  for (long long i = 0; i < count; ++i) frame();
}

void ScriptDriver::setFrameTime(CommandWords& words, std::ostream&) {
  const double frameTime = words.decimal("seconds", kShortestFrame, kLongestFrame);
  words.noMoreWords();
  // Holds for all later frames until the next dt. framesToWait divides by this value, so the lower
  // bound used above must stay greater than zero.
  dt_ = static_cast<float>(frameTime);
}

void ScriptDriver::wait(CommandWords& words, std::ostream&) {
  const long long count = framesToWait(words, dt_);
  for (long long i = 0; i < count; ++i) frame();
}

void ScriptDriver::waitInRealTime(CommandWords& words, std::ostream&) {
  const long long count = framesToWait(words, dt_);
  // Frames paced by the clock, as in the window, so that transfers to and from the cloud
  // bucket (which run in real time) can end while the game plays.
  const auto begin = std::chrono::steady_clock::now();
  for (long long i = 0; i < count; ++i) {
    frame();
    // Each deadline is counted from the beginning and not from the previous frame, so delays do
    // not add up: at 0.02 s the 50th frame is due 1 s after the start. After a slow frame the
    // deadline has already passed, the sleep returns at once, and the following frames catch up.
    std::this_thread::sleep_until(begin +
                                  std::chrono::duration<double>(static_cast<double>(i + 1) * dt_));
  }
}

void ScriptDriver::tapKey(CommandWords& words, std::ostream&) {
  ensureStarted();
  game_.engine().input().queueKeyTap(keyNamed(words));  // down for one frame, then up
}

// The key stays down until a keyup names it, so a script can play frames in between to hold a
// direction. Like the other key commands, this one only queues the event and plays no frame
// itself.
void ScriptDriver::holdKey(CommandWords& words, std::ostream&) {
  ensureStarted();
  game_.engine().input().queueKeyDown(keyNamed(words));
}

void ScriptDriver::letGoKey(CommandWords& words, std::ostream&) {
  ensureStarted();
  game_.engine().input().queueKeyUp(keyNamed(words));
}

// Presses without letting go, so a script can play frames while the button is held and end it with
// release. The click command is the one for a plain tap.
void ScriptDriver::pressButton(CommandWords& words, std::ostream&) {
  ensureStarted();
  onButtonsNamed(game_, buttonName(words), [](platform::Button& button) { button.press(); });
}

void ScriptDriver::releaseButton(CommandWords& words, std::ostream&) {
  ensureStarted();
  onButtonsNamed(game_, buttonName(words), [](platform::Button& button) { button.release(); });
}

void ScriptDriver::clickButton(CommandWords& words, std::ostream&) {
  ensureStarted();
  onButtonsNamed(game_, buttonName(words), [](platform::Button& button) { button.click(); });
}

void ScriptDriver::touch(CommandWords& words, std::ostream&) {
  ensureStarted();
  // A missing phase becomes an empty string, which fails the test below, so it gets the same usage
  // message as a wrong one.
  const std::string phase = words.optionalWord().value_or("");
  if (phase != "down" && phase != "move" && phase != "up") {
    throw std::runtime_error("touch down|move|up X Y [FINGER]");
  }
  // Anywhere on the canvas or well off it, as a finger that slides out may be.
  constexpr double kFarOff = 100000.0;
  const float x = static_cast<float>(words.decimal("a canvas x", -kFarOff, kFarOff));
  const float y = static_cast<float>(words.decimal("a canvas y", -kFarOff, kFarOff));
  // A touch without a finger number is finger 0. The down, move and up of one gesture must name
  // the same finger, because the router tells pointers apart by this id and keeps them between
  // commands.
  std::int64_t finger = 0;
  if (const auto more = words.optionalWord()) {
    finger = wholeNumber(*more, 0, std::numeric_limits<std::int32_t>::max(), "touch: a finger");
  }
  words.noMoreWords();
  // The first number keeps these fingers apart from the one tapCell uses, which has 2 there, so a
  // tap can be made while a touch is still held down.
  const platform::PointerRouter::PointerId pointer{1, finger};
  if (phase == "down") {
    pointers_.down(pointer, x, y);
  } else if (phase == "move") {
    pointers_.move(pointer, x, y);
  } else {
    pointers_.up(pointer, x, y);
  }
}

void ScriptDriver::tapCell(CommandWords& words, std::ostream&) {
  ensureStarted();
  // Well beyond any board, so that a tap off the board can be asked for too.
  constexpr long long kFarCell = 100000;
  const int x = static_cast<int>(words.whole("a cell x", -kFarCell, kFarCell));
  const int y = static_cast<int>(words.whole("a cell y", -kFarCell, kFarCell));
  words.noMoreWords();
  // Without a camera a cell has no place on the canvas. That is logged and passed over, as with a
  // button the scene lacks, and does not end the script.
  const platform::Camera* camera = platform::activeCamera(game_.engine().objects());
  if (camera == nullptr) {
    game_.services().log("(driver) no board to tap in this scene");
    return;
  }
  // The cell's centre is turned into a canvas point through the camera's current view, so the tap
  // lands on the right cell whatever the canvas size, and it goes through the same pointer
  // handling as a touch.
  const platform::CanvasPoint point = platform::viewOf(*camera).toCanvas(game::Cell{x, y}.centre());
  // A finger of its own, down and up again at once: as quick a tap as there can be.
  const platform::PointerRouter::PointerId finger{2, 0};
  pointers_.down(finger, point.x, point.y);
  pointers_.up(finger, point.x, point.y);
}

void ScriptDriver::resizeCanvas(CommandWords& words, std::ostream&) {
  ensureStarted();
  // The same limits as the window's --size option, 100 to 8192 for each side.
  const float width = static_cast<float>(words.whole("a width", 100, 8192));
  const float height = static_cast<float>(words.whole("a height", 100, 8192));
  words.noMoreWords();
  game_.engine().setCanvas({width, height});
}

void ScriptDriver::typeText(CommandWords& words, std::ostream&) {
  ensureStarted();
  const std::string name = words.word("a field name");
  // The rest of the line, so the text may contain spaces.
  const std::string value = words.rest();
  for (GameObject* object : game_.engine().objects()) {
    auto* field = object->getComponent<platform::TextField>();
    // Only fields that are shown take the text, and every shown field with this id gets it. When
    // none matches, nothing happens and nothing is reported.
    if (field && field->id == name && object->activeInHierarchy()) field->setText(value);
  }
}

void ScriptDriver::switchInternet(CommandWords& words, std::ostream&) {
  const std::string state = words.rest();
  if (state != "on" && state != "off") throw std::runtime_error("internet on|off");
  game_.services().setInternetReachable(state == "on");
}

void ScriptDriver::playMoves(CommandWords& words, std::ostream&) {
  const std::string moves = words.word("moves");
  words.noMoreWords();
  // The whole list is checked before the first move is played, so a mistyped letter cannot leave
  // the level half played.
  if (!game::areMoves(moves)) throw std::runtime_error("'" + moves + "' is not a list of moves");
  game::GameManager* level = game_.engine().findObjectOfType<game::GameManager>();
  // This command does not start the game or open a level; a script has to do that first and play
  // enough frames for the level to be running.
  if (level == nullptr || !level->levelRunning()) throw std::runtime_error("no level is running");
  SolutionReplay replay(game_, level->no, SolutionReplay::PlayOn{});
  for (std::size_t i = 0; i < moves.size(); ++i) {
    // A move that fails ends the script, and the moves before it stay played. Moves are numbered
    // from 1 in the message, so the third character is reported as move 3.
    if (!replay.play(moves[i])) {
      throw std::runtime_error("move " + std::to_string(i + 1) + " (" + moves[i] +
                               "): " + replay.problem());
    }
  }
}

void ScriptDriver::putAway(CommandWords& words, std::ostream&) {
  words.noMoreWords();
  ensureStarted();
  game_.engine().putAway();
}

void ScriptDriver::printDump(CommandWords& words, std::ostream& out) {
  words.noMoreWords();
  ensureStarted();
  out << dump() << "\n";
  // Flushed at once, so that a program reading the output through a pipe gets each dump when it is
  // made and not when the script ends.
  out.flush();
}

// Puts the whole state into one object. The indent of -1 keeps the text on a single line, and line
// breaks inside strings are escaped, so a reader can take one line of output as one dump.
std::string ScriptDriver::dump() {
  platform::Engine& engine = game_.engine();
  json state;
  state["scene"] = engine.sceneName();
  state["frame"] = engine.frameCount();
  state["time"] = engine.time();
  state["settings"] = settingsState(game_.settings());
  state["level"] = levelState(engine);
  state["panels"] = panelsState(engine);
  // The board's area, where a swipe walks the steered figure (in a level only).
  if (auto board = boardArea(engine)) state["board"] = *board;
  state["buttons"] = buttonsState(engine);
  state["figures"] = figuresState(engine);
  state["menu"] = menuState(engine);
  state["versus"] = versusState();
  // Looked up once and shared by the four parts below. Outside a level it is null: "undo" is then
  // null, while boxes, water and hurdles are empty lists.
  const game::Undo* undo = undoOf(engine);
  state["undo"] = undoState(undo);
  state["boxes"] = boxesState(undo);
  state["water"] = waterState(undo);
  state["hurdles"] = hurdlesState(undo);
  state["log"] = game_.services().takeLogLines();
  // Names, keys and log lines may hold any bytes a script or a file gave them; bytes that are
  // not UTF-8 come out as U+FFFD rather than failing every later dump.
  return state.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace app

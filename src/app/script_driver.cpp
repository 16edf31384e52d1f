#include "app/script_driver.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/script_words.h"
#include "boxes/block.h"
#include "boxes/footprint.h"
#include "game/game_manager.h"
#include "game/scene_names.h"
#include "hurdles/move_parent.h"
#include "menu/main_manager.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "store/settings.h"
#include "engine/ui.h"
#include "player/move.h"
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
json nameOf(const platform::ObjectRef& ref) {
  GameObject* object = ref.get();
  return object ? json(object->name()) : json(nullptr);
}

// Two taps on screen, one alias: the undo button opens its panel, whose button confirms.
const std::map<std::string, std::vector<std::string>> kMultiTapAliases = {
    {"undo", {"undo", "undo.confirm"}},
};

std::vector<platform::Button*> buttonsWithId(platform::Engine& engine, const std::string& id) {
  std::vector<platform::Button*> found;
  for (GameObject* object : engine.objects()) {
    if (auto* button = object->getComponent<platform::Button>(); button && button->id == id) {
      found.push_back(button);
    }
  }
  return found;
}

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
  for (int k = 1; k <= 9; ++k) {
    GameObject* cell = s.water(k).get();
    out[std::string("water") + kNumbers[k - 1]] = cell ? vec(cell->position()) : json(nullptr);
    out[std::string("child") + kNumbers[k - 1]] = s.child(k);
  }
  out["hurdleRotation"] = s.hurdleRotation;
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
  if (face.oneSided) return "oneSided";
  if (face.twoSided) return "twoSided";
  if (face.twoSidedL) return "twoSidedL";
  if (face.threeSided) return "threeSided";
  if (face.fourSided) return "fourSided";
  return "";
}
json orientationName(const game::MoveParent& face) {
  if (face.downMove) return "downMove";
  if (face.leftMove) return "leftMove";
  if (face.upMove) return "upMove";
  if (face.rightMove) return "rightMove";
  return nullptr;
}

std::string shownText(const platform::Text* text) {
  return text ? text->text : std::string();
}

const platform::Text* textOf(const platform::ObjectRef& ref) {
  GameObject* object = ref.get();
  return object ? object->getComponent<platform::Text>() : nullptr;
}

}  // namespace

void ScriptDriver::ensureStarted() {
  game_.start();
}

void ScriptDriver::frame() {
  if (frameLimit_ >= 0 && framesPlayed_ >= frameLimit_) {
    throw std::runtime_error("the script plays more than " + std::to_string(frameLimit_) +
                             " frames");
  }
  ++framesPlayed_;
  ensureStarted();
  game_.engine().runFrame(dt_);
}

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
    if (game_.services().quitRequested()) break;
  }
  return true;
}

void ScriptDriver::execute(const std::string& rawLine, std::ostream& out) {
  std::string line = rawLine;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream words(line);
  std::string command;
  if (!(words >> command) || command.front() == '#') return;
  platform::Engine& engine = game_.engine();

  // The next word of the command, which it needs.
  const auto word = [&](const char* what) {
    std::string next;
    if (!(words >> next)) throw std::runtime_error(command + " needs " + what);
    return next;
  };
  // Every command takes a fixed number of words; one more is a mistake in the script.
  const auto noMoreWords = [&] {
    if (std::string extra; words >> extra) {
      throw std::runtime_error(command + " takes no more words, got '" + extra + "'");
    }
  };
  const auto whole = [&](const char* what, long long least, long long most) {
    return wholeNumber(word(what), least, most, command + ": " + what);
  };
  const auto decimal = [&](const char* what, double least, double most) {
    return decimalNumber(word(what), least, most, command + ": " + what);
  };
  constexpr long long kIntLowest = std::numeric_limits<int>::min();
  constexpr long long kIntHighest = std::numeric_limits<int>::max();
  const auto rest = [&] {
    std::string remainder;
    std::getline(words, remainder);
    const std::size_t first = remainder.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : remainder.substr(first);
  };

  if (command == "settings") {
    std::string pair;
    while (words >> pair) {
      const std::size_t equals = pair.find('=');
      if (equals == std::string::npos || equals == 0) {
        throw std::runtime_error("settings expects KEY=VALUE, got '" + pair + "'");
      }
      const std::string key = pair.substr(0, equals), value = pair.substr(equals + 1);
      const std::string what = "settings: the value of " + key;
      if (value.find('.') != std::string::npos) {
        constexpr double kLargestFloat = std::numeric_limits<float>::max();
        game_.settings().setFloat(
            key, static_cast<float>(decimalNumber(value, -kLargestFloat, kLargestFloat, what)));
      } else {
        game_.settings().setInt(
            key, static_cast<int>(wholeNumber(value, kIntLowest, kIntHighest, what)));
      }
    }
  } else if (command == "seed") {
    const auto seed = whole("a seed", 0, std::numeric_limits<std::uint32_t>::max());
    noMoreWords();
    game_.services().seed(static_cast<unsigned>(seed));
  } else if (command == "levelfile") {
    const std::string file = word("a file");
    int index = 0;
    if (std::string more; words >> more) {
      index = static_cast<int>(wholeNumber(more, 0, kIntHighest, "levelfile: the level"));
    }
    noMoreWords();
    // A file that cannot be read at all is a mistake in the script; one that reads but is no
    // valid level is loaded as the game loads it (the level is not offered, the log says why).
    const auto error = game_.levels().loadFile(index, file, game_.services());
    if (error && error->line <= 0) throw std::runtime_error(error->text());
  } else if (command == "start") {
    noMoreWords();
    ensureStarted();
  } else if (command == "level") {
    const int level = static_cast<int>(whole("a level number", kIntLowest, kIntHighest));
    noMoreWords();
    ensureStarted();
    game_.settings().setInt(game::kLevelKey, level);
    game_.settings().setInt(game::kVsModeKey, 0);
    engine.loadScene(game::kGameplayScene);
  } else if (command == "scene") {
    ensureStarted();
    const std::string name = rest();
    if (!engine.hasScene(name)) throw std::runtime_error("no scene named '" + name + "'");
    engine.loadScene(name);
  } else if (command == "frames") {
    const long long count = whole("a number of frames", 0, kMostFrames);
    noMoreWords();
    for (long long i = 0; i < count; ++i) frame();
  } else if (command == "dt") {
    const double frameTime = decimal("seconds", kShortestFrame, kLongestFrame);
    noMoreWords();
    dt_ = static_cast<float>(frameTime);
  } else if (command == "wait" || command == "realtime") {
    const double waited = decimal("seconds", 0.0, kMostFrames * kLongestFrame);
    noMoreWords();
    const double frames = std::ceil(waited / dt_ - 1e-6);
    if (frames > kMostFrames) {
      throw std::runtime_error(command + ": " + std::to_string(waited) + " s are more than " +
                               std::to_string(kMostFrames) + " frames of " + std::to_string(dt_) +
                               " s");
    }
    const long long count = static_cast<long long>(frames);
    if (command == "wait") {
      for (long long i = 0; i < count; ++i) frame();
    } else {
      // Frames paced by the clock, as in the window, so that transfers to and from the cloud
      // bucket (which run in real time) can end while the game plays.
      const auto begin = std::chrono::steady_clock::now();
      for (long long i = 0; i < count; ++i) {
        frame();
        std::this_thread::sleep_until(
            begin + std::chrono::duration<double>(static_cast<double>(i + 1) * dt_));
      }
    }
  } else if (command == "key" || command == "keydown" || command == "keyup") {
    ensureStarted();
    const std::string name = word("a key");
    noMoreWords();
    static const std::map<std::string, platform::Key> keys = {{"up", platform::Key::Up},
                                                              {"down", platform::Key::Down},
                                                              {"left", platform::Key::Left},
                                                              {"right", platform::Key::Right},
                                                              {"escape", platform::Key::Escape}};
    const auto key = keys.find(name);
    if (key == keys.end()) throw std::runtime_error("unknown key '" + name + "'");
    if (command == "keydown") {
      engine.input().queueKeyDown(key->second);
    } else if (command == "keyup") {
      engine.input().queueKeyUp(key->second);
    } else {
      engine.input().queueKeyTap(key->second);  // down for one frame, then up
    }
  } else if (command == "press" || command == "release" || command == "click") {
    ensureStarted();
    const std::string alias = word("a button");
    noMoreWords();
    const auto multi = kMultiTapAliases.find(alias);
    const std::vector<std::string> ids =
        multi != kMultiTapAliases.end() ? multi->second : std::vector<std::string>{alias};
    bool known = false;
    for (const std::string& id : ids) {
      for (platform::Button* button : buttonsWithId(engine, id)) {
        known = true;
        if (command == "press") {
          button->press();
        } else if (command == "release") {
          button->release();
        } else {
          button->click();
        }
      }
    }
    // A button that the scene does not have is like one that is not shown: nothing happens.
    if (!known) game_.services().log("(driver) no button '" + alias + "' in this scene");
  } else if (command == "touch") {
    ensureStarted();
    std::string phase;
    words >> phase;
    if (phase != "down" && phase != "move" && phase != "up") {
      throw std::runtime_error("touch down|move|up X Y [FINGER]");
    }
    // Anywhere on the canvas or well off it, as a finger that slides out may be.
    constexpr double kFarOff = 100000.0;
    const float x = static_cast<float>(decimal("a canvas x", -kFarOff, kFarOff));
    const float y = static_cast<float>(decimal("a canvas y", -kFarOff, kFarOff));
    std::int64_t finger = 0;
    if (std::string more; words >> more) {
      finger = wholeNumber(more, 0, std::numeric_limits<std::int32_t>::max(), "touch: a finger");
    }
    noMoreWords();
    const platform::PointerRouter::PointerId pointer{1, finger};
    if (phase == "down") {
      pointers_.down(pointer, x, y);
    } else if (phase == "move") {
      pointers_.move(pointer, x, y);
    } else {
      pointers_.up(pointer, x, y);
    }
  } else if (command == "canvas") {
    ensureStarted();
    const float width = static_cast<float>(whole("a width", 100, 8192));
    const float height = static_cast<float>(whole("a height", 100, 8192));
    noMoreWords();
    engine.setCanvas({width, height});
  } else if (command == "text") {
    ensureStarted();
    std::string name;
    if (!(words >> name)) throw std::runtime_error("text needs a field name");
    const std::string value = rest();
    for (GameObject* object : engine.objects()) {
      auto* field = object->getComponent<platform::TextField>();
      if (field && field->id == name && object->activeInHierarchy()) field->setText(value);
    }
  } else if (command == "internet") {
    const std::string state = rest();
    if (state != "on" && state != "off") throw std::runtime_error("internet on|off");
    game_.services().setInternetReachable(state == "on");
  } else if (command == "dump") {
    noMoreWords();
    ensureStarted();
    out << dump() << "\n";
    out.flush();
  } else {
    throw std::runtime_error("unknown command '" + command + "'");
  }
}

std::string ScriptDriver::dump() {
  platform::Engine& engine = game_.engine();
  json state;
  state["scene"] = engine.sceneName();
  state["frame"] = engine.frameCount();
  state["time"] = engine.time();

  json settings = json::object();
  for (const auto& [key, value] : game_.settings().all()) {
    settings[key] = std::visit([](const auto& held) { return json(held); }, value);
  }
  state["settings"] = settings;

  game::GameManager* level = engine.findObjectOfType<game::GameManager>();
  if (level) {
    json fields = {{"no", level->no},
                   {"countStep", level->countStep},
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
    state["level"] = fields;
  } else {
    state["level"] = nullptr;
  }

  json panels = json::object();
  json buttons = json::object();
  for (GameObject* object : engine.objects()) {
    if (object->getComponent<platform::Panel>())
      panels[object->name()] = object->activeInHierarchy();
    if (auto* button = object->getComponent<platform::Button>()) {
      json& entry = buttons[button->id] = {{"shown", object->activeInHierarchy()},
                                           {"interactable", button->interactable},
                                           {"label", button->label}};
      // Where a finger would tap it, in the canvas's logical pixels (scripts that drive a real
      // window find the button there).
      if (const auto* rect = object->getComponent<platform::UiRect>())
        entry["box"] = {rect->x, rect->y, rect->w, rect->h};
    }
  }
  state["panels"] = panels;
  // The board's area, where a swipe walks the steered figure (in a level only).
  const GameObject* board = engine.find("Board");
  const auto* boardRect = board != nullptr ? board->getComponent<platform::UiRect>() : nullptr;
  if (boardRect != nullptr)
    state["board"] = {boardRect->x, boardRect->y, boardRect->w, boardRect->h};
  state["buttons"] = buttons;

  json figures = json::array();
  for (game::Move* move : engine.findAllOfType<game::Move>()) {
    GameObject& figure = move->gameObject();
    const auto* animator = figure.getComponent<platform::Animator>();
    figures.push_back({{"name", figure.name()},
                       {"tag", figure.tag()},
                       {"active", figure.activeSelf()},
                       {"position", vec(figure.position())},
                       {"destination", vec(move->destination)},
                       {"Direction", animator ? animator->getInteger("Direction") : 4},
                       {"finish", move->finish},
                       {"speed", move->speed}});
  }
  state["figures"] = figures;

  if (game::MainManager* menu = engine.findObjectOfType<game::MainManager>()) {
    state["menu"] = {
        {"no", menu->typedLevel()},
        {"vsMode", menu->vsMode},
        {"musicOffBool", menu->musicOffBool},
        {"musicOff", menu->musicOff && menu->musicOff->activeInHierarchy()},
        {"recordBreakText", shownText(menu->recordBreakText)},
        {"levelHint", menu->levelHint && menu->levelHint->gameObject().activeInHierarchy()
                          ? menu->levelHint->text
                          : std::string()},
        {"Break", menu->notification && menu->notification->getBool("Break")}};
  } else {
    state["menu"] = nullptr;
  }

  if (game::versus* series = game::versus::_versus) {
    json versusState = {{"turns", series->turns},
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
    for (std::size_t i = 0; i < tables.size(); ++i) {
      versusState[std::string("combination") + lengths[i]] = *tables[i].combination;
      versusState[std::string("best") + lengths[i]] = *tables[i].best;
      versusState[std::string("steps") + lengths[i]] = *tables[i].steps;
      versusState[std::string("time") + lengths[i]] = *tables[i].time;
    }
    GameObject* message = series->downloadText.get();
    versusState["downloadText"] = {{"shown", message && message->activeInHierarchy()},
                                   {"text", shownText(textOf(series->downloadText))}};
    state["versus"] = versusState;
  } else {
    state["versus"] = nullptr;
  }

  game::Undo* undo = nullptr;
  if (GameObject* grid = engine.find(game::kPuzzleGrid)) undo = grid->getComponent<game::Undo>();
  if (undo) {
    json snapshots = json::array();
    for (const game::objectValues& snapshot : undo->snapshots()) {
      snapshots.push_back(snapshotJson(snapshot));
    }
    state["undo"] = {{"stackSize", undo->stackSize}, {"snapshots", snapshots}};

    json boxes = json::array();
    for (GameObject* box : undo->pushBox) {
      const auto* block = box->getComponent<game::Block>();
      const auto* collider = box->getComponent<platform::BoxCollider2D>();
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
    state["boxes"] = boxes;
    json water = json::array();
    for (GameObject* cell : undo->water) {
      const auto* collider = cell->getComponent<platform::BoxCollider2D>();
      water.push_back({{"position", vec(cell->position())},
                       {"active", cell->activeSelf()},
                       {"trigger", collider && collider->isTrigger()}});
    }
    state["water"] = water;
    json hurdles = json::array();
    for (GameObject* root : undo->rotatingHurdles) {
      json faces = json::array();
      std::string shape;
      for (GameObject* child : root->children()) {
        const auto* face = child->getComponent<game::MoveParent>();
        if (!face) continue;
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
    state["hurdles"] = hurdles;
  } else {
    state["undo"] = nullptr;
    state["boxes"] = json::array();
    state["water"] = json::array();
    state["hurdles"] = json::array();
  }

  state["log"] = game_.services().takeLogLines();
  // Names, keys and log lines may hold any bytes a script or a file gave them; bytes that are
  // not UTF-8 come out as U+FFFD rather than failing every later dump.
  return state.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace app

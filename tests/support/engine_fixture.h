// A bare engine with in-memory settings and an offline cloud client, for tests of the platform
// and of single pieces of the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cloud/cloud_storage.h"
#include "engine/engine.h"
#include "store/services.h"
#include "store/settings.h"

namespace testing_support {

struct BareEngine {
  BareEngine() : settings("", services), engine(services, settings, cloud) {
    services.setEchoToStderr(false);
  }
  void frames(int count, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) engine.runFrame(dt);
  }
  platform::Services services;
  platform::SettingsStore settings;
  platform::OfflineCloudStorage cloud;
  platform::Engine engine;
};

// A behaviour that writes what happens to it into a shared journal.
class Recorder : public platform::Behaviour {
 public:
  Recorder(std::vector<std::string>& journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}
  void onCreate() override { note("create"); }
  void start() override {
    note("start");
    if (onStart) onStart();
  }
  void frameTick() override { note("tick"); }
  void lateTick() override { note("late"); }
  void onContactEnter(platform::BoxCollider2D& other) override {
    note("enter " + other.gameObject().name());
    if (onEnter) onEnter(other);
  }
  void onContactStay(platform::BoxCollider2D& other) override {
    note("stay " + other.gameObject().name());
  }
  void onContactExit(platform::BoxCollider2D& other) override {
    note("exit " + other.gameObject().name());
  }
  std::function<void()> onStart;
  std::function<void(platform::BoxCollider2D&)> onEnter;

 private:
  void note(const std::string& what) { journal_.push_back(label_ + " " + what); }
  std::vector<std::string>& journal_;
  std::string label_;
};

}  // namespace testing_support

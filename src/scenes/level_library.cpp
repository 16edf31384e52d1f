#include "scenes/level_library.h"

#include <algorithm>
#include <filesystem>

#include "store/services.h"
#include "scenes/level_template.h"

namespace game {

std::optional<int> levelNumberOf(const std::string& name) {
  const std::string prefix = "level-", suffix = ".txt";
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix)) {
    return std::nullopt;
  }
  const std::string digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(digits);
}

void LevelLibrary::loadFolder(const std::string& folder, platform::Services& services) {
  // Every level's files are gathered first, in the order of their names, so that neither the
  // folder's own order nor a second file of the same number decides which one is played.
  std::map<int, std::vector<std::string>> files;
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error), end;
  for (; !error && entry != end; entry.increment(error)) {
    const std::optional<int> number = levelNumberOf(entry->path().filename().string());
    if (number) files[*number].push_back(entry->path().string());
  }
  for (auto& [number, paths] : files) {
    std::sort(paths.begin(), paths.end());
    if (paths.size() == 1) {
      // Whatever stands under the name (a FIFO, a device, a link to one, a huge file) is refused
      // by the read with its reason, so one odd entry costs only its own level.
      loadFile(number, paths.front(), services);
      continue;
    }
    // "level-1.txt" and "level-01.txt" are both level 1: neither is played over the other.
    std::string others;
    for (std::size_t k = 1; k < paths.size(); ++k) {
      others += (k == 1 ? "" : k + 1 == paths.size() ? " and " : ", ") + paths[k];
    }
    const LevelError clash{paths.front(), 0, 0,
                           others + (paths.size() == 2 ? " names" : " name") +
                               " the same level; it is not offered until only one file does"};
    levels_[number] = Entry{std::nullopt, std::nullopt, clash};
    services.warn(clash.text());
  }
  if (error) services.warn("Cannot read the level folder " + folder + ": " + error.message());
}

std::optional<LevelError> LevelLibrary::loadFile(int number, const std::string& path,
                                                 platform::Services& services) {
  std::string whyNot;
  const std::optional<std::string> text = services.readText(path, &whyNot);
  std::optional<LevelError> error;
  if (!text) {
    error = LevelError{path, 0, 0, "cannot read the file: " + whyNot};
    levels_[number] = Entry{std::nullopt, std::nullopt, error};
  } else {
    error = loadText(number, *text, path);
  }
  if (error) services.warn(error->text());
  return error;
}

std::optional<LevelError> LevelLibrary::loadText(int number, const std::string& text,
                                                 const std::string& name) {
  LevelParseResult parsed = parseLevel(text, name, number);
  if (auto* error = std::get_if<LevelError>(&parsed)) {
    levels_[number] = Entry{std::nullopt, std::nullopt, *error};
    return *error;
  }
  auto& definition = std::get<LevelDefinition>(parsed);
  Entry entry;
  // FNV-1a over the file's text: any change of the file changes it, almost surely.
  std::uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  entry.fingerprint = hash;
  entry.prefab = buildLevelPrefab(definition);
  entry.definition = std::move(definition);
  levels_[number] = std::move(entry);
  return std::nullopt;
}

const platform::Prefab* LevelLibrary::level(int number) const {
  const auto found = levels_.find(number);
  if (found == levels_.end() || !found->second.prefab) return nullptr;
  return &*found->second.prefab;
}

const LevelDefinition* LevelLibrary::definition(int number) const {
  const auto found = levels_.find(number);
  if (found == levels_.end() || !found->second.definition) return nullptr;
  return &*found->second.definition;
}

std::string LevelLibrary::problem(int number) const {
  const auto found = levels_.find(number);
  if (found == levels_.end()) {
    return "Level " + std::to_string(number) + " does not exist; back to the main menu";
  }
  if (found->second.error) {
    return "Level " + std::to_string(number) + " cannot be played: " + found->second.error->text();
  }
  return {};
}

std::vector<int> LevelLibrary::numbers() const {
  std::vector<int> playable;
  for (const auto& [number, entry] : levels_) {
    if (entry.prefab) playable.push_back(number);
  }
  return playable;
}

std::optional<int> LevelLibrary::par(int number) const {
  const LevelDefinition* found = definition(number);
  return found ? found->par : std::nullopt;
}

std::uint32_t LevelLibrary::fingerprint(int number) const {
  const auto found = levels_.find(number);
  return found != levels_.end() ? found->second.fingerprint : 0;
}

std::string LevelLibrary::title(int number) const {
  const LevelDefinition* found = definition(number);
  return found ? found->title : std::string();
}

}  // namespace game

// The headless game run as a process of its own, as a player's device or a second window runs
// it: a data folder (with the bucket's cloud.conf, or none to play offline), a script, and what
// the process printed.
#pragma once

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct DeviceRun {
  std::string folder;
  std::string script;
  std::string options;                   // before the script, such as "--verbose"
  nlohmann::json last;                   // the last state it dumped
  std::vector<nlohmann::json> dumps;     // every state it dumped, in order
  std::vector<std::string> log;          // every log line of its dumps
  std::vector<std::string> errorOutput;  // the lines it wrote to stderr
  int status = -1;

  void run() {
    // Nothing of the bucket comes from this process's environment: the device reads its
    // cloud.conf, as a player's installation would.
    const std::string errors = folder + ".stderr";  // beside the data folder, not in it
    const std::string command =
        "env -u TURNSTILE_BUCKET_URL -u TURNSTILE_S3_REGION -u TURNSTILE_S3_ACCESS_KEY "
        "-u TURNSTILE_S3_SECRET_KEY TURNSTILE_DATA_DIR='" +
        folder + "' '" + TURNSTILE_SIM_BINARY + "' " + options + " '" + script + "' 2> '" + errors +
        "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return;
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    status = pclose(pipe);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line.front() != '{') continue;
      last = nlohmann::json::parse(line);
      dumps.push_back(last);
      for (const auto& entry : last["log"]) log.push_back(entry.get<std::string>());
    }
    if (FILE* stderrFile = std::fopen(errors.c_str(), "r")) {
      while (std::fgets(buffer, sizeof(buffer), stderrFile) != nullptr) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        errorOutput.push_back(line);
      }
      std::fclose(stderrFile);
    }
    std::remove(errors.c_str());
  }
  bool logged(const std::string& line) const {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
};

}  // namespace testing_support

#pragma once
// What every test of the player executable sets up: a private X server and a
// connection to it, a folder of its own for settings, temporary files and
// home, and the players it started, ended before the server goes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/PlayerProcess.h"
#include "tests/support/XvfbServer.h"

struct _XDisplay;

namespace gd::test {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 640, kScreenHeight = 480;
// Starting under the sanitizers or on a busy machine can take a while; every
// wait polls and ends as soon as its condition holds.
constexpr auto kStartTime = 120s;
constexpr auto kWaitTime = 30s;

// Polls `condition` until it holds (true) or `timeout` passes (false).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = 50ms);

class PlayerFixture : public testing::Test {
 protected:
  // `name` goes into the temporary folder's name, to tell the suites apart.
  explicit PlayerFixture(std::string name) : name_(std::move(name)) {}

  // Skips the test when there is no Xvfb; a derived SetUp returns when
  // IsSkipped() or HasFatalFailure().
  void SetUp() override;
  void TearDown() override;

  // Starts `glimmerdeck ARGUMENTS`, its output in a log of its own.
  PlayerProcess& Start(const std::vector<std::string>& arguments = {});
  // Runs `glimmerdeck ARGUMENTS` to its end: the exit code.
  int Command(const std::vector<std::string>& arguments);
  // Writes the player's settings file with `json` as its whole text.
  void WriteSettings(const std::string& json);
  // Writes the whole screen to GD_SCREENSHOT_DIR/`name` when that is set.
  void Screenshot(const char* name);

  std::unique_ptr<XvfbServer> server_;
  _XDisplay* display_ = nullptr;
  std::filesystem::path root_;
  PlayerEnvironment environment_;
  std::vector<std::unique_ptr<PlayerProcess>> players_;

 private:
  std::string name_;
};

}  // namespace gd::test

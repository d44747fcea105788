/*
 * Gives each test its own X display and folder tree and runs player processes against them. SetUp
 * fills environment_ and root_, which Start, Command and WriteSettings build on, so they must come
 * after it. TearDown runs even when SetUp skipped or failed, so it checks what was really set.
 */
#include "tests/host/PlayerFixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/XScreen.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>

namespace gd::test {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // timeout.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}

void PlayerFixture::SetUp() {
  server_ = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight);
  if (!server_->Running()) GTEST_SKIP() << "Xvfb could not be started";
  display_ = XOpenDisplay(server_->Display().c_str());
  ASSERT_NE(display_, nullptr);
  IgnoreXErrors();
  // mkdtemp replaces the X's in place; root_ is set only once that succeeds.
  std::string pattern = "/tmp/gd-" + name_ + "-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  environment_.display = server_->Display();
  environment_.configHome = root_ / "config";
  environment_.dataHome = root_ / "data";
  environment_.temporary = root_ / "tmp";
  environment_.home = root_ / "home";  // no desktop folder unless a test makes one
  for (const auto& folder : {environment_.home, environment_.configHome, environment_.temporary}) {
    std::filesystem::create_directories(folder);
  }
  // create_directories leaves the mode to the umask, so owner-only access is set here.
  chmod(environment_.temporary.c_str(), 0700);
}

void PlayerFixture::TearDown() {
  players_.clear();  // ended before the server goes
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  if (!root_.empty()) std::filesystem::remove_all(root_);
}

PlayerProcess& PlayerFixture::Start(const std::vector<std::string>& arguments) {
  // Numbered by the count before the push: player-0.log, then player-1.log. The returned reference
  // survives later starts, since the vector moves only pointers.
  const auto log = root_ / ("player-" + std::to_string(players_.size()) + ".log");
  players_.push_back(std::make_unique<PlayerProcess>(environment_, arguments, log));
  return *players_.back();
}

int PlayerFixture::Command(const std::vector<std::string>& arguments) {
  return RunPlayerCommand(environment_, arguments, root_ / "command.log");
}

void PlayerFixture::WriteSettings(const std::string& json) {
  const auto folder = environment_.configHome / "Quillmere" / "Glimmerdeck Maker";
  std::filesystem::create_directories(folder);
  // The temporary stream closes with this statement, so the text is flushed before returning.
  std::ofstream(folder / "settings.json") << json;
}

void PlayerFixture::Screenshot(const char* name) {
  if (const char* directory = std::getenv("GD_SCREENSHOT_DIR")) {
    ReadScreen(display_, 0, 0, kScreenWidth, kScreenHeight)
        .WritePng(std::filesystem::path(directory) / name);
  }
}

}  // namespace gd::test

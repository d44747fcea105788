#pragma once
// A test on a private X server with a connection to it, and for tests that
// play another client a second one, opened before each test and closed after
// it. Where Xvfb cannot start, the test is skipped.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/XvfbServer.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>

namespace gd::test {

class XServerTest : public testing::Test {
 protected:
  explicit XServerTest(int width = 320, int height = 240, bool otherClient = false)
      : width_(width), height_(height), otherClient_(otherClient) {}

  void SetUp() override {
    server_ = std::make_unique<XvfbServer>(width_, height_);
    if (!server_->Running()) GTEST_SKIP() << "Xvfb could not be started";
    display_ = XOpenDisplay(server_->Display().c_str());
    ASSERT_NE(display_, nullptr);
    if (otherClient_) {
      other_ = XOpenDisplay(server_->Display().c_str());
      ASSERT_NE(other_, nullptr);
    }
  }
  void TearDown() override {
    if (other_) XCloseDisplay(other_);
    if (display_) XCloseDisplay(display_);
    other_ = display_ = nullptr;
  }

  // Whether the server and the connections are there for a derived SetUp to go on.
  bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }
  Window Root() const { return DefaultRootWindow(display_); }

  std::unique_ptr<XvfbServer> server_;
  ::Display* display_ = nullptr;
  ::Display* other_ = nullptr;  // another client's connection, when asked for

 private:
  int width_, height_;
  bool otherClient_;
};

}  // namespace gd::test

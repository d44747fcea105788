// Drags from other applications over the player window on a private X
// server: what the window answers while a source hovers, the file list it
// fetches on the drop, and the end of the drop the source is told.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "desktop/DropAction.h"
#include "desktop/PlayerEvents.h"
#include "desktop/PlayerWindow.h"
#include "desktop/XdndTarget.h"
#include "platform/x11/XErrorTrap.h"
#include "tests/support/XScreen.h"
#include "tests/support/XServerTest.h"
#include "tests/support/XdndPeers.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>

namespace gd {
namespace {

constexpr const char* kList = "file:///home/user/notes.txt\r\nfile:///home/user/photo.png\r\n";
constexpr int kDesktopX = 10, kDesktopY = 20;  // the player window's place on the screen

class XdndTargetTest : public test::XServerTest {
 protected:
  XdndTargetTest() : XServerTest(320, 240, true) {}

  void SetUp() override {
    XServerTest::SetUp();
    if (!Ready()) return;
    // Xlib's default handler ends the process on a protocol error, so this one goes in before
    // windows are created and messages start to pass.
    InstallQuietXErrorHandler();
    const Window desktop =
        test::CreateStandInDesktop(other_, kDesktopX, kDesktopY, 200, 150, 0xFF00FF);
    window_ = std::make_unique<PlayerWindow>(display_, desktop, false);
    window_->Show();
    target_ = std::make_unique<XdndTarget>(display_, window_->Id());
    // Waits until the server has handled the requests sent on `display_`. The source created next
    // looks at the window from outside and could otherwise arrive before it is ready.
    XSync(display_, False);
    source_ = std::make_unique<test::XdndSource>(server_->Display(), kList);
    ASSERT_TRUE(source_->Connected());
  }
  void TearDown() override {
    // Taken down in reverse order of creation: the target was given the window's id and the
    // display, the window was given the display. Left to the members' destructors, they would
    // outlive the base class's TearDown.
    source_.reset();
    target_.reset();
    window_.reset();
    XServerTest::TearDown();
  }

  // Lets both sides serve their events until `condition` holds (or 10 s pass).
  bool Exchange(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before anything is served, so one that already holds returns at
    // once. Callers clear an old answer before they wait for a new one.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Both ends share this thread and have to take turns; a wait for an answer inside either
      // would keep the other from giving it. Events are gathered in `events_` across calls.
      source_->Serve();
      XSync(display_, False);
      for (PlayerEvent& event : TakePlayerEvents(display_, *window_, target_.get()))
        events_.push_back(event);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Gives the first drop gathered so far, or null. The pointer leads into `events_` and is invalid
  // once that vector is cleared or grows, so it must not be used after another Exchange.
  const PlayerEvent* Dropped() const {
    for (const PlayerEvent& event : events_) {
      if (event.kind == PlayerEvent::Dropped) return &event;
    }
    return nullptr;
  }

  std::unique_ptr<PlayerWindow> window_;
  std::unique_ptr<XdndTarget> target_;
  std::unique_ptr<test::XdndSource> source_;
  std::vector<PlayerEvent> events_;
};

TEST_F(XdndTargetTest, TheWindowSaysItTakesDropsOfVersionFive) {
  EXPECT_EQ(source_->AwareVersion(window_->Id()), 5);
}

TEST_F(XdndTargetTest, AHoveringSourceIsAnsweredWithTheActionItAskedFor) {
  source_->Hover(window_->Id(), kDesktopX + 50, kDesktopY + 60, "XdndActionCopy");
  ASSERT_TRUE(Exchange([&] { return source_->status.has_value(); }));
  EXPECT_TRUE(source_->status->accepted);
  EXPECT_EQ(source_->status->action, "XdndActionCopy");

  // Without this the first answer would satisfy the wait below and the Move request would go
  // unchecked.
  source_->status.reset();
  source_->Hover(window_->Id(), kDesktopX + 70, kDesktopY + 60, "XdndActionMove");
  ASSERT_TRUE(Exchange([&] { return source_->status.has_value(); }));
  EXPECT_EQ(source_->status->action, "XdndActionMove");

  // Leaving ends the drag: nothing is fetched and nothing is dropped.
  source_->Leave();
  EXPECT_TRUE(Exchange([&] { return !target_->Dropping(); }));
  EXPECT_EQ(Dropped(), nullptr);
  EXPECT_EQ(source_->listRequests, 0);
}

TEST_F(XdndTargetTest, ADropFetchesTheListAndTellsTheSourceWhatWasDone) {
  struct Case {
    DropAction done;
    bool accepted;
    const char* action;
  };
  // The source asks for a move in each round, but the outcome differs. What it hears at the end
  // must therefore come from the value given to Finish, with no action named when the drop is
  // refused.
  for (const Case& c :
       {Case{DropAction::Move, true, "XdndActionMove"},
        Case{DropAction::Copy, true, "XdndActionCopy"}, Case{DropAction::Refuse, false, ""}}) {
    SCOPED_TRACE(c.action);
    // Dropped() returns the oldest drop, so events left from the previous round would end the wait
    // before this round's list has come.
    events_.clear();
    source_->finished.reset();
    source_->Hover(window_->Id(), kDesktopX + 120, kDesktopY + 90, "XdndActionMove");
    source_->Drop();
    ASSERT_TRUE(Exchange([&] { return Dropped() != nullptr; }));
    const PlayerEvent& dropped = *Dropped();
    EXPECT_EQ(dropped.text, kList);
    // The source hovered at (130, 110) on the screen; less the window's place at (10, 20) that is
    // (120, 90).
    EXPECT_EQ(dropped.x, 120);  // in the window's own coordinates
    EXPECT_EQ(dropped.y, 90);
    EXPECT_TRUE(dropped.asksMove);
    EXPECT_TRUE(target_->Dropping());
    EXPECT_FALSE(source_->finished.has_value());  // not before the files are in

    target_->Finish(c.done);
    ASSERT_TRUE(Exchange([&] { return source_->finished.has_value(); }));
    EXPECT_EQ(source_->finished->accepted, c.accepted);
    EXPECT_EQ(source_->finished->action, c.action);
    EXPECT_FALSE(target_->Dropping());
  }
}

TEST_F(XdndTargetTest, ASourceThatNeverHandsTheListOverIsRefusedInTime) {
  source_->handsOver = false;
  source_->Hover(window_->Id(), kDesktopX + 50, kDesktopY + 60, "XdndActionCopy");
  source_->Drop();
  ASSERT_TRUE(Exchange([&] { return target_->Dropping(); }));
  // Expire is told the time, so the test passes a moment beyond the timeout instead of waiting for
  // it.
  target_->Expire(std::chrono::steady_clock::now());
  EXPECT_TRUE(target_->Dropping());  // not yet
  target_->Expire(std::chrono::steady_clock::now() + XdndTarget::kDataTimeout +
                  std::chrono::seconds(1));
  EXPECT_FALSE(target_->Dropping());
  EXPECT_NE(target_->TakeError(), "");

  ASSERT_TRUE(Exchange([&] { return source_->finished.has_value(); }));
  EXPECT_FALSE(source_->finished->accepted);
  // The list the source sends late is not taken for a drop.
  source_->handsOver = true;
  EXPECT_TRUE(Exchange([&] { return source_->listRequests == 1; }));
  EXPECT_EQ(Dropped(), nullptr);
}

TEST(DropActionTest, CtrlCopiesShiftMovesAndOtherwiseOnlyASameDiskMoveIsAMove) {
  constexpr unsigned kShift = ShiftMask, kControl = ControlMask;
  struct Case {
    bool asksMove;
    unsigned modifiers;
    bool sameFileSystem;
    DropAction expected;
  };
  // Ctrl wins over Shift, and either wins over what the source asked for: Shift alone moves even
  // to another disk. With neither held, a move needs both the source's request and the same disk.
  // Alt (Mod1) alone changes nothing.
  const Case cases[] = {
      {false, 0, true, DropAction::Copy},        {true, 0, true, DropAction::Move},
      {true, 0, false, DropAction::Copy},        {false, kShift, false, DropAction::Move},
      {true, kControl, true, DropAction::Copy},  {false, kControl | kShift, true, DropAction::Copy},
      {false, Mod1Mask, true, DropAction::Copy},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDropAction(c.asksMove, c.modifiers, c.sameFileSystem), c.expected)
        << "asks move " << c.asksMove << ", modifiers " << c.modifiers << ", same disk "
        << c.sameFileSystem;
  }
}

}  // namespace
}  // namespace gd

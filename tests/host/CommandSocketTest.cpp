// The command socket between `glimmerdeck --pause` and the like and the
// desktop player: each command arrives as sent, a socket left behind by a
// player that died is taken over, and another user cannot send anything.

#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "host/CommandSocket.h"

namespace gd {
namespace {

class CommandSocketTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/gd-command-socket-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    path_ = root_ / "player.sock";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Serves one connection once one comes (within a few seconds).
  static std::optional<RemoteCommand> ServeOne(CommandListener& listener) {
    pollfd watched{listener.Fd(), POLLIN, 0};
    if (poll(&watched, 1, 10000) != 1) return std::nullopt;
    return listener.Accept();
  }

  std::filesystem::path root_, path_;
};

TEST_F(CommandSocketTest, EveryCommandArrivesAsSent) {
  auto listener = CommandListener::Listen(path_, nullptr);
  ASSERT_TRUE(listener);
  for (const RemoteCommand command :
       {RemoteCommand::Pause, RemoteCommand::Resume, RemoteCommand::Quit, RemoteCommand::ShowSettings}) {
    auto sent = std::async(std::launch::async, [&] { return SendCommand(path_, command, nullptr); });
    EXPECT_EQ(ServeOne(*listener), command);
    EXPECT_EQ(sent.get(), SendResult::Sent);
  }
}

TEST_F(CommandSocketTest, WithoutAPlayerNobodyAnswers) {
  EXPECT_EQ(SendCommand(path_, RemoteCommand::Pause, nullptr), SendResult::NoPlayer);
  {
    auto listener = CommandListener::Listen(path_, nullptr);
    ASSERT_TRUE(listener);
  }
  // The player that ended took its socket with it.
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(SendCommand(path_, RemoteCommand::Pause, nullptr), SendResult::NoPlayer);
}

TEST_F(CommandSocketTest, ASocketLeftByADeadPlayerIsTakenOver) {
  std::ofstream(path_) << "left behind";
  std::string error;
  auto listener = CommandListener::Listen(path_, &error);
  ASSERT_TRUE(listener) << error;
  auto sent = std::async(std::launch::async, [&] { return SendCommand(path_, RemoteCommand::Quit, nullptr); });
  EXPECT_EQ(ServeOne(*listener), RemoteCommand::Quit);
  EXPECT_EQ(sent.get(), SendResult::Sent);
}

TEST_F(CommandSocketTest, AnotherUserCannotSendACommand) {
  if (getuid() != 0) GTEST_SKIP() << "only root can act as another user here";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  auto listener = CommandListener::Listen(path_, nullptr);
  ASSERT_TRUE(listener);
  // The folder and the socket file let the other user connect: the check
  // of the peer's credentials is what stands in the way.
  std::filesystem::permissions(root_, std::filesystem::perms::all);
  std::filesystem::permissions(path_, std::filesystem::perms::all);
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    _exit(SendCommand(path_, RemoteCommand::Quit, nullptr) == SendResult::Sent ? 1 : 0);
  }
  // The connection comes, and is no command.
  pollfd watched{listener->Fd(), POLLIN, 0};
  ASSERT_EQ(poll(&watched, 1, 10000), 1);
  EXPECT_EQ(listener->Accept(), std::nullopt);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's command was answered";
}

}  // namespace
}  // namespace gd

/*
 * Exercises the control list under every parameter: adding, removing, notifying, copying and
 * destruction. The list may hold a control more than once, does not own its entries and is worked
 * through in registration order. The fixture tests use plain probes that stay on the list until
 * removed. The later ones use a typed control that registers itself through Attach and leaves the
 * list when it is destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProbeControl.h"
#include "params/MediaParam.h"
#include "params/MediaParamT.h"

namespace gd {
namespace {

using test::ProbeControl;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Three probes registered as [a, b, a, c]: a appears twice.
class ControlListTest : public ::testing::Test {
 protected:
  ControlListTest() {
    param.AddControl(&a);
    param.AddControl(&b);
    param.AddControl(&a);
    param.AddControl(&c);
  }

  // The order of these members matters. param comes last and is destroyed first, and it then tells
  // the probes, which write to the log, so both must still exist.
  std::vector<std::string> log;
  ProbeControl a{"a", &log};
  ProbeControl b{"b", &log};
  ProbeControl c{"c", &log};
  MediaParam param;
};

struct NotifyCase {
  const char* source;  // null: nobody in particular
  std::vector<std::string> told;
};

class NotifyTest : public ControlListTest, public ::testing::WithParamInterface<NotifyCase> {
 protected:
  // The cases are built before any fixture exists and cannot hold pointers to its probes, so they
  // hold names that are resolved here. A name other than "a" or "b" gives c.
  MediaControl* Source() {
    const char* name = GetParam().source;
    if (name == nullptr) return nullptr;
    if (std::string(name) == "a") return &a;
    if (std::string(name) == "b") return &b;
    return &c;
  }
};

TEST_P(NotifyTest, TellsEveryControlButTheSourceInRegistrationOrder) {
  param.Notify(Source());
  EXPECT_EQ(log, GetParam().told);
}

// The list is [a, b, a, c]. With a as the source both of its entries are skipped, leaving b and c;
// with b as the source a is told twice.
INSTANTIATE_TEST_SUITE_P(Sources, NotifyTest,
                         ::testing::Values(NotifyCase{nullptr, {"a", "b", "a", "c"}},
                                           NotifyCase{"a", {"b", "c"}},
                                           NotifyCase{"b", {"a", "a", "c"}},
                                           NotifyCase{"c", {"a", "b", "a"}}));

TEST_F(ControlListTest, NotifyPassesTheSourceOnToTheControls) {
  param.Notify(&c);
  // a is on the list twice and so is called twice, each time with c as the source. c itself is
  // skipped.
  EXPECT_THAT(a.sources, ElementsAre(&c, &c));
  EXPECT_THAT(b.sources, ElementsAre(&c));
}

TEST_F(ControlListTest, RemoveControlRemovesEveryOccurrenceAndKeepsTheOrder) {
  param.RemoveControl(&a);
  EXPECT_THAT(param.Controls(), ElementsAre(&b, &c));

  ProbeControl stranger{"stranger", &log};
  // Removing a control that was never added leaves the list as it is.
  param.RemoveControl(&stranger);
  EXPECT_THAT(param.Controls(), ElementsAre(&b, &c));
}

TEST_F(ControlListTest, CopyStartsWithAnEmptyListAndAssignmentKeepsTheTargetsList) {
  MediaParam copy(param);
  EXPECT_THAT(copy.Controls(), IsEmpty());

  MediaParam target;
  target.AddControl(&b);
  // Assignment leaves the control lists on both sides alone: the target keeps b, and the four
  // entries of param are neither moved nor shared.
  target = param;
  EXPECT_THAT(target.Controls(), ElementsAre(&b));
  EXPECT_THAT(param.Controls(), ElementsAre(&a, &b, &a, &c));
}

TEST_F(ControlListTest, DestructionTellsEachEntryInOrderAndDeletesNothing) {
  {
    auto doomed = std::make_unique<MediaParam>();
    // The same probes are now on two lists. Destroying doomed leaves param's list untouched, and
    // a, entered twice, is told twice.
    for (MediaControl* control : param.Controls()) doomed->AddControl(control);
  }
  // The probes live on after their parameter; a delete would crash here.
  EXPECT_THAT(log, ElementsAre("a gone", "b gone", "a gone", "c gone"));
}

// A typed control that records the value it sees on each change.
class ValueProbe : public MediaControlT<MediaParamTB<int>> {
 public:
  void OnChanged(MediaControl*) override { seen.push_back(Parameter()->Value()); }
  std::vector<int> seen;
};

TEST(MediaControlTTest, AttachRegistersAndActsOnTheCurrentValueAtOnce) {
  MediaParamTB<int> param(7);
  ValueProbe probe;
  probe.Attach(&param);
  EXPECT_EQ(probe.Parameter(), &param);
  // The probe is the sole entry because MediaParamTB, unlike MediaParamT, brings no recorder.
  EXPECT_THAT(param.Controls(), ElementsAre(&probe));
  EXPECT_THAT(probe.seen, ElementsAre(7));
}

TEST(MediaControlTTest, ReattachingMovesTheControlToTheNewParameter) {
  MediaParamTB<int> first(1);
  MediaParamTB<int> second(2);
  ValueProbe probe;
  probe.Attach(&first);
  probe.Attach(&second);
  EXPECT_THAT(first.Controls(), IsEmpty());
  EXPECT_THAT(second.Controls(), ElementsAre(&probe));

  first.Set(10);
  second.Set(20);
  // 1 and 2 come from the two Attach calls and 20 from the second parameter's change. The 10 is
  // missing because the probe had already left the first.
  EXPECT_THAT(probe.seen, ElementsAre(1, 2, 20));
}

TEST(MediaControlTTest, DestroyingTheControlFirstRemovesItFromTheParameter) {
  std::vector<std::string> log;
  ProbeControl other{"other", &log};
  MediaParamTB<int> param;
  param.AddControl(&other);
  {
    ValueProbe probe;
    probe.Attach(&param);
  }
  // The typed control took itself off the list in its destructor, and the entry of the other probe
  // stayed. Set would otherwise call a destroyed object.
  EXPECT_THAT(param.Controls(), ElementsAre(&other));
  param.Set(3);
  EXPECT_THAT(log, ElementsAre("other"));
}

TEST(MediaControlTTest, DestroyingTheParameterFirstDetachesTheControl) {
  ValueProbe probe;
  {
    MediaParamTB<int> param;
    probe.Attach(&param);
  }
  EXPECT_EQ(probe.Parameter(), nullptr);
  // probe's destructor must not reach the freed parameter (checked by ASan).
}

}  // namespace
}  // namespace gd

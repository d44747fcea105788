/*
 * Ties parameter changes to member functions of an object and checks when those functions run. A
 * Watcher binds to the parameters of a Description through its ControlSet and logs each call, so a
 * test usually builds the description, then the watcher, clears the log of the calls made by
 * binding, and changes a value. Parameter and controller know each other, so either may be
 * destroyed first and the other must let go of it. Flow covers an owner bound to its own
 * parameter, where a copy needs controllers of its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "params/Controllers.h"
#include "params/MediaParamT.h"
#include "params/MediaRectangle.h"
#include "params/ScaledParam.h"

namespace gd {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The stored description a runtime object watches.
struct Description {
  // With a factor of 0.5, a raw size of 6 converts to 3. This gives OnSize a converted value that
  // it can tell from the raw one.
  Description() { size.SetScaling(0.5f, 0.0f); }

  MediaParamT<unsigned int> count{3};
  UINTSclaleTo<float> size;
  MediaRectangle area;
};

// A runtime object bound to a description it does not own. Each operation
// logs what it saw, including whether the recorder and the converter had
// already caught up with the new value.
class Watcher {
 public:
  explicit Watcher(Description& description) : description_(description) {
    // BindValue calls the operation at once, so log, description_ and controls_ must exist by now,
    // which they do in the constructor's body. Size is bound twice to make the calling order
    // visible.
    controls_.BindValue(description.size, &Watcher::OnSize);
    controls_.BindValue(description.size, &Watcher::OnSizeAgain);
    controls_.BindValue(description.count, &Watcher::OnCount);
    controls_.BindNotify(description.area, &Watcher::OnArea);
  }

  std::vector<std::string> log;

 private:
  void OnSize(unsigned int raw) {
    const UINTSclaleTo<float>& size = description_.size;
    // Multiplying by 0.5 is exact for the small values used here, so the floats can be compared
    // with ==. If this ran before the recorder or the converter, the entry would end in "stale"
    // and the expected log would not match.
    const bool caughtUp =
        size.Recorder().Snapshot() == raw && size.Converted() == 0.5f * static_cast<float>(raw);
    log.push_back("size " + std::to_string(raw) + (caughtUp ? "" : " stale"));
  }
  void OnSizeAgain(unsigned int raw) { log.push_back("size again " + std::to_string(raw)); }
  void OnCount(unsigned int count) { log.push_back("count " + std::to_string(count)); }
  void OnArea() { log.push_back("area"); }

  Description& description_;
  // Declared last, so it is destroyed first, while the log and the reference its operations use
  // are still there.
  ControlSet<Watcher> controls_{this};
};

TEST(ControlSetTest, BindValueCallsOnceWithTheCurrentValueAndBindNotifyCallsNothing) {
  Description description;
  description.size.Set(8);
  Watcher watcher(description);
  EXPECT_THAT(watcher.log, ElementsAre("size 8", "size again 8", "count 3"));
}

TEST(ControlSetTest, ControllersRunAfterRecorderAndConverterInBindingOrder) {
  Description description;
  Watcher watcher(description);
  // Four entries: the recorder, the parameter itself as its own converter, and the two bound
  // operations.
  ASSERT_EQ(description.size.Controls().size(), 4u);
  watcher.log.clear();

  description.size.Set(6);
  EXPECT_THAT(watcher.log, ElementsAre("size 6", "size again 6"));
}

TEST(ControlSetTest, SetWithTheCurrentValueCallsNoOperation) {
  Description description;
  Watcher watcher(description);
  watcher.log.clear();

  // Size was never set and still holds 0, and count starts at 3, so neither call changes a value.
  description.size.Set(0);
  description.count.Set(3);
  EXPECT_THAT(watcher.log, IsEmpty());
}

TEST(ControlSetTest, NotifyControllerRunsOnlyWhenTheWholeRectangleIsNotified) {
  Description description;
  Watcher watcher(description);
  watcher.log.clear();

  // Each side of the rectangle is a parameter with its own control list, so this change does not
  // reach the list of the rectangle. Code that moves several sides must notify the whole itself.
  description.area.Left().Set(4);
  EXPECT_THAT(watcher.log, IsEmpty());
  description.area.Notify(nullptr);
  EXPECT_THAT(watcher.log, ElementsAre("area"));
}

TEST(ControlSetTest, DestroyingTheParametersFirstLeavesControllersDetached) {
  auto description = std::make_unique<Description>();
  auto watcher = std::make_unique<Watcher>(*description);
  // The watcher's controllers, found where they are registered.
  using ValueControl = DS_FunLightCtrl<unsigned int, Watcher>;
  using NotifyControl = DS_FunLightCtrl2<Watcher>;
  std::vector<ValueControl*> valueControls;
  // The casts give both parameters one common type for the list, as their own types differ.
  for (const MediaParam* parameter : {static_cast<MediaParam*>(&description->size),
                                      static_cast<MediaParam*>(&description->count)}) {
    for (MediaControl* control : parameter->Controls()) {
      // The cast passes over the recorder and the converter, which are no bound controllers. Two
      // remain from size and one from count, which makes the three expected below.
      if (auto* bound = dynamic_cast<ValueControl*>(control)) valueControls.push_back(bound);
    }
  }
  ASSERT_EQ(valueControls.size(), 3u);
  ASSERT_EQ(description->area.Controls().size(), 1u);
  auto* areaControl = dynamic_cast<NotifyControl*>(description->area.Controls()[0]);
  ASSERT_NE(areaControl, nullptr);
  for (ValueControl* control : valueControls) EXPECT_NE(control->Parameter(), nullptr);
  EXPECT_NE(areaControl->Parameter(), nullptr);

  // The watcher still owns the controllers, so the pointers collected above stay valid. Its
  // reference to the description does not, so from here on it may only be destroyed.
  description.reset();
  for (ValueControl* control : valueControls) EXPECT_EQ(control->Parameter(), nullptr);
  EXPECT_EQ(areaControl->Parameter(), nullptr);
  // Deleting them now must not reach the freed parameters (ASan would say).
  watcher.reset();
}

TEST(ControlSetTest, DestroyingTheOwnerFirstRemovesItsControllers) {
  Description description;
  auto watcher = std::make_unique<Watcher>(description);
  watcher.reset();

  // What remains are the parameter's own parts, the recorder and the converter, in their first
  // order.
  EXPECT_THAT(description.size.Controls(),
              ElementsAre(&description.size.Recorder(), &description.size));
  EXPECT_THAT(description.count.Controls(), ElementsAre(&description.count.Recorder()));
  EXPECT_THAT(description.area.Controls(), IsEmpty());
  // A controller left in a list would be called after its deletion here, so these two calls must
  // find none.
  description.size.Set(2);
  description.area.Notify(nullptr);
}

TEST(ControlSetTest, CopiedParametersCarryNoneOfTheSourcesControllers) {
  Description description;
  Watcher watcher(description);
  watcher.log.clear();

  Description copy(description);
  // The addresses must be those inside the copy. A list copied as it stood would point into the
  // source.
  EXPECT_THAT(copy.size.Controls(), ElementsAre(&copy.size.Recorder(), &copy.size));
  EXPECT_THAT(copy.area.Controls(), IsEmpty());
  copy.size.Set(7);
  copy.count.Set(9);
  copy.area.Notify(nullptr);
  EXPECT_THAT(watcher.log, IsEmpty());
}

TEST(FunLightCtrlTest, ControllersReportTheirParameterUntilItIsGone) {
  struct Owner {
    void OnValue(int) {}
    void OnChange() {}
  } owner;
  DS_FunLightCtrl<int, Owner> valueCtrl(&Owner::OnValue, &owner);
  auto param = std::make_unique<MediaParamT<int>>();
  DS_FunLightCtrl2<Owner> notifyCtrl(&Owner::OnChange, &owner, param.get());
  // This controller got its parameter in the constructor and is put on the list by hand, while
  // Attach below does both for the other. Being on the list is how it learns that the parameter is
  // gone.
  param->AddControl(&notifyCtrl);
  valueCtrl.Attach(param.get());
  EXPECT_EQ(valueCtrl.Parameter(), param.get());
  EXPECT_EQ(notifyCtrl.Parameter(), param.get());

  param.reset();
  EXPECT_EQ(valueCtrl.Parameter(), nullptr);
  EXPECT_EQ(notifyCtrl.Parameter(), nullptr);
}

// An owner that keeps derived state from its own parameter, as a flow
// description keeps its motion vector from its angle.
class Flow {
 public:
  Flow() { Bind(); }
  // Copies just the angle. derived is then filled by the call that BindValue makes at once, and
  // controls_ is built with the new object's address, so the copy does not listen to the source.
  Flow(const Flow& other) : angle(other.angle) { Bind(); }
  Flow& operator=(const Flow&) = delete;

  MediaParamT<unsigned int> angle{90};
  unsigned int derived = 0;

 private:
  void Bind() { controls_.BindValue(angle, &Flow::OnAngle); }
  void OnAngle(unsigned int value) { derived = value; }

  ControlSet<Flow> controls_{this};
};

TEST(ControlSetTest, OwnerCopyBindsFreshControllersToItsOwnParameters) {
  Flow source;
  source.angle.Store(45);  // derived state stays stale until a copy

  Flow copy(source);
  // Store told no controller, so the source's derived value is still 90. The copy gets 45 from its
  // own binding.
  EXPECT_EQ(copy.derived, 45u);

  source.angle.Set(10);
  EXPECT_EQ(copy.derived, 45u);
  copy.angle.Set(20);
  EXPECT_EQ(copy.derived, 20u);
  // The source kept its own controller: its last Set was 10, and the copy's change to 20 did not
  // reach it.
  EXPECT_EQ(source.derived, 10u);
}

}  // namespace
}  // namespace gd

/*
 * Checks the value parameters: a value, a list of controls told of changes and, in MediaParamT, a
 * recorder that is first in that list. Set compares with the current value and notifies on a
 * difference, while Store replaces the value silently, so the recorder can lag behind. The tests
 * attach probes that log what they are told and when. The probes are declared before the
 * parameters, because a parameter reaches its controls when it is destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProbeControl.h"
#include "params/MediaParamT.h"
#include "params/ParamTypes.h"

namespace gd {
namespace {

using test::ProbeControl;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes what the recorder of `param` held at the moment this control was
// told. Declared before the parameter, so it outlives it.
struct SnapshotProbe : MediaControl {
  // param must be set before the first notification, since it is used here without a check.
  void OnChanged(MediaControl*) override { snapshots.push_back(param->Recorder().Snapshot()); }
  const MediaParamT<int>* param = nullptr;
  std::vector<int> snapshots;
};

TEST(MediaParamTTest, RecorderIsTheFirstControlAndStartsWithTheValue) {
  MediaParamT<int> param(42);
  EXPECT_THAT(param.Controls(), ElementsAre(&param.Recorder()));
  EXPECT_EQ(param.Recorder().Snapshot(), 42);
}

TEST(MediaParamTTest, SetWithANewValueTellsTheRecorderBeforeLaterControls) {
  SnapshotProbe probe;
  MediaParamT<int> param(1);
  probe.param = &param;
  param.AddControl(&probe);

  param.Set(5);
  EXPECT_EQ(param.Value(), 5);
  // The probe was added behind the recorder and already finds 5 there. Had it been told first, it
  // would have seen 1.
  EXPECT_THAT(probe.snapshots, ElementsAre(5));
}

TEST(MediaParamTTest, SetWithTheCurrentValueTellsNobody) {
  SnapshotProbe probe;
  MediaParamT<int> param(1);
  probe.param = &param;
  param.AddControl(&probe);

  param.Store(9);  // the recorder still holds 1
  // Set compares with the value, which is already 9, and not with the recorder's 1. A Store
  // followed by a Set of the same value therefore never reaches the controls.
  param.Set(9);
  EXPECT_EQ(param.Recorder().Snapshot(), 1);
  EXPECT_THAT(probe.snapshots, IsEmpty());
}

TEST(MediaParamTTest, CopyTakesTheValueWithAFreshRecorderAndNoOtherControls) {
  std::vector<std::string> log;
  ProbeControl probe("probe", &log);
  MediaParamT<int> source(3);
  source.AddControl(&probe);
  // Value and recorder now differ, 8 against 3. That shows below that the copy's recorder starts
  // from the value and not from the source's recorder.
  source.Store(8);

  MediaParamT<int> copy(source);
  EXPECT_EQ(copy.Value(), 8);
  EXPECT_THAT(copy.Controls(), ElementsAre(&copy.Recorder()));
  EXPECT_EQ(copy.Recorder().Snapshot(), 8);

  copy.Set(11);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(source.Recorder().Snapshot(), 3);
}

TEST(MediaParamTTest, DestroyingItWithAControlStillAttachedDetachesTheControl) {
  std::vector<std::string> log;
  ProbeControl probe("probe", &log);
  {
    auto param = std::make_unique<MediaParamT<unsigned int>>(4u);
    // The block ends the parameter's life while the probe lives on. Nothing was set, so the log
    // holds just the farewell.
    param->AddControl(&probe);
  }
  EXPECT_THAT(log, ElementsAre("probe gone"));
}

// Other value kinds compare before notifying too.
TEST(MediaParamTBTest, PointsAndStringsNotifyOnlyOnARealChange) {
  std::vector<std::string> log;
  ProbeControl probe("probe", &log);

  MediaParamTB<POINT> point(POINT{1, 2});
  // One probe serves both parameters. The log is checked before either of them is destroyed, so no
  // "gone" entries appear in it.
  point.AddControl(&probe);
  point.Set(POINT{1, 2});
  // Just y differs from the current point, so the comparison has to cover both coordinates.
  point.Set(POINT{1, 3});

  MediaParamTB<ds_string> text(u"sky");
  text.AddControl(&probe);
  text.Set(u"sky");
  text.Set(u"sea");

  EXPECT_THAT(log, ElementsAre("probe", "probe"));
  EXPECT_EQ(point.Value(), (POINT{1, 3}));
  EXPECT_EQ(text.Value(), u"sea");
}

TEST(MediaColorTest, ChannelsComeFromTheLowThreeBytesInRedGreenBlueOrder) {
  // The lowest byte is red: 0x99 is 153, and 153 / 255 is 0.6. Green follows with 0x66 as 0.4 and
  // blue with 0x33 as 0.2.
  const MediaColor colour(0xFF336699u);  // top byte is ignored
  EXPECT_FLOAT_EQ(colour.Red(), 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(colour.Green(), 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(colour.Blue(), 0x33 / 255.0f);
  // The stored number keeps its top byte, even though no channel reads it.
  EXPECT_EQ(colour.Recorder().Snapshot(), 0xFF336699u);
}

}  // namespace
}  // namespace gd

/*
 * Checks how a raw unsigned value becomes a scaled one, raw x scale + offset, as a byte or a
 * float, and how a speed parameter sums that result over time. Most tests set the scaling first,
 * then the raw value, and read the converted result back. Probes attached to a parameter record
 * who is told of a change, when, and with which value already in place. A parameter reports its
 * own destruction to attached controls, so probes and their logs are declared before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ProbeControl.h"
#include "params/ScaledParam.h"

namespace gd {
namespace {

using test::ProbeControl;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Returns the base-class pointer so that it has the same type as the entries of Controls() in the
// matchers below.
template <class T>
MediaControl* ConverterOf(UINTSclaleTo<T>& param) {
  return &param;  // the parameter is its own converter
}

template <class T>
struct ConversionCase {
  float scale;
  float offset;
  unsigned int raw;
  T expected;
  // GoogleTest finds PrintTo by argument lookup and uses it to describe a failing case. The unary
  // plus promotes an unsigned char to int, so 44 prints as a number and not as a comma.
  friend void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << "raw " << c.raw << " x " << c.scale << " + " << c.offset << " -> " << +c.expected;
  }
};

using ByteCase = ConversionCase<unsigned char>;
using FloatCase = ConversionCase<float>;

class ByteConversionTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ByteConversionTest, TruncatesTowardZeroAndKeepsTheLowByte) {
  UINTSclaleTo<unsigned char> param;
  param.SetScaling(GetParam().scale, GetParam().offset);
  param.Set(GetParam().raw);
  EXPECT_EQ(param.Converted(), GetParam().expected);
}

// The rows depend on arithmetic wider than float. Half of 4294967295 must stay 2147483647.5, which
// truncates to 0x7FFFFFFF with low byte 255; as a float it would round to 2147483648, whose low
// byte is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteConversionTest,
    ::testing::Values(
        // Sprite transparency: raw 0..100 maps to 255..0.
        ByteCase{-2.55f, 255.0f, 0, 255}, ByteCase{-2.55f, 255.0f, 1, 252},
        ByteCase{-2.55f, 255.0f, 50, 127}, ByteCase{-2.55f, 255.0f, 100, 0},
        // -0.5 truncates to 0, not down to -1.
        ByteCase{-0.5f, 0.0f, 1, 0},
        // Low 8 bits of the integer, two's complement for negatives.
        ByteCase{1.0f, 0.0f, 300, 44}, ByteCase{-1.0f, 0.0f, 1, 255},
        // The raw value is unsigned: half of 4294967295 is 2147483647.5, not -0.5.
        ByteCase{0.5f, 0.0f, 4294967295u, 255},
        // Beyond 2^60 every double is a multiple of 256.
        ByteCase{3.0e38f, 0.0f, 4294967295u, 0},
        // Not a number (0 x infinity) and infinity give 0.
        ByteCase{kInfinity, 0.0f, 0, 0}, ByteCase{kInfinity, 0.0f, 1, 0}));

class FloatConversionTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatConversionTest, RoundsToTheNearestFloat) {
  UINTSclaleTo<float> param;
  param.SetScaling(GetParam().scale, GetParam().offset);
  param.Set(GetParam().raw);
  EXPECT_FLOAT_EQ(param.Converted(), GetParam().expected);
}

// 50 x 0.0005 + 0.001 = 0.026. No float holds 4294967295, so both sides round to 4294967296.
// Doubling the largest float must overflow to infinity, not clamp.
INSTANTIATE_TEST_SUITE_P(Table, FloatConversionTest,
                         ::testing::Values(FloatCase{0.0005f, 0.001f, 50, 0.026f},
                                           FloatCase{1.0f, 0.0f, 4294967295u, 4294967295.0f},
                                           FloatCase{-2.55f, 255.0f, 1, 252.45f},
                                           FloatCase{std::numeric_limits<float>::max(), 0.0f, 2,
                                                     kInfinity}));

// Compared exactly on purpose. 0.02f is really about 0.01999999955, and 50 times that is
// 0.99999998, less than half a float step below 1, so a single final rounding gives 1.
TEST(UINTSclaleToTest, EffectScaleOfFiftyHundredthsIsExactlyOne) {
  UINTSclaleTo<float> param;
  param.SetScaling(0.02f, 0.0f);
  param.Set(50);
  EXPECT_EQ(param.Converted(), 1.0f);
}

TEST(UINTSclaleToTest, ControlListStartsWithRecorderThenConverter) {
  UINTSclaleTo<float> param;
  EXPECT_THAT(param.Controls(), ElementsAre(&param.Recorder(), ConverterOf(param)));
  EXPECT_EQ(param.Parameter(), &param);
}

// Writes, for each change, the converted value of `param` this control saw.
// Declared before the parameter, so it outlives it.
struct ConvertedProbe : MediaControl {
  void OnChanged(MediaControl*) override { seen.push_back(param->Converted()); }
  // OnChanged dereferences this unchecked, so it must be set before the probe can be told of a
  // change.
  const UINTSclaleTo<float>* param = nullptr;
  std::vector<float> seen;
};

TEST(UINTSclaleToTest, LaterControlsSeeTheNewConvertedValue) {
  ConvertedProbe probe;
  UINTSclaleTo<float> param;
  param.SetScaling(0.5f, 1.0f);
  probe.param = &param;
  param.AddControl(&probe);

  param.Set(4);
  EXPECT_THAT(probe.seen, ElementsAre(3.0f));
  EXPECT_EQ(param.Recorder().Snapshot(), 4u);
}

// Store changes the raw value without telling the probe or the recorder, whose snapshot stays 0.
// SetScaling alone then has to produce 50 x 0.02 + 0.5 = 1.5.
TEST(UINTSclaleToTest, SetScalingRecomputesWithoutTellingOtherControls) {
  std::vector<std::string> log;
  ProbeControl probe("probe", &log);
  UINTSclaleTo<float> param;
  param.AddControl(&probe);
  param.Store(50);

  param.SetScaling(0.02f, 0.5f);
  EXPECT_FLOAT_EQ(param.Converted(), 1.5f);
  EXPECT_FLOAT_EQ(param.Scale(), 0.02f);
  EXPECT_FLOAT_EQ(param.Offset(), 0.5f);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(param.Recorder().Snapshot(), 0u);
}

TEST(UINTSclaleToTest, StoreLeavesConvertedStaleAndACopyRecomputesIt) {
  UINTSclaleTo<float> source;
  source.SetScaling(0.02f, 0.0f);
  source.Store(50);
  // Still 0 from SetScaling, which ran while the raw value was 0.
  EXPECT_EQ(source.Converted(), 0.0f);

  UINTSclaleTo<float> copy(source);
  EXPECT_EQ(copy.Value(), 50u);
  EXPECT_EQ(copy.Converted(), 1.0f);
  EXPECT_FLOAT_EQ(copy.Scale(), 0.02f);
  EXPECT_THAT(copy.Controls(), ElementsAre(&copy.Recorder(), ConverterOf(copy)));
  EXPECT_EQ(copy.Recorder().Snapshot(), 50u);
}

// A target at raw 50, scale 0.02, with a probe bound to it.
class ScaledAssignmentTest : public ::testing::Test {
 protected:
  ScaledAssignmentTest() {
    target.SetScaling(0.02f, 0.0f);
    target.Set(50);
    // Attached after Set, so the log is empty when each test begins.
    target.AddControl(&probe);
  }

  // Members are destroyed in reverse order: target goes first and reports to probe, which writes
  // to log. Both must still exist then.
  std::vector<std::string> log;
  ProbeControl probe{"probe", &log};
  UINTSclaleTo<float> target;
};

// Both raw values are 50, so nobody is notified, yet the source's scale is taken over: 50 x 0.04 =
// 2.
TEST_F(ScaledAssignmentTest, EqualRawValueStillRecomputesConvertedButTellsNobody) {
  UINTSclaleTo<float> source;
  source.SetScaling(0.04f, 0.0f);
  source.Set(50);

  target = source;
  EXPECT_FLOAT_EQ(target.Converted(), 2.0f);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(ScaledAssignmentTest, NewRawValueTellsTheTargetsOwnControls) {
  UINTSclaleTo<float> source;
  source.SetScaling(0.04f, 0.0f);
  source.Set(60);

  target = source;
  EXPECT_FLOAT_EQ(target.Converted(), 2.4f);
  EXPECT_THAT(log, ElementsAre("probe"));
  EXPECT_THAT(target.Controls(), ElementsAre(&target.Recorder(), ConverterOf(target), &probe));
  EXPECT_THAT(source.Controls(), ElementsAre(&source.Recorder(), ConverterOf(source)));
}

TEST(UINTSclaleToTest, DestroyingItWithAControlAttachedOnlyReportsItGone) {
  std::vector<std::string> log;
  ProbeControl probe("probe", &log);
  {
    auto param = std::make_unique<UINTSclaleTo<unsigned char>>();
    // Set before the probe is attached, so the only entry it can log comes from the destruction at
    // the end of the scope.
    param->Set(3);
    param->AddControl(&probe);
  }
  EXPECT_THAT(log, ElementsAre("probe gone"));
}

TEST(MediaFloatTest, BehavesAsTheFloatScaledParameter) {
  MediaFloat<unsigned int> param;
  param.SetScaling(0.0005f, 0.001f);
  param.Set(50);
  EXPECT_FLOAT_EQ(param.Converted(), 0.026f);

  MediaFloat<unsigned int> copy(param);
  EXPECT_FLOAT_EQ(copy.Converted(), 0.026f);
  EXPECT_THAT(copy.Controls(), ElementsAre(&copy.Recorder(), ConverterOf(copy)));
}

// `time` is the absolute clock reading passed to Advance; `step` is the expected gain in position,
// not the elapsed time.
struct AdvanceCase {
  float time;
  float step;
};

// Advances `speed` through `cases`, checking step, position and last time.
void ExpectAdvances(MediaSpeedParam& speed, const std::vector<AdvanceCase>& cases) {
  // Starts from the current position, so a copy that is already partway through can be checked
  // too.
  float position = speed.Position();
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Advance(" << c.time << ")");
    speed.Advance(c.time);
    position += c.step;
    EXPECT_NEAR(speed.Step(), c.step, 1e-5f);
    EXPECT_NEAR(speed.Position(), position, 1e-5f);
    EXPECT_EQ(speed.LastTime(), c.time);
  }
}

MediaSpeedParam SpeedOf(unsigned int hundredths) {
  MediaSpeedParam speed;
  speed.SetScaling(0.01f, 0.0f);
  speed.Set(hundredths);
  return speed;
}

// At speed 1 the jump to 10 is clamped to 0.2. Going back to 9 adds nothing but becomes the new
// reference, so 9.1 adds 0.1.
TEST(MediaSpeedParamTest, IntegratesClampedElapsedTimeAndRestartsWhenTimeGoesBack) {
  MediaSpeedParam speed = SpeedOf(100);
  ExpectAdvances(speed, {{10.0f, 0.2f}, {10.05f, 0.05f}, {9.0f, 0.0f}, {9.1f, 0.1f}});
}

// Raw 250 is speed 2.5. The gap from 0.1 to 5.0 is clamped to 0.2 before multiplying, giving 0.5;
// the last 0.04 gives 0.1.
TEST(MediaSpeedParamTest, StepIsSpeedTimesElapsedTime) {
  MediaSpeedParam speed = SpeedOf(250);
  ExpectAdvances(speed, {{0.1f, 0.25f}, {5.0f, 0.5f}, {5.04f, 0.1f}});
}

// The source reaches 0.2 (clamped) + 0.1 = 0.3. A copy must carry the last time as well as the
// position, or the step to 3.15 would not be 0.05 and end at 0.35.
TEST(MediaSpeedParamTest, CopiesContinueTheSourcesIntegral) {
  MediaSpeedParam source = SpeedOf(100);
  source.Advance(3.0f);
  source.Advance(3.1f);

  MediaSpeedParam copy(source);
  MediaSpeedParam assigned;
  assigned = source;
  for (MediaSpeedParam* speed : {&copy, &assigned}) {
    EXPECT_FLOAT_EQ(speed->Converted(), 1.0f);
    EXPECT_EQ(speed->Step(), source.Step());
    ExpectAdvances(*speed, {{3.15f, 0.05f}});
    EXPECT_NEAR(speed->Position(), 0.35f, 1e-5f);
  }
}

TEST(MediaSpeedParamTest, AClockThatRanForWeeksStillTakesEveryFramesStep) {
  // Eight days at speed 1.0: a float clock would no longer take a step of
  // 0.03 s (less than half of its 1/16 s resolution there).
  MediaSpeedParam speed = SpeedOf(100);
  speed.Advance(0.0f);
  speed.RebasePosition(-8 * 86400.0f);
  const float start = speed.Position();
  for (int frame = 1; frame <= 100; ++frame) speed.Advance(static_cast<float>(frame) * 0.03f);
  // 100 frames of 0.03 make 3. The tolerance is just above one float step at this size, 1/16 =
  // 0.0625, so rounding passes but a stalled clock does not.
  EXPECT_NEAR(speed.Position() - start, 3.0f, 0.07f) << "the clock stood still";
}

}  // namespace
}  // namespace gd

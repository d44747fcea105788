/*
 * Checks the rectangle parameter, which is made of six separate parameters: four sides and a
 * centre. The hit test takes a window point, lets a ViewMapping turn it into picture coordinates
 * and compares those with the sides, edges included. The other tests show that the parts and the
 * whole have separate control lists, so a change to one does not tell the other, and that a copy
 * takes the values but none of the listeners.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ProbeControl.h"
#include "params/MediaRectangle.h"

namespace gd {
namespace {

using test::ProbeControl;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Window pixels are picture pixels times `factor`.
class ScalingMapping : public ViewMapping {
 public:
  // factor must not be zero, as the mapping divides by it.
  explicit ScalingMapping(float factor) : factor_(factor) {}
  std::pair<float, float> WindowToPicture(float x, float y) const override {
    // This goes from window to picture, so it divides. At a factor of 0.5, window x 512 becomes
    // picture x 1024.
    return {x / factor_, y / factor_};
  }

 private:
  float factor_;
};

// The rectangle covering a whole 1024 x 768 picture, as documents store it.
void StoreWholePicture(MediaRectangle& area) {
  area.Left().Store(0);
  area.Right().Store(1024);
  area.Top().Store(0);
  area.Bottom().Store(768);
  // The centre plays no part in the point test.
  area.CentreX().Store(5000);
  // Both centre values lie far outside the rectangle, so a point test that used them would give
  // wrong answers in the cases below.
  area.CentreY().Store(-5000);
}

struct ContainsCase {
  float factor;  // window pixels per picture pixel
  float x;
  float y;
  bool inside;
};

class ContainsTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ContainsTest, IsInclusiveOnEveryEdgeAfterMapping) {
  MediaRectangle area;
  StoreWholePicture(area);
  const ContainsCase& c = GetParam();
  EXPECT_EQ(area.Contains(c.x, c.y, ScalingMapping(c.factor)), c.inside)
      << "window point (" << c.x << ", " << c.y << ") at factor " << c.factor;
}

// The four corners are inside, and a quarter pixel beyond each side is outside. Quarters are exact
// in a float, so rounding cannot blur the edge.
INSTANTIATE_TEST_SUITE_P(IdentityMapping, ContainsTest,
                         ::testing::Values(ContainsCase{1.0f, 0.0f, 0.0f, true},
                                           ContainsCase{1.0f, 1024.0f, 768.0f, true},
                                           ContainsCase{1.0f, 0.0f, 768.0f, true},
                                           ContainsCase{1.0f, 1024.0f, 0.0f, true},
                                           ContainsCase{1.0f, 512.0f, 384.0f, true},
                                           ContainsCase{1.0f, -0.25f, 384.0f, false},
                                           ContainsCase{1.0f, 1024.25f, 384.0f, false},
                                           ContainsCase{1.0f, 512.0f, -0.25f, false},
                                           ContainsCase{1.0f, 512.0f, 768.25f, false}));

// Points are doubled before the comparison: (512, 384) becomes the corner (1024, 768) and is
// inside, 512.25 becomes 1024.5 and is outside. The point (1024, 384) would count as inside if the
// mapping were left out.
INSTANTIATE_TEST_SUITE_P(HalfSizeWindow, ContainsTest,
                         ::testing::Values(ContainsCase{0.5f, 512.0f, 384.0f, true},
                                           ContainsCase{0.5f, 0.0f, 0.0f, true},
                                           ContainsCase{0.5f, 1024.0f, 384.0f, false},
                                           ContainsCase{0.5f, 512.25f, 100.0f, false},
                                           ContainsCase{0.5f, 100.0f, 384.25f, false}));

TEST(MediaRectangleTest, SubParameterChangesTellOnlyThatSubParametersControls) {
  std::vector<std::string> log;
  ProbeControl whole("whole", &log);
  ProbeControl left("left", &log);
  ProbeControl centreX("centreX", &log);
  MediaRectangle area;
  area.AddControl(&whole);
  area.Left().AddControl(&left);
  area.CentreX().AddControl(&centreX);

  area.Left().Set(10);
  // Right has no probe, so this change leaves no entry. It would appear as "whole" if a side
  // passed its changes up.
  area.Right().Set(20);
  area.CentreX().Set(15);
  EXPECT_THAT(log, ElementsAre("left", "centreX"));

  log.clear();
  // Notifying the whole does not go down to the sides either: the probes on left and centreX stay
  // silent.
  area.Notify(nullptr);
  EXPECT_THAT(log, ElementsAre("whole"));
}

TEST(MediaRectangleTest, CopyTakesTheSixValuesWithFreshControlLists) {
  std::vector<std::string> log;
  ProbeControl whole("whole", &log);
  ProbeControl bottom("bottom", &log);
  MediaRectangle source;
  StoreWholePicture(source);
  source.AddControl(&whole);
  source.Bottom().AddControl(&bottom);

  MediaRectangle copy(source);
  EXPECT_EQ(copy.Left().Value(), 0);
  EXPECT_EQ(copy.Right().Value(), 1024);
  EXPECT_EQ(copy.Top().Value(), 0);
  EXPECT_EQ(copy.Bottom().Value(), 768);
  EXPECT_EQ(copy.CentreX().Value(), 5000);
  EXPECT_EQ(copy.CentreY().Value(), -5000);
  // The rectangle has no recorder of its own, so its list is empty, while a side's list starts
  // with the recorder.
  EXPECT_THAT(copy.Controls(), IsEmpty());
  EXPECT_THAT(copy.Bottom().Controls(), ElementsAre(&copy.Bottom().Recorder()));
  // The source was filled with Store, which does not update recorders. The copy's recorder must
  // therefore take 768 from the value.
  EXPECT_EQ(copy.Bottom().Recorder().Snapshot(), 768);

  // The probes are still attached to the source, so any entry in the log would mean that a list
  // had been shared.
  copy.Bottom().Set(1);
  copy.Notify(nullptr);
  EXPECT_THAT(log, IsEmpty());
}

}  // namespace
}  // namespace gd

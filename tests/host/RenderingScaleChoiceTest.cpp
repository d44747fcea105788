// The "Rendering scale" setting turned into the scale the player draws at:
// a scale the player draws at is kept as it is, anything else is automatic,
// which a software rasteriser lets go as far down as 25 %.

#include <gtest/gtest.h>

#include "host/RenderingScaleChoice.h"
#include "runtime/Framework.h"

namespace gd {
namespace {

class RenderingScaleChoiceTest : public testing::Test {
 protected:
  void TearDown() override { DXUTShutdown(); }
};

TEST_F(RenderingScaleChoiceTest, ASettingNamesAScaleOrAsksForTheAutomaticChoice) {
  struct Case {
    int32_t setting;
    bool software;
    int scale;
    bool automatic;
  };
  const Case cases[] = {
      {100, true, 100, false}, {75, true, 75, false},   {50, false, 50, false},
      {35, true, 35, false},   {25, false, 25, false},   // the smaller ones, set by hand
      {0, true, 100, true},    {33, true, 100, true},    // automatic starts at the full scale
      {0, false, 100, false},  {-5, false, 100, false},  // on a graphics card, the full scale
  };
  for (const Case& c : cases) {
    RenderingScaleChoice choice;
    choice.Apply(c.setting, c.software, 0.030);
    EXPECT_EQ(choice.Scale(), c.scale) << c.setting;
    EXPECT_EQ(choice.Automatic(), c.automatic) << c.setting;
    EXPECT_EQ(DXUTGetRenderingScale(), c.scale) << c.setting;
  }
}

TEST_F(RenderingScaleChoiceTest, AutomaticGoesDownToAQuarterOfThePixelsWhenFramesStaySlow) {
  RenderingScaleChoice choice;
  choice.Apply(0, true, 0.030);
  for (int frame = 0; frame < 1000; ++frame) choice.FrameDrawn(0.100, 0.030);
  EXPECT_EQ(choice.Scale(), 25);
  EXPECT_EQ(DXUTGetRenderingScale(), 25);
  EXPECT_EQ(choice.Note(), "rendering scale 25 % (chosen automatically)");
}

}  // namespace
}  // namespace gd

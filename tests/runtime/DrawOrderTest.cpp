// The order a slide draws in, and how screen effects see the image drawn
// before them through the layer's pair of targets.

#include "platform/renderer/CurrentDevice.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

// A runtime object that draws a screen rectangle: in a plain colour, or (as a
// screen effect) the image drawn so far, darkened to half.
class TestObject : public DS_ABObj {
 public:
  TestObject(std::vector<std::string>& log, std::string name, bool effect, D3DCOLOR colour, float x1)
      : log_(log), name_(std::move(name)), effect_(effect), colour_(colour), x1_(x1) {}

  void Draw(DS_2D_Light& layer) override {
    IDirect3DTexture9* scene = layer.SceneTextureSlot();
    log_.push_back(name_ + (scene == layer.LoadedPicture().texture.Get() ? " sees the picture" : " sees the image"));
    IDirect3DDevice9* device = CurrentDevice();
    const float w = static_cast<float>(PlaybackTest::kWidth), h = static_cast<float>(PlaybackTest::kHeight);
    const D3DCOLOR colour = effect_ ? 0xFF808080 : colour_;
    const ScreenVertex quad[4] = {{0, h, 0, 1, colour, 0, 1}, {0, 0, 0, 1, colour, 0, 0},
                                  {x1_, h, 0, 1, colour, x1_ / w, 1}, {x1_, 0, 0, 1, colour, x1_ / w, 0}};
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, effect_ ? scene : nullptr);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, effect_ ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  }
  void DrawOutline(DS_2D_Light&, bool) override {}
  void Update(float) override {}
  void SyncArea() override {}
  int NeedsOwnTarget() const override { return effect_ ? 1 : 0; }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  bool effect_;
  D3DCOLOR colour_;
  float x1_;
};

// A description that makes one test object.
class TestDescription : public DS_ABObj_Constructor {
 public:
  explicit TestDescription(std::unique_ptr<DS_ABObj> object) : object_(std::move(object)) {}
  bool Write(DS_IOF_Virtual&) const override { return false; }
  std::unique_ptr<DS_ABObj> CreateObject() override { return std::move(object_); }

 private:
  std::unique_ptr<DS_ABObj> object_;
};

class DrawOrderTest : public PlaybackTest {
 protected:
  // A white slide with the given objects, in document order.
  void PlayWith(std::vector<std::unique_ptr<DS_ABObj>> objects) {
    SceneDocument doc = EmptyDocument();
    auto slide = Slide(doc, 0xFFFFFF, 8, 6, 0, 10, 1);
    for (auto& object : objects) slide->Descriptions().push_back(std::make_unique<TestDescription>(std::move(object)));
    doc.root->Slides().push_back(slide);
    Play(std::move(doc));
    // The log is of one drawing of the frame; damage tracking would draw it
    // twice (what it draws is checked in DamageTest).
    CurrentDevice()->SetDamageTracking(false);
  }
  std::vector<std::string> log_;
};

TEST_F(DrawOrderTest, ObjectsDrawLastToFirstStraightOntoTheScreen) {
  std::vector<std::unique_ptr<DS_ABObj>> objects;
  objects.push_back(std::make_unique<TestObject>(log_, "first", false, 0xFFFF0000, 16));  // red, left quarter
  objects.push_back(std::make_unique<TestObject>(log_, "second", false, 0xFF0000FF, 32));  // blue, left half
  PlayWith(std::move(objects));
  const auto pixels = Frame(0);
  EXPECT_EQ(log_, (std::vector<std::string>{"second sees the picture", "first sees the picture"}));
  // The first object in the document is drawn last, on top.
  EXPECT_EQ(At(pixels, 8, 24) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(At(pixels, 24, 24) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(At(pixels, 48, 24) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DrawOrderTest, OneEffectReadsTheFinishedImageWhileDrawingToTheScreen) {
  std::vector<std::unique_ptr<DS_ABObj>> objects;
  objects.push_back(std::make_unique<TestObject>(log_, "sprite", false, 0xFF00FF00, 16));  // drawn after the effect
  objects.push_back(std::make_unique<TestObject>(log_, "effect", true, 0, 64));
  objects.push_back(std::make_unique<TestObject>(log_, "under", false, 0xFFFF0000, 32));  // drawn first
  PlayWith(std::move(objects));
  const auto pixels = Frame(0);
  EXPECT_EQ(log_, (std::vector<std::string>{"under sees the picture", "effect sees the image",
                                            "sprite sees the picture"}));
  EXPECT_EQ(At(pixels, 8, 24) & 0xFFFFFF, 0x00FF00u);   // the sprite, untouched
  EXPECT_EQ(At(pixels, 24, 24) & 0xFFFFFF, 0x800000u);  // red, halved by the effect
  EXPECT_EQ(At(pixels, 48, 24) & 0xFFFFFF, 0x808080u);  // the white picture, halved
}

TEST_F(DrawOrderTest, TwoEffectsPassTheImageThroughBothTargets) {
  std::vector<std::unique_ptr<DS_ABObj>> objects;
  objects.push_back(std::make_unique<TestObject>(log_, "outer", true, 0, 64));
  objects.push_back(std::make_unique<TestObject>(log_, "inner", true, 0, 64));
  PlayWith(std::move(objects));
  const auto pixels = Frame(0);
  EXPECT_EQ(log_, (std::vector<std::string>{"inner sees the image", "outer sees the image"}));
  EXPECT_NEAR(static_cast<int>((At(pixels, 32, 24) >> 8) & 0xFF), 0x40, 1);  // halved twice
}

}  // namespace
}  // namespace gd

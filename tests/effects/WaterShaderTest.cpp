// The library's water effect works out once a corner what is the same for
// every pixel or changes evenly across the surface; its frames match those
// of a reference that works everything out for each pixel, under a mask
// that fades the water in, at several moments of its clock.

#include <fstream>
#include <iterator>

#include "effects/Water.h"
#include "tests/effects/EffectTestSupport.h"

namespace gd {
namespace {

using testing_effects::Bytes;
using testing_effects::Differs;
using testing_effects::EffectPlayback;

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 24-bit grey BMP dark in its top quarter, then brighter row by row.
Bytes FadingMask(int width, int height) {
  Bytes out = MakeBmp(width, height, 0);
  const int rowBytes = (width * 3 + 3) & ~3;
  for (int y = height / 4; y < height; ++y) {
    const auto level = static_cast<uint8_t>(std::min(255, (y - height / 4) * 512 / height));
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &out[54 + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(rowBytes) +
                        3 * static_cast<size_t>(x)];
      p[0] = p[1] = p[2] = level;
    }
  }
  return out;
}

class WaterShader : public EffectPlayback {
 protected:
  // Frames at `times` of the water over the gradient picture, drawn with the
  // library's effect or, when `reference` is given, with that effect file
  // carried in the document.
  std::vector<std::vector<D3DCOLOR>> Frames(const Bytes* reference,
                                            std::initializer_list<double> times) {
    MakeSlide();
    auto water = std::make_unique<DS_WaterFX>();
    water->BumpScale().Set(200);
    water->Shadows().Set(60);
    water->Colour().Set(0xC0E0FF);
    water->Mask() = AddGuidTexture(FadingMask(16, 16));
    if (reference) {
      const FileKey link{u"effects/water-reference.effect", 7};
      EmbeddedFile file;
      file.name = link.path;
      file.data = *reference;
      doc_.manager->OtherFiles()[link] = {file};
      water->EffectLink().Store(link);
    }
    Add(std::move(water));
    Start();
    std::vector<std::vector<D3DCOLOR>> frames;
    for (double t : times) frames.push_back(Frame(t));
    return frames;
  }
};

TEST_F(WaterShader, MatchesTheReferenceThatWorksEverythingOutForEachPixel) {
  const Bytes reference = ReadFile(GD_EFFECT_TEST_DATA "/water-every-pixel.effect");
  ASSERT_FALSE(reference.empty());
  MakeSlide();
  Start();
  const auto plain = Frame(0);
  const auto library = Frames(nullptr, {0.0, 0.2, 0.4, 0.6});
  const auto expected = Frames(&reference, {0.0, 0.2, 0.4, 0.6});
  for (size_t i = 0; i < library.size(); ++i) {
    int changed = 0, differing = 0;
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x) {
        changed += Differs(At(expected[i], x, y), At(plain, x, y)) ? 1 : 0;
        differing += Differs(At(library[i], x, y), At(expected[i], x, y), 1) ? 1 : 0;
      }
    }
    // The water shows on most of the picture, and the same way.
    EXPECT_GT(changed, static_cast<int>(kWidth * kHeight) / 3) << "frame " << i;
    EXPECT_EQ(differing, 0) << "frame " << i;
  }
}

}  // namespace
}  // namespace gd

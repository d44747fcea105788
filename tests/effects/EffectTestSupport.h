#pragma once
// Helpers for effect tests: descriptions written to bytes and read back
// through the object registry, pictures with structure to see displacement
// in, and a headless player whose slide holds effects, drawing with the
// effects of the shared library built beside the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/ResourceBuffer.h"
#include "effects/FxConstructor.h"
#include "host/SceneClasses.h"
#include "runtime/Registries.h"
#include "tests/runtime/PlaybackFixture.h"
#include "tests/support/StoredItems.h"

namespace gd::testing_effects {

using Bytes = test_items::Bytes;

inline Bytes WriteObject(const DS_IOF_Item& item) { return test_items::WriteItem(item); }

// Reads one description through the object registry from bytes that hold
// exactly it.
inline std::unique_ptr<DS_ABObj_Constructor> ReadObject(const Bytes& bytes) {
  RegisterSceneClasses();
  return test_items::ReadWhole(ObjectRegistry(), bytes);
}

// A 24-bit BMP of `width` × `height` whose pixel at (x, y), y growing
// downwards, has the colour `colour(x, y)`.
inline Bytes PaintedBmp(int width, int height, const std::function<D3DCOLOR(int, int)>& colour) {
  Bytes out = MakeBmp(width, height, 0);
  const int rowBytes = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are stored bottom-up, each pixel as blue, green, red.
      uint8_t* p = &out[54 + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(rowBytes) +
                        3 * static_cast<size_t>(x)];
      const D3DCOLOR c = colour(x, y);
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return out;
}

// A BMP in which every pixel has its own colour: red grows to the right,
// green downwards, blue is fixed.
inline Bytes GradientBmp(int width, int height) {
  return PaintedBmp(width, height, [width, height](int x, int y) {
    return D3DCOLOR_XRGB(static_cast<DWORD>(x * 255 / (width - 1)), static_cast<DWORD>(y * 255 / (height - 1)), 96);
  });
}

// A BMP white on the left half and black on the right: a mask that lets the
// effect show on the left only.
inline Bytes LeftHalfBmp(int width, int height) {
  return PaintedBmp(width, height, [width](int x, int) { return x < width / 2 ? 0xFFFFFFu : 0u; });
}

// A grey BMP whose level at (x, y) is `level(x, y)`.
inline Bytes GreyBmp(int width, int height, const std::function<uint8_t(int, int)>& level) {
  return PaintedBmp(width, height, [&level](int x, int y) {
    const D3DCOLOR l = level(x, y);
    return l * 0x010101u;
  });
}

inline int Channel(D3DCOLOR c, int shift) {
  return static_cast<int>((c >> shift) & 0xFF);
}
// Whether two pixels differ by more than rounding.
inline bool Differs(D3DCOLOR a, D3DCOLOR b, int tolerance = 3) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return true;
  }
  return false;
}

// A player of 64 × 48 pixels whose one slide shows a picture of its own
// size pixel for pixel (Stretch) and holds the effects a test adds.
class EffectPlayback : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    RegisterSceneClasses();
  }

  // The slide, its picture (a gradient unless given) and its layer.
  void MakeSlide(Bytes picture,
                 std::shared_ptr<DS_2D_Light> layer = std::make_shared<DS_2D_Light>()) {
    doc_ = EmptyDocument();
    const FileKey key{u"picture.bmp", 1};
    EmbeddedFile file;
    file.name = key.path;
    file.data = std::move(picture);
    doc_.manager->Pictures()[key].push_back(file);
    slide_ = std::make_shared<DS_SlideContainer>();
    slide_->FadeIn().Set(0);
    slide_->Show().Set(1000);
    slide_->FadeOut().Set(1);
    slide_->Layer() = std::move(layer);
    slide_->Layer()->Picture().Store(key);
  }
  void MakeSlide() { MakeSlide(GradientBmp(static_cast<int>(kWidth), static_cast<int>(kHeight))); }

  template <class T>
  T& Add(std::unique_ptr<T> description) {
    T& added = *description;
    slide_->Descriptions().push_back(std::move(description));
    return added;
  }

  // Puts a picture into the document as a GUID texture; answers its key.
  GuidKey AddGuidTexture(Bytes picture) {
    const GuidKey key{NewGuid(), u"mask", true};
    EmbeddedFile file;
    file.name = u"mask.bmp";
    file.data = std::move(picture);
    doc_.manager->GuidFiles()[key] = file;
    return key;
  }

  // Carries `text` in the document as an effect file and links `effect` to
  // it instead of its library effect.
  void CarryEffect(DS_FX_Constructor& effect, const std::string& text) {
    const FileKey link{u"effects/carried.effect", nextCarriedKey_++};
    EmbeddedFile file;
    file.name = link.path;
    file.data.assign(text.begin(), text.end());
    doc_.manager->OtherFiles()[link] = {file};
    effect.EffectLink().Store(link);
  }

  void Start() {
    doc_.root->Slides().push_back(slide_);
    Play(std::move(doc_), Stretch);
  }

  // The runtime effect made from the slide's description at `index`.
  DS_FX_Constructor& Running(size_t index = 0) {
    auto* brush = dynamic_cast<DS_BrushObj*>(&*slide_->Objects().at(index));
    EXPECT_NE(brush, nullptr);
    return brush->Description();
  }

  // The floats the running effect last received under `name`.
  std::vector<float> Sent(const char* name, UINT count, size_t index = 0) {
    std::vector<float> values(count, -12345.0f);
    ID3DXEffect* effect = Running(index).Effect();
    EXPECT_NE(effect, nullptr) << "no effect for " << name;
    if (effect) {
      EXPECT_EQ(effect->GetFloatArray(name, values.data(), count), S_OK) << name;
    }
    return values;
  }

  SceneDocument doc_ = EmptyDocument();
  Counted<DS_SlideContainer> slide_;
  int64_t nextCarriedKey_ = 1;
};

}  // namespace gd::testing_effects

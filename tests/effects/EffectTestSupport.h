#pragma once
// Helpers for effect tests: descriptions written to bytes and read back
// through the object registry, pictures with structure to see displacement
// in, and a headless player whose slide holds effects, drawing with the
// effects of the shared library built beside the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/ResourceBuffer.h"
#include "effects/FxConstructor.h"
#include "host/SceneClasses.h"
#include "runtime/Registries.h"
#include "tests/support/StoredItems.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd::testing_effects {

using Bytes = test_items::Bytes;

inline Bytes WriteObject(const DS_IOF_Item& item) { return test_items::WriteItem(item); }

// Reads one description through the object registry from bytes that hold
// exactly it.
inline std::unique_ptr<DS_ABObj_Constructor> ReadObject(const Bytes& bytes) {
  RegisterSceneClasses();
  return test_items::ReadWhole(ObjectRegistry(), bytes);
}

// A 24-bit BMP in which every pixel has its own colour: red grows to the
// right, green downwards, blue is fixed.
inline Bytes GradientBmp(int width, int height) {
  Bytes out = MakeBmp(width, height, 0);
  const int rowBytes = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are stored bottom-up.
      uint8_t* p = &out[54 + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(rowBytes) +
                        3 * static_cast<size_t>(x)];
      p[0] = 96;
      p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
      p[2] = static_cast<uint8_t>(x * 255 / (width - 1));
    }
  }
  return out;
}

// A BMP white on the left half and black on the right: a mask that lets the
// effect show on the left only.
inline Bytes LeftHalfBmp(int width, int height) {
  Bytes out = MakeBmp(width, height, 0);
  const int rowBytes = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      uint8_t* p = &out[54 + static_cast<size_t>(y) * static_cast<size_t>(rowBytes) +
                        3 * static_cast<size_t>(x)];
      p[0] = p[1] = p[2] = 255;
    }
  }
  return out;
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
};

}  // namespace gd::testing_effects

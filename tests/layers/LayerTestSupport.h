#pragma once
// Helpers for layer-variant tests: a layer written to bytes and read back
// through the layer registry, the plain layer's stored section, and a
// headless player showing one slide with a given layer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/ResourceBuffer.h"
#include "host/SceneClasses.h"
#include "runtime/Layer.h"
#include "runtime/Registries.h"
#include "tests/support/StoredItems.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd::testing_layers {

using Bytes = test_items::Bytes;

inline Bytes WriteLayer(const DS_2D_Light& layer) { return test_items::WriteItem(layer); }

// Reads one layer by its stored class name; the whole input must be consumed.
inline std::unique_ptr<DS_2D_Light> ReadLayer(const Bytes& bytes) {
  RegisterSceneClasses();
  return test_items::ReadWhole(LayerRegistry(), bytes);
}

template <class T>
std::unique_ptr<T> ReadLayerAs(const Bytes& bytes) {
  return test_items::ReadAs<T>(ReadLayer(bytes));
}

// The plain layer's section as every variant stores it after its own fields:
// a picture from the document and a panning camera.
inline void WriteBaseSection(ArchiveWriter& w) {
  WriteHeader(w, u"DS_2D_Light", 3);
  w.WriteString(u"hills.jpg");
  w.WriteInt64(7);
  WriteHeader(w, u"DSM_Camera", 1);
  w.WriteInt(1);
  w.WriteUInt(130);
  w.WriteUInt(40);
}
// Gives a layer the values WriteBaseSection stores.
inline void SetBaseSection(DS_2D_Light& layer) {
  layer.Picture().Store(FileKey{u"hills.jpg", 7});
  layer.Camera().Enabled().Set(1);
  layer.Camera().Zoom().Set(130);
  layer.Camera().Speed().Set(40);
}

// A 24-bit BMP whose pixel (x, y), y down from the top, is rgb(x, y) as 0xRRGGBB.
template <class Rgb>
std::vector<uint8_t> PatternBmp(int width, int height, Rgb rgb) {
  std::vector<uint8_t> out = MakeBmp(width, height, 0);
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y) {
    const size_t stored = static_cast<size_t>(height - 1 - y);  // the bottom row comes first
    for (int x = 0; x < width; ++x) {
      const uint32_t c = rgb(x, y);
      const size_t at = 54 + stored * rowBytes + static_cast<size_t>(x) * 3;
      out[at] = static_cast<uint8_t>(c), out[at + 1] = static_cast<uint8_t>(c >> 8);
      out[at + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return out;
}

// Left half one colour, right half another.
inline std::vector<uint8_t> HalvesBmp(int width, int height, uint32_t left, uint32_t right) {
  return PatternBmp(width, height, [&](int x, int) { return x < width / 2 ? left : right; });
}

// Channels of a pixel within `tolerance` of 0xRRGGBB.
inline testing::AssertionResult IsRgb(D3DCOLOR pixel, uint32_t rgb, int tolerance = 6) {
  for (int shift : {0, 8, 16}) {
    const int got = static_cast<int>((pixel >> shift) & 0xFF);
    const int want = static_cast<int>((rgb >> shift) & 0xFF);
    if (std::abs(got - want) > tolerance) {
      return testing::AssertionFailure() << std::hex << "pixel 0x" << (pixel & 0xFFFFFF) << ", expected 0x" << rgb;
    }
  }
  return testing::AssertionSuccess();
}

// A headless player (64 × 48) showing one slide whose layer a test gives.
class LayerPlaybackTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    RegisterSceneClasses();
  }

  // Embeds a picture under a fresh key and answers the key.
  FileKey AddPicture(std::vector<uint8_t> bytes, const char16_t* name = u"picture.bmp") {
    const FileKey key{name, nextKey_++};
    EmbeddedFile file;
    file.name = key.path;
    file.data = std::move(bytes);
    doc_.manager->Pictures()[key].push_back(std::move(file));
    return key;
  }

  // Plays one long slide with `layer`, whose picture the test has set.
  template <class T>
  T& Start(std::shared_ptr<T> layer, PicturePosition position = Stretch) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->FadeIn().Set(0);
    slide->Show().Set(1000);
    slide->FadeOut().Set(1);
    slide->Layer() = layer;
    doc_.root->Slides().push_back(slide);
    Play(std::move(doc_), position);
    return *layer;
  }

  SceneDocument doc_ = EmptyDocument();
  int64_t nextKey_ = 100;
};

}  // namespace gd::testing_layers

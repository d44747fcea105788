/*
 * Generates small bitmap and sound files in memory and assembles a document of two slides and one
 * audio track around them. Put writes the number fields of both formats, File wraps finished bytes
 * with a name, and Slide builds a slide with its layer. Slides and embedded pictures are linked
 * through equal FileKeys: the second slide's key has an entry among the pictures, while the first
 * one's names a library and has none.
 */
#include "tools/SampleDocument.h"

#include <cmath>

namespace gd {
namespace {

// Writes the lowest byte first, as both formats expect: 54 in 4 bytes becomes 54, 0, 0, 0. Higher
// bytes of v are dropped, and bytes may be at most 8, the width of v.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

EmbeddedFile File(ds_string name, std::vector<uint8_t> data) {
  EmbeddedFile file;
  file.name = std::move(name);
  file.data = std::move(data);
  return file;
}

Counted<DS_SlideContainer> Slide(ds_string name, uint32_t fadeIn, uint32_t show, uint32_t fadeOut,
                                 FileKey picture, bool panning) {
  auto slide = std::make_shared<DS_SlideContainer>();
  slide->Name().Set(std::move(name));
  slide->FadeIn().Set(fadeIn);
  slide->Show().Set(show);
  slide->FadeOut().Set(fadeOut);
  auto layer = std::make_shared<DS_2D_Light>();
  layer->Picture().Store(picture);  // building a document loads nothing
  layer->Camera().Enabled().Set(panning ? 1 : 0);
  slide->Layer() = layer;
  return slide;
}

}  // namespace

std::vector<uint8_t> MakeBmp(int width, int height, uint32_t rgb) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 2 gives 6 bytes of colour and a
  // row of 8, while a width of 4 gives 12 and needs no padding.
  const int rowBytes = (width * 3 + 3) & ~3;
  const int pixelBytes = rowBytes * height;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The pixels start after 54 bytes of headers, 14 for the file and 40 for the picture. A 2 by 2
  // picture has 16 pixel bytes and a file size of 70.
  Put(out, 54u + static_cast<uint32_t>(pixelBytes), 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);  // BITMAPINFOHEADER
  Put(out, static_cast<uint32_t>(width), 4);
  // A positive height means that rows run from the bottom up, which makes no difference while all
  // pixels have one colour.
  Put(out, static_cast<uint32_t>(height), 4);
  Put(out, 1, 2);
  Put(out, 24, 2);
  Put(out, 0, 4);
  Put(out, static_cast<uint32_t>(pixelBytes), 4);
  Put(out, 2835, 4);
  Put(out, 2835, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out.push_back(static_cast<uint8_t>(rgb));        // blue
      out.push_back(static_cast<uint8_t>(rgb >> 8));   // green
      out.push_back(static_cast<uint8_t>(rgb >> 16));  // red
    }
    for (int pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> MakeWav(int sampleRate, int samples, double frequency) {
  std::vector<uint8_t> out;
  const auto dataBytes = static_cast<uint32_t>(samples * 2);
  for (char c : std::string_view("RIFF")) out.push_back(static_cast<uint8_t>(c));
  // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
  // chunk's header, then the samples. 800 samples give 1600 data bytes and 1636 here.
  Put(out, 36u + dataBytes, 4);
  for (char c : std::string_view("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, static_cast<uint32_t>(sampleRate), 4);
  // Bytes per second: one channel of 2 bytes a sample, so 16000 at a rate of 8000.
  Put(out, static_cast<uint32_t>(sampleRate * 2), 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  for (char c : std::string_view("data")) out.push_back(static_cast<uint8_t>(c));
  Put(out, dataBytes, 4);
  for (int i = 0; i < samples; ++i) {
    const double v = 0.2 * std::sin(2.0 * 3.14159265358979 * frequency * i / sampleRate);
    // The peak is about 6553, well inside 16 bits. Going through int16_t matters for negative
    // values, as converting a negative double straight to an unsigned type is undefined. -100
    // becomes 65436, written as 0x9C, 0xFF.
    Put(out, static_cast<uint16_t>(static_cast<int16_t>(v * 32767.0)), 2);
  }
  return out;
}

SceneDocument MakeSampleDocument() {
  SceneDocument doc;
  doc.root = std::make_unique<DS_SlideShow_Light>();
  doc.manager = std::make_unique<DS_DocResManager>();

  const FileKey library{u"brindle.dll", 5};
  const FileKey night{u"pictures/night.bmp", 1};
  const FileKey candle{u"pictures/candle.bmp", 2};
  doc.root->Slides().push_back(Slide(u"Meadow", 1, 10, 1, library, true));
  doc.root->Slides().push_back(Slide(u"Night", 2, 15, 2, night, false));

  auto track = std::make_shared<DS_AudioFile>();
  track->Name() = u"Breeze";
  track->File() = File(u"sounds/breeze.wav", MakeWav(8000, 800, 440.0));
  doc.root->Tracks().push_back(track);

  auto& pictures = doc.manager->Pictures();
  pictures[night].push_back(File(night.path, MakeBmp(4, 4, 0x101840)));
  for (uint32_t frame = 0; frame < 3; ++frame) {
    // Three pictures under one key are the frames of one animation. Only blue changes, from 0x20
    // to 0x40.
    pictures[candle].push_back(File(candle.path, MakeBmp(2, 2, 0xF0A020 + frame * 0x10)));
  }
  // One time for each of the three frames pushed above, so the two must change together.
  doc.manager->FrameTimes()[candle] = {0.1f, 0.15f, 0.1f};

  EmbeddedFile effect;  // an effect of the shared library, not carried along
  // The number and library repeat those in the key below, and data stays empty.
  effect.resourceId = 63;
  effect.library = u"brindle.dll";
  doc.manager->OtherFiles()[FileKey{u"brindle.dll", 63}].push_back(effect);

  GuidKey pattern;
  pattern.guid = GUID{0x3F2504E0, 0x4F89, 0x11D3, {0x9A, 0x0C, 0x03, 0x05, 0xE8, 0x2C, 0x33, 0x01}};
  pattern.name = u"Ripple pattern";
  doc.manager->GuidFiles()[pattern] = File(u"pictures/ripple.bmp", MakeBmp(2, 2, 0x808080));
  return doc;
}

}  // namespace gd

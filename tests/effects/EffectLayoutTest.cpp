// Stored parts of the screen effects: each class's own fields come first,
// then the effect base section and the description root; every class reads
// back through the object registry into the same class and the same bytes;
// copies continue the clock and take up values a load only stored.

#include <functional>
#include <string>

#include "effects/BackgroundCopy.h"
#include "effects/Fire.h"
#include "effects/Light.h"
#include "effects/Move.h"
#include "effects/PatternBrush.h"
#include "effects/Underwater.h"
#include "effects/Water.h"
#include "effects/Waves.h"
#include "tests/effects/EffectTestSupport.h"

namespace gd {
namespace {

using testing_effects::Bytes;
using testing_effects::ReadObject;
using testing_effects::WriteObject;

// SetBase puts this GUID into a mask key, and WriteFxSection writes the same text out as a string;
// the two must stay equal or every layout comparison fails. The parse result is dereferenced
// unchecked, so the literal has to remain a well-formed GUID.
const GUID kMask = *ParseGuid(u"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");

// The effect base section as a class with these values writes it.
void WriteFxSection(ArchiveWriter& w, uint32_t speed, int32_t ownPass, int64_t effect) {
  // The base section has a header and version of its own, nested after the fields of the class
  // that derives from it.
  WriteHeader(w, u"DS_FX_Constructor", 1);
  w.WriteUInt(speed);
  w.WriteInt(ownPass);
  w.WriteString(u"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
  w.WriteString(u"lake");
  // The flag of the mask key set in SetBase. A fresh description has it true, so false here shows
  // that the stored value comes from the key and not from the default.
  w.WriteBool(false);
  w.WriteString(u"brindle.dll");
  // SetBase never touches the effect link, so this number checks the default link of the class
  // being written, for example 78 for the pattern brush.
  w.WriteInt64(effect);
  // The description root closes the stored part, again under its own header, and holds just the
  // name given in SetBase.
  WriteHeader(w, u"DS_ABObj_Constructor", 1);
  w.WriteString(u"Effect");
}

// Counterpart of WriteFxSection: a case must pass the same speed and own-pass value to both. The
// mask and the name are fixed in both places, so a change to one needs the same change in the
// other.
void SetBase(DS_FX_Constructor& d, uint32_t speed, int32_t ownPass) {
  d.Speed().Set(speed);
  d.OwnPass().Set(ownPass);
  d.Mask() = GuidKey{kMask, u"lake", false};
  d.SetName(u"Effect");
}

struct LayoutCase {
  std::string name;
  std::function<std::unique_ptr<DS_FX_Constructor>()> make;  // fields off their defaults
  std::function<void(ArchiveWriter&)> expected;              // the whole stored part
};

std::vector<LayoutCase> LayoutCases() {
  return {
      {"pattern brush",
       [] {
         auto d = std::make_unique<DS_PatternBrush>();
         d->Pattern().Store({u"tiles.png", 4});
         d->FlipVertical().Set(1);
         d->FlipHorizontal().Set(0);
         d->Angle().Set(30);
         d->Zoom().Set(150);
         d->OffsetX().Set(7);
         d->OffsetY().Set(9);
         SetBase(*d, 51, 1);
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_PatternBrush", 1);
         w.WriteString(u"tiles.png");
         w.WriteInt64(4);
         // The vertical flip is stored before the horizontal one. Setting them to 1 and 0 makes a
         // swap show up in the bytes.
         for (int32_t v : {1, 0}) w.WriteInt(v);
         for (uint32_t v : {30u, 150u, 7u, 9u}) w.WriteUInt(v);
         WriteFxSection(w, 51, 1, 78);
       }},
      {"pattern brush C",
       [] {
         auto d = std::make_unique<DS_PatternBrushC>();
         // Only the angle is moved off its default, so the expected part also pins the defaults of
         // the others: no pattern, no flips, zoom 100 and offsets 0.
         d->Angle().Set(45);
         SetBase(*d, 50, 0);
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_PatternBrushC", 1);
         // The derived class adds no fields: its header is followed at once by the header and
         // fields of the pattern brush.
         WriteHeader(w, u"DS_PatternBrush", 1);
         w.WriteString(u"");
         w.WriteInt64(0);
         for (int32_t v : {0, 0}) w.WriteInt(v);
         for (uint32_t v : {45u, 100u, 0u, 0u}) w.WriteUInt(v);
         WriteFxSection(w, 50, 0, 78);
       }},
      {"background copy",
       [] {
         auto d = std::make_unique<DS_BackgroundCopy>();
         d->Area().Left().Set(1);
         d->Area().Right().Set(2);
         d->Area().Top().Set(3);
         d->Area().Bottom().Set(4);
         d->Area().CentreX().Set(512);
         d->Area().CentreY().Set(384);
         d->ShiftY().Set(1);
         d->ShiftX().Set(0);
         SetBase(*d, 0, 1);
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_BackgroundCopy", 1);
         // Left and right come before top and bottom, then the centre, then the vertical shift
         // ahead of the horizontal one.
         for (int32_t v : {1, 2, 3, 4, 512, 384, 1, 0}) w.WriteInt(v);
         WriteFxSection(w, 0, 1, 75);
       }},
      {"waves",
       [] {
         auto d = std::make_unique<DS_WavesFX>();
         d->Amplitude().Set(60);
         d->Wavelength().Set(70);
         d->Angle().Set(90);
         d->NormalAlong().Set(1);
         SetBase(*d, 25, 0);
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_WavesFX", 1);
         for (uint32_t v : {60u, 70u, 90u}) w.WriteUInt(v);
         w.WriteInt(1);
         WriteFxSection(w, 25, 0, 77);
       }},
      {"water",
       [] {
         auto d = std::make_unique<DS_WaterFX>();
         d->Curve().Set(21);
         d->BumpScale().Set(22);
         d->Direction2Scale().Set(23);
         d->Direction1Period().Set(24);
         d->Angle().Set(41);
         d->Shadows().Set(25);
         d->HalfVectorZ().Set(26);
         d->Colour().Set(0x00336699);
         d->BumpPicture().Store({u"brindle.dll", 89});
         SetBase(*d, 52, 0);
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_WaterFX", 1);
         // Each field has a different value, so an exchange of any two changes the bytes. The
         // angle, 41, is stored between the first direction's period and the shadows.
         for (uint32_t v : {21u, 22u, 23u, 24u, 41u, 25u, 26u, 0x00336699u}) w.WriteUInt(v);
         w.WriteString(u"brindle.dll");
         // The bump picture and the effect link name the same library; 89 here and 90 in the base
         // section tell them apart.
         w.WriteInt64(89);
         WriteFxSection(w, 52, 0, 90);
       }},
      {"light",
       [] {
         auto d = std::make_unique<DS_LightFX>();
         d->Intensity().Set(80);
         d->Mode().Set(2);
         SetBase(*d, 40, 0);
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_LightFX", 1);
         w.WriteUInt(80);
         w.WriteInt(2);
         WriteFxSection(w, 40, 0, 76);
       }},
      {"move",
       [] {
         auto d = std::make_unique<DS_MoveFX>();
         d->Mode().Set(1);
         d->Amplitude().Set(75);
         d->Angle().Set(270);
         SetBase(*d, 50, 1);
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_MoveFX", 1);
         w.WriteInt(1);
         // Amplitude and angle belong to an intermediate section with its own header, so the mode,
         // the one field stored directly under the move header, precedes them.
         WriteHeader(w, u"DS_DirectionBased", 1);
         w.WriteUInt(75);
         w.WriteUInt(270);
         WriteFxSection(w, 50, 1, 91);
       }},
  };
}

TEST(EffectLayout, OwnFieldsThenTheEffectBaseAndTheSameBytesReadBack) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    const Bytes written = WriteObject(*c.make());
    ArchiveWriter expected;
    c.expected(expected);
    // A mismatch here does not end the case, so the read back below is still tried on the bytes
    // actually written.
    EXPECT_EQ(written, expected.TakeBytes());
    const auto read = ReadObject(written);
    ASSERT_NE(read, nullptr);
    // The header names the class, so equal bytes show that the registry made the same class as
    // well as restoring the same values.
    EXPECT_EQ(WriteObject(*read), written);
  }
}

// The fire and the underwater effect are read inside their layers, by class.
TEST(EffectLayout, FireAndUnderwaterSectionsWriteWhatTheyRead) {
  DS_UnderwaterFX underwater;
  underwater.Amplitude().Set(51);
  underwater.Wavelength().Set(52);
  SetBase(underwater, 26, 1);
  ArchiveWriter expected;
  WriteHeader(expected, u"DS_UnderwaterFX", 1);
  expected.WriteUInt(51);
  expected.WriteUInt(52);
  WriteFxSection(expected, 26, 1, 88);
  const Bytes bytes = WriteObject(underwater);
  EXPECT_EQ(bytes, expected.TakeBytes());

  DS_FireFX fire;
  SetBase(fire, 53, 0);
  ArchiveWriter fireExpected;
  WriteHeader(fireExpected, u"DS_FireFX", 1);
  // Fire stores no fields of its own; the base section follows its header directly.
  WriteFxSection(fireExpected, 53, 0, 92);
  EXPECT_EQ(WriteObject(fire), fireExpected.TakeBytes());

  ResourceBuffer buffer;
  buffer.Attach(bytes);
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  // The header must be consumed first: Read starts at the fields and is handed the version taken
  // from the header.
  const ObjectHeader header = ReadHeader(reader);
  DS_UnderwaterFX read;
  read.Read(reader, header.version);
  EXPECT_EQ(read.Amplitude().Value(), 51u);
  EXPECT_EQ(read.Speed().Value(), 26u);
  EXPECT_EQ(read.Mask(), (GuidKey{kMask, u"lake", false}));
  // Nothing left over means that Read consumed exactly what the write produced, so whatever is
  // stored next would start at the right place.
  EXPECT_EQ(buffer.BytesLeft(), 0u);
}

TEST(EffectLayout, AnotherVersionOfTheEffectBaseReadsTheSame) {
  DS_LightFX light;
  SetBase(light, 44, 0);
  Bytes bytes = WriteObject(light);
  ArchiveWriter other;
  WriteHeader(other, u"DS_LightFX", 1);
  // The light's own fields were left at their defaults, so 40 and 0 must match those defaults for
  // the final comparison with the original bytes to hold.
  other.WriteUInt(40);
  other.WriteInt(0);
  // The sole difference from the original bytes is this version, 7 in place of 1.
  WriteHeader(other, u"DS_FX_Constructor", 7);
  Bytes changed = other.TakeBytes();
  // Same bytes after the base header.
  ArchiveWriter prefix;
  WriteHeader(prefix, u"DS_LightFX", 1);
  prefix.WriteUInt(40);
  prefix.WriteInt(0);
  WriteHeader(prefix, u"DS_FX_Constructor", 1);
  // Only the length of this prefix is used. It repeats the original start with version 1, so it
  // marks where the base fields begin in the original bytes.
  const size_t skip = prefix.TakeBytes().size();
  changed.insert(changed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
  const auto read = ReadObject(changed);
  ASSERT_NE(read, nullptr);
  // Writing puts version 1 back, so the result equals the original and not the altered input.
  EXPECT_EQ(WriteObject(*read), bytes);
}

TEST(EffectLayout, DefaultsOfEachClass) {
  struct Default {
    std::unique_ptr<DS_FX_Constructor> effect;
    float speedScale;
    uint32_t speed;
    int64_t resource;
    float effectScale;
  };
  Default defaults[] = {
      {std::make_unique<DS_PatternBrush>(), 0.02f, 50, 78, 1.0f},
      {std::make_unique<DS_BackgroundCopy>(), 1.0f, 0, 75, 1.0f},
      {std::make_unique<DS_WavesFX>(), 1.0f, 25, 77, 1.0f},
      {std::make_unique<DS_UnderwaterFX>(), 1.0f, 25, 88, 1.0f},
      {std::make_unique<DS_WaterFX>(), 0.02f, 50, 90, 0.6f},
      {std::make_unique<DS_LightFX>(), 1.0f, 40, 76, 1.0f},
      {std::make_unique<DS_MoveFX>(), 0.02f, 50, 91, 1.0f},
      {std::make_unique<DS_FireFX>(), 0.02f, 50, 92, 1.0f},
  };
  for (const auto& d : defaults) {
    // The resource number differs in every row and so identifies the failing class.
    SCOPED_TRACE(d.resource);
    EXPECT_FLOAT_EQ(d.effect->Speed().Scale(), d.speedScale);
    EXPECT_EQ(d.effect->Speed().Value(), d.speed);
    EXPECT_EQ(d.effect->EffectLink().Key(), (FileKey{u"brindle.dll", d.resource}));
    EXPECT_FLOAT_EQ(d.effect->EffectScale().Converted(), d.effectScale);
    EXPECT_EQ(d.effect->OwnPass().Value(), 0);
    EXPECT_TRUE(d.effect->Mask().flag);
    EXPECT_TRUE(d.effect->Mask().name.empty());
  }
  // Every description names a mask of its own.
  EXPECT_NE(defaults[0].effect->Mask().guid, defaults[1].effect->Mask().guid);
}

TEST(EffectClock, ACopyContinuesTheClockAndStepsAreCappedAtAFifthOfASecond) {
  DS_LightFX light;  // speed 40, scale 1
  // Advance takes a point in time, not a step: 0.1 s at speed 40 and scale 1 gives 4.
  light.Advance(0.1f);
  EXPECT_FLOAT_EQ(light.Time(), 4.0f);
  light.Advance(5.0f);  // a stall: 0.2 s at most
  EXPECT_FLOAT_EQ(light.Time(), 12.0f);
  const auto copy = light.Clone();
  EXPECT_FLOAT_EQ(copy->Time(), 12.0f);
  // Only 0.1 s after the original's last call, so the copy adds 4 to 12. Had it lost the time of
  // that call, the step would be capped at 0.2 s and the clock would reach 20.
  copy->Advance(5.1f);
  EXPECT_FLOAT_EQ(copy->Time(), 16.0f);
  EXPECT_FLOAT_EQ(light.Time(), 12.0f);
}

TEST(EffectClock, ValuesALoadOnlyStoredTakeEffectInTheCopy) {
  DS_WavesFX waves;
  waves.Angle().Set(90);
  waves.NormalAlong().Set(1);
  const auto read = ReadObject(WriteObject(waves));
  // A borrowed pointer: the object stays owned by read, which must outlive it.
  auto* stale = dynamic_cast<DS_WavesFX*>(read.get());
  ASSERT_NE(stale, nullptr);
  // The direction is still that of angle 0, although the stored angle is already 90; setting the
  // angle turns it, loading does not.
  EXPECT_FLOAT_EQ(stale->Direction().x, 1.0f);  // stored, not yet turned
  const auto copy = stale->Clone();
  const auto& turned = dynamic_cast<const DS_WavesFX&>(*copy);
  EXPECT_NEAR(turned.Direction().x, 0.0f, 1e-6);
  // Angle 90 turns (1, 0) into (0, -1), up in picture coordinates where y grows downwards.
  EXPECT_NEAR(turned.Direction().y, -1.0f, 1e-6);
  EXPECT_NEAR(turned.DirectionN().x, 0.0f, 1e-6);
  // With NormalAlong at 1 the second vector lies along the direction but points the opposite way,
  // so (0, -1) gives (0, 1).
  EXPECT_NEAR(turned.DirectionN().y, 1.0f, 1e-6);
}

}  // namespace
}  // namespace gd

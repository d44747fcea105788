// The archive encoding: every primitive written and read back, the string
// length forms, and the reader's refusal to run past the end of its source.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/DocumentError.h"

namespace gd {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads with a reader over `bytes` in memory; checks that `read` consumes
// everything.
template <class Read>
void ReadAll(const Bytes& bytes, Read read) {
  ResourceBuffer buffer;
  buffer.Attach(bytes);
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  read(reader);
  // A reader that stops early can still return the right values, so the leftover count is what
  // exposes unread bytes.
  EXPECT_EQ(reader.BytesLeft(), 0u);
}

// The layout is three marker bytes, one length byte, then each UTF-16 unit low byte first. Eleven
// characters give length 0x0B and 4 + 22 = 26 bytes in all.
TEST(Archive, ClassNameStringIsEncodedAsInTheExample) {
  ArchiveWriter writer;
  writer.WriteString(u"DS_2D_Light");
  const Bytes expected = {0xFF, 0xFE, 0xFF, 0x0B, 0x44, 0x00, 0x53, 0x00, 0x5F, 0x00, 0x32, 0x00, 0x44,
                          0x00, 0x5F, 0x00, 0x4C, 0x00, 0x69, 0x00, 0x67, 0x00, 0x68, 0x00, 0x74, 0x00};
  EXPECT_EQ(writer.Bytes(), expected);
}

// Lengths count UTF-16 code units, not bytes, and the prefix is everything written before the
// text.
struct LengthCase {
  size_t length;
  Bytes prefix;  // marker and length bytes
  friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.length << " characters"; }
};

class StringLength : public testing::TestWithParam<LengthCase> {};

TEST_P(StringLength, UsesTheShortestLengthFormAndReadsBack) {
  const auto& c = GetParam();
  ds_string text(c.length, u'x');
  // Cycling through a to z makes a dropped or shifted unit show up in the comparison, which a run
  // of equal letters would hide.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
  ArchiveWriter writer;
  writer.WriteString(text);
  const Bytes& bytes = writer.Bytes();
  // This has to stop the test on failure, because std::equal below takes as many bytes as the
  // prefix holds without checking that the output is that long. For 254 characters the total is 4
  // + 508 = 512.
  ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length);
  EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin()));
  ds_string read = u"default";
  ReadAll(bytes, [&](DS_IOF_Virtual& ar) { ar.ReadString(read); });
  // A zero length leaves the target as it was, so the first case expects the preset text instead
  // of an empty string.
  EXPECT_EQ(read, c.length == 0 ? u"default" : text);
}

// The lengths sit on both sides of each switch of form. Up to 254 fits in one byte; 0xFF there
// announces a 16-bit length, and 0xFFFF in that one announces a 32-bit length. So 255 and 65535,
// which equal those escape values, must move to the next form. 70000 is 0x11170, stored as 70 11
// 01 00.
INSTANTIATE_TEST_SUITE_P(
    Forms, StringLength,
    testing::Values(LengthCase{0, {0xFF, 0xFE, 0xFF, 0x00}},
                    LengthCase{254, {0xFF, 0xFE, 0xFF, 0xFE}},
                    LengthCase{255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
                    LengthCase{65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}},
                    LengthCase{65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
                    LengthCase{70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}));

// The stored length of 5 still decides how far the reader moves, although the text is cut at the
// zero. If it stopped at the zero instead, the second string would start inside the first one's
// bytes.
TEST(Archive, EmptyStringKeepsTheDefaultAndZeroUnitCutsText) {
  // "ab", a zero code unit, "cd"; then an empty string.
  const Bytes bytes = {0xFF, 0xFE, 0xFF, 5, 'a', 0, 'b', 0, 0, 0, 'c', 0, 'd', 0, 0xFF, 0xFE, 0xFF, 0};
  ds_string cut = u"old";
  ds_string kept = u"Slide 0";
  ReadAll(bytes, [&](DS_IOF_Virtual& ar) {
    ar.ReadString(cut);
    ar.ReadString(kept);
  });
  EXPECT_EQ(cut, u"ab");
  EXPECT_EQ(kept, u"Slide 0");
}

// The three marker bytes are consumed whatever they hold, and the length is taken from the fourth.
TEST(Archive, MarkerBytesAreNotCompared) {
  const Bytes bytes = {0x00, 0x11, 0x22, 1, 'z', 0};
  ds_string text;
  ReadAll(bytes, [&](DS_IOF_Virtual& ar) { ar.ReadString(text); });
  EXPECT_EQ(text, u"z");
}

TEST(Archive, EveryPrimitiveRoundTrips) {
  ArchiveWriter writer;
  // The values need their full width or sign: this one does not fit in 32 bits, and 4000000000
  // below would turn negative in a signed 32-bit field.
  writer.WriteInt64(-1234567890123LL);
  writer.WriteFloat(1999.999f);
  writer.WriteIntPair(POINT{-3, 1024});
  writer.WriteSize(4000000000u);
  writer.WriteUInt(0xFFFFFFFFu);
  writer.WriteChar(0xAB);
  writer.WriteBool(true);
  writer.WriteInt(-273);
  // The widths add up to 34 bytes, which leaves no room for type tags or padding. The reads below
  // must therefore follow the order of the writes exactly.
  ASSERT_EQ(writer.Bytes().size(), 8u + 4 + 8 + 4 + 4 + 1 + 1 + 4);

  int64_t i64 = 0;
  float f = 0;
  POINT p;
  uint32_t size = 0, u = 0;
  uint8_t c = 0;
  bool b = false;
  int32_t i = 0;
  ReadAll(writer.Bytes(), [&](DS_IOF_Virtual& ar) {
    ar.ReadInt64(i64);
    ar.ReadFloat(f);
    ar.ReadIntPair(p);
    ar.ReadSize(size);
    ar.ReadUInt(u);
    ar.ReadChar(c);
    ar.ReadBool(b);
    ar.ReadInt(i);
  });
  EXPECT_EQ(i64, -1234567890123LL);
  EXPECT_EQ(f, 1999.999f);
  EXPECT_EQ(p, (POINT{-3, 1024}));
  EXPECT_EQ(size, 4000000000u);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_EQ(c, 0xAB);
  EXPECT_TRUE(b);
  EXPECT_EQ(i, -273);
}

TEST(Archive, AnyNonZeroByteIsTrue) {
  bool b = false;
  ReadAll({0x7F}, [&](DS_IOF_Virtual& ar) { ar.ReadBool(b); });
  EXPECT_TRUE(b);
}

// An empty file still writes its four-byte count and then its name, so a reader cannot stop at a
// zero count.
TEST(Archive, EmptyBlobHasNoDataAndItsNameFollowsTheCount) {
  EmbeddedFile file;
  file.name = u"a";
  ArchiveWriter writer;
  writer.WriteBlob(file);
  EXPECT_EQ(writer.Bytes(), (Bytes{0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 1, 'a', 0}));
  EmbeddedFile read;
  ReadAll(writer.Bytes(), [&](DS_IOF_Virtual& ar) { ar.ReadBlob(read); });
  EXPECT_TRUE(read.data.empty());
  EXPECT_EQ(read.name, u"a");
}

TEST(Archive, FileRecordCarriesLibraryResourceAndData) {
  EmbeddedFile file;
  file.resourceId = 17;
  file.library = u"brindle.dll";
  file.data = {1, 2, 3};
  file.name = u"drop.tga";
  ArchiveWriter writer;
  writer.WriteFileRecord(file);
  // id, library string, count, bytes, name string
  EXPECT_EQ(writer.Bytes().size(), 4u + (4 + 22) + 4 + 3 + (4 + 16));
  EmbeddedFile read;
  ReadAll(writer.Bytes(), [&](DS_IOF_Virtual& ar) { ar.ReadFileRecord(read); });
  EXPECT_EQ(read, file);
}

// A zero count is valid even with nothing after it, unlike the oversized count among the damaged
// cases below.
TEST(Archive, ListOfZeroIsFourZeroBytes) {
  ArchiveWriter writer;
  writer.WriteSize(0);
  EXPECT_EQ(writer.Bytes(), (Bytes{0, 0, 0, 0}));
  ReadAll(writer.Bytes(), [](DS_IOF_Virtual& ar) { EXPECT_EQ(ReadCount(ar), 0u); });
}

// Damaged lengths are refused before anything is allocated for them.
struct DamageCase {
  const char* what;
  Bytes bytes;
  // A plain function pointer, so the lambdas in the table must capture nothing.
  void (*read)(DS_IOF_Virtual&);
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }
};

class Damage : public testing::TestWithParam<DamageCase> {};

TEST_P(Damage, ThrowsDocumentFormatError) {
  ResourceBuffer buffer;
  buffer.Attach(GetParam().bytes);
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  EXPECT_THROW(GetParam().read(reader), DocumentFormatError);
}

// Each length promises more than the bytes behind it. The huge string claims 0x7FFFFFFF units with
// two bytes left, the next one needs 6 bytes and has 4, and the list claims 0x10000000 entries
// with two bytes left.
INSTANTIATE_TEST_SUITE_P(
    Reader, Damage,
    testing::Values(
        DamageCase{"huge 32-bit string length",
                   {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},
                   [](DS_IOF_Virtual& ar) { ds_string s; ar.ReadString(s); }},
        DamageCase{"string longer than what is left",
                   {0xFF, 0xFE, 0xFF, 3, 'a', 0, 'b', 0},
                   [](DS_IOF_Virtual& ar) { ds_string s; ar.ReadString(s); }},
        DamageCase{"blob count beyond the end",
                   {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3},
                   [](DS_IOF_Virtual& ar) { EmbeddedFile f; ar.ReadBlob(f); }},
        DamageCase{"list count beyond the end",
                   {0x00, 0x00, 0x00, 0x10, 1, 2},
                   [](DS_IOF_Virtual& ar) { ReadCount(ar); }},
        DamageCase{"truncated integer",
                   {1, 2, 3},
                   [](DS_IOF_Virtual& ar) { int32_t v; ar.ReadInt(v); }},
        DamageCase{"truncated marker",
                   {0xFF, 0xFE},
                   [](DS_IOF_Virtual& ar) { ds_string s; ar.ReadString(s); }},
        DamageCase{"nothing at all",
                   {},
                   [](DS_IOF_Virtual& ar) { bool b; ar.ReadBool(b); }}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Test names may hold only letters, digits and underscores, so "truncated integer" becomes
      // "truncated_integer". The cast is needed because isalnum is undefined for negative char
      // values.
      for (auto& ch : name) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A refused read must change neither the target nor the position: four bytes are wanted, two are
// there, and two remain afterwards.
TEST(Archive, ShortReadLeavesTheTargetUntouched) {
  ResourceBuffer buffer;
  const Bytes bytes = {1, 2};
  buffer.Attach(bytes);
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  int32_t v = 42;
  EXPECT_THROW(reader.ReadInt(v), DocumentFormatError);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(reader.BytesLeft(), 2u);
}

TEST(Archive, FileModeReadsTheSameBytesAndStopsAtTheEnd) {
  ArchiveWriter writer;
  writer.WriteString(u"Meadow");
  writer.WriteFloat(0.5f);
  const auto path = std::filesystem::path(testing::TempDir()) / "archive-file-mode.bin";
  {
    // The inner scope closes the stream, which flushes the bytes to disk before the buffer opens
    // the same file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(writer.Bytes().data()),
              static_cast<std::streamsize>(writer.Bytes().size()));
  }
  ResourceBuffer buffer;
  ASSERT_TRUE(buffer.OpenFile(path));
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  ds_string name;
  float f = 0;
  reader.ReadString(name);
  reader.ReadFloat(f);
  EXPECT_EQ(name, u"Meadow");
  EXPECT_EQ(f, 0.5f);
  int32_t more = 7;
  // The string takes 4 + 12 bytes and the float 4, so the file is used up and the next read must
  // throw as it does in memory.
  EXPECT_THROW(reader.ReadInt(more), DocumentFormatError);
  EXPECT_EQ(more, 7);
  std::filesystem::remove(path);
}

TEST(Archive, MissingFileCannotBeOpened) {
  ResourceBuffer buffer;
  EXPECT_FALSE(buffer.OpenFile("/nonexistent/scene.kvr"));
  EXPECT_FALSE(buffer.HasFile());
}

}  // namespace
}  // namespace gd

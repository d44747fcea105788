// The PE resource reader: the brindle.dll the build makes, small images built
// here byte by byte (32- and 64-bit, named and numeric types), damaged images,
// and where libraries named by documents are looked for.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <variant>

#include "document/PeResources.h"
#include "document/Utf.h"

namespace gd {
namespace {

// ---------------------------------------------------------------------------
// Building PE images by hand.

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

struct Resource {
  std::variant<uint32_t, std::u16string> type;
  uint32_t id;
  std::vector<std::vector<uint8_t>> languages;  // one blob per language, in order
};

// An image and where its interesting fields are, for the damage cases.
struct Built {
  std::vector<uint8_t> bytes;
  size_t peHeader = 0;  // "PE\0\0"
  size_t optionalHeader = 0;
  size_t resourceDirectory = 0;  // data directory entry 2 (RVA, size)
  size_t section = 0;            // the one section header
  size_t root = 0;               // file offset of the resource tree's root
  size_t firstTypeEntry = 0;
  size_t namedTypeEntry = 0;    // the first type entry naming its type by a string
  size_t firstIdDirectory = 0;  // the directory of the first type's ids
  size_t firstLanguageEntry = 0;
  size_t firstDataEntry = 0;  // the first data entry of the first resource; all
                              // directories lie before it
  size_t firstName = 0;       // first type name string, if any
};

constexpr uint32_t kSectionRva = 0x1000;
constexpr size_t kSectionFileOffset = 0x200;

// A one-section image (".rsrc") holding `resources`, laid out as a linker
// would: directories first, then data entries, names and the data itself.
Built BuildImage(bool pe32plus, const std::vector<Resource>& resources) {
  Built built;
  // The tree: types in first-seen order, each with its ids.
  std::vector<std::variant<uint32_t, std::u16string>> types;
  for (const auto& r : resources)
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  auto idsOf = [&](const auto& type) {
    std::vector<const Resource*> ids;
    for (const auto& r : resources)
      if (r.type == type) ids.push_back(&r);
    return ids;
  };

  size_t at = 16 + 8 * types.size();
  std::vector<size_t> typeDirs, idDirs, dataEntries, names(types.size(), 0);
  for (const auto& type : types) {
    typeDirs.push_back(at);
    at += 16 + 8 * idsOf(type).size();
  }
  for (const auto& r : resources) {
    idDirs.push_back(at);
    at += 16 + 8 * r.languages.size();
  }
  std::vector<size_t> firstData;  // index into dataEntries of each resource's first language
  for (const auto& r : resources) {
    firstData.push_back(dataEntries.size());
    for (size_t l = 0; l < r.languages.size(); ++l) dataEntries.push_back(at), at += 16;
  }
  for (size_t t = 0; t < types.size(); ++t)
    if (auto* name = std::get_if<std::u16string>(&types[t]))
      names[t] = at, at += 2 + 2 * name->size();
  std::vector<size_t> blobs;
  for (const auto& r : resources)
    for (const auto& blob : r.languages) {
      at = (at + 7) & ~size_t{7};
      blobs.push_back(at);
      at += blob.size();
    }
  const size_t sectionSize = at;
  const size_t rawSize = (sectionSize + 0x1FF) & ~size_t{0x1FF};

  auto& b = built.bytes;
  b.assign(kSectionFileOffset + rawSize, 0);
  b[0] = 'M', b[1] = 'Z';
  built.peHeader = 0x40;
  Put32(b, 0x3C, uint32_t(built.peHeader));
  std::memcpy(&b[built.peHeader], "PE\0\0", 4);
  const size_t coff = built.peHeader + 4;
  const uint32_t optionalSize = pe32plus ? 240 : 224;
  Put16(b, coff, pe32plus ? 0x8664 : 0x14C);
  Put16(b, coff + 2, 1);
  Put16(b, coff + 16, optionalSize);
  Put16(b, coff + 18, 0x2102);
  built.optionalHeader = coff + 20;
  Put16(b, built.optionalHeader, pe32plus ? 0x20B : 0x10B);
  const size_t dirs = built.optionalHeader + (pe32plus ? 112 : 96);
  Put32(b, dirs - 4, 16);
  built.resourceDirectory = dirs + 2 * 8;
  Put32(b, built.resourceDirectory, kSectionRva);
  Put32(b, built.resourceDirectory + 4, uint32_t(sectionSize));
  built.section = built.optionalHeader + optionalSize;
  std::memcpy(&b[built.section], ".rsrc\0\0\0", 8);
  Put32(b, built.section + 8, uint32_t(sectionSize));
  Put32(b, built.section + 12, kSectionRva);
  Put32(b, built.section + 16, uint32_t(rawSize));
  Put32(b, built.section + 20, uint32_t(kSectionFileOffset));

  const size_t base = kSectionFileOffset;
  built.root = base;
  auto directory = [&](size_t offset, size_t count) {
    Put16(b, base + offset + 14, uint32_t(count));  // all entries counted as ids
    return base + offset + 16;
  };
  size_t entry = directory(0, types.size());
  built.firstTypeEntry = entry;
  for (size_t t = 0; t < types.size(); ++t, entry += 8) {
    if (auto* id = std::get_if<uint32_t>(&types[t])) {
      Put32(b, entry, *id);
    } else {
      const auto& name = std::get<std::u16string>(types[t]);
      Put32(b, entry, 0x80000000u | uint32_t(names[t]));
      Put16(b, base + names[t], uint32_t(name.size()));
      for (size_t i = 0; i < name.size(); ++i) Put16(b, base + names[t] + 2 + 2 * i, name[i]);
      if (!built.firstName) built.firstName = base + names[t], built.namedTypeEntry = entry;
    }
    Put32(b, entry + 4, 0x80000000u | uint32_t(typeDirs[t]));
    size_t idEntry = directory(typeDirs[t], idsOf(types[t]).size());
    if (!built.firstIdDirectory) built.firstIdDirectory = base + typeDirs[t];
    for (const Resource* r : idsOf(types[t])) {
      const size_t resourceIndex = size_t(r - resources.data());
      Put32(b, idEntry, r->id);
      Put32(b, idEntry + 4, 0x80000000u | uint32_t(idDirs[resourceIndex]));
      idEntry += 8;
      size_t languageEntry = directory(idDirs[resourceIndex], r->languages.size());
      size_t dataIndex = firstData[resourceIndex];
      for (size_t l = 0; l < r->languages.size(); ++l, ++dataIndex, languageEntry += 8) {
        if (!built.firstLanguageEntry) built.firstLanguageEntry = languageEntry;
        Put32(b, languageEntry, 0x409 + uint32_t(l));
        Put32(b, languageEntry + 4, uint32_t(dataEntries[dataIndex]));
        const size_t dataEntry = base + dataEntries[dataIndex];
        if (!built.firstDataEntry) built.firstDataEntry = dataEntry;
        Put32(b, dataEntry, kSectionRva + uint32_t(blobs[dataIndex]));
        Put32(b, dataEntry + 4, uint32_t(r->languages[l].size()));
        std::copy(r->languages[l].begin(), r->languages[l].end(),
                  b.begin() + base + blobs[dataIndex]);
      }
    }
  }
  return built;
}

const std::vector<uint8_t> kEffect = {'e', 'f', 'f', 'e', 'c', 't'};
const std::vector<uint8_t> kPicture = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
const std::vector<uint8_t> kPictureOther = {9, 9, 9};

// The everyday mix: raw data under a numeric type, pictures under a name, one
// resource in two languages.
std::vector<Resource> SampleResources() {
  return {
      {kResourceTypeRawData, 3, {kEffect}},
      {std::u16string(u"DDS"), 7, {kPicture, kPictureOther}},
      {std::u16string(u"DDS"), 8, {kPictureOther}},
  };
}

std::vector<uint8_t> Bytes(std::span<const uint8_t> s) {
  return {s.begin(), s.end()};
}

// ---------------------------------------------------------------------------
// Images built here.

TEST(PeResources, FindsNumericAndNamedTypesInBothImageKinds) {
  for (bool pe32plus : {false, true}) {
    SCOPED_TRACE(pe32plus ? "PE32+" : "PE32");
    const Built built = BuildImage(pe32plus, SampleResources());
    std::string error;
    const auto pe = PeResources::Parse(built.bytes, &error);
    ASSERT_TRUE(pe) << error;
    EXPECT_EQ(pe->Count(), 3u);

    auto effect = pe->Find(kResourceTypeRawData, 3);
    ASSERT_TRUE(effect);
    EXPECT_EQ(Bytes(*effect), kEffect);
    // The first language wins.
    auto picture = pe->Find(u"DDS", 7);
    ASSERT_TRUE(picture);
    EXPECT_EQ(Bytes(*picture), kPicture);
    // Type names compare without regard to ASCII case.
    auto lower = pe->Find(u"dDs", 8);
    ASSERT_TRUE(lower);
    EXPECT_EQ(Bytes(*lower), kPictureOther);
  }
}

TEST(PeResources, AnswersNothingForWhatIsNotThere) {
  const Built built = BuildImage(false, SampleResources());
  const auto pe = PeResources::Parse(built.bytes, nullptr);
  ASSERT_TRUE(pe);
  EXPECT_FALSE(pe->Find(kResourceTypeRawData, 7));  // id 7 exists only under DDS
  EXPECT_FALSE(pe->Find(u"DDS", 3));                // id 3 exists only as raw data
  EXPECT_FALSE(pe->Find(u"DDSX", 7));
  EXPECT_FALSE(pe->Find(u"DD", 7));
  EXPECT_FALSE(pe->Find(u"RCDATA", 3));  // a numeric type is not its name
  EXPECT_FALSE(pe->Find(11, 3));
}

TEST(PeResources, ImageWithoutResourceTableHoldsNothing) {
  Built built = BuildImage(false, SampleResources());
  Put32(built.bytes, built.resourceDirectory, 0);
  Put32(built.bytes, built.resourceDirectory + 4, 0);
  const auto pe = PeResources::Parse(built.bytes, nullptr);
  ASSERT_TRUE(pe);
  EXPECT_EQ(pe->Count(), 0u);
}

// Every damaged image must be turned away with a reason. Each case starts
// from a good image and breaks one thing.
TEST(PeResources, RejectsDamagedImages) {
  struct Case {
    const char* what;
    std::function<void(Built&)> damage;
  };
  const std::vector<Case> cases = {
      {"no MZ", [](Built& b) { b.bytes[1] = 'X'; }},
      {"PE header offset past the end", [](Built& b) { Put32(b.bytes, 0x3C, 0xFFFFFFF0u); }},
      {"PE header offset just short of the end",
       [](Built& b) { Put32(b.bytes, 0x3C, uint32_t(b.bytes.size() - 10)); }},
      {"no PE signature", [](Built& b) { b.bytes[b.peHeader + 1] = 'X'; }},
      {"unknown optional header magic", [](Built& b) { Put16(b.bytes, b.optionalHeader, 0x107); }},
      {"optional header size past the end",
       [](Built& b) { Put16(b.bytes, b.peHeader + 4 + 16, 0xFFFF); }},
      {"optional header size past the section table",
       [](Built& b) {
         Put16(b.bytes, b.peHeader + 4 + 16, uint32_t(b.bytes.size() - b.optionalHeader - 8));
       }},
      {"huge section count", [](Built& b) { Put16(b.bytes, b.peHeader + 4 + 2, 0xFFFF); }},
      {"section table past the end", [](Built& b) { Put16(b.bytes, b.peHeader + 4 + 2, 60); }},
      {"section data past the end", [](Built& b) { Put32(b.bytes, b.section + 20, 0xFFFFFE00u); }},
      {"resource table outside every section",
       [](Built& b) { Put32(b.bytes, b.resourceDirectory, 0x9000); }},
      {"resource table past the section's data",
       [](Built& b) { Put32(b.bytes, b.resourceDirectory, kSectionRva + 0x1FF); }},
      {"huge entry count at the root",
       [](Built& b) { Put16(b.bytes, b.root + 12, 0xFFFF), Put16(b.bytes, b.root + 14, 0xFFFF); }},
      {"type entry pointing outside the file",
       [](Built& b) { Put32(b.bytes, b.firstTypeEntry + 4, 0xFFFFFFF0u); }},
      {"type entry holding data instead of a directory",
       [](Built& b) { Put32(b.bytes, b.firstTypeEntry + 4, 0x10); }},
      {"huge entry count below a type",
       [](Built& b) { Put16(b.bytes, b.firstIdDirectory + 14, 0xFFFF); }},
      {"language entry that is a directory",
       [](Built& b) { Put32(b.bytes, b.firstLanguageEntry + 4, 0x80000000u); }},
      {"language entry pointing outside the file",
       [](Built& b) { Put32(b.bytes, b.firstLanguageEntry + 4, 0x7FFFFFF0u); }},
      {"type name outside the file",
       [](Built& b) { Put32(b.bytes, b.namedTypeEntry, 0x80000000u | 0x7FFFFF00u); }},
      {"type name longer than the table", [](Built& b) { Put16(b.bytes, b.firstName, 0xFFFF); }},
      {"data outside the image", [](Built& b) { Put32(b.bytes, b.firstDataEntry, 0x80000000u); }},
      {"data before the section", [](Built& b) { Put32(b.bytes, b.firstDataEntry, 0x10); }},
      {"data size past the end", [](Built& b) { Put32(b.bytes, b.firstDataEntry + 4, 0x200); }},
      {"data size of 4 GiB", [](Built& b) { Put32(b.bytes, b.firstDataEntry + 4, 0xFFFFFFFFu); }},
      {"type entry leading back to the root",
       [](Built& b) { Put32(b.bytes, b.firstTypeEntry + 4, 0x80000000u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Built built = BuildImage(false, SampleResources());
    ASSERT_TRUE(PeResources::Parse(built.bytes, nullptr));  // the damage is what breaks it
    c.damage(built);
    // A copy of exactly the image's size, so a read past it is caught.
    const std::vector<uint8_t> image = built.bytes;
    std::string error;
    EXPECT_FALSE(PeResources::Parse(image, &error));
    EXPECT_FALSE(error.empty());
  }
}

// Directories reached again and again through many entries would cost time
// quadratic in the table's size; the reader stops once the directories it has
// read add up to more than the table holds.
TEST(PeResources, RejectsDirectoriesReachedOverAndOver) {
  // The headers of a good image, then a hand-made tree: a root whose every
  // entry leads to one shared directory, whose every entry leads to one tiny
  // language directory.
  const Built headers = BuildImage(false, {{kResourceTypeRawData, 1, {kEffect}}});
  constexpr uint32_t kEntries = 4000;
  const uint32_t shared = 16 + 8 * kEntries;
  const uint32_t language = shared + 16 + 8 * kEntries;
  const uint32_t sectionSize = language + 16 + 8 + 16;
  std::vector<uint8_t> b(headers.bytes.begin(), headers.bytes.begin() + kSectionFileOffset);
  b.resize(kSectionFileOffset + sectionSize, 0);
  Put32(b, headers.section + 8, sectionSize);
  Put32(b, headers.section + 16, sectionSize);
  Put32(b, headers.resourceDirectory + 4, sectionSize);
  const size_t base = kSectionFileOffset;
  Put16(b, base + 14, kEntries);
  Put16(b, base + shared + 14, kEntries);
  for (uint32_t i = 0; i < kEntries; ++i) {
    Put32(b, base + 16 + 8 * i, i + 1);
    Put32(b, base + 16 + 8 * i + 4, 0x80000000u | shared);
    Put32(b, base + shared + 16 + 8 * i, i + 1);
    Put32(b, base + shared + 16 + 8 * i + 4, 0x80000000u | language);
  }
  Put16(b, base + language + 14, 1);
  Put32(b, base + language + 16 + 4, language + 24);  // data entry: empty, at the table's start
  Put32(b, base + language + 24, kSectionRva);
  std::string error;
  EXPECT_FALSE(PeResources::Parse(b, &error));
  EXPECT_NE(error.find("overlap"), std::string::npos) << error;
}

TEST(PeResources, ALongTypeNameIsKeptOnceForAllItsResources) {
  // The headers of a good image, then a hand-made tree: one type named by
  // 65,535 characters with 16,384 ids, each with its own language directory,
  // all leading to one 4-byte resource.
  const Built headers = BuildImage(false, {{kResourceTypeRawData, 1, {kEffect}}});
  constexpr uint32_t kIds = 16384, kNameLength = 65535;
  const uint32_t ids = 24;
  const uint32_t languages = ids + 16 + 8 * kIds;
  const uint32_t data = languages + 24 * kIds;
  const uint32_t name = data + 16 + 8;
  const uint32_t sectionSize = name + 2 + 2 * kNameLength;
  std::vector<uint8_t> b(headers.bytes.begin(), headers.bytes.begin() + kSectionFileOffset);
  b.resize(kSectionFileOffset + sectionSize, 0);
  Put32(b, headers.section + 8, sectionSize);
  Put32(b, headers.section + 16, sectionSize);
  Put32(b, headers.resourceDirectory + 4, sectionSize);
  const size_t base = kSectionFileOffset;
  Put16(b, base + 12, 1);
  Put32(b, base + 16, 0x80000000u | name);
  Put32(b, base + 20, 0x80000000u | ids);
  Put16(b, base + ids + 14, kIds);
  for (uint32_t i = 0; i < kIds; ++i) {
    const uint32_t language = languages + 24 * i;
    Put32(b, base + ids + 16 + 8 * i, i + 1);
    Put32(b, base + ids + 16 + 8 * i + 4, 0x80000000u | language);
    Put16(b, base + language + 14, 1);
    Put32(b, base + language + 16, 0x409);
    Put32(b, base + language + 20, data);
  }
  Put32(b, base + data, kSectionRva + data + 16);
  Put32(b, base + data + 4, 4);
  Put32(b, base + data + 16, 0x04030201);
  Put16(b, base + name, kNameLength);
  for (uint32_t i = 0; i < kNameLength; ++i) Put16(b, base + name + 2 + 2 * i, u'N');

  std::string error;
  const auto parsed = PeResources::Parse(b, &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->Count(), kIds);
  const auto found = parsed->Find(std::u16string(kNameLength, u'n'), 300);
  ASSERT_TRUE(found);
  EXPECT_EQ(Bytes(*found), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(PeResources, RejectsNamesReadOverAndOver) {
  // Many type entries naming their type by the same 65,535-character string:
  // each reading of it counts against the table's size, like a directory.
  std::vector<Resource> resources{{std::u16string(65535, u'N'), 1, {kEffect}}};
  for (uint32_t type = 1; type <= 64; ++type) resources.push_back({type, 1, {kEffect}});
  Built built = BuildImage(false, resources);
  for (size_t entry = 0; entry < resources.size(); ++entry) {
    Put32(built.bytes, built.firstTypeEntry + 8 * entry,
          0x80000000u | uint32_t(built.firstName - kSectionFileOffset));
  }
  std::string error;
  EXPECT_FALSE(PeResources::Parse(built.bytes, &error));
  EXPECT_NE(error.find("names overlap or repeat"), std::string::npos) << error;
}

// Cut short anywhere, an image is either rejected or still answers only with
// the bytes the whole image holds (a cut in the section's padding loses nothing).
void ExpectTruncationsSafe(
    const std::vector<uint8_t>& whole, size_t headerEnd, const std::vector<size_t>& deeperCuts,
    const std::function<void(const PeResources&, const PeResources&)>& check) {
  const auto full = PeResources::Parse(whole, nullptr);
  ASSERT_TRUE(full);
  std::vector<size_t> cuts;
  for (size_t cut = 0; cut < std::min(headerEnd, whole.size()); ++cut) cuts.push_back(cut);
  cuts.insert(cuts.end(), deeperCuts.begin(), deeperCuts.end());
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
    std::string error;
    const auto pe = PeResources::Parse(part, &error);
    if (!pe) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    check(*full, *pe);
  }
}

TEST(PeResources, TruncatedImagesAreRejectedOrUnharmed) {
  const Built built = BuildImage(true, SampleResources());
  const size_t dataStart = built.firstDataEntry;  // directories end here
  std::vector<size_t> deeper;
  for (size_t cut = dataStart; cut < built.bytes.size(); cut += 5) deeper.push_back(cut);
  ExpectTruncationsSafe(built.bytes, dataStart, deeper,
                        [](const PeResources& full, const PeResources& part) {
                          for (auto [type, id] : {std::pair<uint32_t, uint32_t>{10, 3}}) {
                            auto got = part.Find(type, id);
                            if (got) {
                              EXPECT_EQ(Bytes(*got), Bytes(*full.Find(type, id)));
                            }
                          }
                          for (uint32_t id : {7u, 8u}) {
                            auto got = part.Find(u"DDS", id);
                            if (got) {
                              EXPECT_EQ(Bytes(*got), Bytes(*full.Find(u"DDS", id)));
                            }
                          }
                        });
  // Headers and directories are all needed: every cut before the data
  // entries must fail.
  for (size_t cut = 0; cut < dataStart; ++cut) {
    const std::vector<uint8_t> part(built.bytes.begin(), built.bytes.begin() + cut);
    EXPECT_FALSE(PeResources::Parse(part, nullptr)) << "cut at " << cut;
  }
}

// ---------------------------------------------------------------------------
// The library the build makes.

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height from a JPEG's frame header, or nothing.
std::optional<std::pair<int, int>> JpegSize(std::span<const uint8_t> j) {
  if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 9 <= j.size()) {
    if (j[at] != 0xFF) return std::nullopt;
    const uint8_t marker = j[at + 1];
    const size_t length = size_t(j[at + 2]) << 8 | j[at + 3];
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return std::pair{int(j[at + 7]) << 8 | j[at + 8], int(j[at + 5]) << 8 | j[at + 6]};
    if (marker == 0xDA) return std::nullopt;  // scan data before any frame header
    at += 2 + length;
  }
  return std::nullopt;
}

TEST(Brindle, HoldsTheDefaultBackgroundAndTheRainDrop) {
  std::string error;
  const auto library = PeLibrary::Open(GD_TEST_BRINDLE_DLL, &error);
  ASSERT_TRUE(library) << error;

  const auto background = library->Find(u"DDS", 5);
  ASSERT_TRUE(background);
  EXPECT_EQ(JpegSize(*background), (std::pair{1024, 768}));
  ASSERT_GE(background->size(), 2u);
  EXPECT_EQ((*background)[background->size() - 2], 0xFF);  // ends with the end-of-image marker
  EXPECT_EQ((*background)[background->size() - 1], 0xD9);

  const auto drop = library->Find(u"dds", 17);
  ASSERT_TRUE(drop);
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(drop->size(), 33u);
  EXPECT_EQ(std::memcmp(drop->data(), kPng, 8), 0);
  EXPECT_EQ(std::memcmp(drop->data() + 12, "IHDR", 4), 0);
  EXPECT_EQ((*drop)[25], 6) << "colour type RGBA";  // the sprite needs alpha

  EXPECT_FALSE(library->Find(u"DDS", 9999));
  EXPECT_FALSE(library->Find(u"BMP", 5));
  EXPECT_FALSE(library->Find(kResourceTypeRawData, 5));
}

TEST(Brindle, TruncatedCopiesAreRejectedOrUnharmed) {
  const std::vector<uint8_t> whole = ReadFile(GD_TEST_BRINDLE_DLL);
  ASSERT_GT(whole.size(), 0x1000u);
  // Every cut through the headers and the resource tree, then a few through
  // the pictures and one byte short of the end.
  const std::vector<size_t> deeper = {0x2000, whole.size() / 2, whole.size() - 1000,
                                      whole.size() - 1};
  ExpectTruncationsSafe(whole, 0x1000, deeper,
                        [](const PeResources& full, const PeResources& part) {
                          for (uint32_t id : {5u, 17u}) {
                            auto got = part.Find(u"DDS", id);
                            if (got) {
                              EXPECT_EQ(Bytes(*got), Bytes(*full.Find(u"DDS", id)));
                            }
                          }
                        });
}

TEST(PeLibrary, RefusesFilesThatAreMissingOrNotImages) {
  const auto dir = std::filesystem::path(::testing::TempDir());
  const auto junk = dir / ("pe-junk-" + std::to_string(::getpid()) + ".dll");
  const auto empty = dir / ("pe-empty-" + std::to_string(::getpid()) + ".dll");
  const auto folder = dir / ("pe-folder-" + std::to_string(::getpid()) + ".dll");
  std::ofstream(junk) << "MZ but nothing more";
  std::ofstream{empty};
  std::filesystem::create_directory(folder);
  for (const auto& path : {dir / "pe-no-such-file.dll", junk, empty, folder}) {
    std::string error;
    EXPECT_FALSE(PeLibrary::Open(path, &error)) << path;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
  for (const auto& path : {junk, empty, folder}) std::filesystem::remove(path);
}

// A library reads each resource from its file when asked: a file replaced on
// disk (as an update does) still gives the copy that was opened, and one cut
// short in place gives nothing for the resources it lost, without harm.
TEST(PeLibrary, ReadsResourcesFromTheFileItOpened) {
  const auto path = std::filesystem::path(::testing::TempDir()) / ("pe-library-" + std::to_string(::getpid()) + ".dll");
  const Built built = BuildImage(false, SampleResources());
  const auto write = [&path](const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(built.bytes);
  std::string error;
  const auto library = PeLibrary::Open(path, &error);
  ASSERT_TRUE(library) << error;
  EXPECT_EQ(library->Find(kResourceTypeRawData, 3), kEffect);
  EXPECT_EQ(library->Find(u"dds", 7), kPicture);
  EXPECT_FALSE(library->Find(u"DDS", 3));

  const auto replaced = path.string() + ".new";
  std::ofstream(replaced) << "not a library";
  std::filesystem::rename(replaced, path);
  EXPECT_EQ(library->Find(u"DDS", 8), kPictureOther);

  const auto library2 = PeLibrary::Open(path, &error);
  EXPECT_FALSE(library2);
  write(built.bytes);
  const auto cut = PeLibrary::Open(path, &error);
  ASSERT_TRUE(cut) << error;
  const auto last = PeResourceIndex::Parse(built.bytes, &error)->Locate(u"DDS", 8);
  ASSERT_TRUE(last);
  std::filesystem::resize_file(path, last->offset + last->size - 1);
  EXPECT_FALSE(cut->Find(u"DDS", 8)) << "its last byte is gone";
  EXPECT_EQ(cut->Find(kResourceTypeRawData, 3), kEffect);
  std::filesystem::remove(path);
}

// ---------------------------------------------------------------------------
// Where libraries are looked for.

TEST(LibrarySearch, RefusesNamesThatAreNotBareFileNames) {
  const std::u16string_view names[] = {
      u"",
      u".",
      u"..",
      u"../brindle.dll",
      u"sub/brindle.dll",
      u"/etc/passwd",
      u"..\\brindle.dll",
      u"sub\\brindle.dll",
      u"brindle..dll",
      u"brindle.dll/",
      std::u16string_view(u"brindle.dll\0.txt", 16),
  };
  for (auto name : names) {
    SCOPED_TRACE(ToUtf8(name));
    EXPECT_TRUE(LibrarySearchPaths(name).empty());
    std::string error;
    EXPECT_FALSE(LoadLibraryNamed(name, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(LibrarySearch, LooksBesideTheExecutableFirstThenTheDataDirectory) {
  const auto paths = LibrarySearchPaths(u"brindle.dll");
  ASSERT_EQ(paths.size(), 2u);
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(paths[0], exe.parent_path() / "brindle.dll");
  // bin/../share/glimmerdeck of whatever tree the executable sits in.
  EXPECT_EQ(paths[1], exe.parent_path().parent_path() / "share" / "glimmerdeck" / "brindle.dll");
}

// A copy of the built library beside this test's executable, removed again
// when the test ends.
class LibraryBesideExecutable : public ::testing::Test {
 protected:
  void Place(const std::vector<uint8_t>& bytes) {
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void TearDown() override { std::filesystem::remove(path_); }

  std::string name_ = "pe-test-" + std::to_string(::getpid()) + ".dll";
  std::filesystem::path path_ =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / name_;
  std::u16string Name() const { return FromUtf8(name_); }
};

TEST_F(LibraryBesideExecutable, IsFoundByName) {
  Place(ReadFile(GD_TEST_BRINDLE_DLL));
  std::string error;
  const auto library = LoadLibraryNamed(Name(), &error);
  ASSERT_TRUE(library) << error;
  EXPECT_EQ(library->Path(), path_);
  EXPECT_TRUE(library->Find(u"DDS", 5));
}

TEST_F(LibraryBesideExecutable, DamagedOrMissingSaysWhatWasTried) {
  std::string error;
  EXPECT_FALSE(LoadLibraryNamed(Name(), &error));
  EXPECT_NE(error.find(path_.string() + ": not found"), std::string::npos) << error;

  Place({'M', 'Z', 0, 0});
  EXPECT_FALSE(LoadLibraryNamed(Name(), &error));
  EXPECT_NE(error.find(path_.string() + ": PE image ends"), std::string::npos) << error;
}

}  // namespace
}  // namespace gd

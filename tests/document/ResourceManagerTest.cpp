// The resource manager's stored sections and which of them each version has.

#include <gtest/gtest.h>

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/DocumentError.h"
#include "document/ResourceManager.h"

namespace gd {
namespace {

// Parameters left out keep their defaults, so a record without a library gets id 0 and an empty
// library name.
EmbeddedFile Record(ds_string name, std::vector<uint8_t> data, int32_t id = 0, ds_string library = {}) {
  EmbeddedFile file;
  file.name = std::move(name);
  file.data = std::move(data);
  file.resourceId = id;
  file.library = std::move(library);
  return file;
}

void Fill(DS_DocResManager& manager) {
  const FileKey candle{u"candle.tga", 1284486619};
  // Nine one-byte pictures share one key, and each holds its own index, so a lost or reordered
  // entry changes the written bytes.
  for (uint8_t i = 0; i < 9; ++i) manager.Pictures()[candle].push_back(Record(u"candle.tga", {i}));
  manager.Pictures()[FileKey{u"brindle.dll", 17}].push_back(Record({}, {7, 7}, 17, u"brindle.dll"));
  // One time per picture under the same key: nine of each, which the version test counts
  // separately.
  manager.FrameTimes()[candle] = std::vector<float>(9, 0.1f);
  manager.OtherFiles()[FileKey{u"brindle.dll", 63}].push_back(Record({}, {}, 63, u"brindle.dll"));
  GuidKey key;
  key.guid.data1 = 0xDEADBEEF;
  key.name = u"pattern";
  manager.GuidFiles()[key] = Record(u"pattern.jpg", {1, 2, 3});
}

// The manager's body (without its header) as `version` stores it, followed by
// bytes no section may consume.
std::vector<uint8_t> Body(uint32_t version) {
  DS_DocResManager manager;
  Fill(manager);
  ArchiveWriter writer;
  FieldWriter f(writer, version);
  // Calling Fields directly leaves out the header that Write puts in front, so the bytes start
  // where Read expects them and the version can be chosen freely.
  manager.Fields(f);
  auto bytes = writer.TakeBytes();
  // A read that runs past its last section eats into these bytes and leaves fewer than 3.
  bytes.insert(bytes.end(), {0xEE, 0xEE, 0xEE});
  return bytes;
}

// Reads the body into `manager` and answers how many bytes were left unread.
uint64_t ReadBody(const std::vector<uint8_t>& bytes, uint32_t version, DS_DocResManager& manager) {
  ResourceBuffer buffer;
  buffer.Attach(bytes);
  // The reader works through a pointer to the buffer, so the buffer is declared first and outlives
  // it.
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  manager.Read(reader, version);
  return reader.BytesLeft();
}

TEST(ResourceManager, EachVersionReadsItsSectionsAndNothingAfter) {
  struct Case {
    uint32_t version;
    bool hasOtherFiles;
    bool hasGuidFiles;
  };
  // Fill supplies all four sections each time, so an empty map after reading comes from the
  // version alone: version 1 has pictures and frame times, 2 adds other files, 3 adds GUID files.
  for (const Case c : {Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
    SCOPED_TRACE(c.version);
    DS_DocResManager manager;
    EXPECT_EQ(ReadBody(Body(c.version), c.version, manager), 3u);  // the trailing bytes are never touched
    ASSERT_EQ(manager.Pictures().size(), 2u);
    EXPECT_EQ(manager.Pictures().at(FileKey{u"candle.tga", 1284486619}).size(), 9u);
    EXPECT_EQ(manager.FrameTimes().at(FileKey{u"candle.tga", 1284486619}).size(), 9u);
    EXPECT_EQ(manager.OtherFiles().size(), c.hasOtherFiles ? 1u : 0u);
    EXPECT_EQ(manager.GuidFiles().size(), c.hasGuidFiles ? 1u : 0u);
  }
}

TEST(ResourceManager, WritesWhatItReadsByteForByte) {
  DS_DocResManager manager;
  Fill(manager);
  ArchiveWriter first;
  manager.Write(first);

  ResourceBuffer buffer;
  buffer.Attach(first.Bytes());
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  // The header has to be consumed first, because Read starts at the body and takes the version as
  // an argument.
  const ObjectHeader header = ReadHeader(reader);
  EXPECT_EQ(header.className, u"DS_DocResManager");
  EXPECT_EQ(header.version, 3u);
  DS_DocResManager copy;
  copy.Read(reader, header.version);
  EXPECT_EQ(reader.BytesLeft(), 0u);

  ArchiveWriter second;
  copy.Write(second);
  EXPECT_EQ(second.Bytes(), first.Bytes());
  // Equal bytes alone would also result if the id were never written, so one id is checked
  // directly.
  EXPECT_EQ(copy.Pictures().at(FileKey{u"brindle.dll", 17}).front().resourceId, 17);
}

TEST(ResourceManager, MalformedGuidIsDamage) {
  ArchiveWriter writer;
  for (int section = 0; section < 3; ++section) writer.WriteSize(0);  // A, B, C empty
  // Announces one GUID entry, so the reader goes on to parse the bad key. Version 3 is needed
  // below, since earlier versions stop before this fourth section.
  writer.WriteSize(1);
  writer.WriteString(u"{not-a-guid}");
  ResourceBuffer buffer;
  buffer.Attach(writer.Bytes());
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  DS_DocResManager manager;
  EXPECT_THROW(manager.Read(reader, 3), DocumentFormatError);
}

}  // namespace
}  // namespace gd

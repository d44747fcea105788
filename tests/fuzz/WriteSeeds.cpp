// Writes the fuzzers' binary seeds, small valid inputs of our own, into a
// folder per fuzzer: pictures of every format, a resource library, raw mesh
// input, and the files the composer seeds name.
//
//   glimmerdeck-fuzz-seeds DIR

#include <turbojpeg.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "platform/renderer/ImageCodec.h"
#include "tools/SampleDocument.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

bool Save(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void Put(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A 4 × 4 picture of a small gradient, 4 bytes a pixel (blue, green, red, alpha).
Bytes Pixels() {
  Bytes bgra(4 * 4 * 4);
  for (size_t i = 0; i < 16; ++i) {
    bgra[4 * i] = static_cast<uint8_t>(16 * i), bgra[4 * i + 1] = 128,
             bgra[4 * i + 2] = static_cast<uint8_t>(255 - 16 * i);
    bgra[4 * i + 3] = 255;
  }
  return bgra;
}

Bytes Jpeg() {
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const Bytes bgra = Pixels();
  Bytes jpeg;
  if (tjCompress2(tj, bgra.data(), 4, 16, 4, TJPF_BGRA, &out, &size, TJSAMP_420, 80, 0) == 0) {
    jpeg.assign(out, out + size);
  }
  tjFree(out);
  tjDestroy(tj);
  return jpeg;
}

// A 4 × 4 run-length TGA, 24 bits: two runs and a raw packet.
Bytes Tga() {
  Bytes tga(18, 0);
  tga[2] = 10;
  Put(tga, 12, 4, 2);
  Put(tga, 14, 4, 2);
  tga[16] = 24;
  for (uint8_t run : {0x87, 0x83}) tga.insert(tga.end(), {run, 10, 200, 30});
  tga.insert(tga.end(), {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  return tga;
}

// A DDS of 4 × 4 in 32-bit BGRA.
Bytes Dds() {
  Bytes dds(128, 0);
  std::memcpy(dds.data(), "DDS ", 4);
  Put(dds, 4, 124, 4);
  Put(dds, 8, 0x100F, 4);
  Put(dds, 12, 4, 4);
  Put(dds, 16, 4, 4);
  Put(dds, 76, 32, 4);
  Put(dds, 80, 0x41, 4);  // RGB with alpha
  Put(dds, 88, 32, 4);
  Put(dds, 92, 0x00FF0000, 4);
  Put(dds, 96, 0x0000FF00, 4);
  Put(dds, 100, 0x000000FF, 4);
  Put(dds, 104, 0xFF000000, 4);
  Put(dds, 108, 0x1000, 4);
  const Bytes pixels = Pixels();
  dds.insert(dds.end(), pixels.begin(), pixels.end());
  return dds;
}

// A 32-bit PE image with one section holding a resource table: type "DDS",
// id 5, one language, and a 4-byte resource; and raw data id 63.
Bytes Library() {
  constexpr size_t kSection = 0x200, kRva = 0x1000;
  Bytes b(kSection + 0x200, 0);
  b[0] = 'M', b[1] = 'Z';
  Put(b, 0x3C, 0x40, 4);
  std::memcpy(&b[0x40], "PE\0\0", 4);
  Put(b, 0x44, 0x14C, 2);
  Put(b, 0x46, 1, 2);    // one section
  Put(b, 0x54, 224, 2);  // optional header size
  const size_t optional = 0x58;
  Put(b, optional, 0x10B, 2);
  Put(b, optional + 92, 16, 4);         // directory count
  Put(b, optional + 96 + 16, kRva, 4);  // resource table
  Put(b, optional + 96 + 20, 0x100, 4);
  const size_t header = optional + 224;
  std::memcpy(&b[header], ".rsrc", 5);
  Put(b, header + 8, 0x100, 4);
  Put(b, header + 12, kRva, 4);
  Put(b, header + 16, 0x200, 4);
  Put(b, header + 20, kSection, 4);
  // Root: one named type and one numeric type; each leads to one id, one language.
  const size_t r = kSection;
  Put(b, r + 12, 1, 2);                   // one named entry
  Put(b, r + 14, 1, 2);                   // one numeric entry
  Put(b, r + 16, 0x80000000u | 0xC0, 4);  // name "DDS" at 0xC0
  Put(b, r + 20, 0x80000000u | 0x20, 4);
  Put(b, r + 24, 10, 4);  // raw data
  Put(b, r + 28, 0x80000000u | 0x50, 4);
  struct Leaf {
    size_t idDirectory, languageDirectory, dataEntry, data;
    uint32_t id;
  } leaves[] = {{0x20, 0x38, 0x80, 0xD0, 5}, {0x50, 0x68, 0x90, 0xE0, 63}};
  for (const Leaf& l : leaves) {
    Put(b, r + l.idDirectory + 14, 1, 2);
    Put(b, r + l.idDirectory + 16, l.id, 4);
    Put(b, r + l.idDirectory + 20, 0x80000000u | static_cast<uint32_t>(l.languageDirectory), 4);
    Put(b, r + l.languageDirectory + 14, 1, 2);
    Put(b, r + l.languageDirectory + 16, 0x409, 4);
    Put(b, r + l.languageDirectory + 20, static_cast<uint32_t>(l.dataEntry), 4);
    Put(b, r + l.dataEntry, static_cast<uint32_t>(kRva + l.data), 4);
    Put(b, r + l.dataEntry + 4, 4, 4);
    Put(b, r + l.data, 0x04030201u * l.id, 4);
  }
  Put(b, r + 0xC0, 3, 2);
  for (size_t i = 0; i < 3; ++i) Put(b, r + 0xC2 + 2 * i, static_cast<uint32_t>("DDS"[i]), 2);
  return b;
}

// Raw mesh-operation input: flags, epsilon, then a small quad's worth of bytes.
Bytes MeshInput() {
  Bytes b;
  for (int i = 0; i < 160; ++i) b.push_back(static_cast<uint8_t>(i * 37 + 11));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: glimmerdeck-fuzz-seeds DIR\n";
    return 2;
  }
  const fs::path dir = argv[1];
  const Bytes bgra = Pixels();
  const fs::path png = dir / "picture" / "gradient.png";
  fs::create_directories(png.parent_path());
  bool ok = gd::WritePng(png, 4, 4, bgra.data(), 16);
  ok &= Save(dir / "picture" / "gradient.bmp", gd::MakeBmp(4, 4, 0x336699));
  ok &= Save(dir / "picture" / "gradient.jpg", Jpeg());
  ok &= Save(dir / "picture" / "runs.tga", Tga());
  ok &= Save(dir / "picture" / "gradient.dds", Dds());
  ok &= Save(dir / "pe" / "library.dll", Library());
  ok &= Save(dir / "mesh" / "bytes.bin", MeshInput());
  ok &= Save(dir / "composer-files" / "drop.bmp", gd::MakeBmp(2, 4, 0xFFFFFF));
  if (!ok) {
    std::cerr << "glimmerdeck-fuzz-seeds: cannot write the seeds under " << dir << '\n';
    return 1;
  }
  return 0;
}

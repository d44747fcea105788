// Loading .x meshes: the same small mesh written as text, as binary tokens
// (32- and 64-bit floats) and MSZIP-compressed, frames, materials, normals,
// and damaged data. Every fixture is written here, by hand or by the small
// token writer and compressor below.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/renderer/XFileLoader.h"

namespace gd {
namespace {

using Bytes = std::vector<uint8_t>;
// Marks a triangle edge with no neighbour; the short name keeps the adjacency tables below
// readable.
constexpr uint32_t N = kNoNeighbour;

// Copies the characters without a terminating zero, so the loader gets exactly the bytes of the
// text and has to stop at the given length.
Bytes ToBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Both out-parameters may stay null. The corruption sweep at the end of the file calls it that
// way.
std::optional<MeshData> Load(const Bytes& bytes, std::string* error = nullptr,
                             std::vector<XMaterial>* materials = nullptr) {
  return LoadXMesh(bytes, error, materials);
}

// Low byte first. Bits above the sixteenth are dropped, so a caller must keep its value below
// 65536.
void PutU16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so the value 20 becomes the bytes 14 00 00 00 in hexadecimal.
void PutU32(Bytes& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Binary .x tokens: a WORD code, then the token's own data.
class BinaryWriter {
 public:
  // Both headers are exactly 16 bytes long. Compress() and the tests that patch binary data at
  // fixed offsets depend on that length.
  explicit BinaryWriter(bool doubles) : doubles_(doubles) {
    const std::string_view header = doubles ? "xof 0303bin 0064" : "xof 0303bin 0032";
    out_.assign(header.begin(), header.end());
  }
  // Token 1 holds a 32-bit length and the characters, with no terminator after them.
  BinaryWriter& Name(std::string_view name) {
    PutU16(out_, 1);
    PutU32(out_, static_cast<uint32_t>(name.size()));
    out_.insert(out_.end(), name.begin(), name.end());
    return *this;
  }
  // The terminator belongs to the string token and takes 32 bits here, unlike the free-standing
  // 16-bit Token(20) that ends the field in the template declaration.
  BinaryWriter& String(std::string_view text) {
    PutU16(out_, 2);
    PutU32(out_, static_cast<uint32_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
    PutU32(out_, 20);  // terminated by ';'
    return *this;
  }
  // One token carries a whole list: its 32-bit count, then the values. Neighbouring numbers of the
  // mesh can therefore share a token even when they mean different things, as the face list in
  // PlateBinary() does.
  BinaryWriter& Ints(const std::vector<uint32_t>& values) {
    PutU16(out_, 6);
    PutU32(out_, static_cast<uint32_t>(values.size()));
    for (uint32_t v : values) PutU32(out_, v);
    return *this;
  }
  // The count is the number of values, not of bytes. The width of each value follows the header
  // chosen in the constructor, so the two cannot disagree within one file.
  BinaryWriter& Floats(const std::vector<double>& values) {
    PutU16(out_, 7);
    PutU32(out_, static_cast<uint32_t>(values.size()));
    for (double v : values) {
      uint8_t raw[8];
      if (doubles_) {
        std::memcpy(raw, &v, 8);
        out_.insert(out_.end(), raw, raw + 8);
      } else {
        // The plate's numbers, such as 0.125 and 0.75, are exact in 32 bits, so narrowing loses
        // nothing and both widths can be held to the same expected mesh.
        const float f = static_cast<float>(v);
        std::memcpy(raw, &f, 4);
        out_.insert(out_.end(), raw, raw + 4);
      }
    }
    return *this;
  }
  BinaryWriter& Token(uint16_t code) {
    PutU16(out_, code);
    return *this;
  }
  // Token 5 has no length field, because a GUID is always 16 bytes long.
  BinaryWriter& Guid() {
    PutU16(out_, 5);
    out_.insert(out_.end(), 16, 0xAB);
    return *this;
  }
  // Nothing checks that Open() and Close() balance; the caller has to count its own nesting.
  BinaryWriter& Open() { return Token(10); }
  BinaryWriter& Close() { return Token(11); }
  // The reference is good only while the writer lives. PlateBinary() returns by value and so
  // copies the bytes out before its writer goes away.
  const Bytes& bytes() const { return out_; }

 private:
  bool doubles_;
  Bytes out_;
};

// MSZIP: the plain file's body cut into blocks of `blockSize` bytes, each
// deflated on its own but allowed to refer back to the bytes before it.
Bytes Compress(const Bytes& plain, const char* format, size_t blockSize) {
  // The 16-byte header stays uncompressed; just its four-character format field at offset 8 is
  // replaced, for example "txt " by "tzip".
  Bytes out(plain.begin(), plain.begin() + 16);
  std::memcpy(&out[8], format, 4);
  // The stored total is the size of the whole plain file, with the 16 header bytes counted in.
  PutU32(out, static_cast<uint32_t>(plain.size()));
  for (size_t pos = 16; pos < plain.size(); pos += blockSize) {
    // The last block takes whatever is left and may be shorter than blockSize.
    const size_t n = std::min(blockSize, plain.size() - pos);
    z_stream zs{};
    // Negative window bits make zlib write raw deflate data without its own header and checksum,
    // which is what an MSZIP block holds. A fresh stream for each block lets each end with its own
    // final marker.
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The window reaches back over body bytes only, at most 32768 of them. With 40-byte blocks the
    // first block starts at 16 and has no window, the second starts at 56 and has 40 bytes.
    const size_t window = std::min<size_t>(pos - 16, 32768);
    if (window > 0) {
      // The dictionary must be set after deflateInit2 and before the first deflate call. It lets
      // this block refer to earlier plain text although its stream is new.
      EXPECT_EQ(deflateSetDictionary(&zs, &plain[pos - window], static_cast<uInt>(window)), Z_OK);
    }
    // deflateBound gives the worst case for this stream, so the single Z_FINISH call below has
    // room to finish and must return Z_STREAM_END.
    Bytes packed(deflateBound(&zs, static_cast<uLong>(n)) + 16);
    zs.next_in = const_cast<Bytef*>(&plain[pos]);
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = packed.data();
    zs.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Cut to the bytes really produced, because the block's stored size is taken from
    // packed.size().
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    // Both block sizes are 16-bit fields, so blockSize must stay below 65536; the tests use at
    // most 32768.
    PutU16(out, static_cast<uint32_t>(n));
    // The compressed size includes the two signature bytes. The first block thus has its sizes at
    // offsets 20 and 22, "CK" at 24 and deflate data from 26, which the damage tests rely on.
    PutU16(out, static_cast<uint32_t>(packed.size() + 2));
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

// ---------------------------------------------------------------------------
// The plate: a four-cornered face (0 1 2 3) and a triangle (1 4 2), with
// normals, texture coordinates and one textured material.

constexpr std::string_view kPlateText = R"(xof 0303txt 0032
// Template declarations are read past.
template Vector {
  <00000000-0000-0000-0000-000000000001>
  FLOAT x;
  FLOAT y;
  FLOAT z;
}
Header { 1; 0; 1; }
# Another comment form.
Mesh Plate {
  5;
  0.0; 0.0; 1.0;,
  1.0; 0.0; 2.0;,
  1.0; 1.0; 3.0;,
  0.0; 1.0; 4.0;,
  2.0; 0.5; 5.0;;
  2;
  4; 0, 1, 2, 3;,
  3; 1, 4, 2;;
  MeshNormals {
    5;
    0.0; 0.0; -1.0;,
    0.0; 1.0; 0.0;,
    1.0; 0.0; 0.0;,
    0.0; -1.0; 0.0;,
    -1.0; 0.0; 0.0;;
    2;
    4; 0, 1, 2, 3;,
    3; 1, 4, 2;;
  }
  MeshTextureCoords {
    5;
    0.0; 0.25;,
    1.0; 0.25;,
    1.0; 0.75;,
    0.0; 0.75;,
    0.5; 0.125;;
  }
  MeshMaterialList {
    1;
    2;
    0,
    0;;
    Material {
      0.5; 0.25; 0.125; 1.0;;
      4.0;
      1.0; 1.0; 1.0;;
      0.0; 0.0; 0.0;;
      TextureFilename { "plate.bmp"; }
    }
  }
}
)";

// Must describe the same mesh as kPlateText, number for number, since ExpectPlate() checks both. A
// change to one fixture has to be made in the other too.
Bytes PlateBinary(bool doubles) {
  BinaryWriter w(doubles);
  // Two faces, each led by its corner count: 4 with 0 1 2 3, then 3 with 1 4 2. The normals reuse
  // the list, so each corner takes the normal with its own vertex's number and no vertex needs a
  // copy.
  const std::vector<uint32_t> faces = {2, 4, 0, 1, 2, 3, 3, 1, 4, 2};
  // template Vector { <guid> FLOAT x; }
  w.Token(31).Name("Vector").Open().Guid().Token(42).Name("x").Token(20).Close();
  w.Name("Mesh").Name("Plate").Open();
  w.Ints({5}).Floats({0, 0, 1, 1, 0, 2, 1, 1, 3, 0, 1, 4, 2, 0.5, 5}).Ints(faces);
  w.Name("MeshNormals").Open();
  w.Ints({5}).Floats({0, 0, -1, 0, 1, 0, 1, 0, 0, 0, -1, 0, -1, 0, 0}).Ints(faces).Close();
  w.Name("MeshTextureCoords")
      .Open()
      .Ints({5})
      .Floats({0, 0.25, 1, 0.25, 1, 0.75, 0, 0.75, 0.5, 0.125})
      .Close();
  // One material, two faces, and material 0 for each of them.
  w.Name("MeshMaterialList").Open().Ints({1, 2, 0, 0});
  // Eleven floats in a single token: four for diffuse, one for power, three for specular and three
  // for emissive.
  w.Name("Material").Open().Floats({0.5, 0.25, 0.125, 1, 4, 1, 1, 1, 0, 0, 0});
  w.Name("TextureFilename").Open().String("plate.bmp").Close();
  // Closes Material, MeshMaterialList and Mesh, in that order.
  w.Close().Close().Close();
  return w.bytes();
}

MeshVertex Vertex(std::array<float, 3> p, std::array<float, 3> n, std::array<float, 2> uv) {
  return MeshVertex{{p[0], p[1], p[2]}, {n[0], n[1], n[2]}, {uv[0], uv[1]}};
}

// The size check comes first because the loop indexes both lists. A failed ASSERT leaves only this
// helper, so the calling test goes on with its remaining checks.
void ExpectSameVertices(const std::vector<MeshVertex>& actual,
                        const std::vector<MeshVertex>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(actual[i].position[k], expected[i].position[k]) << "vertex " << i;
      EXPECT_FLOAT_EQ(actual[i].normal[k], expected[i].normal[k]) << "vertex " << i;
    }
    for (int k = 0; k < 2; ++k)
      EXPECT_FLOAT_EQ(actual[i].uv[k], expected[i].uv[k]) << "vertex " << i;
  }
}

void ExpectPlate(const MeshData& mesh, const std::vector<XMaterial>& materials) {
  // Stored values come through unchanged: no handedness or v flip.
  ExpectSameVertices(
      mesh.vertices,
      {Vertex({0, 0, 1}, {0, 0, -1}, {0, 0.25f}), Vertex({1, 0, 2}, {0, 1, 0}, {1, 0.25f}),
       Vertex({1, 1, 3}, {1, 0, 0}, {1, 0.75f}), Vertex({0, 1, 4}, {0, -1, 0}, {0, 0.75f}),
       Vertex({2, 0.5f, 5}, {-1, 0, 0}, {0.5f, 0.125f})});
  // The four-cornered face becomes a fan from its first corner; the file's
  // winding is kept.
  EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 1, 4, 2}));
  // One attribute per triangle, not per face: the four-cornered face supplies the first two
  // entries.
  EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{0, 0, 0}));
  // Three entries per triangle, for the edges from corner 0 to 1, 1 to 2 and 2 to 0. Triangle 0 (0
  // 1 2) has nothing across 0-1, triangle 2 across 1-2 and triangle 1 across 2-0, hence N, 2, 1.
  EXPECT_EQ(mesh.adjacency, (std::vector<uint32_t>{N, 2, 1, 0, N, N, N, N, 0}));
  ASSERT_EQ(materials.size(), 1u);
  const D3DMATERIAL9& m = materials[0].material;
  EXPECT_EQ(materials[0].textureFile, "plate.bmp");
  EXPECT_FLOAT_EQ(m.Diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(m.Diffuse.g, 0.25f);
  EXPECT_FLOAT_EQ(m.Diffuse.b, 0.125f);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(m.Power, 4.0f);
  EXPECT_FLOAT_EQ(m.Specular.g, 1.0f);
  // The file's material has no ambient entry, so zero is expected rather than a copy of the
  // diffuse colour.
  EXPECT_FLOAT_EQ(m.Ambient.r, 0.0f);
}

TEST(XFileLoaderTest, EveryEncodingOfThePlateLoadsTheSame) {
  const Bytes text = ToBytes(kPlateText);
  const Bytes binary = PlateBinary(false);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The 40- and 64-byte blocks cut the file at arbitrary places, inside words and tokens, and give
  // later blocks a dictionary. The single-block cases keep a failure there apart from a failure of
  // plain decompression.
  const std::vector<Case> cases = {
      {"text", text},
      {"binary, 32-bit floats", binary},
      {"binary, 64-bit floats", PlateBinary(true)},
      {"compressed text, one block", Compress(text, "tzip", 32768)},
      {"compressed text, 40-byte blocks", Compress(text, "tzip", 40)},
      {"compressed binary, one block", Compress(binary, "bzip", 32768)},
      {"compressed binary, 64-byte blocks", Compress(binary, "bzip", 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::vector<XMaterial> materials;
    const std::optional<MeshData> mesh = Load(c.bytes, &error, &materials);
    // A failure here ends the whole test, so the encodings after the failing one are not tried.
    ASSERT_TRUE(mesh) << error;
    EXPECT_TRUE(error.empty());
    ExpectPlate(*mesh, materials);
  }
}

// Vectors are rows, with the translation in the matrix's last row. Vertex (1, 0, 0) becomes (0, 1,
// 5) through Inner and (10, 21, 35) through Outer. Applying Outer first would give a different
// point, because Inner's turn would then also move Outer's offset.
TEST(XFileLoaderTest, FramesMoveTheirMeshesInnermostFirst) {
  // Inner turns x towards y and lifts by 5 in z; Outer then moves by
  // (10, 20, 30). Outer's matrix comes after its child on purpose. The
  // top-level mesh has no frame and no normals or texture coordinates.
  const Bytes bytes = ToBytes(R"(xof 0303txt 0032
Frame Outer {
  Frame Inner {
    FrameTransformMatrix {
      0.0, 1.0, 0.0, 0.0,
      -1.0, 0.0, 0.0, 0.0,
      0.0, 0.0, 1.0, 0.0,
      0.0, 0.0, 5.0, 1.0;;
    }
    Mesh {
      3;
      1.0; 0.0; 0.0;,
      0.0; 1.0; 0.0;,
      0.0; 0.0; 1.0;;
      1;
      3; 0, 1, 2;;
      MeshNormals { 1; 2.0; 0.0; 0.0;; 1; 3; 0, 0, 0;; }
    }
  }
  FrameTransformMatrix {
    1.0, 0.0, 0.0, 0.0,
    0.0, 1.0, 0.0, 0.0,
    0.0, 0.0, 1.0, 0.0,
    10.0, 20.0, 30.0, 1.0;;
  }
}
Mesh Loose {
  3;
  0.0; 0.0; 0.0;,
  1.0; 0.0; 0.0;,
  0.0; 1.0; 0.0;;
  1;
  3; 0, 1, 2;;
}
)");
  std::string error;
  const std::optional<MeshData> mesh = Load(bytes, &error);
  ASSERT_TRUE(mesh) << error;
  // The normal turns with the frame and keeps its stored length of 2.
  ExpectSameVertices(
      mesh->vertices,
      {Vertex({10, 21, 35}, {0, 2, 0}, {0, 0}), Vertex({9, 20, 35}, {0, 2, 0}, {0, 0}),
       Vertex({10, 20, 36}, {0, 2, 0}, {0, 0}), Vertex({0, 0, 0}, {0, 0, 0}, {0, 0}),
       Vertex({1, 0, 0}, {0, 0, 0}, {0, 0}), Vertex({0, 1, 0}, {0, 0, 0}, {0, 0})});
  // The second mesh's indices are raised by 3, the number of vertices the first mesh put into the
  // shared list.
  EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  // One default material for each mesh without a material list.
  EXPECT_EQ(mesh->attributes, (std::vector<uint32_t>{0, 1}));
}

// The first list entry refers by name to a material declared outside the mesh, the second is
// written in place. Both are numbered by their position in the list, so Red is 0 and the blue one
// is 1.
TEST(XFileLoaderTest, MaterialsGiveAttributesInFileOrder) {
  const Bytes bytes = ToBytes(R"(xof 0303txt 0032
Material Red {
  1.0; 0.0; 0.0; 1.0;;
  8.0;
  0.5; 0.5; 0.5;;
  0.0; 0.0; 0.0;;
}
Mesh Square {
  4;
  0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.0;;
  4;
  3; 0, 1, 2;, 3; 0, 2, 3;, 3; 0, 1, 3;, 3; 1, 2, 3;;
  MeshMaterialList {
    2;
    3;
    1, 0, 1;;
    { Red }
    Material {
      0.0; 0.0; 1.0; 0.5;;
      2.0;
      0.0; 0.0; 0.0;;
      0.1; 0.2; 0.3;;
      TextureFilename { "blue tiles.png"; }
    }
  }
}
Mesh {
  3;
  0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;;
  1;
  3; 0, 1, 2;;
}
)");
  std::string error;
  std::vector<XMaterial> materials;
  const std::optional<MeshData> mesh = Load(bytes, &error, &materials);
  ASSERT_TRUE(mesh) << error;
  // Faces keep the file's order; the list's last entry covers the fourth
  // face; the second mesh's default material follows the first mesh's two.
  EXPECT_EQ(mesh->attributes, (std::vector<uint32_t>{1, 0, 1, 1, 2}));
  // Checked with ASSERT because the lines below index up to materials[2].
  ASSERT_EQ(materials.size(), 3u);
  EXPECT_FLOAT_EQ(materials[0].material.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(materials[0].material.Power, 8.0f);
  EXPECT_FLOAT_EQ(materials[0].material.Specular.b, 0.5f);
  EXPECT_EQ(materials[0].textureFile, "");
  EXPECT_FLOAT_EQ(materials[1].material.Diffuse.b, 1.0f);
  EXPECT_FLOAT_EQ(materials[1].material.Diffuse.a, 0.5f);
  EXPECT_FLOAT_EQ(materials[1].material.Emissive.g, 0.2f);
  EXPECT_EQ(materials[1].textureFile, "blue tiles.png");
  // The default material is not black: its green must be 1, although no file entry supplies it.
  EXPECT_FLOAT_EQ(materials[2].material.Diffuse.g, 1.0f);
}

TEST(XFileLoaderTest, VertexWithTwoNormalsIsCopiedAfterTheMeshVertices) {
  // Faces (0 1 2) and (0 2 3) give the shared corners 0 and 2 different
  // normals.
  const Bytes bytes = ToBytes(R"(xof 0303txt 0032
Mesh {
  4;
  0.0; 0.0; 0.0;, 0.0; 1.0; 0.0;, 1.0; 1.0; 0.0;, 1.0; 0.0; 0.0;;
  2;
  3; 0, 1, 2;, 3; 0, 2, 3;;
  MeshNormals {
    2;
    0.0; 0.0; -1.0;, 0.0; 1.0; 0.0;;
    2;
    3; 0, 0, 0;, 3; 1, 1, 1;;
  }
}
)");
  std::string error;
  const std::optional<MeshData> mesh = Load(bytes, &error);
  ASSERT_TRUE(mesh) << error;
  ExpectSameVertices(mesh->vertices,
                     {Vertex({0, 0, 0}, {0, 0, -1}, {0, 0}), Vertex({0, 1, 0}, {0, 0, -1}, {0, 0}),
                      Vertex({1, 1, 0}, {0, 0, -1}, {0, 0}), Vertex({1, 0, 0}, {0, 1, 0}, {0, 0}),
                      Vertex({0, 0, 0}, {0, 1, 0}, {0, 0}), Vertex({1, 1, 0}, {0, 1, 0}, {0, 0})});
  // The first face claims vertices 0, 1 and 2 with normal 0. The second needs 0 and 2 with normal
  // 1, so they are copied to 4 and 5; vertex 3 is used with one normal only and keeps its place.
  EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2, 4, 5, 3}));
  // The copies still share the diagonal by position.
  EXPECT_EQ(mesh->adjacency, (std::vector<uint32_t>{N, N, 1, 0, N, N}));
}

// The mesh after the skipped objects has to load, which shows that skipping ends at the matching
// brace. An unknown object inside the mesh itself is covered as well.
TEST(XFileLoaderTest, UnknownObjectsAreSkippedAtAnyDepth) {
  // Deep enough that walking it recursively would exhaust the stack.
  std::string text = "xof 0303txt 0032\nAnimationSet {";
  for (int i = 0; i < 200000; ++i) text += "Animation {";
  for (int i = 0; i < 200000; ++i) text += "}";
  text +=
      "}\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3; 0, 1, 2;; VertexDuplicationIndices { 3; 3; 0, 1, "
      "2;; } }\n";
  std::string error;
  const std::optional<MeshData> mesh = Load(ToBytes(text), &error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2}));
}

// Changes the first match only, so the leading spaces in a pattern matter: "3; 1, 4, 2;;" hits the
// mesh's faces, while the same text after four spaces hits the normals' faces. A pattern that no
// longer occurs fails the test instead of quietly leaving the data whole.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  std::string s(text);
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(XFileLoaderTest, DamagedDataIsRefusedWithAReason) {
  const Bytes binary = PlateBinary(false);
  Bytes hugeList = binary;  // the vertex count list claims 2^30 entries
  {
    // An integer list (code 6) with one entry, the value 5: the vertex count of the mesh.
    const Bytes pattern = {6, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    auto at = std::search(hugeList.begin(), hugeList.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, hugeList.end());
    // Byte 5 is the highest byte of the list's 32-bit count, which goes from 1 to 0x40000001 while
    // the data stays as short as before.
    at[5] = 0x40;
  }
  Bytes unknownToken = binary;
  // Placed right after the 16-byte header, so it is the first token the loader meets.
  unknownToken.insert(unknownToken.begin() + 16, {99, 0});
  Bytes badSignature = Compress(binary, "bzip", 32768);
  badSignature[24] = 'X';
  Bytes badDeflate = Compress(binary, "bzip", 32768);
  // Starts behind the signature, leaving the sizes and "CK" intact, so that the refusal has to
  // come from the deflate data.
  for (size_t i = 26; i < badDeflate.size(); ++i) badDeflate[i] ^= 0x5A;

  // The braces balance and the mesh is sound, so the depth of the frames is the one reason to
  // refuse. Skipped unknown objects have no such limit, as the test above shows.
  std::string nested = "xof 0303txt 0032\n";
  for (int i = 0; i < 100; ++i) nested += "Frame {";
  nested += "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3; 0, 1, 2;; }";
  for (int i = 0; i < 100; ++i) nested += "}";

  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;  // expected within the message
  };
  // Each entry should break one thing, so that its reason is the first met. The binary cuts depend
  // on PlateBinary()'s layout: 60 bytes end halfway through the two-byte token after the name "x",
  // and 120 bytes end inside the vertex floats, which run from 102 to 162.
  const std::vector<Case> cases = {
      {"empty", {}, "too short"},
      {"not a .x file", ToBytes("just some words, not a mesh at all"), "xof"},
      {"unknown format", ToBytes("xof 0303zip 0032 Mesh {}"), "format"},
      {"unknown float size", ToBytes("xof 0303txt 0016 Mesh {}"), "float size"},
      {"header alone", ToBytes("xof 0303txt 0032"), "no mesh"},
      {"cut inside the mesh", ToBytes(kPlateText.substr(0, kPlateText.find("MeshNormals"))),
       "ends"},
      {"face index past the vertices",
       ToBytes(Replace(kPlateText, "3; 1, 4, 2;;", "3; 1, 40, 2;;")), "vertex 40"},
      {"normal index past the normals",
       ToBytes(Replace(kPlateText, "    3; 1, 4, 2;;", "    3; 1, 7, 2;;")), "normal 7"},
      {"normal faces do not match",
       ToBytes(Replace(kPlateText, "    2;\n    4; 0, 1, 2, 3;,\n    3; 1, 4, 2;;",
                       "    1;\n    4; 0, 1, 2, 3;;")),
       "normal faces"},
      {"too few texture coordinates",
       ToBytes(Replace(kPlateText, "    5;\n    0.0; 0.25;,", "    4;\n")), "texture coordinates"},
      {"material past the list", ToBytes(Replace(kPlateText, "    0,\n    0;;", "    0,\n    3;;")),
       "material 3"},
      {"not a number", ToBytes(Replace(kPlateText, "2.0; 0.5; 5.0;;", "2.0; 0.5; five;;")),
       "expected"},
      {"vertex count beyond the data", ToBytes("xof 0303txt 0032 Mesh { 4000000000; 0;0;0;; }"),
       "can hold"},
      {"unmatched brace", ToBytes("xof 0303txt 0032 }"), "unmatched"},
      {"frames nested too deep", ToBytes(nested), "nested"},
      {"binary list longer than the data", hugeList, "list"},
      {"unknown binary token", unknownToken, "unknown binary token"},
      {"binary cut inside the vertex list", Bytes(binary.begin(), binary.begin() + 120),
       "can hold"},
      {"binary cut inside a token", Bytes(binary.begin(), binary.begin() + 60), "truncated"},
      {"compressed block without its signature", badSignature, "CK"},
      {"compressed block damaged", badDeflate, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Load(c.bytes, &error));
    // Looks for a fragment, so messages may be reworded around it.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(XFileLoaderTest, OneFaceOfMillionsOfCornersIsRefusedBeforeItIsRead) {
  // Three vertices and a single face whose fan would make one triangle more
  // than the file may hold, as text and compressed into a small file.
  const size_t corners = kMaxXFileTriangles + 3;
  // A fan of c corners makes c - 2 triangles, so kMaxXFileTriangles + 3 corners give exactly one
  // too many.
  std::string text =
      "xof 0303txt 0032\nMesh {\n3;\n0.0;0.0;0.0;,\n1.0;0.0;0.0;,\n0.0;1.0;0.0;;\n1;\n" +
      std::to_string(corners) + ";";
  text.reserve(text.size() + 2 * corners + 8);
  // The corners are really present and all name vertex 0, so neither the check for data that is
  // too short nor the one for bad indices can be what refuses the file.
  for (size_t i = 0; i < corners; ++i) text += i + 1 < corners ? "0," : "0;;\n}\n";
  const Bytes plain = ToBytes(text);
  const Bytes packed = Compress(plain, "tzip", 32768);
  // Shows that a small file can unpack to a huge face, so a limit on the file's size alone would
  // not catch it.
  EXPECT_LT(packed.size(), plain.size() / 50);
  for (const Bytes* file : {&plain, &packed}) {
    std::string error;
    EXPECT_FALSE(Load(*file, &error));
    EXPECT_NE(error.find("more than " + std::to_string(kMaxXFileTriangles) + " triangles"),
              std::string::npos)
        << error;
  }
}

TEST(XFileLoaderTest, AnyPrefixOrCorruptionOfThePlateIsHandled) {
  // Each cut either fails or (when only trailing white space went) gives the
  // whole plate; each corrupted byte gives a failure or some mesh. Under the
  // sanitizers this also proves no out-of-bounds access.
  const Bytes text = ToBytes(kPlateText);
  const Bytes binary = PlateBinary(false);
  for (const Bytes* full : {&text, &binary}) {
    for (size_t n = 0; n < full->size(); ++n) {
      std::string error;
      std::vector<XMaterial> materials;
      const std::optional<MeshData> mesh =
          Load(Bytes(full->begin(), full->begin() + n), &error, &materials);
      // A cut file must not yield part of a mesh: if loading succeeds, the full plate and its
      // material have to be there.
      if (mesh) {
        ExpectPlate(*mesh, materials);
      } else {
        EXPECT_FALSE(error.empty()) << "prefix " << n;
      }
    }
  }
  for (const Bytes& full : {binary, Compress(binary, "bzip", 64), Compress(text, "tzip", 64)}) {
    for (size_t i = 0; i < full.size(); ++i) {
      // The first two values may equal the byte already there; flipping the lowest bit always
      // changes it.
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t(full[i] ^ 0x01)}) {
        Bytes damaged = full;
        damaged[i] = value;
        const std::optional<MeshData> mesh = Load(damaged);
        if (mesh) {
          // A changed byte may just alter a coordinate and still leave a valid mesh, so the check
          // is limited to what holds for any result: whole triangles.
          EXPECT_EQ(mesh->indices.size() % 3, 0u);
        }
      }
    }
  }
}

}  // namespace
}  // namespace gd

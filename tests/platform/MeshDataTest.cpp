// Mesh operations on small meshes whose answers can be worked out by hand:
// angle-weighted normals, adjacency, optimisation and bounding spheres.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "platform/renderer/MeshData.h"

namespace gd {
namespace {

using Point = std::array<float, 3>;
constexpr uint32_t N = kNoNeighbour;

MeshData MakeMesh(const std::vector<Point>& positions, std::vector<uint32_t> indices,
                  std::vector<uint32_t> attributes = {}) {
  MeshData mesh;
  for (const Point& p : positions) mesh.vertices.push_back(MeshVertex{{p[0], p[1], p[2]}, {}, {}});
  mesh.indices = std::move(indices);
  mesh.attributes = std::move(attributes);
  return mesh;
}

void ExpectNormal(const MeshVertex& v, float x, float y, float z) {
  EXPECT_NEAR(v.normal[0], x, 1e-6f);
  EXPECT_NEAR(v.normal[1], y, 1e-6f);
  EXPECT_NEAR(v.normal[2], z, 1e-6f);
}

// An n x n grid of unit quads in the z = 0 plane, two faces per quad, wound
// clockwise seen from -z.
MeshData Grid(int n) {
  std::vector<Point> positions;
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) positions.push_back({float(x), float(y), 0.0f});
  }
  std::vector<uint32_t> indices;
  auto at = [&](int x, int y) { return static_cast<uint32_t>(y * (n + 1) + x); };
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      indices.insert(indices.end(), {at(x, y), at(x, y + 1), at(x + 1, y + 1)});
      indices.insert(indices.end(), {at(x, y), at(x + 1, y + 1), at(x + 1, y)});
    }
  }
  return MakeMesh(positions, indices);
}

// Each face as its three corner positions (in corner order) and attribute.
using FaceKey = std::tuple<Point, Point, Point, uint32_t>;
std::multiset<FaceKey> FaceSet(const MeshData& mesh) {
  std::multiset<FaceKey> faces;
  auto pos = [&](uint32_t i) {
    const float* p = mesh.vertices[i].position;
    return Point{p[0], p[1], p[2]};
  };
  for (size_t f = 0; f < mesh.FaceCount(); ++f) {
    faces.insert({pos(mesh.indices[3 * f]), pos(mesh.indices[3 * f + 1]),
                  pos(mesh.indices[3 * f + 2]), mesh.attributes.empty() ? 0u : mesh.attributes[f]});
  }
  return faces;
}

// Average cache misses per face for a FIFO post-transform cache.
double MissesPerFace(const MeshData& mesh, size_t cacheSize) {
  std::deque<uint32_t> cache;
  size_t misses = 0;
  for (uint32_t index : mesh.indices) {
    if (std::find(cache.begin(), cache.end(), index) != cache.end()) continue;
    ++misses;
    cache.push_back(index);
    if (cache.size() > cacheSize) cache.pop_front();
  }
  return double(misses) / double(mesh.FaceCount());
}

// ---------------------------------------------------------------------------
// Normals

TEST(MeshNormalsTest, FlatQuadGetsItsFaceNormalOnEitherSide) {
  // Clockwise seen from -z faces -z; the reversed winding faces +z.
  const std::vector<Point> quad = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  struct Case {
    std::vector<uint32_t> indices;
    float z;
  };
  for (const Case& c : {Case{{0, 1, 2, 0, 2, 3}, -1.0f}, Case{{0, 2, 1, 0, 3, 2}, 1.0f}}) {
    MeshData mesh = MakeMesh(quad, c.indices);
    ComputeNormals(mesh);
    for (const MeshVertex& v : mesh.vertices) ExpectNormal(v, 0, 0, c.z);
  }
}

TEST(MeshNormalsTest, FacesAreWeightedByTheirCornerAngle) {
  // Vertex 0 is the 90-degree corner of a small face with normal +z and the
  // 45-degree corner of a large face with normal +y. Angle weights give
  // (0, 1, 2) / sqrt(5); area weights (1 : 9) or plain averaging would not.
  MeshData mesh =
      MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 3}, {3, 0, 3}}, {0, 1, 2, 0, 3, 4});
  ComputeNormals(mesh);
  const float s = 1.0f / std::sqrt(5.0f);
  ExpectNormal(mesh.vertices[0], 0, s, 2 * s);
  ExpectNormal(mesh.vertices[1], 0, 0, 1);
  ExpectNormal(mesh.vertices[3], 0, 1, 0);
}

TEST(MeshNormalsTest, DegenerateFacesAndUnusedVerticesContributeNothing) {
  MeshData mesh = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 2, 0}, {5, 5, 5}},
                           {0, 1, 2,     // the only face with area: normal -z
                            0, 0, 2,     // repeated corner
                            0, 1, 3,     // three points on one line
                            0, 1, 99});  // index past the vertex list
  mesh.vertices[4].normal[0] = 1.0f;     // unused vertex: stale normal is cleared
  ComputeNormals(mesh);
  ExpectNormal(mesh.vertices[0], 0, 0, -1);
  ExpectNormal(mesh.vertices[2], 0, 0, -1);
  ExpectNormal(mesh.vertices[3], 0, 0, 0);
  ExpectNormal(mesh.vertices[4], 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Adjacency

TEST(MeshAdjacencyTest, TwoTrianglesOfAQuadShareTheirDiagonal) {
  const MeshData mesh = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 1, 2, 0, 2, 3});
  // Face 0's edge 2 (2 -> 0) and face 1's edge 0 (0 -> 2) are the diagonal.
  EXPECT_EQ(ComputeAdjacency(mesh, 0.0f), (std::vector<uint32_t>{N, N, 1, 0, N, N}));
}

TEST(MeshAdjacencyTest, SplitVerticesJoinWithinEpsilon) {
  struct Case {
    float offset;
    float epsilon;
    bool joined;
  };
  for (const Case& c : {Case{0.0f, 0.0f, true}, Case{1e-4f, 0.0f, false}, Case{1e-4f, 1e-3f, true},
                        Case{1e-2f, 1e-3f, false}, Case{0.0f, -1.0f, true}}) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " epsilon " << c.epsilon);
    // Second face has its own copies of the diagonal's corners, moved by offset.
    const float d = c.offset;
    const MeshData mesh = MakeMesh(
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, d, d}, {1, 1 + d, 0}, {1, 0, 0}}, {0, 1, 2, 3, 4, 5});
    const std::vector<uint32_t> adjacency = ComputeAdjacency(mesh, c.epsilon);
    const std::vector<uint32_t> expected =
        c.joined ? std::vector<uint32_t>{N, N, 1, 0, N, N} : std::vector<uint32_t>(6, N);
    EXPECT_EQ(adjacency, expected);
  }
}

TEST(MeshAdjacencyTest, GridLinksAreMutualAndOnlyTheBorderIsOpen) {
  const int n = 6;
  const MeshData mesh = Grid(n);
  const std::vector<uint32_t> adjacency = ComputeAdjacency(mesh, 0.0f);
  ASSERT_EQ(adjacency.size(), mesh.indices.size());
  size_t open = 0;
  for (size_t f = 0; f < mesh.FaceCount(); ++f) {
    for (size_t e = 0; e < 3; ++e) {
      const uint32_t g = adjacency[3 * f + e];
      if (g == N) {
        ++open;
        continue;
      }
      // g links back, through an edge with the same two vertices reversed.
      const uint32_t a = mesh.indices[3 * f + e], b = mesh.indices[3 * f + (e + 1) % 3];
      bool back = false;
      for (size_t k = 0; k < 3; ++k) {
        back = back || (adjacency[3 * g + k] == f && mesh.indices[3 * g + k] == b &&
                        mesh.indices[3 * g + (k + 1) % 3] == a);
      }
      EXPECT_TRUE(back) << "face " << f << " edge " << e;
    }
  }
  EXPECT_EQ(open, size_t(4 * n));
}

TEST(MeshAdjacencyTest, EdgeSharedByThreeFacesPairsOppositeWindingsFirst) {
  // Faces 0 and 1 run 0 -> 1, face 2 runs 1 -> 0: face 0 pairs with face 2
  // (not with its same-winding neighbour in face order) and face 1 stays open.
  const MeshData mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
                                 {0, 1, 2, 0, 1, 3, 1, 0, 4});
  const std::vector<uint32_t> adjacency = ComputeAdjacency(mesh, 0.0f);
  EXPECT_EQ(adjacency[0], 2u);
  EXPECT_EQ(adjacency[3], N);
  EXPECT_EQ(adjacency[6], 0u);
}

TEST(MeshAdjacencyTest, DegenerateFacesAndNonFinitePositionsStayUnlinked) {
  // Faces 0 and 1 share edge 0-1. Their third corners are two NaN vertices:
  // were those taken for one point, edges 1-2 / 3-1 and 2-0 / 0-3 would link
  // too. Face 2 repeats a corner and face 3 points past the vertex list.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const MeshData mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {nan, 0, 0}, {nan, 0, 0}},
                                 {0, 1, 2, 1, 0, 3, 0, 1, 1, 0, 1, 77});
  for (float epsilon : {0.0f, 0.5f}) {
    EXPECT_EQ(ComputeAdjacency(mesh, epsilon),
              (std::vector<uint32_t>{1, N, N, 0, N, N, N, N, N, N, N, N}))
        << "epsilon " << epsilon;
  }
}

// ---------------------------------------------------------------------------
// Optimisation

TEST(MeshOptimizeTest, CompactDropsUnusedVerticesAndRenumbers) {
  MeshData mesh =
      MakeMesh({{0, 0, 0}, {1, 0, 0}, {9, 9, 9}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 3, 3, 1, 4}, {0, 0});
  const auto before = FaceSet(mesh);
  const std::optional<MeshRemap> remap = Optimize(mesh, D3DXMESHOPT_COMPACT);
  ASSERT_TRUE(remap);
  EXPECT_EQ(remap->vertexRemap, (std::vector<uint32_t>{0, 1, 3, 4}));
  EXPECT_EQ(remap->faceRemap, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(FaceSet(mesh), before);
}

TEST(MeshOptimizeTest, AttrSortIsStableAndCarriesAdjacency) {
  MeshData mesh = Grid(2);  // 8 faces
  mesh.attributes = {2, 0, 1, 0, 2, 1, 1, 0};
  mesh.adjacency = ComputeAdjacency(mesh, 0.0f);
  const MeshData original = mesh;
  struct Case {
    DWORD flags;
    bool verticesKept;
  };
  for (const Case& c : {Case{D3DXMESHOPT_ATTRSORT, false},
                        Case{D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_IGNOREVERTS, true}}) {
    SCOPED_TRACE(c.flags);
    mesh = original;
    const std::optional<MeshRemap> remap = Optimize(mesh, c.flags);
    ASSERT_TRUE(remap);
    EXPECT_EQ(remap->faceRemap, (std::vector<uint32_t>{1, 3, 7, 2, 5, 6, 0, 4}));
    EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(FaceSet(mesh), FaceSet(original));
    EXPECT_EQ(mesh.adjacency, ComputeAdjacency(mesh, 0.0f));
    if (c.verticesKept) {
      EXPECT_EQ(remap->vertexRemap, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    } else {
      // Renumbered by first use: face 1 of the input comes first.
      const uint32_t* first = &original.indices[3];
      EXPECT_EQ(remap->vertexRemap[0], first[0]);
      EXPECT_EQ(remap->vertexRemap[1], first[1]);
      EXPECT_EQ(remap->vertexRemap[2], first[2]);
      EXPECT_EQ(std::vector<uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 3),
                (std::vector<uint32_t>{0, 1, 2}));
    }
  }
}

TEST(MeshOptimizeTest, VertexCacheOrderKeepsEveryFaceAndCutsCacheMisses) {
  // A 12 x 12 grid, its left and right halves in two materials, faces
  // shuffled, plus an unused vertex.
  const int n = 12;
  MeshData shuffled = Grid(n);
  shuffled.vertices.push_back(MeshVertex{{7, 7, 7}, {}, {}});
  const size_t faces = shuffled.FaceCount();
  std::vector<uint32_t> order(faces);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  {
    MeshData copy = shuffled;
    copy.indices.clear();
    for (uint32_t f : order) {
      copy.indices.insert(copy.indices.end(), &shuffled.indices[3 * f],
                          &shuffled.indices[3 * f + 3]);
      copy.attributes.push_back((f / 2) % n < n / 2 ? 0 : 1);
    }
    shuffled = copy;
  }
  shuffled.adjacency = ComputeAdjacency(shuffled, 0.0f);
  const double missesBefore = MissesPerFace(shuffled, 16);

  for (DWORD flags :
       {D3DXMESHOPT_VERTEXCACHE, D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_COMPACT,
        D3DXMESHOPT_STRIPREORDER, D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_IGNOREVERTS}) {
    SCOPED_TRACE(flags);
    MeshData mesh = shuffled;
    const std::optional<MeshRemap> remap = Optimize(mesh, flags);
    ASSERT_TRUE(remap);
    EXPECT_EQ(FaceSet(mesh), FaceSet(shuffled));
    EXPECT_TRUE(std::is_sorted(mesh.attributes.begin(), mesh.attributes.end()));

    // The remaps say where everything came from.
    ASSERT_EQ(remap->faceRemap.size(), faces);
    for (size_t f = 0; f < faces; ++f) {
      const uint32_t old = remap->faceRemap[f];
      EXPECT_EQ(mesh.attributes[f], shuffled.attributes[old]);
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(remap->vertexRemap[mesh.indices[3 * f + k]], shuffled.indices[3 * old + k]);
      }
    }
    ASSERT_EQ(remap->vertexRemap.size(), mesh.vertices.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
      EXPECT_EQ(0, std::memcmp(&mesh.vertices[v], &shuffled.vertices[remap->vertexRemap[v]],
                               sizeof(MeshVertex)));
    }
    const bool compacted = (flags & D3DXMESHOPT_COMPACT) != 0;
    EXPECT_EQ(mesh.vertices.size(), shuffled.vertices.size() - (compacted ? 1 : 0));
    EXPECT_EQ(mesh.adjacency, ComputeAdjacency(mesh, 0.0f));

    const double missesAfter = MissesPerFace(mesh, 16);
    EXPECT_LT(missesAfter, 0.8) << "before " << missesBefore;
    EXPECT_LT(missesAfter, missesBefore / 2);
  }
}

TEST(MeshOptimizeTest, MalformedMeshIsRefusedAndLeftAlone) {
  const MeshData good = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0});
  struct Case {
    const char* what;
    MeshData mesh;
  };
  std::vector<Case> cases = {{"index past the vertices", good},
                             {"partial face", good},
                             {"attribute count", good},
                             {"adjacency count", good}};
  cases[0].mesh.indices[1] = 3;
  cases[1].mesh.indices.push_back(0);
  cases[2].mesh.attributes.push_back(0);
  cases[3].mesh.adjacency = {N, N};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshData before = c.mesh;
    EXPECT_FALSE(Optimize(c.mesh, D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_COMPACT));
    EXPECT_EQ(c.mesh.indices, before.indices);
    EXPECT_EQ(c.mesh.vertices.size(), before.vertices.size());
    EXPECT_EQ(c.mesh.attributes, before.attributes);
  }
}

// ---------------------------------------------------------------------------
// Bounding spheres

TEST(MeshBoundingSphereTest, CentreIsTheAverageAndRadiusTheFarthestPoint) {
  struct Case {
    const char* what;
    std::vector<Point> points;
    Point centre;
    float radius;
  };
  const std::vector<Case> cases = {
      {"box",
       {{1, -2, 0}, {3, -2, 0}, {1, 2, 0}, {3, 2, 0}, {1, -2, 4}, {3, -2, 4}, {1, 2, 4}, {3, 2, 4}},
       {2, 0, 2},
       3.0f},
      // Not the middle of the bounding box: the average.
      {"lopsided", {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}}, {1, 0, 0}, 2.0f},
      {"one point", {{5, -6, 7}}, {5, -6, 7}, 0.0f},
      {"none", {}, {0, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float centre[3] = {-1, -1, -1};
    float radius = -1;
    ComputeBoundingSphere(c.points.empty() ? nullptr : c.points[0].data(), c.points.size(),
                          sizeof(Point), centre, radius);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], c.centre[k], 1e-6f);
    EXPECT_NEAR(radius, c.radius, 1e-6f);
  }
}

TEST(MeshBoundingSphereTest, ReadsPositionsThroughAVertexStride) {
  MeshData mesh = MakeMesh({{1, -2, 0}, {3, 2, 4}}, {});
  for (MeshVertex& v : mesh.vertices) v.normal[0] = v.uv[1] = 1000.0f;  // must not be read
  float centre[3];
  float radius;
  ComputeBoundingSphere(mesh.vertices[0].position, mesh.vertices.size(), sizeof(MeshVertex), centre,
                        radius);
  EXPECT_FLOAT_EQ(centre[0], 2.0f);
  EXPECT_FLOAT_EQ(centre[1], 0.0f);
  EXPECT_FLOAT_EQ(centre[2], 2.0f);
  EXPECT_FLOAT_EQ(radius, 3.0f);
}

}  // namespace
}  // namespace gd

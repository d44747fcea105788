/*
 * Computes normals, face adjacency, a cache-friendly order and bounding spheres for indexed
 * triangle meshes. The normal and adjacency passes skip faces with an index out of range, whereas
 * Optimize refuses such a mesh before changing anything. Adjacency first reduces vertices to
 * shared points, then sorts edges by their two points so that faces meeting at an edge end up side
 * by side. Optimize settles the face order, one attribute run at a time, derives the vertex order
 * from it, and only then builds the new mesh. Geometry is worked out in double and narrowed to
 * float when results are stored.
 */
#include "platform/renderer/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <span>
#include <unordered_map>

namespace gd {
namespace {

struct Vec3 {
  double x, y, z;
};

Vec3 PositionOf(const MeshVertex& v) {
  return {v.position[0], v.position[1], v.position[2]};
}
Vec3 Sub(const Vec3& a, const Vec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const Vec3& a) {
  return std::sqrt(Dot(a, a));
}

// Looks at the position only; a non-finite normal or uv does not matter to the callers.
bool IsFinite(const MeshVertex& v) {
  return std::isfinite(v.position[0]) && std::isfinite(v.position[1]) &&
         std::isfinite(v.position[2]);
}

// Angle between two non-zero vectors, stable for angles near 0 and pi.
double AngleBetween(const Vec3& a, const Vec3& b) {
  // The first argument is a length and so never negative, which keeps the result within 0 to pi.
  // Perpendicular unit vectors give atan2(1, 0), a quarter turn.
  return std::atan2(Length(Cross(a, b)), Dot(a, b));
}

// ---------------------------------------------------------------------------
// Point representatives: for every vertex, the lowest-numbered vertex that
// counts as the same point. Non-finite positions are points of their own.

class DisjointSets {
 public:
  explicit DisjointSets(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
  uint32_t Find(uint32_t i) {
    while (parent_[i] != i) {
      // Points each visited node at its grandparent, so chains shorten as they are walked and
      // later lookups stay cheap.
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  // The root is always the smaller index, so a set's root is its lowest member.
  void Join(uint32_t a, uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent_[b] = a;
  }

 private:
  std::vector<uint32_t> parent_;
};

struct CellKey {
  int64_t x, y, z;
  bool operator==(const CellKey&) const = default;
};
struct CellKeyHash {
  // Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way. A collision
  // only costs time, because operator== still decides whether two cells are the same.
  size_t operator()(const CellKey& k) const {
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

int64_t CellCoordinate(double value, double cellSize) {
  // Clamped so that far-away points land in border cells instead of
  // overflowing; distances are still checked exactly.
  constexpr double kLimit = 4.0e15;
  // floor keeps all cells the same width across zero: with cell size 1, -0.5 falls in cell -1 and
  // 0.5 in cell 0. The limit lies below 2^53, so the clamped value converts exactly and the caller
  // can add or subtract 1 without overflow.
  return static_cast<int64_t>(std::clamp(std::floor(value / cellSize), -kLimit, kLimit));
}

// Works in two passes: equal positions are merged by sorting, then one vertex per distinct
// position goes through the grid. Merging by distance is transitive: with epsilon 1, points at 0,
// 0.9 and 1.8 on a line all get the same representative, although the outer two are 1.8 apart.
std::vector<uint32_t> PointRepresentatives(const std::vector<MeshVertex>& vertices, float epsilon) {
  const size_t count = vertices.size();
  std::vector<uint32_t> rep(count);
  std::iota(rep.begin(), rep.end(), 0u);

  // Exactly equal positions first, by sorting.
  std::vector<uint32_t> order;
  order.reserve(count);
  // Non-finite vertices must stay out of the sort, since a NaN would break the strict ordering it
  // relies on. They keep the initial rep[i] == i.
  for (uint32_t i = 0; i < count; ++i) {
    if (IsFinite(vertices[i])) order.push_back(i);
  }
  auto key = [&](uint32_t i) {
    const float* p = vertices[i].position;
    return std::array<float, 3>{p[0], p[1], p[2]};
  };
  // Stability matters here: equal positions stay in ascending vertex order, so the first entry of
  // each run is its lowest vertex.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
  std::vector<uint32_t> distinct;  // the lowest vertex of each distinct position
  for (size_t i = 0; i < order.size();) {
    size_t j = i + 1;
    while (j < order.size() && key(order[j]) == key(order[i])) ++j;
    for (size_t k = i; k < j; ++k) rep[order[k]] = order[i];
    distinct.push_back(order[i]);
    i = j;
  }
  // Written as a negated comparison so that a NaN epsilon stops here too, along with zero and
  // negative ones.
  if (!(epsilon > 0.0f) || distinct.size() < 2) return rep;

  // Then positions within epsilon, through a grid of epsilon-sized cells: a
  // point within epsilon of another lies in the same or a neighbouring cell.
  const double cell = epsilon;
  const double limit = static_cast<double>(epsilon) * static_cast<double>(epsilon);
  DisjointSets sets(count);
  std::unordered_map<CellKey, std::vector<uint32_t>, CellKeyHash> grid;
  // A vertex is compared only with those already in the grid and is added afterwards, so each pair
  // is tested once and no vertex meets itself.
  for (uint32_t v : distinct) {
    const Vec3 p = PositionOf(vertices[v]);
    const CellKey home{CellCoordinate(p.x, cell), CellCoordinate(p.y, cell),
                       CellCoordinate(p.z, cell)};
    for (int64_t dx = -1; dx <= 1; ++dx) {
      for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto found = grid.find({home.x + dx, home.y + dy, home.z + dz});
          if (found == grid.end()) continue;
          for (uint32_t other : found->second) {
            const Vec3 d = Sub(p, PositionOf(vertices[other]));
            // Compares squared lengths, which avoids a square root; a distance of exactly epsilon
            // still joins.
            if (Dot(d, d) <= limit) sets.Join(v, other);
          }
        }
      }
    }
    grid[home].push_back(v);
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Only the distinct vertices were joined, so a duplicate must go through its rep[i] first. The
    // root found there is the lowest vertex of the whole merged group.
    if (IsFinite(vertices[i])) rep[i] = sets.Find(rep[i]);
  }
  return rep;
}

// Expects face < mesh.FaceCount(), because the three index entries are read without a check of
// their own.
bool FaceIsValid(const MeshData& mesh, size_t face) {
  const size_t n = mesh.vertices.size();
  return mesh.indices[3 * face] < n && mesh.indices[3 * face + 1] < n &&
         mesh.indices[3 * face + 2] < n;
}

// ---------------------------------------------------------------------------
// Face ordering for a post-transform vertex cache: a greedy walk that always
// takes the face whose vertices score best, scores favouring vertices used
// recently (modelled as an LRU cache of kCacheSize entries) and vertices with
// few faces left, so that isolated faces are not stranded.

constexpr int kCacheSize = 32;
// Candidates considered per cached vertex and step; bounds the work for
// vertices used by very many faces.
constexpr uint32_t kMaxCandidatesPerVertex = 64;
// Means "not assigned yet" for vertex numbers and "no candidate" for faces. Optimize rejects
// larger counts, so no real index can equal it.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Adds a recency part and a rarity part. Position 3 earns 1.0, falling to about 0.006 at position
// 31, and a vertex outside the cache earns 0. One face left adds 2.0, four add 1.0. The early
// return also prevents a division by zero.
float VertexScore(int cachePosition, uint32_t facesLeft) {
  if (facesLeft == 0) return -1.0f;
  float score = 0.0f;
  if (cachePosition >= 0) {
    if (cachePosition < 3) {
      score = 0.75f;  // used by the face just emitted: no extra benefit to be first
    } else {
      const float scale = 1.0f / static_cast<float>(kCacheSize - 3);
      score = std::pow(1.0f - static_cast<float>(cachePosition - 3) * scale, 1.5f);
    }
  }
  return score + 2.0f / std::sqrt(static_cast<float>(facesLeft));
}

// Reorders `faces` (face numbers into `indices`) in place. `localOf` has one
// entry per mesh vertex, all kNone on entry and on return.
void OrderForVertexCache(const std::vector<uint32_t>& indices, std::span<uint32_t> faces,
                         std::vector<uint32_t>& localOf) {
  const size_t faceCount = faces.size();
  // One or two faces share the same vertices in either order, so there is nothing to gain. The
  // test also keeps an empty span away from faceScore(0) below.
  if (faceCount < 3) return;

  // Each face's distinct vertices, numbered locally.
  std::vector<uint32_t> globalOf;
  // Local numbers let the arrays below grow with the vertices of this run instead of with the
  // whole mesh.
  std::vector<std::array<uint32_t, 3>> corners(faceCount);
  std::vector<uint8_t> cornerCount(faceCount, 0);
  for (size_t t = 0; t < faceCount; ++t) {
    for (int k = 0; k < 3; ++k) {
      const uint32_t g = indices[3 * size_t{faces[t]} + k];
      if (localOf[g] == kNone) {
        localOf[g] = static_cast<uint32_t>(globalOf.size());
        globalOf.push_back(g);
      }
      const uint32_t local = localOf[g];
      bool seen = false;
      // A degenerate face may name a vertex twice; it must enter that vertex's list only once, or
      // the removal below would count it twice. Corners (5, 5, 7) leave a cornerCount of 2.
      for (int c = 0; c < cornerCount[t]; ++c) seen = seen || corners[t][c] == local;
      if (!seen) corners[t][cornerCount[t]++] = local;
    }
  }
  const size_t vertexCount = globalOf.size();

  // Per vertex, the faces not yet emitted: list[start[v] .. start[v] + left[v]).
  std::vector<uint32_t> start(vertexCount + 1, 0);
  // Counts go one place to the right so that the running sum turns them into offsets. Vertices
  // with 2, 1 and 3 faces give 0, 2, 1, 3 and then 0, 2, 3, 6, the last being the total list
  // length.
  for (size_t t = 0; t < faceCount; ++t) {
    for (int c = 0; c < cornerCount[t]; ++c) ++start[corners[t][c] + 1];
  }
  for (size_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
  std::vector<uint32_t> left(vertexCount);
  for (size_t v = 0; v < vertexCount; ++v) left[v] = start[v + 1] - start[v];
  std::vector<uint32_t> list(start[vertexCount]);
  std::vector<std::array<uint32_t, 3>> slot(faceCount);  // where face t sits in each corner's list
  {
    // Next free place in each vertex's part of the list; start itself must stay unchanged.
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t t = 0; t < faceCount; ++t) {
      for (int c = 0; c < cornerCount[t]; ++c) {
        const uint32_t v = corners[t][c];
        slot[t][c] = fill[v];
        list[fill[v]++] = static_cast<uint32_t>(t);
      }
    }
  }

  std::vector<int> cachePosition(vertexCount, -1);
  std::vector<float> score(vertexCount);
  for (size_t v = 0; v < vertexCount; ++v) score[v] = VertexScore(-1, left[v]);
  auto faceScore = [&](uint32_t t) {
    float s = 0.0f;
    for (int c = 0; c < cornerCount[t]; ++c) s += score[corners[t][c]];
    return s;
  };

  std::vector<bool> emitted(faceCount, false);
  std::vector<uint32_t> order;
  order.reserve(faceCount);
  std::vector<uint32_t> cache, nextCache;
  // Only moves forward, since an emitted face stays emitted, so all fallback searches together
  // pass over the run once.
  size_t cursor = 0;

  // All faces are scored only for the first pick; later steps look just at faces around cached
  // vertices. Ties keep the earlier face.
  uint32_t best = 0;
  float bestScore = faceScore(0);
  for (uint32_t t = 1; t < faceCount; ++t) {
    const float s = faceScore(t);
    if (s > bestScore) best = t, bestScore = s;
  }

  while (order.size() < faceCount) {
    if (best == kNone) {
      // Nothing left next to the cache: continue with the first face not yet
      // emitted, in the input order.
      while (emitted[cursor]) ++cursor;
      best = static_cast<uint32_t>(cursor);
    }
    const uint32_t t = best;
    emitted[t] = true;
    order.push_back(faces[t]);

    // Remove t from its vertices' lists (swap with the last remaining entry).
    for (int c = 0; c < cornerCount[t]; ++c) {
      const uint32_t v = corners[t][c];
      // Live entries stay packed at the front. With start 10, left 3 and t at 10, the face at 12
      // moves to 10, t goes to 12 and left becomes 2. When t is itself the last entry, the same
      // writes leave it in place.
      const uint32_t last = start[v] + left[v] - 1;
      const uint32_t moved = list[last];
      const uint32_t hole = slot[t][c];
      list[hole] = moved;
      for (int mc = 0; mc < cornerCount[moved]; ++mc) {
        if (corners[moved][mc] == v) slot[moved][mc] = hole;
      }
      list[last] = t;
      slot[t][c] = last;
      --left[v];
    }

    // The face's vertices move to the front of the cache.
    nextCache.assign(corners[t].begin(), corners[t].begin() + cornerCount[t]);
    // Older vertices follow in their previous order, without those the new face has just brought
    // to the front.
    for (uint32_t v : cache) {
      if (std::find(corners[t].begin(), corners[t].begin() + cornerCount[t], v) ==
          corners[t].begin() + cornerCount[t]) {
        nextCache.push_back(v);
      }
    }
    // nextCache can briefly hold up to kCacheSize + 3 vertices. Those pushed out must be rescored
    // here with position -1 before the list is cut, or they would keep their cache bonus.
    for (size_t i = 0; i < nextCache.size(); ++i) {
      const uint32_t v = nextCache[i];
      cachePosition[v] = i < kCacheSize ? static_cast<int>(i) : -1;
      score[v] = VertexScore(cachePosition[v], left[v]);
    }

    best = kNone;
    bestScore = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < nextCache.size() && i < kCacheSize; ++i) {
      const uint32_t v = nextCache[i];
      const uint32_t n = std::min(left[v], kMaxCandidatesPerVertex);
      for (uint32_t j = 0; j < n; ++j) {
        const uint32_t candidate = list[start[v] + j];
        const float s = faceScore(candidate);
        // Equal scores go to the face that came earlier in the input, because swap removal has
        // shuffled the lists. Emitted faces cannot turn up, as they lie beyond the left[v] live
        // entries.
        if (s > bestScore || (s == bestScore && candidate < best)) best = candidate, bestScore = s;
      }
    }
    if (nextCache.size() > kCacheSize) nextCache.resize(kCacheSize);
    std::swap(cache, nextCache);
  }

  std::copy(order.begin(), order.end(), faces.begin());
  // Resets just the entries this run used, so the next run finds localOf clean without a pass over
  // every mesh vertex.
  for (uint32_t g : globalOf) localOf[g] = kNone;
}

}  // namespace

// ---------------------------------------------------------------------------

void ComputeNormals(MeshData& mesh) {
  std::vector<Vec3> sums(mesh.vertices.size(), Vec3{0, 0, 0});
  for (size_t f = 0; f < mesh.FaceCount(); ++f) {
    if (!FaceIsValid(mesh, f)) continue;
    const uint32_t* corner = &mesh.indices[3 * f];
    const Vec3 p[3] = {PositionOf(mesh.vertices[corner[0]]), PositionOf(mesh.vertices[corner[1]]),
                       PositionOf(mesh.vertices[corner[2]])};
    const Vec3 n = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
    const double length = Length(n);
    // The negated test catches NaN from non-finite positions as well as zero area. Past this point
    // no edge has zero length, as AngleBetween requires.
    if (!(length > 0.0) || !std::isfinite(length)) continue;
    const Vec3 unit{n.x / length, n.y / length, n.z / length};
    for (int k = 0; k < 3; ++k) {
      // Weighting by angle makes the result independent of how a flat side is split: a square
      // corner cut by the diagonal contributes 45 + 45 degrees, the same as an uncut 90.
      const double angle = AngleBetween(Sub(p[(k + 1) % 3], p[k]), Sub(p[(k + 2) % 3], p[k]));
      Vec3& sum = sums[corner[k]];
      sum.x += unit.x * angle;
      sum.y += unit.y * angle;
      sum.z += unit.z * angle;
    }
  }
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    const double length = Length(sums[v]);
    float* normal = mesh.vertices[v].normal;
    // Opposing normals may cancel to a tiny rounding remainder instead of exact zero; the
    // threshold stops that remainder from being scaled up into a direction.
    if (length > 1e-12 && std::isfinite(length)) {
      normal[0] = static_cast<float>(sums[v].x / length);
      normal[1] = static_cast<float>(sums[v].y / length);
      normal[2] = static_cast<float>(sums[v].z / length);
    } else {
      normal[0] = normal[1] = normal[2] = 0.0f;
    }
  }
}

std::vector<uint32_t> ComputeAdjacency(const MeshData& mesh, float epsilon) {
  const size_t faceCount = mesh.FaceCount();
  std::vector<uint32_t> adjacency(3 * faceCount, kNoNeighbour);
  const std::vector<uint32_t> rep = PointRepresentatives(mesh.vertices, epsilon);

  struct Edge {
    uint32_t low, high;  // the two points, low < high
    uint32_t face;
    uint32_t edge;
    bool forward;  // runs from low to high in the face
  };
  std::vector<Edge> edges;
  edges.reserve(3 * faceCount);
  for (size_t f = 0; f < faceCount; ++f) {
    if (!FaceIsValid(mesh, f)) continue;
    const uint32_t r[3] = {rep[mesh.indices[3 * f]], rep[mesh.indices[3 * f + 1]],
                           rep[mesh.indices[3 * f + 2]]};
    // Tested on points, not indices, so a face whose corners merge within epsilon is left out too.
    if (r[0] == r[1] || r[1] == r[2] || r[2] == r[0]) continue;
    for (uint32_t e = 0; e < 3; ++e) {
      // Both faces at an edge get the same low and high whichever way they run. Points 4, 9, 2
      // give (4, 9) forward, (2, 9) backward and (2, 4) forward.
      const uint32_t a = r[e], b = r[(e + 1) % 3];
      edges.push_back({std::min(a, b), std::max(a, b), static_cast<uint32_t>(f), e, a < b});
    }
  }
  // Face and edge number break ties, so the pairing below does not depend on how std::sort
  // arranges equal keys.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
    return std::tie(a.low, a.high, a.face, a.edge) < std::tie(b.low, b.high, b.face, b.edge);
  });

  auto link = [&](const Edge& a, const Edge& b) {
    adjacency[3 * size_t{a.face} + a.edge] = b.face;
    adjacency[3 * size_t{b.face} + b.edge] = a.face;
  };
  // Pointers into edges stay valid because the vector no longer changes after the sort.
  std::vector<const Edge*> forward, backward;
  for (size_t i = 0; i < edges.size();) {
    size_t j = i + 1;
    while (j < edges.size() && edges[j].low == edges[i].low && edges[j].high == edges[i].high) ++j;
    if (j - i >= 2) {
      // A non-degenerate face has each point once, so every entry of a group
      // comes from a different face.
      forward.clear();
      backward.clear();
      // Neighbours with consistent winding run along their shared edge in opposite directions, so
      // one of each kind is the preferred pair.
      for (size_t k = i; k < j; ++k) (edges[k].forward ? forward : backward).push_back(&edges[k]);
      const size_t paired = std::min(forward.size(), backward.size());
      for (size_t k = 0; k < paired; ++k) link(*forward[k], *backward[k]);
      const auto& rest = forward.size() > paired ? forward : backward;
      // Pairs what remains on the longer side. Four forward and one backward give one opposite
      // pair, one forward pair, and a last face that keeps kNoNeighbour.
      for (size_t k = paired; k + 1 < rest.size(); k += 2) link(*rest[k], *rest[k + 1]);
    }
    i = j;
  }
  return adjacency;
}

std::optional<MeshRemap> Optimize(MeshData& mesh, DWORD flags) {
  const size_t vertexCount = mesh.vertices.size();
  const size_t faceCount = mesh.FaceCount();
  if (mesh.indices.size() % 3 != 0) return std::nullopt;
  // Keeps every face and vertex number below the kNone and kNoNeighbour markers.
  if (vertexCount > kNone || faceCount > kNone) return std::nullopt;
  for (uint32_t index : mesh.indices) {
    if (index >= vertexCount) return std::nullopt;
  }
  if (!mesh.attributes.empty() && mesh.attributes.size() != faceCount) return std::nullopt;
  if (!mesh.adjacency.empty() && mesh.adjacency.size() != 3 * faceCount) return std::nullopt;

  const bool sortFaces =
      (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) != 0;
  const bool cacheOrder = (flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) != 0;
  const bool keepVertices = (flags & D3DXMESHOPT_IGNOREVERTS) != 0;
  const bool compact = (flags & D3DXMESHOPT_COMPACT) != 0 && !keepVertices;
  const bool renumber = sortFaces && !keepVertices;

  MeshRemap remap;
  std::vector<uint32_t>& faceOrder = remap.faceRemap;
  faceOrder.resize(faceCount);
  std::iota(faceOrder.begin(), faceOrder.end(), 0u);
  // Without attributes all faces count as subset 0, so the whole mesh forms a single run.
  auto attributeOf = [&](uint32_t f) { return mesh.attributes.empty() ? 0u : mesh.attributes[f]; };
  if (sortFaces) {
    std::stable_sort(faceOrder.begin(), faceOrder.end(),
                     [&](uint32_t a, uint32_t b) { return attributeOf(a) < attributeOf(b); });
  }
  if (cacheOrder) {
    std::vector<uint32_t> localOf(vertexCount, kNone);
    // Each run of equal attributes is ordered separately, so the sort by attribute survives.
    // Attributes 0, 0, 1, 1, 1 give the runs [0, 2) and [2, 5).
    for (size_t i = 0; i < faceCount;) {
      size_t j = i + 1;
      while (j < faceCount && attributeOf(faceOrder[j]) == attributeOf(faceOrder[i])) ++j;
      OrderForVertexCache(mesh.indices, std::span(faceOrder).subspan(i, j - i), localOf);
      i = j;
    }
  }

  // Vertex order: new vertex -> old vertex.
  std::vector<uint32_t>& vertexOrder = remap.vertexRemap;
  std::vector<uint32_t> newOf(vertexCount, kNone);
  // Gives a vertex the next free number on first sight and ignores repeats, keeping newOf and
  // vertexOrder inverse to each other.
  auto take = [&](uint32_t v) {
    if (newOf[v] != kNone) return;
    newOf[v] = static_cast<uint32_t>(vertexOrder.size());
    vertexOrder.push_back(v);
  };
  if (renumber) {
    for (uint32_t f : faceOrder) {
      for (int k = 0; k < 3; ++k) take(mesh.indices[3 * size_t{f} + k]);
    }
  } else if (compact) {
    std::vector<bool> used(vertexCount, false);
    for (uint32_t index : mesh.indices) used[index] = true;
    // Compaction without a face sort walks the vertices in index order, so the survivors keep
    // their relative order.
    for (uint32_t v = 0; v < vertexCount; ++v) {
      if (used[v]) take(v);
    }
  }
  if (!compact) {
    // Appends whatever has not been taken. If neither renumbering nor compaction ran, that is
    // every vertex in its old place, which is how IGNOREVERTS keeps the list unchanged.
    for (uint32_t v = 0; v < vertexCount; ++v) take(v);
  }

  MeshData result;
  result.vertices.reserve(vertexOrder.size());
  for (uint32_t v : vertexOrder) result.vertices.push_back(mesh.vertices[v]);
  result.indices.reserve(mesh.indices.size());
  for (uint32_t f : faceOrder) {
    // Every vertex a face uses has been taken on each path above, so newOf never yields kNone
    // here.
    for (int k = 0; k < 3; ++k) result.indices.push_back(newOf[mesh.indices[3 * size_t{f} + k]]);
  }
  if (!mesh.attributes.empty()) {
    result.attributes.reserve(faceCount);
    for (uint32_t f : faceOrder) result.attributes.push_back(mesh.attributes[f]);
  }
  if (!mesh.adjacency.empty()) {
    // faceOrder maps new to old, but neighbour entries need old to new: an order of 2, 0, 1
    // inverts to 1, 2, 0.
    std::vector<uint32_t> newFaceOf(faceCount);
    for (size_t i = 0; i < faceCount; ++i) newFaceOf[faceOrder[i]] = static_cast<uint32_t>(i);
    result.adjacency.reserve(3 * faceCount);
    for (uint32_t f : faceOrder) {
      for (int k = 0; k < 3; ++k) {
        const uint32_t neighbour = mesh.adjacency[3 * size_t{f} + k];
        // The range test turns kNoNeighbour, and any other entry past the faces, into
        // kNoNeighbour.
        result.adjacency.push_back(neighbour < faceCount ? newFaceOf[neighbour] : kNoNeighbour);
      }
    }
  }
  // The mesh is replaced only now, since the steps above still read its old arrays.
  mesh = std::move(result);
  return remap;
}

void ComputeBoundingSphere(const float* firstPosition, size_t count, size_t stride, float centre[3],
                           float& radius) {
  // The outputs are cleared before any position is read, so centre must not overlap the input.
  centre[0] = centre[1] = centre[2] = 0.0f;
  radius = 0.0f;
  if (firstPosition == nullptr || count == 0) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(firstPosition);
  auto positionAt = [&](size_t i) {
    float p[3];
    std::memcpy(p, bytes + i * stride, sizeof(p));  // stride need not keep floats aligned
    return Vec3{p[0], p[1], p[2]};
  };
  Vec3 sum{0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const Vec3 p = positionAt(i);
    sum.x += p.x;
    sum.y += p.y;
    sum.z += p.z;
  }
  const double n = static_cast<double>(count);
  // The average is not the centre of the smallest sphere: x values 0, 0 and 3 give centre 1 and
  // radius 2, where 1.5 would be enough.
  const Vec3 c{sum.x / n, sum.y / n, sum.z / n};
  double largest = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const Vec3 d = Sub(positionAt(i), c);
    largest = std::max(largest, Dot(d, d));
  }
  centre[0] = static_cast<float>(c.x);
  centre[1] = static_cast<float>(c.y);
  centre[2] = static_cast<float>(c.z);
  radius = static_cast<float>(std::sqrt(largest));
}

}  // namespace gd

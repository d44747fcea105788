// The body is a surface of revolution around the z axis whose radius follows
// three ellipsoids (abdomen, thorax, head). Its faces wind so that the side
// facing the viewer runs clockwise on screen, the body being drawn with back
// faces culled. The flat models are seen from both sides and are drawn so.

#include "tools/assets/Models.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace gd::assets {
namespace {

constexpr float kPi = 3.14159265f;

// The body's radius at z: the largest of the three segments.
float BodyRadius(float z) {
  struct Segment {
    float centre, halfLength, radius;
  };
  constexpr Segment kSegments[] = {{-8.0f, 17.0f, 3.2f}, {12.0f, 7.5f, 4.6f}, {21.5f, 3.5f, 3.6f}};
  float r = 0;
  for (const Segment& s : kSegments) {
    const float t = (z - s.centre) / s.halfLength;
    if (std::fabs(t) < 1) r = std::max(r, s.radius * std::sqrt(1 - t * t));
  }
  return r;
}

// A thin strip from `from` to `to`, seen from both sides.
void Strip(Model& model, const std::array<float, 3>& from, const std::array<float, 3>& to,
           float halfWidth) {
  const int a = model.Add({from[0] - halfWidth, from[1], from[2], 0.5f, 0.02f});
  const int b = model.Add({from[0] + halfWidth, from[1], from[2], 0.5f, 0.02f});
  const int c = model.Add({to[0] + halfWidth * 1.8f, to[1], to[2], 0.5f, 0.01f});
  const int d = model.Add({to[0] - halfWidth * 1.8f, to[1], to[2], 0.5f, 0.01f});
  model.TwoSided(a, b, c);
  model.TwoSided(a, c, d);
}

// A flat square in the x-z plane, corners (x0, z0) … (x1, z1), u across x
// and v from the far edge (z1) to the near one, bent by y(x).
template <class Bend>
Model FlatSquare(float x0, float x1, float z0, float z1, int steps, Bend bend) {
  Model model;
  for (int j = 0; j <= steps; ++j) {
    for (int i = 0; i <= steps; ++i) {
      const float u = float(i) / float(steps), v = float(j) / float(steps);
      const float x = x0 + (x1 - x0) * u;
      model.Add({x, bend(x), z1 + (z0 - z1) * v, u, v});
    }
  }
  const int row = steps + 1;
  for (int j = 0; j < steps; ++j) {
    for (int i = 0; i < steps; ++i) {
      const int a = j * row + i;
      model.faces.push_back({a, a + 1, a + row + 1});
      model.faces.push_back({a, a + row + 1, a + row});
    }
  }
  return model;
}

}  // namespace

std::string ToXText(const Model& model, const std::string& name) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(5);
  out << "xof 0303txt 0032\n// Written by glimmerdeck-assets.\nMesh " << name << " {\n  "
      << model.vertices.size() << ";\n";
  for (size_t i = 0; i < model.vertices.size(); ++i) {
    const ModelVertex& v = model.vertices[i];
    out << "  " << v.x << ";" << v.y << ";" << v.z << ";"
        << (i + 1 < model.vertices.size() ? "," : ";") << "\n";
  }
  out << "  " << model.faces.size() << ";\n";
  for (size_t i = 0; i < model.faces.size(); ++i) {
    const auto& f = model.faces[i];
    out << "  3;" << f[0] << "," << f[1] << "," << f[2] << ";"
        << (i + 1 < model.faces.size() ? "," : ";") << "\n";
  }
  out << "  MeshTextureCoords {\n    " << model.vertices.size() << ";\n";
  for (size_t i = 0; i < model.vertices.size(); ++i) {
    const ModelVertex& v = model.vertices[i];
    out << "    " << v.u << ";" << v.v << ";" << (i + 1 < model.vertices.size() ? "," : ";")
        << "\n";
  }
  out << "  }\n}\n";
  return out.str();
}

Model ButterflyBody() {
  constexpr int kRings = 40, kSides = 12;
  constexpr float kTail = -25.0f, kNose = 25.0f;
  Model model;
  for (int i = 0; i <= kRings; ++i) {
    const float t = float(i) / float(kRings);
    const float z = kTail + (kNose - kTail) * t;
    const float r = BodyRadius(z);
    for (int j = 0; j <= kSides; ++j) {
      const float a = 2 * kPi * float(j) / float(kSides);
      model.Add({r * std::cos(a), r * std::sin(a), z, float(j) / float(kSides), 1 - t});
    }
  }
  const int row = kSides + 1;
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kSides; ++j) {
      const int a = i * row + j;
      // Inward winding: seen from outside, the corners run clockwise on screen.
      model.faces.push_back({a, a + row, a + 1});
      model.faces.push_back({a + 1, a + row, a + row + 1});
    }
  }
  // Antennae from the head, forwards and up, ending in small clubs.
  for (float side : {-1.0f, 1.0f}) {
    Strip(model, {side * 1.0f, -2.5f, 23.5f}, {side * 6.0f, -13.0f, 36.0f}, 0.35f);
  }
  return model;
}

Model ButterflyWing() {
  return FlatSquare(0, 60, -35, 35, 1, [](float) { return 0.0f; });
}

Model ClockFace() {
  return FlatSquare(-50, 50, -50, 50, 1, [](float) { return 0.0f; });
}

Model Leaf() {
  return FlatSquare(-10, 10, -10, 10, 6, [](float x) { return 0.04f * x * x; });
}

}  // namespace gd::assets

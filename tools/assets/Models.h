#pragma once
// The meshes our generators build, written as DirectX .x text: positions,
// faces and texture coordinates (normals are left to the loader).
//
// Coordinates are picture-like: x right, y down the screen, z away from the
// viewer; a face is seen from the side where its corners run clockwise.

#include <array>
#include <string>
#include <vector>

namespace gd::assets {

struct ModelVertex {
  float x, y, z;
  float u, v;
};

struct Model {
  std::vector<ModelVertex> vertices;
  std::vector<std::array<int, 3>> faces;

  int Add(ModelVertex v) {
    vertices.push_back(v);
    return static_cast<int>(vertices.size()) - 1;
  }
  // A face seen from both sides.
  void TwoSided(int a, int b, int c) {
    faces.push_back({a, b, c});
    faces.push_back({a, c, b});
  }
};

// The model as .x text, the mesh named `name`.
std::string ToXText(const Model& model, const std::string& name);

// The butterfly's body, nose towards +z, back towards −y, 50 units long,
// with two antennae.
Model ButterflyBody();
// One butterfly wing: a flat square reaching from the body (x 0) to x 60,
// 70 units along the body, its picture's top edge at the front.
Model ButterflyWing();
// The clock's face and hands: a flat square 100 units across in the x-z
// plane, its picture's top edge at +z.
Model ClockFace();
// A leaf: a square of 20 units, bent gently along its middle.
Model Leaf();

}  // namespace gd::assets

#include "platform/renderer/D3DXMath.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

// These types are handed to the device and to shader constants as raw
// floats, so they must be exactly their floats with nothing in between.
static_assert(sizeof(D3DXVECTOR2) == 2 * sizeof(float));
static_assert(sizeof(D3DXVECTOR3) == 3 * sizeof(float));
static_assert(sizeof(D3DXVECTOR4) == 4 * sizeof(float));
static_assert(sizeof(D3DXCOLOR) == 4 * sizeof(float));
static_assert(sizeof(D3DXMATRIX) == 16 * sizeof(float));
static_assert(std::is_standard_layout_v<D3DXVECTOR3> && std::is_trivially_copyable_v<D3DXVECTOR3>);
static_assert(std::is_standard_layout_v<D3DXMATRIX> && std::is_trivially_copyable_v<D3DXMATRIX>);
static_assert(std::is_standard_layout_v<D3DXCOLOR> && std::is_trivially_copyable_v<D3DXCOLOR>);

namespace {

// Row vector (x, y, z, w) times m.
D3DXVECTOR4 RowTimes(float x, float y, float z, float w, const D3DXMATRIX& m) {
  return {x * m._11 + y * m._21 + z * m._31 + w * m._41,  //
          x * m._12 + y * m._22 + z * m._32 + w * m._42,  //
          x * m._13 + y * m._23 + z * m._33 + w * m._43,  //
          x * m._14 + y * m._24 + z * m._34 + w * m._44};
}

// Scales by 1 / length, with the length taken in double so that very small
// or very large vectors neither underflow to zero nor overflow to infinity.
// A zero length leaves every component zero.
template <std::size_t N>
void NormalizeInPlace(float* (&c)[N]) {
  double sum = 0.0;
  for (float* v : c) sum += static_cast<double>(*v) * static_cast<double>(*v);
  const double length = std::sqrt(sum);
  for (float* v : c) *v = length > 0.0 ? static_cast<float>(*v / length) : 0.0f;
}

// The 4x4 determinant and inverse by Laplace expansion along the first two
// rows: s* are the 2x2 minors of rows 0-1, c* those of rows 2-3, all in
// double so that integer matrices give exact determinants and nearly
// singular ones keep more of their precision.
struct Expansion {
  double a[4][4];
  double s0, s1, s2, s3, s4, s5;
  double c0, c1, c2, c3, c4, c5;
  double det;

  explicit Expansion(const D3DXMATRIX& m) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) a[r][c] = m.m[r][c];
    s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  }
};

D3DXMATRIX* LookAt(D3DXMATRIX* out, const D3DXVECTOR3& eye, const D3DXVECTOR3& forward,
                   const D3DXVECTOR3& up) {
  // forward points along +z of the view: towards the target for LH, away
  // from it for RH. x completes a left-handed frame with up and forward.
  D3DXVECTOR3 zaxis;
  D3DXVec3Normalize(&zaxis, &forward);
  D3DXVECTOR3 xaxis;
  D3DXVec3Cross(&xaxis, &up, &zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  D3DXVECTOR3 yaxis;
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  // The axes are the columns, so a world direction dotted with each gives its
  // view coordinates; the fourth row moves the eye to the origin.
  *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0,  //
                    xaxis.y, yaxis.y, zaxis.y, 0,  //
                    xaxis.z, yaxis.z, zaxis.z, 0,  //
                    -D3DXVec3Dot(&xaxis, &eye), -D3DXVec3Dot(&yaxis, &eye),
                    -D3DXVec3Dot(&zaxis, &eye), 1);
  return out;
}

// z' = z * zscale + zoffset; zscale and zoffset pick the handedness.
D3DXMATRIX* OrthoOffCenter(D3DXMATRIX* out, float l, float r, float b, float t, float zscale,
                           float zoffset) {
  *out = D3DXMATRIX(2.0f / (r - l), 0, 0, 0,  //
                    0, 2.0f / (t - b), 0, 0,  //
                    0, 0, zscale, 0,          //
                    (l + r) / (l - r), (t + b) / (b - t), zoffset, 1);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// D3DXMATRIX members

D3DXMATRIX::D3DXMATRIX(const float* p) : D3DMATRIX{} {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = p[r * 4 + c];
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
  D3DXMatrixMultiply(this, this, &mat);
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] += mat.m[r][c];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] -= mat.m[r][c];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
  for (auto& row : m)
    for (float& v : row) v *= f;
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator/=(float f) {
  for (auto& row : m)
    for (float& v : row) v /= f;
  return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, this, &mat);
  return product;
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != mat.m[r][c]) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Vectors

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  *out = *v;
  float* c[] = {&out->x, &out->y};
  NormalizeInPlace(c);
  return out;
}

D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 p = RowTimes(v->x, v->y, 0.0f, 1.0f, *m);
  *out = D3DXVECTOR2(p.x / p.w, p.y / p.w);
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  *out = *v;
  float* c[] = {&out->x, &out->y, &out->z};
  NormalizeInPlace(c);
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 p = RowTimes(v->x, v->y, v->z, 1.0f, *m);
  *out = D3DXVECTOR3(p.x / p.w, p.y / p.w, p.z / p.w);
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 p = RowTimes(v->x, v->y, v->z, 0.0f, *m);
  *out = D3DXVECTOR3(p.x, p.y, p.z);
  return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  *out = RowTimes(v->x, v->y, v->z, 1.0f, *m);
  return out;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
  *out = *v;
  float* c[] = {&out->x, &out->y, &out->z, &out->w};
  NormalizeInPlace(c);
  return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  *out = RowTimes(v->x, v->y, v->z, v->w, *m);
  return out;
}

// ---------------------------------------------------------------------------
// Matrices

BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  return *m == identity ? TRUE : FALSE;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // Row r of the product is row r of a taken through b.
  D3DXMATRIX product;
  for (int r = 0; r < 4; ++r) {
    const D3DXVECTOR4 row = RowTimes(a->m[r][0], a->m[r][1], a->m[r][2], a->m[r][3], *b);
    product.m[r][0] = row.x;
    product.m[r][1] = row.y;
    product.m[r][2] = row.z;
    product.m[r][3] = row.w;
  }
  *out = product;
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[c][r] = m->m[r][c];
  *out = t;
  return out;
}

float D3DXMatrixDeterminant(const D3DXMATRIX* m) {
  return static_cast<float>(Expansion(*m).det);
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  const Expansion e(*m);
  const float det = static_cast<float>(e.det);
  if (determinant) *determinant = det;
  if (det == 0.0f || !std::isfinite(det)) return nullptr;

  // The adjugate (transposed cofactors) divided by the determinant.
  const auto& a = e.a;
  const double inv = 1.0 / e.det;
  const double b[4][4] = {
      {(a[1][1] * e.c5 - a[1][2] * e.c4 + a[1][3] * e.c3) * inv,
       (-a[0][1] * e.c5 + a[0][2] * e.c4 - a[0][3] * e.c3) * inv,
       (a[3][1] * e.s5 - a[3][2] * e.s4 + a[3][3] * e.s3) * inv,
       (-a[2][1] * e.s5 + a[2][2] * e.s4 - a[2][3] * e.s3) * inv},
      {(-a[1][0] * e.c5 + a[1][2] * e.c2 - a[1][3] * e.c1) * inv,
       (a[0][0] * e.c5 - a[0][2] * e.c2 + a[0][3] * e.c1) * inv,
       (-a[3][0] * e.s5 + a[3][2] * e.s2 - a[3][3] * e.s1) * inv,
       (a[2][0] * e.s5 - a[2][2] * e.s2 + a[2][3] * e.s1) * inv},
      {(a[1][0] * e.c4 - a[1][1] * e.c2 + a[1][3] * e.c0) * inv,
       (-a[0][0] * e.c4 + a[0][1] * e.c2 - a[0][3] * e.c0) * inv,
       (a[3][0] * e.s4 - a[3][1] * e.s2 + a[3][3] * e.s0) * inv,
       (-a[2][0] * e.s4 + a[2][1] * e.s2 - a[2][3] * e.s0) * inv},
      {(-a[1][0] * e.c3 + a[1][1] * e.c1 - a[1][2] * e.c0) * inv,
       (a[0][0] * e.c3 - a[0][1] * e.c1 + a[0][2] * e.c0) * inv,
       (-a[3][0] * e.s3 + a[3][1] * e.s1 - a[3][2] * e.s0) * inv,
       (a[2][0] * e.s3 - a[2][1] * e.s1 + a[2][2] * e.s0) * inv},
  };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = static_cast<float>(b[r][c]);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0,   //
                    0, c, s, 0,   //
                    0, -s, c, 0,  //
                    0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0,  //
                    0, 1, 0, 0,   //
                    s, 0, c, 0,   //
                    0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0,   //
                    -s, c, 0, 0,  //
                    0, 0, 1, 0,   //
                    0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  if (n == D3DXVECTOR3()) return D3DXMatrixIdentity(out);
  // v' = c v + (1 - c) (n . v) n + s (n cross v), written for row vectors:
  // c I + (1 - c) n^T n + s K, where K is the matrix with v x K = n cross v.
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  const float x = n.x, y = n.y, z = n.z;
  *out = D3DXMATRIX(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,  //
                    t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,  //
                    t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,  //
                    0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  // RotationZ(roll) x RotationX(pitch) x RotationY(yaw), multiplied out.
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  *out = D3DXMATRIX(cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0,  //
                    cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0,  //
                    cp * sy, -sp, cp * cy, 0,                                    //
                    0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  return LookAt(out, *eye, *at - *eye, *up);
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  return LookAt(out, *eye, *eye - *at, *up);
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf) {
  // w takes the view depth z; z' / w then runs from 0 at zn to 1 at zf.
  const float yscale = 1.0f / std::tan(fovy / 2.0f);
  const float xscale = yscale / aspect;
  *out = D3DXMATRIX(xscale, 0, 0, 0,          //
                    0, yscale, 0, 0,          //
                    0, 0, zf / (zf - zn), 1,  //
                    0, 0, -zn * zf / (zf - zn), 0);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf) {
  // The view looks down -z, so w takes -z and the depth terms change sign.
  const float yscale = 1.0f / std::tan(fovy / 2.0f);
  const float xscale = yscale / aspect;
  *out = D3DXMATRIX(xscale, 0, 0, 0,           //
                    0, yscale, 0, 0,           //
                    0, 0, zf / (zn - zf), -1,  //
                    0, 0, zn * zf / (zn - zf), 0);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  return OrthoOffCenter(out, -w / 2.0f, w / 2.0f, -h / 2.0f, h / 2.0f, 1.0f / (zf - zn),
                        zn / (zn - zf));
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf) {
  return OrthoOffCenter(out, l, r, b, t, 1.0f / (zf - zn), zn / (zn - zf));
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf) {
  return OrthoOffCenter(out, l, r, b, t, 1.0f / (zn - zf), zn / (zn - zf));
}

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/renderer/D3DXMath.h"

namespace gd {
namespace {

constexpr float kTolerance = 1e-5f;
constexpr float kQuarterTurn = D3DX_PI / 2.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::string Format(const float* v, int n) {
  std::ostringstream os;
  os << "(";
  for (int i = 0; i < n; ++i) os << (i ? (i % 4 == 0 ? " | " : ", ") : "") << v[i];
  os << ")";
  return os.str();
}

::testing::AssertionResult NearFloats(const float* actual, const float* expected, int n,
                                      float tolerance) {
  for (int i = 0; i < n; ++i) {
    // Written so that a NaN on either side fails.
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      return ::testing::AssertionFailure()
             << "element " << i << " differs: actual " << Format(actual, n) << ", expected "
             << Format(expected, n);
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const D3DXVECTOR2& actual, const D3DXVECTOR2& expected,
                                float tolerance = kTolerance) {
  return NearFloats(actual, expected, 2, tolerance);
}
::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                                float tolerance = kTolerance) {
  return NearFloats(actual, expected, 3, tolerance);
}
::testing::AssertionResult Near(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected,
                                float tolerance = kTolerance) {
  return NearFloats(actual, expected, 4, tolerance);
}
::testing::AssertionResult Near(const D3DXMATRIX& actual, const D3DXMATRIX& expected,
                                float tolerance = kTolerance) {
  return NearFloats(actual, expected, 16, tolerance);
}

// Calls a D3DX matrix builder and returns its result by value.
template <class... Args, class... Values>
D3DXMATRIX Make(D3DXMATRIX* (*build)(D3DXMATRIX*, Args...), Values... values) {
  D3DXMATRIX m;
  EXPECT_EQ(build(&m, values...), &m);
  return m;
}

D3DXMATRIX Identity() {
  return Make(D3DXMatrixIdentity);
}

// The point p taken through m, divided by w.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, D3DXVECTOR3 p) {
  EXPECT_EQ(D3DXVec3TransformCoord(&p, &p, &m), &p);
  return p;
}

// The rows 1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 16, and their transpose.
const D3DXMATRIX kCounting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
const D3DXMATRIX kCountingTransposed(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16);

// ---------------------------------------------------------------------------
// Colours

TEST(D3DXColor, UnpacksArgbBytesIntoChannels) {
  const D3DXCOLOR c(D3DCOLOR{0x80FF4000u});
  EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
}

TEST(D3DXColor, RoundTripsEveryByteValueInEveryChannel) {
  for (DWORD v = 0; v < 256; ++v) {
    // A different byte in each channel, so a swapped channel shows.
    const D3DCOLOR argb = D3DCOLOR_ARGB(v, 255 - v, v ^ 0x5A, (v * 7) & 0xFF);
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(argb)), argb) << std::hex << argb;
  }
}

TEST(D3DXColor, PacksWithClampingAndRoundingToNearest) {
  struct Case {
    float value;
    DWORD byte;
  };
  // Bytes are value x 255 + 0.5, truncated, after clamping to 0..1:
  // 0.498 x 255 = 126.99 -> 127; 0.5 x 255 = 127.5 -> 128; 0.502 x 255 = 128.01 -> 128.
  const Case cases[] = {{0.0f, 0},     {1.0f, 255},        {0.5f, 128},         {0.498f, 127},
                        {0.502f, 128}, {1.0f / 255.0f, 1}, {254.4f / 255, 254}, {1.5f, 255},
                        {-0.25f, 0},   {kInfinity, 255},   {-kInfinity, 0},     {kNaN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The same value in each channel position in turn, so the shifts are checked too.
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(c.value, 0, 0, 0)), c.byte << 16);
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(0, c.value, 0, 0)), c.byte << 8);
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(0, 0, c.value, 0)), c.byte);
    EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(0, 0, 0, c.value)), c.byte << 24);
  }
}

// ---------------------------------------------------------------------------
// Construction and element access

TEST(D3DXMatrix, RowsAndColumnsNameTheSameFloatsAsTheFlatArray) {
  const D3DXMATRIX t = Make(D3DXMatrixTranslation, 1.0f, 2.0f, 3.0f);
  // The translation is the fourth row: elements 12, 13, 14 of the flat array.
  EXPECT_EQ(t(3, 0), 1.0f);
  EXPECT_EQ(t(3, 1), 2.0f);
  EXPECT_EQ(t(3, 2), 3.0f);
  const float* flat = t;
  EXPECT_EQ(flat[12], 1.0f);
  EXPECT_EQ(flat[13], 2.0f);
  EXPECT_EQ(flat[14], 3.0f);

  float values[16];
  for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i + 1);
  const D3DXMATRIX fromArray(values);
  EXPECT_TRUE(Near(fromArray, kCounting, 0.0f));
  EXPECT_EQ(fromArray._23, 7.0f);  // row 2, column 3 of the counting matrix
  EXPECT_EQ(fromArray.m[3][0], 13.0f);
}

TEST(D3DXMath, DefaultsAreZeroEvenInArrays) {
  const D3DXMATRIX matrices[2];
  const D3DXVECTOR3 vectors[2];
  const D3DXCOLOR colors[2];
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Near(matrices[i], D3DXMATRIX(), 0.0f));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(static_cast<const float*>(matrices[i])[k], 0.0f);
    EXPECT_TRUE(Near(vectors[i], D3DXVECTOR3(0, 0, 0), 0.0f));
    EXPECT_EQ(static_cast<D3DCOLOR>(colors[i]), 0u);
  }
}

TEST(D3DXMath, DegreesAndRadiansConvertAtCompileTime) {
  static_assert(D3DXToRadian(180.0f) == D3DX_PI);
  EXPECT_FLOAT_EQ(D3DXToRadian(90.0f), 1.5707963f);
  EXPECT_FLOAT_EQ(D3DXToDegree(D3DX_PI / 4.0f), 45.0f);
}

// ---------------------------------------------------------------------------
// Products, transpose, determinant, inverse

TEST(D3DXMatrix, MultiplyAppliesTheLeftMatrixFirst) {
  const D3DXMATRIX translate = Make(D3DXMatrixTranslation, 10.0f, 0.0f, 0.0f);
  const D3DXMATRIX rotate = Make(D3DXMatrixRotationZ, kQuarterTurn);  // x -> y
  const D3DXVECTOR3 p(1, 0, 0);

  // Translate then rotate: (1,0,0) -> (11,0,0) -> (0,11,0).
  D3DXMATRIX translateThenRotate;
  EXPECT_EQ(D3DXMatrixMultiply(&translateThenRotate, &translate, &rotate), &translateThenRotate);
  EXPECT_TRUE(Near(Apply(translateThenRotate, p), D3DXVECTOR3(0, 11, 0)));
  EXPECT_TRUE(Near(Apply(translate * rotate, p), D3DXVECTOR3(0, 11, 0)));

  // Rotate then translate: (1,0,0) -> (0,1,0) -> (10,1,0).
  D3DXMATRIX rotateThenTranslate = rotate;
  rotateThenTranslate *= translate;
  EXPECT_TRUE(Near(Apply(rotateThenTranslate, p), D3DXVECTOR3(10, 1, 0)));
  EXPECT_TRUE(Near(Apply(rotate * translate, p), D3DXVECTOR3(10, 1, 0)));

  // The output may be either input.
  D3DXMATRIX left = translate, right = rotate;
  D3DXMatrixMultiply(&left, &left, &rotate);
  D3DXMatrixMultiply(&right, &translate, &right);
  EXPECT_TRUE(Near(left, translateThenRotate, 0.0f));
  EXPECT_TRUE(Near(right, translateThenRotate, 0.0f));
}

TEST(D3DXMatrix, MultipliesAndTransposesAGeneralMatrix) {
  D3DXMATRIX transposed;
  EXPECT_EQ(D3DXMatrixTranspose(&transposed, &kCounting), &transposed);
  EXPECT_TRUE(Near(transposed, kCountingTransposed, 0.0f));
  D3DXMATRIX inPlace = kCounting;
  D3DXMatrixTranspose(&inPlace, &inPlace);
  EXPECT_TRUE(Near(inPlace, kCountingTransposed, 0.0f));

  // A x A^T holds the dot products of A's rows (1 2 3 4).(5 6 7 8) = 70 ...;
  // A^T x A those of its columns (1 5 9 13).(2 6 10 14) = 304 ...
  const D3DXMATRIX rowProducts(30, 70, 110, 150,    //
                               70, 174, 278, 382,   //
                               110, 278, 446, 614,  //
                               150, 382, 614, 846);
  const D3DXMATRIX columnProducts(276, 304, 332, 360,  //
                                  304, 336, 368, 400,  //
                                  332, 368, 404, 440,  //
                                  360, 400, 440, 480);
  EXPECT_TRUE(Near(kCounting * kCountingTransposed, rowProducts, 0.0f));
  EXPECT_TRUE(Near(kCountingTransposed * kCounting, columnProducts, 0.0f));
}

TEST(D3DXMatrix, DeterminantOfHandWorkedMatrices) {
  struct Case {
    const char* name;
    D3DXMATRIX m;
    float determinant;
  };
  const Case cases[] = {
      {"identity", Identity(), 1.0f},
      {"scaling 2 3 4", Make(D3DXMatrixScaling, 2.0f, 3.0f, 4.0f), 24.0f},
      {"translation", Make(D3DXMatrixTranslation, 5.0f, -6.0f, 7.0f), 1.0f},
      // Triangular: the product of the diagonal, 1 x 5 x 8 x 10.
      {"upper triangular", D3DXMATRIX(1, 2, 3, 4, 0, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0, 10), 400.0f},
      {"lower triangular", D3DXMATRIX(1, 0, 0, 0, 2, 5, 0, 0, 3, 6, 8, 0, 4, 7, 9, 10), 400.0f},
      // One swap of two rows flips the sign.
      {"rows 1 and 2 swapped", D3DXMATRIX(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), -1.0f},
      // The reversal of four rows is two swaps: +1 x 1 x 2 x 3 x 4.
      {"anti-diagonal", D3DXMATRIX(0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 0), 24.0f},
      // Rows 1 and 4 couple as [[2 1] [1 1]] (determinant 1), times 3 x 4.
      {"coupled", D3DXMATRIX(2, 0, 0, 1, 0, 3, 0, 0, 0, 0, 4, 0, 1, 0, 0, 1), 12.0f},
      // Each row is the previous one plus (4 4 4 4): rank 2.
      {"counting", kCounting, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&c.m), c.determinant);
  }
}

TEST(D3DXMatrix, InverseOfHandWorkedMatrices) {
  struct Case {
    const char* name;
    D3DXMATRIX m;
    D3DXMATRIX inverse;
    float determinant;
  };
  const Case cases[] = {
      {"translation", Make(D3DXMatrixTranslation, 1.0f, -2.0f, 3.0f),
       Make(D3DXMatrixTranslation, -1.0f, 2.0f, -3.0f), 1.0f},
      {"scaling", Make(D3DXMatrixScaling, 2.0f, 4.0f, 8.0f),
       Make(D3DXMatrixScaling, 0.5f, 0.25f, 0.125f), 64.0f},
      // Row i of the anti-diagonal sends axis i to axis 3 - i scaled; the
      // inverse sends it back with the reciprocal scale.
      {"anti-diagonal", D3DXMATRIX(0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 0),
       D3DXMATRIX(0, 0, 0, 0.25f, 0, 0, 1.0f / 3, 0, 0, 0.5f, 0, 0, 1, 0, 0, 0), 24.0f},
      // A quarter turn about z is undone by a quarter turn back.
      {"rotation", Make(D3DXMatrixRotationZ, kQuarterTurn),
       Make(D3DXMatrixRotationZ, -kQuarterTurn), 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX inverse;
    float determinant = 0.0f;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &c.m), &inverse);
    EXPECT_TRUE(Near(inverse, c.inverse));
    EXPECT_FLOAT_EQ(determinant, c.determinant);
  }
}

TEST(D3DXMatrix, InverseTimesTheMatrixIsIdentity) {
  D3DXMATRIX affine = Make(D3DXMatrixScaling, 2.0f, 3.0f, 4.0f);
  const D3DXVECTOR3 axis(1, 2, 3);
  affine *= Make(D3DXMatrixRotationAxis, &axis, 0.7f);
  affine *= Make(D3DXMatrixTranslation, 5.0f, -6.0f, 7.0f);
  struct Case {
    const char* name;
    D3DXMATRIX m;
    float determinant;
  };
  const Case cases[] = {
      // Scaling 2 x 3 x 4 = 24; a rotation and a translation have determinant 1.
      {"scale, rotate, translate", affine, 24.0f},
      // [[xs 0 0 0] [0 ys 0 0] [0 0 q 1] [0 0 -zn q 0]] has determinant
      // xs ys (q zn): here xs = ys = 1, q = 101/100, zn = 1.
      {"perspective", Make(D3DXMatrixPerspectiveFovLH, kQuarterTurn, 1.0f, 1.0f, 101.0f), 1.01f},
      {"upper triangular", D3DXMATRIX(1, 2, 3, 4, 0, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0, 10), 400.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX inverse;
    float determinant = 0.0f;
    ASSERT_NE(D3DXMatrixInverse(&inverse, &determinant, &c.m), nullptr);
    EXPECT_NEAR(determinant, c.determinant, c.determinant * 1e-5f);
    EXPECT_TRUE(Near(c.m * inverse, Identity()));
    EXPECT_TRUE(Near(inverse * c.m, Identity()));

    // In place, without asking for the determinant.
    D3DXMATRIX inPlace = c.m;
    ASSERT_EQ(D3DXMatrixInverse(&inPlace, nullptr, &inPlace), &inPlace);
    EXPECT_TRUE(Near(inPlace, inverse, 0.0f));
  }
}

TEST(D3DXMatrix, SingularInverseReturnsNullAndLeavesTheOutputAlone) {
  struct Case {
    const char* name;
    D3DXMATRIX m;
  };
  const Case cases[] = {
      {"flattened y", Make(D3DXMatrixScaling, 1.0f, 0.0f, 1.0f)},
      {"counting (rank 2)", kCounting},
      {"repeated row", D3DXMATRIX(1, 2, 3, 4, 0, 1, 0, 0, 1, 2, 3, 4, 0, 0, 0, 1)},
      {"zero", D3DXMATRIX()},
  };
  const D3DXMATRIX untouched = Make(D3DXMatrixTranslation, 7.0f, 7.0f, 7.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX out = untouched;
    float determinant = 99.0f;
    EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &c.m), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_TRUE(Near(out, untouched, 0.0f));
    EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &c.m), nullptr);
  }
}

TEST(D3DXMatrix, IsIdentityOnlyForTheExactIdentity) {
  EXPECT_TRUE(D3DXMatrixIsIdentity(&kCounting) == FALSE);
  const D3DXMATRIX identity = Identity();
  EXPECT_TRUE(D3DXMatrixIsIdentity(&identity) == TRUE);
  const D3DXMATRIX noMove = Make(D3DXMatrixTranslation, 0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&noMove) == TRUE);
  D3DXMATRIX nudged = identity;
  nudged._43 = 1e-6f;
  EXPECT_TRUE(D3DXMatrixIsIdentity(&nudged) == FALSE);
  const D3DXMATRIX zero;
  EXPECT_TRUE(D3DXMatrixIsIdentity(&zero) == FALSE);
}

// ---------------------------------------------------------------------------
// Rotations

TEST(D3DXRotation, TurnsTheUnitAxes) {
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const D3DXVECTOR3 zTimesFive(0, 0, 5), minusY(0, -1, 0), diagonal(1, 1, 1);
  const float third = 2.0f * D3DX_PI / 3.0f;
  struct Case {
    const char* name;
    D3DXMATRIX m;
    D3DXVECTOR3 from, to;
  };
  // A positive angle turns y to z about x, z to x about y, x to y about z.
  const Case cases[] = {
      {"X", Make(D3DXMatrixRotationX, kQuarterTurn), x, x},
      {"X", Make(D3DXMatrixRotationX, kQuarterTurn), y, z},
      {"X", Make(D3DXMatrixRotationX, kQuarterTurn), z, -y},
      {"Y", Make(D3DXMatrixRotationY, kQuarterTurn), x, -z},
      {"Y", Make(D3DXMatrixRotationY, kQuarterTurn), y, y},
      {"Y", Make(D3DXMatrixRotationY, kQuarterTurn), z, x},
      {"Z", Make(D3DXMatrixRotationZ, kQuarterTurn), x, y},
      {"Z", Make(D3DXMatrixRotationZ, kQuarterTurn), y, -x},
      {"Z", Make(D3DXMatrixRotationZ, kQuarterTurn), z, z},
      {"Z backwards", Make(D3DXMatrixRotationZ, -kQuarterTurn), x, -y},
      // The axis need not be unit length.
      {"axis 0 0 5", Make(D3DXMatrixRotationAxis, &zTimesFive, kQuarterTurn), x, y},
      {"axis 0 0 5", Make(D3DXMatrixRotationAxis, &zTimesFive, kQuarterTurn), y, -x},
      {"axis x", Make(D3DXMatrixRotationAxis, &x, kQuarterTurn), y, z},
      // About -y is about y the other way: z goes to -x.
      {"axis -y", Make(D3DXMatrixRotationAxis, &minusY, kQuarterTurn), z, -x},
      // A third of a turn about (1 1 1) cycles the axes x -> y -> z -> x.
      {"axis 1 1 1", Make(D3DXMatrixRotationAxis, &diagonal, third), x, y},
      {"axis 1 1 1", Make(D3DXMatrixRotationAxis, &diagonal, third), y, z},
      {"axis 1 1 1", Make(D3DXMatrixRotationAxis, &diagonal, third), z, x},
      // Roll (z) first, then pitch (x), then yaw (y).
      {"yaw", Make(D3DXMatrixRotationYawPitchRoll, kQuarterTurn, 0.0f, 0.0f), z, x},
      {"pitch", Make(D3DXMatrixRotationYawPitchRoll, 0.0f, kQuarterTurn, 0.0f), y, z},
      {"roll", Make(D3DXMatrixRotationYawPitchRoll, 0.0f, 0.0f, kQuarterTurn), x, y},
      // Pitch y -> z, then yaw z -> x. (Yaw first would leave y at y, then pitch it to z.)
      {"yaw and pitch", Make(D3DXMatrixRotationYawPitchRoll, kQuarterTurn, kQuarterTurn, 0.0f), y,
       x},
      // Pitch leaves x, then yaw x -> -z.
      {"yaw and pitch", Make(D3DXMatrixRotationYawPitchRoll, kQuarterTurn, kQuarterTurn, 0.0f), x,
       -z},
      // Roll x -> y, then pitch y -> z. (Pitch first would leave x, then roll it to y.)
      {"pitch and roll", Make(D3DXMatrixRotationYawPitchRoll, 0.0f, kQuarterTurn, kQuarterTurn), x,
       z},
      // Roll z stays, pitch z -> -y, yaw leaves y.
      {"all three", Make(D3DXMatrixRotationYawPitchRoll, kQuarterTurn, kQuarterTurn, kQuarterTurn),
       z, -y},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Near(Apply(c.m, c.from), c.to));
    D3DXVECTOR3 direction;
    D3DXVec3TransformNormal(&direction, &c.from, &c.m);
    EXPECT_TRUE(Near(direction, c.to));
  }
}

TEST(D3DXRotation, AboutAZeroAxisIsIdentity) {
  const D3DXVECTOR3 zero;
  const D3DXMATRIX m = Make(D3DXMatrixRotationAxis, &zero, 1.0f);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&m) == TRUE);
}

// ---------------------------------------------------------------------------
// View and projection

using LookAtFunction = D3DXMATRIX* (*)(D3DXMATRIX*, const D3DXVECTOR3*, const D3DXVECTOR3*,
                                       const D3DXVECTOR3*);

TEST(D3DXView, LookAtFromPlusXTowardsMinusX) {
  // Eye (3 4 0) looking at (0 4 0).
  // LH: view z = forward = (-1 0 0); view x = up cross z = (0 0 1);
  //     view y = z cross x = (0 1 0). The axes are the columns; the last row is
  //     minus each axis dotted with the eye: (0, -4, 3).
  // RH: view z = backward = (1 0 0); view x = (0 0 -1); view y = (0 1 0);
  //     last row (0, -4, -3).
  // An up vector that is neither unit length nor at right angles to the view
  // direction, but in the same plane as (0 1 0), gives the same matrix.
  const D3DXMATRIX lh(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -4, 3, 1);
  const D3DXMATRIX rh(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, -4, -3, 1);
  struct Case {
    const char* name;
    LookAtFunction lookAt;
    D3DXVECTOR3 up;
    D3DXMATRIX expected;
    float targetZ;  // view depth of the target: in front is +z for LH, -z for RH
  };
  const Case cases[] = {
      {"LH", D3DXMatrixLookAtLH, D3DXVECTOR3(0, 1, 0), lh, 3.0f},
      {"LH, slanted up", D3DXMatrixLookAtLH, D3DXVECTOR3(2, 5, 0), lh, 3.0f},
      {"RH", D3DXMatrixLookAtRH, D3DXVECTOR3(0, 1, 0), rh, -3.0f},
      {"RH, slanted up", D3DXMatrixLookAtRH, D3DXVECTOR3(-1, 3, 0), rh, -3.0f},
  };
  const D3DXVECTOR3 eye(3, 4, 0), at(0, 4, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX view;
    EXPECT_EQ(c.lookAt(&view, &eye, &at, &c.up), &view);
    EXPECT_TRUE(Near(view, c.expected));
    EXPECT_TRUE(Near(Apply(view, eye), D3DXVECTOR3(0, 0, 0)));
    EXPECT_TRUE(Near(Apply(view, at), D3DXVECTOR3(0, 0, c.targetZ)));
  }
}

TEST(D3DXProjection, PerspectiveFovEntries) {
  // yscale = cot(fovy / 2), xscale = yscale / aspect.
  // LH: _33 = zf/(zf-zn), _34 = 1, _43 = -zn zf/(zf-zn).
  // RH: _33 = zf/(zn-zf), _34 = -1, _43 = zn zf/(zn-zf).
  // fovy pi/2, aspect 1, 1..101: scales 1, zf/(zf-zn) = 101/100, zn zf/(zf-zn) = 1.01.
  // fovy pi/3, aspect 2, 0.5..10.5: yscale = cot 30deg = sqrt 3, xscale = sqrt 3 / 2,
  // zf/(zf-zn) = 10.5/10 = 1.05, zn zf/(zf-zn) = 5.25/10 = 0.525.
  const float root3 = 1.7320508f;
  struct Case {
    const char* name;
    D3DXMATRIX actual;
    D3DXMATRIX expected;
  };
  const Case cases[] = {
      {"LH quarter turn", Make(D3DXMatrixPerspectiveFovLH, kQuarterTurn, 1.0f, 1.0f, 101.0f),
       D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0)},
      {"LH wide", Make(D3DXMatrixPerspectiveFovLH, D3DX_PI / 3, 2.0f, 0.5f, 10.5f),
       D3DXMATRIX(root3 / 2, 0, 0, 0, 0, root3, 0, 0, 0, 0, 1.05f, 1, 0, 0, -0.525f, 0)},
      {"RH quarter turn", Make(D3DXMatrixPerspectiveFovRH, kQuarterTurn, 1.0f, 1.0f, 101.0f),
       D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.01f, -1, 0, 0, -1.01f, 0)},
      {"RH wide", Make(D3DXMatrixPerspectiveFovRH, D3DX_PI / 3, 2.0f, 0.5f, 10.5f),
       D3DXMATRIX(root3 / 2, 0, 0, 0, 0, root3, 0, 0, 0, 0, -1.05f, -1, 0, 0, -0.525f, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Near(c.actual, c.expected));
  }
}

TEST(D3DXProjection, ViewThenPerspectivePutsNearAtZeroAndFarAtOne) {
  // Eye (3 4 0) looking towards -x, fovy pi/2, aspect 1, near 1, far 101. A
  // point d in front of the eye has w = d and depth 1.01 (1 - 1/d): 0 at d = 1,
  // 1 at d = 101, 0.505 at d = 2. At d = 2 a quarter-turn field of view is 2
  // wide each side, so 2 up is the top edge and 2 to the side an edge: right
  // (+1) for LH, where the view x axis is world +z; left (-1) for RH.
  const D3DXVECTOR3 eye(3, 4, 0), at(0, 4, 0), up(0, 1, 0);
  struct Case {
    const char* name;
    bool leftHanded;
    D3DXVECTOR3 world;
    D3DXVECTOR4 clip;
  };
  const Case cases[] = {
      {"near", true, D3DXVECTOR3(2, 4, 0), D3DXVECTOR4(0, 0, 0, 1)},
      {"far", true, D3DXVECTOR3(-98, 4, 0), D3DXVECTOR4(0, 0, 101, 101)},
      {"middle", true, D3DXVECTOR3(1, 4, 0), D3DXVECTOR4(0, 0, 1.01f, 2)},
      {"side edge", true, D3DXVECTOR3(1, 4, 2), D3DXVECTOR4(2, 0, 1.01f, 2)},
      {"top edge", true, D3DXVECTOR3(1, 6, 0), D3DXVECTOR4(0, 2, 1.01f, 2)},
      {"near", false, D3DXVECTOR3(2, 4, 0), D3DXVECTOR4(0, 0, 0, 1)},
      {"far", false, D3DXVECTOR3(-98, 4, 0), D3DXVECTOR4(0, 0, 101, 101)},
      {"side edge", false, D3DXVECTOR3(1, 4, 2), D3DXVECTOR4(-2, 0, 1.01f, 2)},
      {"top edge", false, D3DXVECTOR3(1, 6, 0), D3DXVECTOR4(0, 2, 1.01f, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.leftHanded ? " LH" : " RH"));
    D3DXMATRIX view, projection;
    if (c.leftHanded) {
      D3DXMatrixLookAtLH(&view, &eye, &at, &up);
      D3DXMatrixPerspectiveFovLH(&projection, kQuarterTurn, 1.0f, 1.0f, 101.0f);
    } else {
      D3DXMatrixLookAtRH(&view, &eye, &at, &up);
      D3DXMatrixPerspectiveFovRH(&projection, kQuarterTurn, 1.0f, 1.0f, 101.0f);
    }
    const D3DXMATRIX viewProjection = view * projection;
    D3DXVECTOR4 clip;
    EXPECT_EQ(D3DXVec3Transform(&clip, &c.world, &viewProjection), &clip);
    EXPECT_TRUE(Near(clip, c.clip, 1e-4f));
    EXPECT_TRUE(Near(Apply(viewProjection, c.world),
                     D3DXVECTOR3(c.clip.x / c.clip.w, c.clip.y / c.clip.w, c.clip.z / c.clip.w)));
  }
}

TEST(D3DXProjection, OrthoMapsTheBoxCornersOntoTheClipCube) {
  // Off-centre: x = l -> -1, r -> +1; y = b -> -1, t -> +1. With b = 600 and
  // t = 0 pixel row 0 is the top (+1). Depth runs 0 at zn to 1 at zf, along
  // +z for LH and -z for RH.
  const D3DXMATRIX lhDown =
      Make(D3DXMatrixOrthoOffCenterLH, 0.0f, 800.0f, 600.0f, 0.0f, 0.0f, 10.0f);
  const D3DXMATRIX lhUp = Make(D3DXMatrixOrthoOffCenterLH, 0.0f, 800.0f, 0.0f, 600.0f, 1.0f, 3.0f);
  const D3DXMATRIX rhDown =
      Make(D3DXMatrixOrthoOffCenterRH, 0.0f, 800.0f, 600.0f, 0.0f, 0.0f, 10.0f);
  const D3DXMATRIX rhUp = Make(D3DXMatrixOrthoOffCenterRH, 0.0f, 800.0f, 0.0f, 600.0f, 1.0f, 3.0f);
  const D3DXMATRIX centred = Make(D3DXMatrixOrthoLH, 800.0f, 600.0f, 1.0f, 3.0f);
  struct Case {
    const char* name;
    const D3DXMATRIX& m;
    D3DXVECTOR3 from, to;
  };
  const Case cases[] = {
      {"LH y down", lhDown, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-1, 1, 0)},
      {"LH y down", lhDown, D3DXVECTOR3(800, 0, 10), D3DXVECTOR3(1, 1, 1)},
      {"LH y down", lhDown, D3DXVECTOR3(0, 600, 5), D3DXVECTOR3(-1, -1, 0.5f)},
      {"LH y down", lhDown, D3DXVECTOR3(800, 600, 0), D3DXVECTOR3(1, -1, 0)},
      {"LH y down", lhDown, D3DXVECTOR3(400, 300, 0), D3DXVECTOR3(0, 0, 0)},
      {"LH y up", lhUp, D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(-1, -1, 0)},
      {"LH y up", lhUp, D3DXVECTOR3(800, 600, 3), D3DXVECTOR3(1, 1, 1)},
      {"LH y up", lhUp, D3DXVECTOR3(0, 600, 2), D3DXVECTOR3(-1, 1, 0.5f)},
      {"RH y down", rhDown, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-1, 1, 0)},
      {"RH y down", rhDown, D3DXVECTOR3(800, 600, -10), D3DXVECTOR3(1, -1, 1)},
      {"RH y down", rhDown, D3DXVECTOR3(400, 300, -5), D3DXVECTOR3(0, 0, 0.5f)},
      {"RH y up", rhUp, D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(-1, -1, 0)},
      {"RH y up", rhUp, D3DXVECTOR3(800, 600, -3), D3DXVECTOR3(1, 1, 1)},
      {"LH centred", centred, D3DXVECTOR3(-400, -300, 1), D3DXVECTOR3(-1, -1, 0)},
      {"LH centred", centred, D3DXVECTOR3(400, 300, 3), D3DXVECTOR3(1, 1, 1)},
      {"LH centred", centred, D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(0, 0, 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // w stays 1, so the transform needs no divide.
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &c.from, &c.m);
    EXPECT_TRUE(Near(clip, D3DXVECTOR4(c.to, 1.0f)));
  }
}

// ---------------------------------------------------------------------------
// Vector transforms

TEST(D3DXVec, TransformsTakeWIntoAccount) {
  // Scales x and y by 2, copies z into w, and adds the last row (1 2 3 2).
  // (2 4 8 1) x M = (4+1, 8+2, 8+3, 8+2) = (5 10 11 10);
  // (2 4 8 0) x M = (4 8 8 8);  (2 4 8 2) x M = (6 12 14 12);
  // (2 4 0 1) x M = (5 10 3 2).
  const D3DXMATRIX m(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 1, 2, 3, 2);
  D3DXVECTOR3 p(2, 4, 8);

  D3DXVECTOR4 full;
  EXPECT_EQ(D3DXVec3Transform(&full, &p, &m), &full);
  EXPECT_TRUE(Near(full, D3DXVECTOR4(5, 10, 11, 10)));

  D3DXVECTOR3 normal;
  EXPECT_EQ(D3DXVec3TransformNormal(&normal, &p, &m), &normal);
  EXPECT_TRUE(Near(normal, D3DXVECTOR3(4, 8, 8)));

  const D3DXVECTOR4 direction(2, 4, 8, 0), weighted(2, 4, 8, 2);
  D3DXVECTOR4 out;
  EXPECT_EQ(D3DXVec4Transform(&out, &direction, &m), &out);
  EXPECT_TRUE(Near(out, D3DXVECTOR4(4, 8, 8, 8)));
  D3DXVec4Transform(&out, &weighted, &m);
  EXPECT_TRUE(Near(out, D3DXVECTOR4(6, 12, 14, 12)));

  // The coordinate forms divide by w and may write over their input.
  EXPECT_EQ(D3DXVec3TransformCoord(&p, &p, &m), &p);
  EXPECT_TRUE(Near(p, D3DXVECTOR3(0.5f, 1.0f, 1.1f)));
  D3DXVECTOR2 flat(2, 4);
  EXPECT_EQ(D3DXVec2TransformCoord(&flat, &flat, &m), &flat);
  EXPECT_TRUE(Near(flat, D3DXVECTOR2(2.5f, 5.0f)));
}

// ---------------------------------------------------------------------------
// Vector arithmetic

TEST(D3DXVec, NormalizeGivesUnitLengthAndKeepsZeroAtZero) {
  struct Case3 {
    D3DXVECTOR3 in, out;
  };
  // (2 3 6) has length 7 (4 + 9 + 36 = 49).
  const Case3 cases3[] = {
      {D3DXVECTOR3(3, 4, 0), D3DXVECTOR3(0.6f, 0.8f, 0)},
      {D3DXVECTOR3(0, -2, 0), D3DXVECTOR3(0, -1, 0)},
      {D3DXVECTOR3(2, 3, 6), D3DXVECTOR3(2.0f / 7, 3.0f / 7, 6.0f / 7)},
      // Too small to square in float, still a direction.
      {D3DXVECTOR3(1e-30f, 0, 0), D3DXVECTOR3(1, 0, 0)},
      {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0)},
  };
  for (const Case3& c : cases3) {
    D3DXVECTOR3 v = c.in;
    EXPECT_EQ(D3DXVec3Normalize(&v, &v), &v);
    EXPECT_TRUE(Near(v, c.out)) << "from " << Format(c.in, 3);
  }

  struct Case2 {
    D3DXVECTOR2 in, out;
  };
  const Case2 cases2[] = {{D3DXVECTOR2(3, -4), D3DXVECTOR2(0.6f, -0.8f)},
                          {D3DXVECTOR2(0, 0), D3DXVECTOR2(0, 0)}};
  for (const Case2& c : cases2) {
    D3DXVECTOR2 v;
    EXPECT_EQ(D3DXVec2Normalize(&v, &c.in), &v);
    EXPECT_TRUE(Near(v, c.out)) << "from " << Format(c.in, 2);
  }

  struct Case4 {
    D3DXVECTOR4 in, out;
  };
  const Case4 cases4[] = {{D3DXVECTOR4(1, 1, 1, 1), D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.5f)},
                          {D3DXVECTOR4(0, 0, 0, -3), D3DXVECTOR4(0, 0, 0, -1)},
                          {D3DXVECTOR4(0, 0, 0, 0), D3DXVECTOR4(0, 0, 0, 0)}};
  for (const Case4& c : cases4) {
    D3DXVECTOR4 v;
    EXPECT_EQ(D3DXVec4Normalize(&v, &c.in), &v);
    EXPECT_TRUE(Near(v, c.out)) << "from " << Format(c.in, 4);
  }
}

TEST(D3DXVec, ProductsAndLengths) {
  const D3DXVECTOR3 a(1, 2, 3), b(4, 5, 6);
  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3 6 -3).
  D3DXVECTOR3 cross;
  EXPECT_EQ(D3DXVec3Cross(&cross, &a, &b), &cross);
  EXPECT_TRUE(Near(cross, D3DXVECTOR3(-3, 6, -3), 0.0f));
  D3DXVECTOR3 inPlace = a;
  D3DXVec3Cross(&inPlace, &inPlace, &b);
  EXPECT_TRUE(Near(inPlace, D3DXVECTOR3(-3, 6, -3), 0.0f));
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXVec3Cross(&cross, &x, &y);
  EXPECT_TRUE(Near(cross, D3DXVECTOR3(0, 0, 1), 0.0f));

  EXPECT_EQ(D3DXVec3Dot(&a, &b), 32.0f);  // 4 + 10 + 18
  const D3DXVECTOR3 seven(2, 3, 6);
  EXPECT_EQ(D3DXVec3LengthSq(&seven), 49.0f);
  EXPECT_EQ(D3DXVec3Length(&seven), 7.0f);
  const D3DXVECTOR2 thirteen(5, 12);
  EXPECT_EQ(D3DXVec2Length(&thirteen), 13.0f);
  const D3DXVECTOR4 p(1, 2, 3, 4), q(5, 6, 7, 8);
  EXPECT_EQ(D3DXVec4Dot(&p, &q), 70.0f);  // 5 + 12 + 21 + 32
}

TEST(D3DXVec, ComponentwiseHelpersAndOperators) {
  const D3DXVECTOR3 from(0, 10, -4), to(10, 20, 4);
  D3DXVECTOR3 v;
  EXPECT_EQ(D3DXVec3Lerp(&v, &from, &to, 0.25f), &v);
  EXPECT_TRUE(Near(v, D3DXVECTOR3(2.5f, 12.5f, -2), 0.0f));
  D3DXVec3Lerp(&v, &from, &to, 1.0f);
  EXPECT_TRUE(Near(v, to, 0.0f));

  const D3DXVECTOR3 a(1, 5, -3), b(2, -1, 0);
  EXPECT_EQ(D3DXVec3Minimize(&v, &a, &b), &v);
  EXPECT_TRUE(Near(v, D3DXVECTOR3(1, -1, -3), 0.0f));
  EXPECT_EQ(D3DXVec3Maximize(&v, &a, &b), &v);
  EXPECT_TRUE(Near(v, D3DXVECTOR3(2, 5, 0), 0.0f));

  // (a + b) x 2 - b / 2 = (6 8 -6) - (1 -0.5 0) = (5 8.5 -6).
  EXPECT_TRUE(Near((a + b) * 2.0f - b / 2.0f, D3DXVECTOR3(5, 8.5f, -6), 0.0f));
  EXPECT_TRUE(2.0f * a == a * 2.0f);
  EXPECT_TRUE(-a == D3DXVECTOR3(-1, -5, 3));
  EXPECT_TRUE(a != b);
  D3DXVec3Add(&v, &a, &b);
  EXPECT_TRUE(Near(v, D3DXVECTOR3(3, 4, -3), 0.0f));
  D3DXVec3Subtract(&v, &a, &b);
  EXPECT_TRUE(Near(v, D3DXVECTOR3(-1, 6, -3), 0.0f));
  D3DXVec3Scale(&v, &a, -2.0f);
  EXPECT_TRUE(Near(v, D3DXVECTOR3(-2, -10, 6), 0.0f));
}

}  // namespace
}  // namespace gd

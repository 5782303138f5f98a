/*
 * Checks the vector, matrix, projection and hit-test routines of C3DMath, mostly against values
 * worked out by hand. Vectors are rows multiplied from the left, so the translation sits in
 * elements 12 to 14 and the left factor of a product acts first. Small helpers build matrices and
 * compare them without relying on the routines under test. Integers and powers of two are used
 * where exact equality is wanted, and a tolerance where angles or divisions bring in rounding.
 * Several tests also pass the output as an input, since callers may work in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>

#include "C3DMath.h"
#include "OrvaneResult.h"

namespace {

const float kPi = 3.1415927f;

// Fills the matrix row by row in reading order. Elements not given stay zero, and there must be no
// more than 16 values, as the index is not checked.
Matrix4 M(std::initializer_list<float> values) {
  Matrix4 m = {};
  int i = 0;
  for (float v : values) m.m[i++] = v;
  return m;
}

// Written out by hand, so that expectations do not depend on the Identity being tested.
Matrix4 Ident() { return M({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }

// A placement with rotation, uneven scale and translation, as objects carry.
Matrix4 Placement(const C3DMath& math) {
  // Each call acts in the frame built so far. The final translation therefore moves along the
  // scaled and turned axes, and the translation row does not simply read (4, -5, 6).
  Matrix4 m = Ident();
  math.Scale(&m, 2.0f, 0.5f, 3.0f);
  math.RotateX(&m, 0.3f);
  math.RotateY(&m, -1.1f);
  math.RotateZ(&m, 2.2f);
  math.Translate(&m, 4.0f, -5.0f, 6.0f);
  return m;
}

// Gives the bit pattern, for comparisons where the last bit counts.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// A tolerance of 0 asks for equal values, though 0 and -0 still pass as the same.
void ExpectNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

void ExpectNear(const Vector3& actual, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, x, tolerance);
  EXPECT_NEAR(actual.y, y, tolerance);
  EXPECT_NEAR(actual.z, z, tolerance);
}

// A general 4 x 4 inverse in double precision (Gauss-Jordan with pivoting), to check what the affine
// Inverse cannot: the inverse of a perspective view x projection.
Matrix4 GeneralInverse(const Matrix4& in) {
  // Left half the matrix, right half the identity. The row steps that turn the left half into the
  // identity turn the right half into the inverse. The input must be invertible, because a zero
  // pivot would be divided by.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? in.m[4 * r + c] : (c - 4 == r ? 1.0 : 0.0);
  for (int c = 0; c < 4; ++c) {
    // The largest entry left in the column becomes the pivot. Without the swap a zero on the
    // diagonal would stop the method, and a projection has one in its last element.
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
    // Kept apart, because the loop overwrites a[c][c] itself when k reaches c; the factor f below
    // is saved for the same reason.
    double p = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= p;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  Matrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[4 * r + c] = float(a[r][c + 4]);
  return out;
}

class MathTest : public testing::Test {
 protected:
  C3DMath math;
};

}  // namespace

TEST_F(MathTest, VectorBasics) {
  Vector3 v;
  // A zero vector stays zero and is not divided by its length. MakeVector3 returns the pointer it
  // was given, so it can stand as an argument.
  ExpectNear(*math.Normalize(&v, MakeVector3(&v, 0, 0, 0)), 0, 0, 0, 0);
  ExpectNear(*math.Normalize(&v, MakeVector3(&v, 0, 3, 4)), 0, 0.6f, 0.8f, 1e-7f);
  Vector2 w = {3, 4}, n;
  EXPECT_FLOAT_EQ(math.Length2(&w), 5.0f);
  math.Normalize2(&n, &w);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.y, 0.8f);
  Vector2 zero = {0, 0};
  math.Normalize2(&n, &zero);
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 0.0f);

  Vector3 a = {1, 2, 3}, b = {4, 5, 6};
  // 4 + 10 + 18.
  EXPECT_EQ(math.Dot(&a, &b), 32.0f);
  EXPECT_EQ(math.Length(MakeVector3(&v, 2, 3, 6)), 7.0f);
  Vector3 c;
  // By components: 2 x 6 - 3 x 5, 3 x 4 - 1 x 6 and 1 x 5 - 2 x 4. Cross2 with the operands
  // swapped gives the opposite vector.
  ExpectNear(*math.Cross(&c, &a, &b), -3, 6, -3, 0);
  ExpectNear(*math.Cross2(&c, &b, &a), 3, -6, 3, 0);
  Vector3 x = {1, 0, 0}, y = {0, 1, 0};
  ExpectNear(*math.Cross(&c, &x, &y), 0, 0, 1, 0);
  // The output may be an input.
  math.Cross(&a, &a, &b);
  ExpectNear(a, -3, 6, -3, 0);
}

TEST_F(MathTest, ClampGoesToMinThenMax) {
  Vector3 v = {5, -5, 0.5f}, max = {1, 1, 1}, min = {-1, -1, 0}, out;
  Vector3 copy = v;
  // Clamped writes to its output and leaves the input alone, while Clamp below works in place and
  // returns its argument. Both take the maximum before the minimum.
  ExpectNear(*math.Clamped(&out, &v, &max, &min), 1, -1, 0.5f, 0);
  ExpectNear(v, copy.x, copy.y, copy.z, 0);
  EXPECT_EQ(math.Clamp(&v, &max, &min), &v);
  ExpectNear(v, 1, -1, 0.5f, 0);
  // With the bounds crossed the maximum is applied last.
  Vector3 p = {0, 0, 0}, hi = {1, 1, 1}, lo = {2, 2, 2};
  // 0 is first raised to the lower bound of 2 and then cut to the upper bound of 1.
  ExpectNear(*math.Clamp(&p, &hi, &lo), 1, 1, 1, 0);
}

TEST_F(MathTest, TransformsTakeTheTranslationRowAndNeverDivide) {
  Matrix4 m = M({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Vector3 out;
  // (1, 1, 1, 1) x m: column sums.
  ExpectNear(*math.TransformCoordXYZ(&out, 1, 1, 1, &m), 28, 32, 36, 0);
  Vector3 v = {1, 0, 2};
  // The missing fourth component counts as 1: for x this is 1 x 1 + 2 x 9 + 13 = 32.
  ExpectNear(*math.TransformCoord(&out, &v, &m), 32, 36, 40, 0);
  EXPECT_EQ(math.TransformZXYZ(1, 1, 1, &m), 36.0f);
  EXPECT_EQ(math.TransformZ(&v, &m), 40.0f);
  Vector4 q = {1, 0, 2, 0}, r;
  math.Transform4(&r, &q, &m);
  // With w = 0 the translation row drops out: 1 + 18 = 19, against 32 for the same point above.
  EXPECT_EQ(r.x, 19.0f);
  EXPECT_EQ(r.y, 22.0f);
  EXPECT_EQ(r.z, 25.0f);
  EXPECT_EQ(r.w, 28.0f);
  math.Transform4XYZW(&r, 0, 0, 0, 2, &m);
  EXPECT_EQ(r.w, 32.0f);
  // Output and input are the same vector, so no component may be stored before all of them are
  // computed.
  math.TransformCoord(&v, &v, &m);
  ExpectNear(v, 32, 36, 40, 0);
}

TEST_F(MathTest, MultiplyByHand) {
  Matrix4 a = M({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Matrix4 b = M({17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
  Matrix4 expected = M({250, 260, 270, 280, 618, 644, 670, 696, 986, 1028, 1070, 1112, 1354, 1412, 1470, 1528});
  Matrix4 out;
  math.Multiply(&out, &a, &b);
  // The first element is 1 x 17 + 2 x 21 + 3 x 25 + 4 x 29 = 250.
  EXPECT_TRUE(math.Equals(&out, &expected));

  // Each aliasing of the output gives the same product.
  Matrix4 left = a, right = b;
  math.Multiply(&left, &left, &b);
  EXPECT_TRUE(math.Equals(&left, &expected));
  math.Multiply(&right, &a, &right);
  EXPECT_TRUE(math.Equals(&right, &expected));
  Matrix4 square = a, aa;
  math.Multiply(&aa, &a, &a);
  // The hardest case of aliasing, where the output is both factors at once. It is compared with a
  // product written to separate memory.
  math.Multiply(&square, &square, &square);
  EXPECT_TRUE(math.Equals(&square, &aa));
  EXPECT_EQ(square.m[0], 90.0f);  // row 0 of a x column 0 of a
}

TEST_F(MathTest, MultiplyRowTouchesOneRow) {
  Matrix4 a = M({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Matrix4 b = M({17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
  const float rows[4][4] = {
      {250, 260, 270, 280}, {618, 644, 670, 696}, {986, 1028, 1070, 1112}, {1354, 1412, 1470, 1528}};
  for (int k = 0; k < 4; ++k) {
    Matrix4 out;
    // A value that no product row contains, so that a write outside row k shows up.
    for (float& e : out.m) e = -1.0f;
    if (k == 0) math.MultiplyRow0(&out, &a, &b);
    if (k == 1) math.MultiplyRow1(&out, &a, &b);
    if (k == 2) math.MultiplyRow2(&out, &a, &b);
    if (k == 3) math.MultiplyRow3(&out, &a, &b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], i / 4 == k ? rows[k][i % 4] : -1.0f) << k << " " << i;
  }
}

// The order of the factors decides the result. Translating first and scaling second takes the
// origin to (1, 2, 3) and then to (2, 4, 6); the other way round it would end at (1, 2, 3).
TEST_F(MathTest, RowVectorsApplyTheLeftMatrixFirst) {
  Matrix4 t = Ident(), s = Ident(), ts;
  math.SetTranslationXYZ(&t, 1, 2, 3);
  math.ScaleUniform(&s, 2);
  math.Multiply(&ts, &t, &s);
  Vector3 origin = {0, 0, 0}, out;
  ExpectNear(*math.TransformCoord(&out, &origin, &ts), 2, 4, 6, 0);
}

TEST_F(MathTest, DeterminantByHand) {
  struct Case {
    Matrix4 m;
    float det;
  };
  // A diagonal gives 2 x 3 x 4 = 24, and a translation row does not change that. Swapping two rows
  // turns the sign, two 2 x 2 blocks of -2 each multiply to 4, and dependent rows give 0. The
  // entries are small integers, so the results are compared exactly.
  const Case cases[] = {
      {M({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}), 24},
      {M({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}), 24},
      {M({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), -1},
      {M({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4}), 4},
      {M({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 0},
      {M({2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 2, 0, 3, 1, 1, 2}), -10},
  };
  for (const Case& c : cases) EXPECT_EQ(math.Determinant(&c.m), c.det);
}

TEST_F(MathTest, InverseByHand) {
  Matrix4 m = M({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 2, 4, 8, 1});
  Matrix4 out;
  float k = 0;
  EXPECT_EQ(math.Inverse(&out, &k, &m), &out);
  // The scales turn into 1/2, 1/4 and 1/8, and the translation is carried through them with its
  // sign turned: -(2 x 0.5), -(4 x 0.25) and -(8 x 0.125) are each -1.
  const Matrix4 expected = M({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -1, -1, -1, 1});
  EXPECT_TRUE(math.Equals(&out, &expected));
  // The second argument receives one over the determinant, here 1 / (2 x 4 x 8).
  EXPECT_EQ(k, 1.0f / 64.0f);
  // The last column is copied as it stands.
  Matrix4 odd = m;
  odd.m[3] = 0.5f;
  odd.m[11] = 7.0f;
  // The determinant is optional, and null leaves it out.
  math.Inverse(&out, nullptr, &odd);
  EXPECT_EQ(out.m[3], 0.5f);
  EXPECT_EQ(out.m[11], 7.0f);
}

TEST_F(MathTest, InverseUndoesAPlacement) {
  Matrix4 m = Placement(math), inv, product;
  float k;
  math.Inverse(&inv, &k, &m);
  EXPECT_NEAR(k, 1.0f / math.Determinant(&m), 1e-6f);
  // Multiplied from both sides, since an error in the translation row could cancel out in one
  // order.
  math.Multiply(&product, &inv, &m);
  ExpectNear(product, Ident());
  math.Multiply(&product, &m, &inv);
  ExpectNear(product, Ident());
  Matrix4 inPlace = m;
  EXPECT_EQ(math.Invert(&inPlace), &inPlace);
  // Inverting in place must agree bit for bit with the version that has a separate output.
  EXPECT_TRUE(math.Equals(&inPlace, &inv));
  Matrix4 id = Ident();
  math.Invert(&id);
  EXPECT_TRUE(math.IsIdentity(&id));
}

TEST_F(MathTest, IdentityAndEquality) {
  Matrix4 m;
  EXPECT_TRUE(math.IsIdentity(math.Identity(&m)));
  EXPECT_TRUE(math.IsIdentity(math.SetIdentity(&m)));
  // The float just below 1: the identity test has no tolerance.
  m.m[0] = 0.99999994f;
  EXPECT_FALSE(math.IsIdentity(&m));
  math.Identity(&m);
  // A negative zero compares equal to zero and still counts as identity.
  m.m[4] = -0.0f;
  EXPECT_TRUE(math.IsIdentity(&m));
  m.m[14] = 1.0f;
  EXPECT_FALSE(math.IsIdentity(&m));

  Matrix4 a = Placement(math), b = a;
  EXPECT_TRUE(math.Equals(&a, &b));
  // A difference of one float step is enough to make two matrices unequal.
  b.m[9] = std::nextafter(b.m[9], 100.0f);
  EXPECT_FALSE(math.Equals(&a, &b));
  b = a;
  a.m[3] = std::numeric_limits<float>::quiet_NaN();
  b.m[3] = 1.0f;
  EXPECT_TRUE(math.Equals(&a, &b));  // a NaN is neither less nor greater
  a.m[3] = 0.0f;
  b.m[3] = -0.0f;
  EXPECT_TRUE(math.Equals(&a, &b));
}

TEST_F(MathTest, TransposeInPlace) {
  Matrix4 m = M({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Matrix4 expected = M({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16});
  // In place each pair has to be swapped; copying one way would lose half of the elements.
  math.Transpose(&m, &m);
  EXPECT_TRUE(math.Equals(&m, &expected));
}

TEST_F(MathTest, ScaleAndTranslateActBeforeThePlacement) {
  Matrix4 m = Ident();
  math.SetTranslationXYZ(&m, 5, 0, 0);
  math.Scale(&m, 2, 2, 2);
  Vector3 t;
  // Scaling changes the axes only, and the placement stays at 5.
  ExpectNear(*math.GetTranslation(&t, &m), 5, 0, 0, 0);
  ExpectNear(*math.GetScale(&t, &m), 2, 2, 2, 0);
  // Translating a scaled frame moves by the scaled axes.
  math.Translate(&m, 1, 0, 0);
  // One unit along an axis of length 2: 5 + 1 x 2 = 7.
  ExpectNear(*math.GetTranslation(&t, &m), 7, 0, 0, 0);

  Matrix4 base = Placement(math);
  Matrix4 a = base, b = base, c = base;
  Vector3 s = {2, 3, 4};
  math.Scale(&a, 2, 3, 4);
  math.ScaleV(&b, &s);
  EXPECT_TRUE(math.Equals(&a, &b));
  // Goes on from the scaled matrices above, so the uniform version is checked on axes that already
  // differ in length.
  math.Scale(&a, 5, 5, 5);
  math.ScaleUniform(&b, 5);
  EXPECT_TRUE(math.Equals(&a, &b));

  Vector3 d = {1, -2, 3};
  a = base;
  b = base;
  math.Translate(&a, 1, -2, 3);
  math.TranslateV(&b, &d);
  EXPECT_TRUE(math.Equals(&a, &b));
  math.TranslateX(&c, 1);
  math.TranslateY(&c, -2);
  math.TranslateZ(&c, 3);
  // Three single steps round differently from one combined step, so this is compared with a
  // tolerance.
  ExpectNear(c, a);
  // The placement of the origin of a translated frame is that frame's point (1, -2, 3).
  Vector3 expected;
  // d taken as a point of the untouched frame must land where the translated frame has its origin.
  math.TransformCoord(&expected, &d, &base);
  ExpectNear(*math.GetTranslation(&t, &a), expected.x, expected.y, expected.z);
}

TEST_F(MathTest, RotationsAreLeftHandedRows) {
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  Matrix4 m;
  math.RotateX(math.Identity(&m), 0.5f);
  // The second row shows the direction of turning: the y axis moves towards z. Below, the z axis
  // moves towards x and the x axis towards y.
  ExpectNear(m, M({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}), 0);
  math.RotateY(math.Identity(&m), 0.5f);
  ExpectNear(m, M({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}), 0);
  math.RotateZ(math.Identity(&m), 0.5f);
  ExpectNear(m, M({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0);
  // The placement stays where it is.
  math.Identity(&m);
  math.SetTranslationXYZ(&m, 5, 0, 0);
  // Turning acts on the axes alone, so an object spins about its own origin and not about the
  // world's.
  math.RotateZ(&m, 1.0f);
  Vector3 t;
  ExpectNear(*math.GetTranslation(&t, &m), 5, 0, 0, 0);
}

TEST_F(MathTest, LocalRotationsMatchFullProducts) {
  Matrix4 base = Placement(math);
  base.m[7] = 0.25f;  // a last column that is not (0, 0, 0, 1) takes part as well
  // Pairs each full rotation with its local counterpart, so that one loop can run all three axes
  // through member pointers.
  struct Pair {
    Matrix4* (C3DMath::*full)(Matrix4*, float) const;
    Matrix4* (C3DMath::*local)(Matrix4*, float) const;
  };
  const Pair pairs[] = {{&C3DMath::RotateX, &C3DMath::RotateXLocal},
                        {&C3DMath::RotateY, &C3DMath::RotateYLocal},
                        {&C3DMath::RotateZ, &C3DMath::RotateZLocal}};
  for (const Pair& p : pairs) {
    for (float angle : {0.0f, 0.7f, -2.9f}) {
      Matrix4 a = base, b = base;
      (math.*p.full)(&a, angle);
      (math.*p.local)(&b, angle);
      ExpectNear(a, b, 1e-5f);
    }
  }
  Vector3 angles = {0.4f, -1.3f, 2.1f};
  Matrix4 a = base, b = base;
  // Both take the three angles as one vector and must apply them in the same order, because
  // rotations about different axes do not commute.
  math.RotateXYZ(&a, &angles);
  math.RotateV(&b, &angles);
  ExpectNear(a, b, 1e-5f);
}

TEST_F(MathTest, AnglesOfSingleAxisRotations) {
  struct Case {
    int axis;
    float angle;
  };
  // The x angles stay within a quarter turn either way, while those about y and z also go past it.
  const Case cases[] = {{0, 0.3f}, {0, -1.2f}, {1, 0.4f},  {1, 2.5f},
                        {1, -2.5f}, {2, 0.5f}, {2, 2.0f}, {2, -2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " angle " << c.angle);
    Matrix4 m;
    math.Identity(&m);
    if (c.axis == 0) math.RotateX(&m, c.angle);
    if (c.axis == 1) math.RotateY(&m, c.angle);
    if (c.axis == 2) math.RotateZ(&m, c.angle);
    // A placement far from the origin must not affect the angles.
    math.SetTranslationXYZ(&m, 100, -200, 300);
    Vector3 a;
    math.GetAngles(&a, &m);
    ExpectNear(a, c.axis == 0 ? c.angle : 0, c.axis == 1 ? c.angle : 0, c.axis == 2 ? c.angle : 0, 1e-5f);
    // The heading is the y angle, compared exactly with the one that GetAngles returns.
    EXPECT_EQ(math.GetHeading(&m), a.y);
    float x, y, z;
    math.GetAnglesXYZ(&m, &x, &y, &z);
    EXPECT_EQ(x, a.x);
    EXPECT_EQ(z, a.z);
    // Angles that are not wanted may be passed as null.
    math.GetAnglesXYZ(&m, nullptr, &y, nullptr);
    EXPECT_EQ(y, a.y);
  }
}

TEST_F(MathTest, NormalizeAxes) {
  Matrix4 m = Placement(math), n = m;
  math.NormalizeAxes(&n);
  Vector3 s;
  ExpectNear(*math.GetScale(&s, &n), 1, 1, 1, 1e-6f);
  // Only the three axes are rescaled; the translation and the last column keep their values.
  EXPECT_EQ(n.m[12], m.m[12]);
  EXPECT_EQ(n.m[3], m.m[3]);
  Vector3 zero = {0, 0, 0};
  // An axis of length zero has no direction. NormalizeAxes then sets all three axes to the
  // identity, not just the one that failed, and keeps the placement.
  math.SetAxisY(&m, &zero);
  math.NormalizeAxes(&m);
  Matrix4 expected = Ident();
  expected.m[12] = m.m[12];
  expected.m[13] = m.m[13];
  expected.m[14] = m.m[14];
  EXPECT_TRUE(math.Equals(&m, &expected));
}

TEST_F(MathTest, AxesAndTranslationAccessors) {
  Matrix4 m = M({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Vector3 v;
  ExpectNear(*math.GetAxisX(&v, &m), 1, 2, 3, 0);
  ExpectNear(*math.GetAxisY(&v, &m), 5, 6, 7, 0);
  ExpectNear(*math.GetAxisZ(&v, &m), 9, 10, 11, 0);
  ExpectNear(*math.GetTranslation(&v, &m), 13, 14, 15, 0);
  Vector3 a = {-1, -2, -3};
  math.SetAxisX(&m, &a);
  math.SetAxisY(&m, &a);
  math.SetAxisZ(&m, &a);
  math.SetTranslation(&m, &a);
  // The setters write three elements of a row, so the last column still reads 4, 8, 12 and 16.
  const Matrix4 expected = M({-1, -2, -3, 4, -1, -2, -3, 8, -1, -2, -3, 12, -1, -2, -3, 16});
  EXPECT_TRUE(math.Equals(&m, &expected));
}

TEST_F(MathTest, LookAt) {
  Matrix4 m = Ident();
  math.SetTranslationXYZ(&m, 1, 2, 3);
  // Ten units ahead along z, so looking at it needs no turn and the result is exact.
  Vector3 ahead = {1, 2, 13};
  math.LookAt(&m, &ahead);
  Matrix4 expected = Ident();
  math.SetTranslationXYZ(&expected, 1, 2, 3);
  ExpectNear(m, expected, 0);

  math.Identity(&m);
  // An unusual last element, to show that LookAt2 does not reset it.
  m.m[15] = 2.0f;
  Vector3 right = {10, 0, 0};
  math.LookAt2(&m, &right);
  // The z axis now points at the target, along x. The x axis has swung to -z and y is still up.
  ExpectNear(m, M({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2}), 0);

  math.Identity(&m);
  // Straight above, the viewing direction is parallel to the up direction and their cross product
  // is zero. The x and y axes come out as zero rows and only z is set.
  Vector3 above = {0, 10, 0};
  math.LookAt(&m, &above);
  ExpectNear(m, M({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}), 0);
}

TEST_F(MathTest, MultiplyKeepTranslation) {
  Matrix4 m = Ident(), b = Ident();
  math.SetTranslationXYZ(&m, 1, 2, 3);
  math.RotateZ(&m, 0.5f);
  math.ScaleUniform(&b, 2);
  math.SetTranslationXYZ(&b, 10, 0, 0);
  Matrix4 product;
  math.Multiply(&product, &m, &b);
  math.MultiplyKeepTranslation(&m, &b);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], product.m[i]);
  // The full product would move the placement to (2 x 1 + 10, 2 x 2, 2 x 3) = (12, 4, 6); here it
  // stays at (1, 2, 3).
  EXPECT_EQ(m.m[12], 1.0f);
  EXPECT_EQ(m.m[13], 2.0f);
  EXPECT_EQ(m.m[14], 3.0f);
  EXPECT_EQ(m.m[15], product.m[15]);
}

TEST_F(MathTest, PerspectiveMapsNearAndFar) {
  Matrix4 lh, rh;
  math.PerspectiveFov(&lh, kPi / 2, 2.0f, 1.0f, 100.0f);
  // Half of 90 degrees has a tangent of 1, so y is scaled by 1 and x by 1/2 for the aspect of 2.
  // Depth uses (100 + 1) / 99 and -2 x 100 x 1 / 99, which takes z = 1 to -1 and z = 100 to 1.
  ExpectNear(lh, M({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 101.0f / 99, 1, 0, 0, -200.0f / 99, 0}), 1e-6f);
  math.PerspectiveFov2(&rh, kPi / 2, 2.0f, 1.0f, 100.0f);
  // The second form looks down -z. The -1 in element 11 makes w = -z, which is positive for points
  // in front.
  ExpectNear(rh, M({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99, -1, 0, 0, -200.0f / 99, 0}), 1e-6f);
  Vector4 c;
  math.Transform4XYZW(&c, 0, 0, 1, 1, &lh);
  EXPECT_NEAR(c.z / c.w, -1.0f, 1e-6f);
  math.Transform4XYZW(&c, 0, 0, 100, 1, &lh);
  EXPECT_NEAR(c.z / c.w, 1.0f, 1e-6f);
  math.Transform4XYZW(&c, 0, 0, -1, 1, &rh);
  EXPECT_NEAR(c.z / c.w, -1.0f, 1e-6f);
  math.Transform4XYZW(&c, 0, 0, -100, 1, &rh);
  EXPECT_NEAR(c.z / c.w, 1.0f, 1e-6f);
  // A point on the edge of a 90 degree field lands on the edge of the picture.
  math.Transform4XYZW(&c, 20, 10, 10, 1, &lh);
  // At depth 10 the field reaches 10 up and 20 sideways: x is 20 x 0.5 = 10, w is 10, and the
  // quotient is 1.
  EXPECT_NEAR(c.x / c.w, 1.0f, 1e-6f);
  EXPECT_NEAR(c.y / c.w, 1.0f, 1e-6f);
}

TEST_F(MathTest, OrthoOffCenterKeepsItsDepthInElevenAndNoTranslation) {
  Matrix4 m;
  math.OrthoOffCenter(&m, 0, 800, 600, 0, -1000, 1000);
  // 2 / 800 and 2 / (0 - 600) scale the axes, and the negative one turns y over. The depth range
  // of 2000 gives 1 / 2000 = 0.0005.
  ExpectNear(m, M({0.0025f, 0, 0, 0, 0, -1.0f / 300, 0, 0, 0, 0, 0.0005f, 0.5f, 0, 0, 0, 1}), 1e-9f);
  // The view centres it with a translation; then the top-left corner is clip (-1, 1).
  math.Translate(&m, -400, -300, 0);
  Vector4 c;
  // The 0.5 in element 11 makes w depend on z. At z = 0 it stays 1, so x and y can be compared
  // without dividing.
  math.Transform4XYZW(&c, 0, 0, 0, 1, &m);
  EXPECT_NEAR(c.x, -1.0f, 1e-6f);
  EXPECT_NEAR(c.y, 1.0f, 1e-6f);
  math.Transform4XYZW(&c, 800, 600, 0, 1, &m);
  EXPECT_NEAR(c.x, 1.0f, 1e-6f);
  EXPECT_NEAR(c.y, -1.0f, 1e-6f);
}

TEST_F(MathTest, ScreenMatrices) {
  Matrix4 m1, m2;
  EXPECT_EQ(math.ScreenMatrices(&m1, &m2, 1024, 768), RESULT_OK);
  // The first matrix is fixed to the last bit, with its elements given as bit patterns; the
  // decimal checks below repeat two of them in readable form.
  const uint32_t bits[16] = {0x3EFCD6E9, 0, 0, 0, 0, 0x3EDACDAD, 0, 0, 0, 0, 0x3F000000, 0,
                             0xBC21D12F, 0x3F725325, 0x3F000000, 0x3F800000};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Bits(m1.m[i]), bits[i]) << i;
  EXPECT_NEAR(m1.m[0], 0.493827134f, 1e-8f);
  EXPECT_NEAR(m1.m[13], 0.946581185f, 1e-8f);
  Vector3 p;
  // The second matrix takes the unit square with y upward to pixels with y downward: (0, 0) is the
  // bottom left at (0, 768) and (1, 1) the top right at (1024, 0).
  ExpectNear(*math.TransformCoordXYZ(&p, 0, 0, 0, &m2), 0, 768, 0, 0);
  ExpectNear(*math.TransformCoordXYZ(&p, 1, 1, 0, &m2), 1024, 0, 0, 0);
}

TEST_F(MathTest, ProjectByHand) {
  Matrix4 id = Ident();
  Vector3 origin = {0, 0, 0}, out;
  // The origin lands in the middle of the picture, and a depth from -1 to 1 is mapped to 0 to 1,
  // so 0 becomes 0.5. A null world matrix means that there is none to apply.
  ExpectNear(*math.Project(&out, 640, 480, &id, &id, &origin, nullptr), 320, 240, 0.5f, 0);
  // Integer halves: 641 x 481 gives 320 and 240.
  ExpectNear(*math.Project(&out, 641, 481, &id, &id, &origin, nullptr), 320, 241, 0.5f, 0);
  Matrix4 world = Ident();
  math.SetTranslationXYZ(&world, 0.5f, 0.5f, 0.5f);
  // The world matrix moves the point to 0.5 on each axis: x is 320 + 160 = 480, y goes up to 240 -
  // 120 = 120, and depth is 0.75.
  ExpectNear(*math.Project(&out, 640, 480, &id, &id, &origin, &world), 480, 120, 0.75f, 0);
  Matrix4 flat = {};
  // A zero matrix makes w zero. Project then returns (0, 0, -1) in place of a quotient, a depth
  // that no visible point has.
  ExpectNear(*math.Project(&out, 640, 480, &id, &flat, &origin, nullptr), 0, 0, -1, 0);
}

TEST_F(MathTest, UnprojectDoesNotFlipY) {
  Matrix4 id = Ident();
  Vector3 screen = {480, 120, 0.75f}, out;
  // 480 / 640 x 2 - 1 = 0.5 for x and 120 / 480 x 2 - 1 = -0.5 for y. Project placed a point with
  // y = +0.5 at the same 120, so the sign differs between the two.
  ExpectNear(*math.Unproject(&out, 640, 480, &id, &screen), 0.5f, -0.5f, 0.5f, 0);
  Matrix4 flat = {};
  // Here too w is zero, and the answer is the zero vector.
  ExpectNear(*math.Unproject(&out, 640, 480, &flat, &screen), 0, 0, 0, 0);
}

TEST_F(MathTest, ProjectThenUnprojectRoundTrip) {
  Matrix4 camera = Ident(), view, projection, vp;
  math.RotateY(&camera, 0.3f);
  math.SetTranslationXYZ(&camera, 1, 2, -10);
  // The view is the inverse of the camera's placement, a matrix that the affine Inverse can
  // handle.
  math.Inverse(&view, nullptr, &camera);
  math.PerspectiveFov(&projection, 45 * 0.017453292522222223f, 4.0f / 3, 1, 1000);
  math.Multiply(&vp, &view, &projection);
  // Unproject expects the matrix already inverted. The product contains a perspective, so the
  // general inverse has to do it.
  Matrix4 back = GeneralInverse(vp);
  const Vector3 points[] = {{0, 0, 0}, {3, -1, 5}, {-2, 4, 20}};
  for (const Vector3& p : points) {
    Vector3 s, q;
    math.Project(&s, 800, 600, &view, &projection, &p, nullptr);
    EXPECT_GE(s.z, 0.0f);
    EXPECT_LE(s.z, 1.0f);
    // Project puts y downward and Unproject does not undo that: the caller flips it.
    Vector3 flipped = {s.x, 600 - s.y, s.z};
    math.Unproject(&q, 800, 600, &back, &flipped);
    // The tolerance is wide because perspective squeezes the depth together, and rounding in s.z
    // grows again on the way back.
    ExpectNear(q, p.x, p.y, p.z, 2e-3f);
  }
}

TEST_F(MathTest, BoxAndSphereAgainstTheClipCube) {
  // With identity matrices the view volume is the cube [-1, 1] on each axis.
  Matrix4 id = Ident();
  // A result of 0 means wholly outside, 1 means crossing or touching a plane, and 2 means wholly
  // inside.
  struct Case {
    Vector3 min, max;
    int result;
  };
  const Case cases[] = {
      {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 2},
      {{-1, -1, -1}, {1, 1, 1}, 1},       // on every plane: touching counts as straddling
      {{1, 0, 0}, {2, 0.5f, 0.5f}, 1},    // touching the x plane from outside
      {{1.5f, 0, 0}, {2, 0.5f, 0.5f}, 0},
      {{0, -3, 0}, {0.5f, -1.5f, 0.5f}, 0},
      {{0, 0, 0.5f}, {0.5f, 0.5f, 4}, 1},
      {{-5, -5, -5}, {5, 5, 5}, 1},       // around the whole volume
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min.x << " " << c.min.y << " " << c.min.z);
    EXPECT_EQ(math.BoxInFrustum(&id, &id, &c.min, &c.max), c.result);
  }
  Vector3 centre = {1.4f, 0, 0};
  // The centre is 0.4 beyond the plane at x = 1, so a radius of 0.5 reaches the volume and 0.3
  // does not.
  EXPECT_TRUE(math.SphereInFrustum(&id, &id, &centre, 0.5f));
  EXPECT_FALSE(math.SphereInFrustum(&id, &id, &centre, 0.3f));
  // The view moves the volume: world x 10 is the middle.
  Matrix4 view = Ident();
  math.SetTranslationXYZ(&view, -10, 0, 0);
  centre = {10, 0, 0};
  EXPECT_TRUE(math.SphereInFrustum(&view, &id, &centre, 0.1f));
  // The world origin is at -10 in view space, far outside the cube.
  centre = {0, 0, 0};
  EXPECT_FALSE(math.SphereInFrustum(&view, &id, &centre, 0.1f));
}

TEST_F(MathTest, SphereInAPerspectiveFrustum) {
  Matrix4 id = Ident(), projection;
  math.PerspectiveFov(&projection, kPi / 2, 1, 1, 100);
  struct Case {
    Vector3 centre;
    float radius;
    BOOL in;
  };
  // With a 90 degree field the side plane is x = z. At depth 50 a centre at x = 60 is 10 / 1.414 =
  // 7.1 away, too far for a radius of 5, while x = 52 is only 1.4 away. Around the far plane at
  // 100, a centre at 105 needs a radius above 5.
  const Case cases[] = {
      {{0, 0, 50}, 1, TRUE},   {{0, 0, -50}, 1, FALSE},  {{0, 0, 0.5f}, 1, TRUE},  {{60, 0, 50}, 5, FALSE},
      {{52, 0, 50}, 5, TRUE},  {{0, 0, 105}, 4, FALSE}, {{0, 0, 105}, 6, TRUE},  {{0, -60, 50}, 5, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre.x << " " << c.centre.y << " " << c.centre.z);
    EXPECT_EQ(math.SphereInFrustum(&id, &projection, &c.centre, c.radius), c.in);
  }
  Vector3 lo = {-1, -1, 40}, hi = {1, 1, 60};
  EXPECT_EQ(math.BoxInFrustum(&id, &projection, &lo, &hi), 2);
  lo = {-1, -1, 90};
  // The box now runs across the far plane, so it only straddles the volume.
  hi = {1, 1, 110};
  EXPECT_EQ(math.BoxInFrustum(&id, &projection, &lo, &hi), 1);
}

// Triangle in the z = 0 plane; a ray along z through (ox, oy) meets it with weights u = ox for b and
// v = oy for c, both windings.
TEST_F(MathTest, RayTriangleHitsAndEdges) {
  const Vector3 a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
  const float above = 0.75f + 0x1p-22f;  // u + v one step above 1, exactly
  // The float next below zero. A weight of exactly 0 still hits the edge, and the smallest
  // negative one misses.
  const float below = std::nextafter(0.0f, -1.0f);
  struct Case {
    float ox, oy;
    bool hit;
  };
  const Case cases[] = {
      {0.25f, 0.25f, true}, {0, 0, true},        {1, 0, true},      {0, 1, true},         {0.25f, 0.75f, true},
      {0.5f, 0, true},      {0.25f, above, false}, {below, 0.5f, false}, {0.5f, below, false}, {2, 2, false},
  };
  for (bool flipped : {false, true}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.ox << ", " << k.oy << (flipped ? " flipped" : ""));
      Vector3 origin = {k.ox, k.oy, -5}, dir = {0, 0, 1};
      float u = -1, v = -1;
      // Exchanging b and c reverses the winding and also exchanges the two weights, which the
      // checks below undo.
      float t = flipped ? math.RayTriangle(&origin, &dir, &a, &c, &b, &u, &v)
                        : math.RayTriangle(&origin, &dir, &a, &b, &c, &u, &v);
      if (k.hit) {
        EXPECT_FLOAT_EQ(t, 5.0f);
        EXPECT_FLOAT_EQ(flipped ? v : u, k.ox);
        EXPECT_FLOAT_EQ(flipped ? u : v, k.oy);
      } else {
        // A miss is reported as exactly 0, so a hit can only be told from it when its distance is
        // not zero.
        EXPECT_EQ(t, 0.0f);
      }
    }
  }
}

TEST_F(MathTest, RayTriangleDirectionAndDegenerateCases) {
  const Vector3 a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
  Vector3 origin = {0.2f, 0.2f, -5}, dir = {0, 0, 10};
  // The direction has length 10 and the result is still 5: t is a distance in units, not a
  // multiple of the direction.
  EXPECT_FLOAT_EQ(math.RayTriangle(&origin, &dir, &a, &b, &c, nullptr, nullptr), 5.0f);
  Vector3 behind = {0.2f, 0.2f, 5};
  // A triangle behind the origin is reported with a negative distance, so a caller that looks only
  // forward has to test the sign.
  EXPECT_FLOAT_EQ(math.RayTriangle(&behind, &dir, &a, &b, &c, nullptr, nullptr), -5.0f);
  Vector3 along = {1, 0, 0};
  // A ray parallel to the plane has a determinant of zero and counts as a miss, as does a
  // direction of length zero below.
  EXPECT_EQ(math.RayTriangle(&origin, &along, &a, &b, &c, nullptr, nullptr), 0.0f);
  Vector3 none = {0, 0, 0};
  EXPECT_EQ(math.RayTriangle(&origin, &none, &a, &b, &c, nullptr, nullptr), 0.0f);
  // The threshold on the determinant is absolute: a triangle of sides 0.005 is never hit.
  const Vector3 sb = {0.005f, 0, 0}, sc = {0, 0.005f, 0};
  Vector3 tiny = {0.001f, 0.001f, -5}, down = {0, 0, 1};
  // Its determinant is only 0.005 x 0.005 = 0.000025, although the ray passes through the inside.
  EXPECT_EQ(math.RayTriangle(&tiny, &down, &a, &sb, &sc, nullptr, nullptr), 0.0f);
  // The interface's hit test: straight down the z axis onto a tilted triangle.
  const Vector3 ta = {0, 0, 10}, tb = {4, 0, 14}, tc = {0, 4, 10};
  Vector3 from = {1, 1, 100}, minusZ = {0, 0, -1};
  float u, v;
  // The point (1, 1) has the weights 0.25 and 0.25, so the surface there is at 10 + 0.25 x 4 = 11,
  // and 100 - 11 = 89.
  EXPECT_FLOAT_EQ(math.RayTriangle(&from, &minusZ, &ta, &tb, &tc, &u, &v), 89.0f);
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(MathTest, CircleTriangle2D) {
  struct Case {
    float cx, cy, r;
    BOOL touches;
  };
  // Corners (0, 0), (0, 10), (10, 0): the winding whose inside is recognised.
  const Case cases[] = {
      {-3, -4, 5, TRUE},     // through the corner (0, 0) exactly
      {2, 2, 0.1f, TRUE},    // centre inside
      {5, -1, 2, TRUE},      // across the bottom edge
      {5, -2, 2, TRUE},      // tangent to it
      {5, -3, 2, FALSE},
      {-1, 5, 1.5f, TRUE},   // across the left edge
      {8, 8, 1, FALSE},      // beyond the long edge
      {8, 8, 4.5f, TRUE},
      {30, 30, 2, FALSE},
      {-5, -5, 1, FALSE},    // off the corner, past the ends of both edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << " r " << c.r);
    // The long edge is the line x + y = 10. The centre (8, 8) is 6 / 1.414 = 4.24 away from it, so
    // a radius of 1 misses and 4.5 touches.
    EXPECT_EQ(math.CircleTriangle2D(c.cx, c.cy, c.r, 0, 0, 0, 10, 10, 0), c.touches);
  }
  // The other winding: a small circle well inside touches no edge and is not seen as inside.
  EXPECT_FALSE(math.CircleTriangle2D(2, 2, 0.1f, 0, 0, 10, 0, 0, 10));
  // The edges are tested in the same way for either winding, so a circle across one is still
  // found.
  EXPECT_TRUE(math.CircleTriangle2D(5, -1, 2, 0, 0, 10, 0, 0, 10));
}

TEST_F(MathTest, TestWinding) {
  const Vector3 a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
  struct Case {
    int mode;
    // The result for the corners in the order a, b, c, and for the same triangle with b and c
    // exchanged.
    HRESULT facing, away;
  };
  // Mode 0 accepts both windings, 1 and 3 accept the first only, and 2 the reverse only.
  const Case cases[] = {{0, RESULT_OK, RESULT_OK},
                        {1, RESULT_OK, RESULT_FAIL},
                        {2, RESULT_FAIL, RESULT_OK},
                        {3, RESULT_OK, RESULT_FAIL}};
  for (const Case& k : cases) {
    EXPECT_EQ(math.TestWinding(&a, &b, &c, nullptr, k.mode), k.facing) << k.mode;
    EXPECT_EQ(math.TestWinding(&a, &c, &b, nullptr, k.mode), k.away) << k.mode;
  }
  // A triangle seen edge-on is not facing.
  const Vector3 d = {0, 0, 1};
  // The triangle lies in the plane y = 0, so its normal has no z part to decide by, and mode 1
  // refuses it.
  EXPECT_EQ(math.TestWinding(&a, &b, &d, nullptr, 1), RESULT_FAIL);
}

TEST_F(MathTest, DistancePointSegment) {
  const Vector3 a = {0, 0, 0}, b = {4, 0, 0};
  struct Case {
    Vector3 p;
    float distance;
  };
  const Case cases[] = {
      {{2, 3, 0}, 3}, {{-3, 4, 0}, 5}, {{7, 0, 4}, 5}, {{4, 0, 2}, 2}, {{0, 0, 0}, 0}, {{1, 0, 0}, 0},
  };
  // A point beyond an end is measured to that end: (7, 0, 4) is 3 past b and 4 aside, which gives
  // 5. Between the ends the perpendicular distance counts.
  for (const Case& c : cases) EXPECT_NEAR(math.DistancePointSegment(&c.p, &a, &b), c.distance, 1e-6f);
  const Vector3 p = {3, 4, 12};
  // A segment of length zero is treated as a point, which avoids dividing by its length: 9 + 16 +
  // 144 = 169 and the root is 13.
  EXPECT_EQ(math.DistancePointSegment(&p, &a, &a), 13.0f);
  // A point on the segment whose rounding leaves |p - a|^2 - s^2 just below zero.
  const Vector3 sa = {-3.7345295f, 3.70439053f, 0.490962982f};
  const Vector3 sb = {-5.91095495f, -1.13094234f, 7.56234932f};
  const Vector3 sp = {-4.29304266f, 2.46354985f, 2.30561852f};
  float d = math.DistancePointSegment(&sp, &sa, &sb);
  // The difference must be kept from going below zero before the square root, or the distance
  // would be NaN.
  EXPECT_FALSE(std::isnan(d));
  EXPECT_NEAR(d, 0.0f, 1e-2f);
}

TEST_F(MathTest, DeletedThroughTheRoot) {
  // Owned through the base class, so the delete at the end of the test relies on a virtual
  // destructor in CBaseObject.
  std::unique_ptr<CBaseObject> owner(new C3DMath);
  Vector3 v;
  EXPECT_EQ(MakeVector3(&v, 1, 2, 3), &v);
  ExpectNear(v, 1, 2, 3, 0);
}

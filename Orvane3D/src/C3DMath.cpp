/*
 * Does 3D vector and matrix arithmetic on plain float structs, keeping no state between calls. A
 * matrix is sixteen floats row by row, and a point is a row vector multiplied from the left: rows
 * 0 to 2 hold the axes and row 3 the translation, so in a product the left matrix acts first. The
 * in-place edits (scale, translate, rotate) act from the left, in the matrix's own axes. The small
 * helpers at the top work on rows and planes, and the methods combine them into projection,
 * visibility tests, angle extraction and hit tests. Results go to the caller's out pointer, which
 * is usually also returned so that calls can be nested.
 */
#include "C3DMath.h"

#include <cmath>
#include <cstring>

#include "OrvaneResult.h"

namespace {

constexpr float kPi = 3.1415927f;

// Copies the bit pattern, so the float has exactly these bits with no rounding from a decimal
// literal; memcpy also avoids the undefined behaviour of a pointer cast.
float BitsToFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void Zero(Matrix4* m) {
  for (float& e : m->m) e = 0.0f;
}

// The row is built in t before it is stored, because out may be a or b. Over several rows only a
// may be shared: with out equal to b, the first stored row would change what the later rows read.
Matrix4* MultiplyRow(Matrix4* out, const Matrix4* a, const Matrix4* b, int row) {
  const float* r = &a->m[4 * row];
  float t[4];
  for (int j = 0; j < 4; ++j) t[j] = r[0] * b->m[j] + r[1] * b->m[4 + j] + r[2] * b->m[8 + j] + r[3] * b->m[12 + j];
  for (int j = 0; j < 4; ++j) out->m[4 * row + j] = t[j];
  return out;
}

// Rows p and q become (c row p + s row q) and (-s row p + c row q): a rotation's two changed rows.
void TurnRows(Matrix4* m, int p, int q, float angle) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  for (int j = 0; j < 4; ++j) {
    // Both old values are read before either is stored, since each new element needs both. The
    // loop covers column 3 too, so the result equals a full product with the rotation on the left.
    float rp = m->m[4 * p + j];
    float rq = m->m[4 * q + j];
    m->m[4 * p + j] = c * rp + s * rq;
    m->m[4 * q + j] = -s * rp + c * rq;
  }
}

// The rotation about one axis as a full matrix: rows p and q turned, as TurnRows does to them.
void Rotation(Matrix4* r, int p, int q, float angle) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  // Indices 0, 5, 10 and 15 are the diagonal, so 5 * p below is the diagonal element of row p. For
  // p = 2 and q = 0, the cosines land in 10 and 0, s in 8 and -s in 2.
  for (int i = 0; i < 16; ++i) r->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  r->m[5 * p] = c;
  r->m[4 * p + q] = s;
  r->m[4 * q + p] = -s;
  r->m[5 * q] = c;
}

// The first three elements of a row: an axis, or the translation for row 3.
Vector3* GetRow(Vector3* out, const Matrix4* m, int row) {
  return MakeVector3(out, m->m[4 * row], m->m[4 * row + 1], m->m[4 * row + 2]);
}

// The fourth element of the row is left alone, so replacing an axis or the translation never
// disturbs column 3.
Matrix4* SetRow(Matrix4* m, const Vector3* v, int row) {
  m->m[4 * row] = v->x;
  m->m[4 * row + 1] = v->y;
  m->m[4 * row + 2] = v->z;
  return m;
}

float SquaredDistance(const Vector3* a, const Vector3* b) {
  float x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
  return x * x + y * y + z * z;
}

// Six planes from the columns of view x projection; their normals point out of the view volume.
void FrustumPlanes(const C3DMath* math, const Matrix4* view, const Matrix4* projection, float planes[6][4]) {
  Matrix4 vp;
  math->Multiply(&vp, view, projection);
  for (int k = 0; k < 4; ++k) {
    float r0 = vp.m[4 * k], r1 = vp.m[4 * k + 1], r2 = vp.m[4 * k + 2], r3 = vp.m[4 * k + 3];
    // A clip-space point is inside while x, y and z lie between -w and w. x <= w becomes column 0
    // minus column 3, which is positive outside. The planes are not normalised, so only the sign
    // of a plane's value has meaning, not its size as a distance.
    planes[0][k] = r0 - r3;
    planes[1][k] = -(r0 + r3);
    planes[2][k] = r1 - r3;
    planes[3][k] = -(r1 + r3);
    planes[4][k] = r2 - r3;
    planes[5][k] = -(r2 + r3);
  }
}

// Returns 0 when the box is wholly outside one plane, 2 when it is strictly inside all six, and 1
// otherwise.
int BoxAgainstPlanes(const float planes[6][4], const Vector3* min, const Vector3* max) {
  bool straddles = false;
  for (int i = 0; i < 6; ++i) {
    const float* p = planes[i];
    // For each component the sign of the normal picks the corner lying least far along it (n) and
    // the one lying farthest (f). If even the n corner is outside, the whole box is; if only the f
    // corner reaches the plane, the box straddles it. With a normal of (1, 0, 0), n takes min x
    // and f takes max x.
    float nx = p[0] >= 0.0f ? min->x : max->x, fx = p[0] >= 0.0f ? max->x : min->x;
    float ny = p[1] >= 0.0f ? min->y : max->y, fy = p[1] >= 0.0f ? max->y : min->y;
    float nz = p[2] >= 0.0f ? min->z : max->z, fz = p[2] >= 0.0f ? max->z : min->z;
    if (p[0] * nx + p[1] * ny + p[2] * nz + p[3] > 0.0f) return 0;
    if (p[0] * fx + p[1] * fy + p[2] * fz + p[3] >= 0.0f) straddles = true;
  }
  return straddles ? 1 : 2;
}

}  // namespace

Vector3* MakeVector3(Vector3* out, float x, float y, float z) {
  out->x = x;
  out->y = y;
  out->z = z;
  return out;
}

Vector2* C3DMath::Normalize2(Vector2* out, const Vector2* v) const {
  float length = Length2(v);
  // A zero vector is passed through unchanged, which avoids dividing by 0. Callers therefore can't
  // assume that the result has length 1.
  if (length == 0.0f) {
    *out = *v;
  } else {
    out->x = v->x / length;
    out->y = v->y / length;
  }
  return out;
}

float C3DMath::Length2(const Vector2* v) const { return std::sqrt(v->x * v->x + v->y * v->y); }

Vector3* C3DMath::Cross(Vector3* out, const Vector3* a, const Vector3* b) const {
  // Built in a local, so out may be a or b; writing x directly would spoil the later components.
  Vector3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
  return out;
}

float C3DMath::Dot(const Vector3* a, const Vector3* b) const { return a->x * b->x + a->y * b->y + a->z * b->z; }

Vector3* C3DMath::Normalize(Vector3* out, const Vector3* v) const {
  float length = Length(v);
  if (length == 0.0f) {
    *out = *v;
  } else {
    Vector3 r = {v->x / length, v->y / length, v->z / length};
    *out = r;
  }
  return out;
}

float C3DMath::Length(const Vector3* v) const { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// Takes w as 1 and ignores column 3, so there is no perspective divide. Projection matrices need
// Transform4 and a divide by w, as Project does.
Vector3* C3DMath::TransformCoordXYZ(Vector3* out, float x, float y, float z, const Matrix4* m) const {
  const float* e = m->m;
  Vector3 r = {x * e[0] + y * e[4] + z * e[8] + e[12], x * e[1] + y * e[5] + z * e[9] + e[13],
               x * e[2] + y * e[6] + z * e[10] + e[14]};
  *out = r;
  return out;
}

Vector3* C3DMath::TransformCoord(Vector3* out, const Vector3* v, const Matrix4* m) const {
  return TransformCoordXYZ(out, v->x, v->y, v->z, m);
}

float C3DMath::TransformZXYZ(float x, float y, float z, const Matrix4* m) const {
  const float* e = m->m;
  return x * e[2] + y * e[6] + z * e[10] + e[14];
}

float C3DMath::TransformZ(const Vector3* v, const Matrix4* m) const { return TransformZXYZ(v->x, v->y, v->z, m); }

Vector3* C3DMath::Cross2(Vector3* out, const Vector3* a, const Vector3* b) const { return Cross(out, a, b); }

// Goes from object space through world, view and projection to pixels, with y growing downward and
// depth from 0 to 1. A null world means identity. On a 640 by 480 screen, a clip point with x, y
// and z of 0 gives (320, 240, 0.5), and y / w = 1 gives 480 - 2 * 240 = 0, the top row.
Vector3* C3DMath::Project(Vector3* out, int width, int height, const Matrix4* view, const Matrix4* projection,
                          const Vector3* point, const Matrix4* world) const {
  Matrix4 identity;
  if (!world) world = Identity(&identity);
  Vector3 p;
  TransformCoord(&p, point, world);
  Vector4 c;
  Transform4XYZW(&c, p.x, p.y, p.z, 1.0f, view);
  Transform4(&c, &c, projection);
  // Only a w of exactly 0 is caught, and the depth of -1 marks it. A negative w, behind the viewer
  // for PerspectiveFov, is still divided and gives screen coordinates.
  if (c.w == 0.0f) return MakeVector3(out, 0.0f, 0.0f, -1.0f);
  // The halves are integer divisions: a width of 641 gives 320, so the right edge lands on 640.
  float hw = float(width / 2);
  float hh = float(height / 2);
  return MakeVector3(out, (c.x / c.w + 1.0f) * hw, float(height) - (c.y / c.w + 1.0f) * hh,
                     (c.z / c.w + 1.0f) * 0.5f);
}

// The matrix must lead from clip space back to the wanted space. Depth 0 to 1 is widened to -1 to
// 1, and screen y = 0 maps to -1, so y is counted upward here. A w of 0 yields the zero vector.
Vector3* C3DMath::Unproject(Vector3* out, int width, int height, const Matrix4* m, const Vector3* screen) const {
  Vector4 c;
  Transform4XYZW(&c, 2.0f * screen->x / float(width) - 1.0f, 2.0f * screen->y / float(height) - 1.0f,
                 2.0f * screen->z - 1.0f, 1.0f, m);
  if (c.w == 0.0f) return MakeVector3(out, 0.0f, 0.0f, 0.0f);
  return MakeVector3(out, c.x / c.w, c.y / c.w, c.z / c.w);
}

// The upper bound comes before the lower one in the parameters. The upper test runs last, so it
// wins if the bounds are crossed; a NaN component fails both comparisons and stays.
Vector3* C3DMath::Clamp(Vector3* v, const Vector3* max, const Vector3* min) const {
  float* e[3] = {&v->x, &v->y, &v->z};
  const float lo[3] = {min->x, min->y, min->z};
  const float hi[3] = {max->x, max->y, max->z};
  for (int i = 0; i < 3; ++i) {
    if (*e[i] < lo[i]) *e[i] = lo[i];
    if (*e[i] > hi[i]) *e[i] = hi[i];
  }
  return v;
}

Vector3* C3DMath::Clamped(Vector3* out, const Vector3* v, const Vector3* max, const Vector3* min) const {
  Vector3 copy = *v;
  Clamp(&copy, max, min);
  *out = copy;
  return out;
}

BOOL C3DMath::SphereInFrustum(const Matrix4* view, const Matrix4* projection, const Vector3* centre,
                              float radius) const {
  float planes[6][4];
  FrustumPlanes(this, view, projection, planes);
  const float x = centre->x, y = centre->y, z = centre->z, r = radius;
  // The sphere is represented by its three axis-aligned diameters, each tested as a box without
  // thickness. One diameter that is not wholly outside a plane is enough for TRUE.
  const Vector3 segments[3][2] = {{{x - r, y, z}, {x + r, y, z}},
                                  {{x, y - r, z}, {x, y + r, z}},
                                  {{x, y, z - r}, {x, y, z + r}}};
  for (const auto& s : segments) {
    if (BoxAgainstPlanes(planes, &s[0], &s[1]) != 0) return TRUE;
  }
  return FALSE;
}

// Passes on the three-way answer 0, 1 or 2, so a caller that only wants visibility must compare
// with 0 and not with TRUE.
int C3DMath::BoxInFrustum(const Matrix4* view, const Matrix4* projection, const Vector3* min,
                          const Vector3* max) const {
  float planes[6][4];
  FrustumPlanes(this, view, projection, planes);
  return BoxAgainstPlanes(planes, min, max);
}

// Rounding can leave A - s^2 slightly negative for a point on the segment's line; that is a distance
// of 0, not a NaN.
float C3DMath::DistancePointSegment(const Vector3* p, const Vector3* a, const Vector3* b) const {
  // A, B and P are squared lengths. The law of cosines gives s, the distance from a to the foot of
  // the perpendicular. For a = (0,0,0), b = (4,0,0), p = (1,3,0): A = 10, B = 16, P = 18, s = 8 /
  // 8 = 1, and the result is the root of 10 - 1, which is 3.
  float A = SquaredDistance(p, a);
  float B = SquaredDistance(a, b);
  float P = SquaredDistance(p, b);
  float len = std::sqrt(B);
  // When both ends coincide the segment is a point; leaving here avoids dividing by a zero length.
  if (len == 0.0f) return std::sqrt(A);
  float s = (A + B - P) / (2.0f * len);
  // Before the start, a is the nearest point. The negated comparison also sends a NaN s this way.
  if (!(s >= 0.0f)) return std::sqrt(A);
  if (s > len) return std::sqrt(P);
  float d = A - s * s;
  return std::sqrt(d > 0.0f ? d : 0.0f);
}

Vector4* C3DMath::Transform4XYZW(Vector4* out, float x, float y, float z, float w, const Matrix4* m) const {
  const float* e = m->m;
  Vector4 r = {x * e[0] + y * e[4] + z * e[8] + w * e[12], x * e[1] + y * e[5] + z * e[9] + w * e[13],
               x * e[2] + y * e[6] + z * e[10] + w * e[14], x * e[3] + y * e[7] + z * e[11] + w * e[15]};
  *out = r;
  return out;
}

Vector4* C3DMath::Transform4(Vector4* out, const Vector4* v, const Matrix4* m) const {
  // The components travel by value, so out may be v itself; Project relies on this when it
  // transforms c in place.
  return Transform4XYZW(out, v->x, v->y, v->z, v->w, m);
}

Matrix4* C3DMath::SetIdentity(Matrix4* m) const { return Identity(m); }

float C3DMath::Determinant(const Matrix4* m) const {
  const float* e = m->m;
  // The s values are the 2x2 minors of rows 0 and 1, the c values those of rows 2 and 3. Each s is
  // paired with the c of the two columns it does not use, which replaces the longer expansion
  // along one row.
  float s0 = e[0] * e[5] - e[4] * e[1];
  float s1 = e[0] * e[6] - e[4] * e[2];
  float s2 = e[0] * e[7] - e[4] * e[3];
  float s3 = e[1] * e[6] - e[5] * e[2];
  float s4 = e[1] * e[7] - e[5] * e[3];
  float s5 = e[2] * e[7] - e[6] * e[3];
  float c5 = e[10] * e[15] - e[14] * e[11];
  float c4 = e[9] * e[15] - e[13] * e[11];
  float c3 = e[9] * e[14] - e[13] * e[10];
  float c2 = e[8] * e[15] - e[12] * e[11];
  float c1 = e[8] * e[14] - e[12] * e[10];
  float c0 = e[8] * e[13] - e[12] * e[9];
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Vector3* C3DMath::GetTranslation(Vector3* out, const Matrix4* m) const { return GetRow(out, m, 3); }

Matrix4* C3DMath::SetTranslation(Matrix4* m, const Vector3* v) const {
  return SetTranslationXYZ(m, v->x, v->y, v->z);
}

Matrix4* C3DMath::SetTranslationXYZ(Matrix4* m, float x, float y, float z) const {
  const Vector3 v = {x, y, z};
  return SetRow(m, &v, 3);
}

Matrix4* C3DMath::Identity(Matrix4* m) const {
  for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return m;
}

// Exact, without tolerance: a matrix turned forward and back may fail through rounding. A negative
// zero off the diagonal passes, while a NaN anywhere fails.
BOOL C3DMath::IsIdentity(const Matrix4* m) const {
  const float one = 1.0f;
  for (int i = 0; i < 16; ++i) {
    if (i % 5 == 0) {
      if (std::memcmp(&m->m[i], &one, sizeof one) != 0) return FALSE;
    } else if (!(m->m[i] == 0.0f)) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOL C3DMath::Equals(const Matrix4* a, const Matrix4* b) const {
  for (int i = 0; i < 16; ++i) {
    // Neither comparison is true for a NaN, so a NaN element counts as equal to anything. There is
    // no tolerance either.
    if (a->m[i] < b->m[i] || a->m[i] > b->m[i]) return FALSE;
  }
  return TRUE;
}

Matrix4* C3DMath::Transpose(Matrix4* out, const Matrix4* m) const {
  Matrix4 copy = *m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->m[4 * r + c] = copy.m[4 * c + r];
  return out;
}

Matrix4* C3DMath::Multiply(Matrix4* out, const Matrix4* a, const Matrix4* b) const {
  Matrix4 copyA, copyB;
  // Operands that share storage with out are copied before the first row is written. Both tests
  // run, so squaring a matrix in place works too.
  if (out == a) {
    copyA = *a;
    a = &copyA;
  }
  if (out == b) {
    copyB = *b;
    b = &copyB;
  }
  MultiplyRow0(out, a, b);
  MultiplyRow1(out, a, b);
  MultiplyRow2(out, a, b);
  MultiplyRow3(out, a, b);
  return out;
}

// Meant for affine matrices, whose column 3 is 0, 0, 0, 1: only the 3x3 part is inverted and
// column 3 is copied. The determinant must not be 0, as nothing tests for it. The reciprocal, if
// asked for, receives 1 / determinant.
Matrix4* C3DMath::Inverse(Matrix4* out, float* reciprocal, const Matrix4* m) const {
  const Matrix4 s = *m;
  const float* e = s.m;
  float kk = 1.0f / Determinant(&s);
  float* o = out->m;
  o[0] = (e[5] * e[10] - e[6] * e[9]) * kk;
  o[1] = (e[2] * e[9] - e[1] * e[10]) * kk;
  o[2] = (e[1] * e[6] - e[2] * e[5]) * kk;
  o[4] = (e[6] * e[8] - e[4] * e[10]) * kk;
  o[5] = (e[0] * e[10] - e[2] * e[8]) * kk;
  o[6] = (e[2] * e[4] - e[0] * e[6]) * kk;
  o[8] = (e[4] * e[9] - e[5] * e[8]) * kk;
  o[9] = (e[1] * e[8] - e[0] * e[9]) * kk;
  o[10] = (e[0] * e[5] - e[1] * e[4]) * kk;
  o[3] = e[3];
  o[7] = e[7];
  o[11] = e[11];
  o[15] = e[15];
  // Must follow the 3x3 part, because the old translation is run through the finished inverse axes
  // and negated. With a scale of 2 and x translation 6, o[0] is 0.5 and o[12] is -3, so the point
  // 8 goes back to 8 * 0.5 - 3 = 1.
  o[12] = -(e[12] * o[0] + e[13] * o[4] + e[14] * o[8]);
  o[13] = -(e[12] * o[1] + e[13] * o[5] + e[14] * o[9]);
  o[14] = -(e[12] * o[2] + e[13] * o[6] + e[14] * o[10]);
  if (reciprocal) *reciprocal = kk;
  return out;
}

Matrix4* C3DMath::Invert(Matrix4* m) const {
  float reciprocal;
  return Inverse(m, &reciprocal, m);
}

// Brings the axes to length 1 without making them perpendicular, and keeps the translation. A
// single zero axis resets all three to the identity axes, so the orientation is lost in that case.
Matrix4* C3DMath::NormalizeAxes(Matrix4* m) const {
  Vector3 axes[3];
  bool zero = false;
  for (int r = 0; r < 3; ++r) {
    Vector3 row = {m->m[4 * r], m->m[4 * r + 1], m->m[4 * r + 2]};
    Normalize(&axes[r], &row);
    if (axes[r].x == 0.0f && axes[r].y == 0.0f && axes[r].z == 0.0f) zero = true;
  }
  if (zero) {
    MakeVector3(&axes[0], 1.0f, 0.0f, 0.0f);
    MakeVector3(&axes[1], 0.0f, 1.0f, 0.0f);
    MakeVector3(&axes[2], 0.0f, 0.0f, 1.0f);
  }
  SetAxisX(m, &axes[0]);
  SetAxisY(m, &axes[1]);
  SetAxisZ(m, &axes[2]);
  return m;
}

// Scale is read as the lengths of the axis rows, so signs are lost: an axis scaled by -2 reports
// 2.
Vector3* C3DMath::GetScale(Vector3* out, const Matrix4* m) const {
  Vector3 x, y, z;
  GetAxisX(&x, m);
  GetAxisY(&y, m);
  GetAxisZ(&z, m);
  return MakeVector3(out, Length(&x), Length(&y), Length(&z));
}

Matrix4* C3DMath::ScaleUniform(Matrix4* m, float s) const { return Scale(m, s, s, s); }

Matrix4* C3DMath::ScaleV(Matrix4* m, const Vector3* v) const { return Scale(m, v->x, v->y, v->z); }

// Multiplies the axis rows and leaves row 3, so the object grows about its own origin and keeps
// its place.
Matrix4* C3DMath::Scale(Matrix4* m, float x, float y, float z) const {
  const float f[3] = {x, y, z};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m->m[4 * r + c] *= f[r];
  return m;
}

Matrix4* C3DMath::TranslateX(Matrix4* m, float amount) const { return Translate(m, amount, 0.0f, 0.0f); }

Matrix4* C3DMath::TranslateY(Matrix4* m, float amount) const { return Translate(m, 0.0f, amount, 0.0f); }

Matrix4* C3DMath::TranslateZ(Matrix4* m, float amount) const { return Translate(m, 0.0f, 0.0f, amount); }

Matrix4* C3DMath::TranslateV(Matrix4* m, const Vector3* v) const { return Translate(m, v->x, v->y, v->z); }

Matrix4* C3DMath::Translate(Matrix4* m, float x, float y, float z) const {
  float* e = m->m;
  // The amounts run along the matrix's own axes, scale included, unlike SetTranslation, which
  // overwrites. With an x axis of length 2 and x translation 5, moving x by 3 gives 3 * 2 + 5 =
  // 11.
  for (int c = 0; c < 4; ++c) e[12 + c] = x * e[c] + y * e[4 + c] + z * e[8 + c] + e[12 + c];
  return m;
}

// Rows 1-2, then 2-0, then 0-1: the two rows that RotationX, RotationY and RotationZ change.
Matrix4* C3DMath::RotateXYZ(Matrix4* m, const Vector3* angles) const {
  // Each turn goes to the left of the previous ones, so a point is turned about z first, then y,
  // then x. Changing the order changes the orientation.
  TurnRows(m, 1, 2, angles->x);
  TurnRows(m, 2, 0, angles->y);
  TurnRows(m, 0, 1, angles->z);
  return m;
}

Matrix4* C3DMath::RotateXLocal(Matrix4* m, float angle) const {
  TurnRows(m, 1, 2, angle);
  return m;
}

// RotationY(a) has rows (cos a, 0, -sin a) and (sin a, 0, cos a): rows 2 and 0 turn in that order.
Matrix4* C3DMath::RotateYLocal(Matrix4* m, float angle) const {
  TurnRows(m, 2, 0, angle);
  return m;
}

Matrix4* C3DMath::RotateZLocal(Matrix4* m, float angle) const {
  TurnRows(m, 0, 1, angle);
  return m;
}

// Builds the same product as RotateXYZ, but with a full matrix multiplication for each angle.
Matrix4* C3DMath::RotateV(Matrix4* m, const Vector3* angles) const {
  RotateX(m, angles->x);
  RotateY(m, angles->y);
  return RotateZ(m, angles->z);
}

Matrix4* C3DMath::RotateX(Matrix4* m, float angle) const {
  Matrix4 r;
  Rotation(&r, 1, 2, angle);
  return Multiply(m, &r, m);
}

Matrix4* C3DMath::RotateY(Matrix4* m, float angle) const {
  Matrix4 r;
  Rotation(&r, 2, 0, angle);
  return Multiply(m, &r, m);
}

Matrix4* C3DMath::RotateZ(Matrix4* m, float angle) const {
  Matrix4 r;
  Rotation(&r, 0, 1, angle);
  return Multiply(m, &r, m);
}

// Turns the z axis towards the target and keeps the position; any scale in the axes is lost. The
// target must not be at the position nor straight above or below it, because the cross product
// with up would be zero and leave zero axes.
Matrix4* C3DMath::LookAt(Matrix4* m, const Vector3* target) const {
  const Vector3 up = {0.0f, 1.0f, 0.0f};
  Vector3 f = {target->x - m->m[12], target->y - m->m[13], target->z - m->m[14]};
  Vector3 r, u;
  // Cross products before normalising are fine, as only directions count. From the origin to (0,
  // 0, 5), r is (5, 0, 0) and u is (0, 25, 0), which become the plain x and y axes.
  Cross(&r, &up, &f);
  Cross(&u, &f, &r);
  Normalize(&f, &f);
  Normalize(&r, &r);
  Normalize(&u, &u);
  SetAxisX(m, &r);
  SetAxisY(m, &u);
  return SetAxisZ(m, &f);
}

Matrix4* C3DMath::LookAt2(Matrix4* m, const Vector3* target) const { return LookAt(m, target); }

// Saves the translation and puts it back after the product, so b turns or scales the axes without
// moving the object.
Matrix4* C3DMath::MultiplyKeepTranslation(Matrix4* m, const Matrix4* b) const {
  Vector3 t;
  GetTranslation(&t, m);
  Multiply(m, m, b);
  return SetTranslation(m, &t);
}

Matrix4* C3DMath::PerspectiveFov2(Matrix4* m, float fov, float aspect, float zNear, float zFar) const {
  PerspectiveFov(m, fov, aspect, zNear, zFar);
  // Negating these two elements makes w equal to -z, so this variant looks down the negative z
  // axis, while depth still runs from -1 at zNear to 1 at zFar.
  m->m[10] = -m->m[10];
  m->m[11] = -1.0f;
  return m;
}

// The field of view is the full vertical angle in radians, and w becomes z. zNear and zFar must
// differ and aspect must not be 0. For near 1 and far 3, elements 10 and 14 are 2 and -3: z = 1
// gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
Matrix4* C3DMath::PerspectiveFov(Matrix4* m, float fov, float aspect, float zNear, float zFar) const {
  float c = 1.0f / std::tan(fov / 2.0f);
  Zero(m);
  m->m[0] = c / aspect;
  m->m[5] = c;
  m->m[10] = (zFar + zNear) / (zFar - zNear);
  m->m[11] = 1.0f;
  m->m[14] = -2.0f * zFar * zNear / (zFar - zNear);
  return m;
}

HRESULT C3DMath::ScreenMatrices(Matrix4* m1, Matrix4* m2, float width, float height) const {
  Identity(m1);
  m1->m[0] = BitsToFloat(0x3EFCD6E9);
  m1->m[5] = BitsToFloat(0x3EDACDAD);
  m1->m[10] = BitsToFloat(0x3F000000);
  m1->m[12] = BitsToFloat(0xBC21D12F);
  m1->m[13] = BitsToFloat(0x3F725325);
  m1->m[14] = BitsToFloat(0x3F000000);
  // The second matrix stretches the 0 to 1 range to pixels and flips y: with height 480, y = 1
  // gives -480 + 480 = 0. The first matrix does not depend on the size.
  Identity(m2);
  m2->m[0] = width;
  m2->m[5] = -height;
  m2->m[13] = height;
  return RESULT_OK;
}

Matrix4* C3DMath::OrthoOffCenter(Matrix4* m, float left, float right, float bottom, float top, float zNear,
                                 float zFar) const {
  Zero(m);
  m->m[0] = 2.0f / (right - left);
  m->m[5] = 2.0f / (top - bottom);
  m->m[10] = 1.0f / (zFar - zNear);
  m->m[11] = -zNear / (zFar - zNear);
  m->m[15] = 1.0f;
  return m;
}

Vector3* C3DMath::GetAxisZ(Vector3* out, const Matrix4* m) const { return GetRow(out, m, 2); }

Vector3* C3DMath::GetAxisY(Vector3* out, const Matrix4* m) const { return GetRow(out, m, 1); }

Vector3* C3DMath::GetAxisX(Vector3* out, const Matrix4* m) const { return GetRow(out, m, 0); }

Matrix4* C3DMath::SetAxisZ(Matrix4* m, const Vector3* v) const { return SetRow(m, v, 2); }

Matrix4* C3DMath::SetAxisY(Matrix4* m, const Vector3* v) const { return SetRow(m, v, 1); }

Matrix4* C3DMath::SetAxisX(Matrix4* m, const Vector3* v) const { return SetRow(m, v, 0); }

Vector3* C3DMath::GetAngles(Vector3* out, const Matrix4* m) const {
  float x, y, z;
  GetAnglesXYZ(m, &x, &y, &z);
  return MakeVector3(out, x, y, z);
}

float C3DMath::GetHeading(const Matrix4* m) const {
  Vector3 axis;
  GetAxisZ(&axis, m);
  Normalize(&axis, &axis);
  // atan alone covers only half a turn, so a negative z is corrected by half a turn with the sign
  // of x. For x = 1, z = -1, atan gives -pi/4 and adding pi gives 3pi/4. If x and z are both 0 the
  // quotient is NaN.
  float y = std::atan(axis.x / axis.z);
  if (axis.z < 0.0f) y += axis.x > 0.0f ? kPi : -kPi;
  return y;
}

void C3DMath::GetAnglesXYZ(const Matrix4* m, float* xAngle, float* yAngle, float* zAngle) const {
  Matrix4 r = *m;
  SetTranslationXYZ(&r, 0.0f, 0.0f, 0.0f);
  float y = GetHeading(&r);
  Matrix4 t;
  Identity(&t);
  // The heading has to be found first: t turns it back, and the other two angles are read from the
  // y and x axes after that turn.
  RotateYLocal(&t, -y);
  Vector3 axis, turned;
  GetAxisY(&axis, &r);
  Normalize(&axis, &axis);
  TransformCoord(&turned, &axis, &t);
  // No quadrant correction here, so this angle stays within a quarter turn either way.
  float x = std::atan(turned.z / turned.y);
  GetAxisX(&axis, &r);
  Normalize(&axis, &axis);
  TransformCoord(&turned, &axis, &t);
  float q = std::atan(turned.x / turned.y);
  // Together the two cases give the angle of (x, y) over a full turn. For (1, 1), q is pi/4 and z
  // is pi/4; for (1, -1), q is -pi/4 and z is pi/2 - 3pi/4 = -pi/4.
  float z = turned.y >= 0.0f ? kPi / 2.0f - q : kPi / 2.0f - (q + kPi);
  // Each output pointer may be null when the caller doesn't need that angle.
  if (xAngle) *xAngle = x;
  if (yAngle) *yAngle = y;
  if (zAngle) *zAngle = z;
}

HRESULT C3DMath::TestWinding(const Vector3* a, const Vector3* b, const Vector3* c, const Vector3*,
                             int mode) const {
  if (mode == 0) return RESULT_OK;
  Vector3 ab = {a->x - b->x, a->y - b->y, a->z - b->z};
  Vector3 ac = {a->x - c->x, a->y - c->y, a->z - c->z};
  Vector3 n;
  Cross(&n, &ab, &ac);
  // Only the z sign of the normal decides. For (0,0), (1,0), (0,1) it is 1, so mode 2 fails and
  // other nonzero modes pass. A triangle of zero area is not facing, so it passes only in mode 2,
  // or in mode 0, which accepts everything.
  bool facing = n.z > 0.0f;
  if (mode == 2) return facing ? RESULT_FAIL : RESULT_OK;
  return facing ? RESULT_OK : RESULT_FAIL;
}

// The determinant threshold is absolute: very small triangles are never hit.
float C3DMath::RayTriangle(const Vector3* origin, const Vector3* direction, const Vector3* a, const Vector3* b,
                           const Vector3* c, float* u, float* v) const {
  Vector3 d;
  // With a unit direction, the returned t is a distance in world units whatever length the caller
  // passed. A miss returns 0, and a hit behind the origin gives a negative value.
  Normalize(&d, direction);
  Vector3 e1 = {b->x - a->x, b->y - a->y, b->z - a->z};
  Vector3 e2 = {c->x - a->x, c->y - a->y, c->z - a->z};
  Vector3 pv;
  Cross2(&pv, &d, &e2);
  float det = Dot(&e1, &pv);
  Vector3 tv;
  if (det > 0.0f) {
    tv = {origin->x - a->x, origin->y - a->y, origin->z - a->z};
  } else {
    // A negative determinant means the ray meets the other face. Negating both tv and det keeps
    // the range tests below valid, so both faces can be hit.
    tv = {a->x - origin->x, a->y - origin->y, a->z - origin->z};
    det = -det;
  }
  if (det < 0.0001f) return 0.0f;
  float uu = Dot(&tv, &pv);
  // u and v are still multiplied by det here, so the limit is det instead of 1, and the division
  // waits until a hit is certain.
  if (uu < 0.0f || uu > det) return 0.0f;
  Vector3 qv;
  Cross2(&qv, &tv, &e1);
  float vv = Dot(&d, &qv);
  if (vv < 0.0f || uu + vv > det) return 0.0f;
  float t = Dot(&e2, &qv) / det;
  // Written only on a hit: the weights of b and c, with 1 - u - v left for a.
  if (u) *u = uu / det;
  if (v) *v = vv / det;
  return t;
}

BOOL C3DMath::CircleTriangle2D(float cx, float cy, float radius, float x0, float y0, float x1, float y1,
                               float x2, float y2) const {
  const float xs[3] = {x0, x1, x2};
  const float ys[3] = {y0, y1, y2};
  const float rr = radius * radius;
  float ci[3];
  for (int i = 0; i < 3; ++i) {
    float dx = cx - xs[i], dy = cy - ys[i];
    // Squared distance from the centre to the corner, minus the squared radius: 0 or less means
    // the corner is in the circle. Past this loop every ci is positive.
    ci[i] = dx * dx + dy * dy - rr;
    if (ci[i] <= 0.0f) return TRUE;
  }
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    // A centre inside gives no negative value only for one winding, such as (0,0), (0,1), (1,0);
    // the corners must be passed in that order.
    if ((cx - xs[i]) * (ys[j] - ys[i]) - (cy - ys[i]) * (xs[j] - xs[i]) < 0.0f) inside = false;
  }
  if (inside) return TRUE;
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    float ex = xs[j] - xs[i], ey = ys[j] - ys[i];
    float k = (cx - xs[i]) * ex + (cy - ys[i]) * ey;
    float L = ex * ex + ey * ey;
    // The foot of the perpendicular must lie within the edge, and k * k / L >= ci says that the
    // line is no farther than the radius. For the edge (0,0) to (4,0), centre (2,1) and radius
    // 1.5: ci = 2.75, k = 8, L = 16, and 64 >= 44 is a hit.
    if (k > 0.0f && k < L && k * k >= L * ci[i]) return TRUE;
  }
  return FALSE;
}

// Writes one row and leaves the other three of out as they were. Unlike Multiply, the row methods
// make no copies, so calling them in sequence requires that out is not b.
Matrix4* C3DMath::MultiplyRow0(Matrix4* out, const Matrix4* a, const Matrix4* b) const {
  return MultiplyRow(out, a, b, 0);
}

Matrix4* C3DMath::MultiplyRow1(Matrix4* out, const Matrix4* a, const Matrix4* b) const {
  return MultiplyRow(out, a, b, 1);
}

Matrix4* C3DMath::MultiplyRow2(Matrix4* out, const Matrix4* a, const Matrix4* b) const {
  return MultiplyRow(out, a, b, 2);
}

Matrix4* C3DMath::MultiplyRow3(Matrix4* out, const Matrix4* a, const Matrix4* b) const {
  return MultiplyRow(out, a, b, 3);
}

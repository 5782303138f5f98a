// The engine's vector and matrix toolbox: a stateless object whose operations write through an
// output pointer and return it, or return a scalar. Matrices are row-major with row vectors
// multiplied on the left (v' = v x M) and the translation in the last row; all in single precision.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct Vector2 {
  float x, y;
};

struct Vector3 {
  float x, y, z;
};

struct Vector4 {
  float x, y, z, w;
};

// Element (row r, column c) is m[4 r + c]; rows 0 to 2 are the X, Y and Z axes, m[12..14] the
// translation.
struct Matrix4 {
  float m[16];
  float& operator[](int i) { return m[i]; }
  const float& operator[](int i) const { return m[i]; }
};

Vector3* MakeVector3(Vector3* out, float x, float y, float z);

class C3DMath : public CBaseObject {
 public:
  C3DMath() = default;
  ~C3DMath() override = default;

  // Outputs may be the same objects as inputs unless a comment says otherwise.
  virtual Vector2* Normalize2(Vector2* out, const Vector2* v) const;
  virtual float Length2(const Vector2* v) const;
  virtual Vector3* Cross(Vector3* out, const Vector3* a, const Vector3* b) const;
  virtual float Dot(const Vector3* a, const Vector3* b) const;
  virtual Vector3* Normalize(Vector3* out, const Vector3* v) const;
  virtual float Length(const Vector3* v) const;
  // (x, y, z, 1) x m without the division by w.
  virtual Vector3* TransformCoordXYZ(Vector3* out, float x, float y, float z, const Matrix4* m) const;
  virtual Vector3* TransformCoord(Vector3* out, const Vector3* v, const Matrix4* m) const;
  virtual float TransformZXYZ(float x, float y, float z, const Matrix4* m) const;
  virtual float TransformZ(const Vector3* v, const Matrix4* m) const;
  virtual Vector3* Cross2(Vector3* out, const Vector3* a, const Vector3* b) const;
  // World point to screen pixels, y downward; world may be null (identity). (0, 0, -1) when the
  // clip w is 0.
  virtual Vector3* Project(Vector3* out, int width, int height, const Matrix4* view,
                           const Matrix4* projection, const Vector3* point, const Matrix4* world) const;
  // Screen point back through m (normally the inverse of view x projection). Unlike Project it does
  // not flip y. (0, 0, 0) when the w is 0.
  virtual Vector3* Unproject(Vector3* out, int width, int height, const Matrix4* m,
                             const Vector3* screen) const;
  virtual Vector3* Clamp(Vector3* v, const Vector3* max, const Vector3* min) const;
  virtual Vector3* Clamped(Vector3* out, const Vector3* v, const Vector3* max, const Vector3* min) const;
  virtual BOOL SphereInFrustum(const Matrix4* view, const Matrix4* projection, const Vector3* centre,
                               float radius) const;
  virtual float DistancePointSegment(const Vector3* p, const Vector3* a, const Vector3* b) const;
  virtual Vector4* Transform4XYZW(Vector4* out, float x, float y, float z, float w, const Matrix4* m) const;
  virtual Vector4* Transform4(Vector4* out, const Vector4* v, const Matrix4* m) const;
  virtual Matrix4* SetIdentity(Matrix4* m) const;
  virtual float Determinant(const Matrix4* m) const;
  virtual Vector3* GetTranslation(Vector3* out, const Matrix4* m) const;
  virtual Matrix4* SetTranslation(Matrix4* m, const Vector3* v) const;
  virtual Matrix4* SetTranslationXYZ(Matrix4* m, float x, float y, float z) const;
  virtual Matrix4* Identity(Matrix4* m) const;
  // Diagonal bit-equal to 1.0, every other element equal to 0.
  virtual BOOL IsIdentity(const Matrix4* m) const;
  // True when no element pair compares less or greater (so NaN pairs count as equal).
  virtual BOOL Equals(const Matrix4* a, const Matrix4* b) const;
  virtual Matrix4* Transpose(Matrix4* out, const Matrix4* m) const;
  virtual Matrix4* Multiply(Matrix4* out, const Matrix4* a, const Matrix4* b) const;
  // Affine inverse: the upper 3 x 3 through its adjugate over the full determinant (not tested for
  // 0), the last column copied. *reciprocal (may be null) receives 1 / determinant.
  virtual Matrix4* Inverse(Matrix4* out, float* reciprocal, const Matrix4* m) const;
  virtual Matrix4* Invert(Matrix4* m) const;
  // Normalises rows 0 to 2; a zero row resets the three to the identity axes.
  virtual Matrix4* NormalizeAxes(Matrix4* m) const;
  virtual Vector3* GetScale(Vector3* out, const Matrix4* m) const;
  // Scaling, translating and rotating pre-multiply (m = Op x m): they act in the matrix's own
  // frame, before its placement.
  virtual Matrix4* ScaleUniform(Matrix4* m, float s) const;
  virtual Matrix4* ScaleV(Matrix4* m, const Vector3* v) const;
  virtual Matrix4* Scale(Matrix4* m, float x, float y, float z) const;
  virtual Matrix4* TranslateX(Matrix4* m, float amount) const;
  virtual Matrix4* TranslateY(Matrix4* m, float amount) const;
  virtual Matrix4* TranslateZ(Matrix4* m, float amount) const;
  virtual Matrix4* TranslateV(Matrix4* m, const Vector3* v) const;
  virtual Matrix4* Translate(Matrix4* m, float x, float y, float z) const;
  // m = RotationZ(v.z) x RotationY(v.y) x RotationX(v.x) x m.
  virtual Matrix4* RotateXYZ(Matrix4* m, const Vector3* angles) const;
  virtual Matrix4* RotateXLocal(Matrix4* m, float angle) const;
  virtual Matrix4* RotateYLocal(Matrix4* m, float angle) const;
  virtual Matrix4* RotateZLocal(Matrix4* m, float angle) const;
  virtual Matrix4* RotateV(Matrix4* m, const Vector3* angles) const;
  virtual Matrix4* RotateX(Matrix4* m, float angle) const;
  virtual Matrix4* RotateY(Matrix4* m, float angle) const;
  virtual Matrix4* RotateZ(Matrix4* m, float angle) const;
  // Turns rows 0 to 2 so that Z points from the translation to the target, Y up-ish; a target
  // straight above or below leaves rows 0 and 1 zero.
  virtual Matrix4* LookAt(Matrix4* m, const Vector3* target) const;
  virtual Matrix4* LookAt2(Matrix4* m, const Vector3* target) const;
  virtual Matrix4* MultiplyKeepTranslation(Matrix4* m, const Matrix4* b) const;
  // Right-handed perspective.
  virtual Matrix4* PerspectiveFov2(Matrix4* m, float fov, float aspect, float zNear, float zFar) const;
  // Left-handed perspective; depth maps near to -1 and far to +1.
  virtual Matrix4* PerspectiveFov(Matrix4* m, float fov, float aspect, float zNear, float zFar) const;
  virtual HRESULT ScreenMatrices(Matrix4* m1, Matrix4* m2, float width, float height) const;
  // The translation row stays zero and the depth offset stands in element 11: the view centres the
  // picture itself.
  virtual Matrix4* OrthoOffCenter(Matrix4* m, float left, float right, float bottom, float top,
                                  float zNear, float zFar) const;
  virtual Vector3* GetAxisZ(Vector3* out, const Matrix4* m) const;
  virtual Vector3* GetAxisY(Vector3* out, const Matrix4* m) const;
  virtual Vector3* GetAxisX(Vector3* out, const Matrix4* m) const;
  virtual Matrix4* SetAxisZ(Matrix4* m, const Vector3* v) const;
  virtual Matrix4* SetAxisY(Matrix4* m, const Vector3* v) const;
  virtual Matrix4* SetAxisX(Matrix4* m, const Vector3* v) const;
  virtual Vector3* GetAngles(Vector3* out, const Matrix4* m) const;
  virtual float GetHeading(const Matrix4* m) const;
  // Any of the three outputs may be null.
  virtual void GetAnglesXYZ(const Matrix4* m, float* xAngle, float* yAngle, float* zAngle) const;
  // Mode 0: 0. Mode 2: 0x80000001 when the triangle faces +z, else 0. Other modes the opposite.
  virtual HRESULT TestWinding(const Vector3* a, const Vector3* b, const Vector3* c, const Vector3* unused,
                              int mode) const;
  // Both windings; answers the signed distance along the normalised direction, exactly 0 for a miss.
  // u and v (may be null) receive the weights of corners b and c.
  virtual float RayTriangle(const Vector3* origin, const Vector3* direction, const Vector3* a,
                            const Vector3* b, const Vector3* c, float* u, float* v) const;
  virtual BOOL CircleTriangle2D(float cx, float cy, float radius, float x0, float y0, float x1, float y1,
                                float x2, float y2) const;
  // Row k of out = row k of a x b; the other rows of out are left alone.
  virtual Matrix4* MultiplyRow0(Matrix4* out, const Matrix4* a, const Matrix4* b) const;
  virtual Matrix4* MultiplyRow1(Matrix4* out, const Matrix4* a, const Matrix4* b) const;
  virtual Matrix4* MultiplyRow2(Matrix4* out, const Matrix4* a, const Matrix4* b) const;
  virtual Matrix4* MultiplyRow3(Matrix4* out, const Matrix4* a, const Matrix4* b) const;

  // The frustum test behind SphereInFrustum for an axis-aligned box: 0 outside, 1 straddling a
  // plane, 2 inside.
  int BoxInFrustum(const Matrix4* view, const Matrix4* projection, const Vector3* min,
                   const Vector3* max) const;
};

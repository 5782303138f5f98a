// The common part of the layer's two handle kinds, so that a handle can be told from any other
// pointer and its kind checked before use.
#pragma once

class InternetHandle {
 public:
  enum class Kind { Session, Request };

  explicit InternetHandle(Kind kind) : kind_(kind) {}
  virtual ~InternetHandle() = default;
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The raw writer's tests: the bytes of a description that must be taken, and the error of one that
// must be refused.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "RawWriter.h"

inline Bytes Written(const std::string& text) {
  RawWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Parse(text, &error)) << error;
  return writer.GetBytes();
}

inline std::string Refused(const std::string& text) {
  RawWriter writer;
  std::string error;
  EXPECT_FALSE(writer.Parse(text, &error)) << text;
  return error;
}

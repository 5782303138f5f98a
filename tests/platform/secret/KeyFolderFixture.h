// A test of the secret store with a key folder of its own, under a temporary folder, that does
// not exist yet when the test starts.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

class KeyFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orvane_secret_XXXXXX";
    root_ = mkdtemp(tmpl);
    keys_ = root_ + "/keys";
    setenv("ORVANE_SECRET_DIR", keys_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ORVANE_SECRET_DIR");
    std::filesystem::remove_all(root_);
  }

  std::string root_;
  std::string keys_;
};

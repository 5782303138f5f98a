#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "ClientHelpers.h"
#include "LoopbackHttpServer.h"

namespace {

// Whether this process has the internet library mapped, without loading it.
bool LibraryMapped() {
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

using LoadTest = LoopbackTest;

// The only test of its program: nothing else here may open a session first.
TEST_F(LoadTest, TheLibraryIsLoadedByTheFirstSessionAndServesItsRequests) {
  EXPECT_FALSE(LibraryMapped());
  // A session refused for its arguments loads nothing.
  EXPECT_EQ(InternetOpenW(u"WebForm 1", 2, nullptr, nullptr, 0), nullptr);
  EXPECT_FALSE(LibraryMapped());

  reply_.body = "loaded";
  OpenSession();
  EXPECT_TRUE(LibraryMapped());
  HINTERNET request = InternetOpenUrlW(session_, server_.Url("/").c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(StatusOf(request), 200u);
  std::string body;
  EXPECT_TRUE(ReadToEnd(request, 4, &body));
  EXPECT_EQ(body, "loaded");
  EXPECT_TRUE(InternetCloseHandle(request));
}

}  // namespace

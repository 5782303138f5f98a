// The demo data set is reproducible: the build's own commands for the pack, run a second time into
// a folder of the test's own, give the same pack and the same plain files, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every occurrence of from in text becomes to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// What the command printed on its standard output; empty when it could not run.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) out.clear();
  return out;
}

// The command that prints every command of the pack's build in its order, as the build folder's
// generator lists them; empty when the generator has no such list.
std::string ListCommands(const std::string& generator, const std::string& tool, const std::string& build) {
  if (generator.find("Ninja") != std::string::npos) return "'" + tool + "' -C '" + build + "' -t commands murloft_pack";
  // Make's dry run of a build where everything is out of date, without the flags of a make that
  // may be running the tests (make test).
  if (generator == "Unix Makefiles")
    return "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL '" + tool + "' --no-print-directory -C '" + build +
           "' -n -B murloft_pack";
  return "";
}

// A compilation of the tools, or a step the Makefiles take for their own bookkeeping (dependency
// scans, progress lines, links): none of them makes data.
bool IsBuildStep(const std::string& line) {
  for (const char* mark : {" -c ", "cmake_depends", "cmake_echo_color", "cmake_progress", "cmake_link_script",
                           "cmake_clean_target"}) {
    if (line.find(mark) != std::string::npos) return true;
  }
  return false;
}

TEST(DemoPack, ASecondBuildGivesTheSamePackAndFiles) {
  const std::string build = Env("ORVANE_BUILD_DIR");
  const std::string generator = Env("ORVANE_GENERATOR");
  const std::string tool = Env("ORVANE_BUILD_TOOL");
  ASSERT_FALSE(build.empty());
  ASSERT_FALSE(generator.empty());
  ASSERT_FALSE(tool.empty());
  const std::string list = ListCommands(generator, tool, build);
  if (list.empty()) GTEST_SKIP() << "the build folder's generator, " << generator << ", cannot list the commands of a target";
  // The build's commands for the pack, in their order: the data tools' runs read the sources and
  // write under demo/ and Data_full_Win32/ of the build folder; the tools themselves are built.
  const std::string commands = Output(list);
  ASSERT_FALSE(commands.empty()) << list;

  TempFolder again;
  const std::string demo = build + "/demo";
  const std::string data = build + "/Data_full_Win32";
  std::string script = "set -e\nmkdir -p '" + again.File("demo") + "' '" + again.File("Data_full_Win32") + "'\n";
  // Make's commands name the tools from the build's demo/ (../tools/...): the second demo/ sits
  // beside a link to the build's tools.
  script += "ln -s '" + build + "/tools' '" + again.File("tools") + "'\n";
  int runs = 0;
  std::istringstream lines(commands);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(demo) == std::string::npos && line.find(data) == std::string::npos) continue;
    if (IsBuildStep(line)) continue;
    line = ReplaceAll(line, data, again.File("Data_full_Win32"));
    script += ReplaceAll(line, demo, again.File("demo")) + "\n";
    ++runs;
  }
  ASSERT_GT(runs, 5) << commands;
  again.Write("rebuild.sh", script);
  ASSERT_EQ(std::system(("bash '" + again.File("rebuild.sh") + "' > '" + again.File("rebuild.log") + "' 2>&1").c_str()),
            0)
      << ReadFile(again.File("rebuild.log"));

  const fs::path second = again.File("Data_full_Win32");
  ASSERT_TRUE(fs::exists(second / "Murloft_full_Win32.pak"));
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(second)) {
    if (!entry.is_regular_file()) continue;
    const fs::path name = fs::relative(entry.path(), second);
    SCOPED_TRACE(name.string());
    ++files;
    const std::string first = ReadFile(fs::path(data) / name);
    ASSERT_FALSE(first.empty()) << "the build has no such file";
    EXPECT_TRUE(first == ReadFile(entry.path())) << "the two builds differ";
  }
  EXPECT_GT(files, 10);
}

}  // namespace

// Message boxes shown for real on the test's own X server by a second process of this program,
// as the entry point shows its loading error: a request to end that program (SIGTERM) ends it
// under the box and takes the box away, whether SDL was started before the box (its signal
// handlers then make the request a quit) or not, and a program killed outright takes its box
// along.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "XDisplayProblem.h"
#include "win32/Win32.h"

extern char** environ;

namespace {

const char* kRole = "ORVANE_BOX_ROLE";
const char* kCaption = "ORVANE_BOX_CAPTION";

// Whether `done` came true within the wait.
bool WaitUntil(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(10000);
  }
  return true;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Whether a mapped top-level window has that title (there is no window manager to reparent it).
// The title is plain ASCII, the same bytes in whatever encoding the name is stored.
bool BoxOnScreen(Display* display, const std::string& title) {
  Window root, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    XTextProperty name{};
    XWindowAttributes attributes;
    if (XGetWMName(display, children[i], &name) && name.value) {
      found = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems) &&
              XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
      XFree(name.value);
    }
  }
  if (children) XFree(children);
  return found;
}

// This program's box-showing test as another process, with a box shown for real.
pid_t SpawnBoxProgram(const std::string& role, const std::string& caption) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "ORVANE_NO_MESSAGE_BOX=", 22) != 0)
      env.push_back(*e);
  }
  env.push_back("SDL_VIDEODRIVER=x11");
  env.push_back("ORVANE_NO_MESSAGE_BOX=0");
  env.push_back(std::string(kRole) + "=" + role);
  env.push_back(std::string(kCaption) + "=" + caption);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::string filter = "--gtest_filter=MessageBox.ProgramUnderTheBox";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return 0;
  return pid;
}

}  // namespace

TEST(MessageBox, ARequestToEndTheProgramEndsItUnderTheBox) {
  if (std::getenv(kRole)) GTEST_SKIP();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << XDisplayFailure();
  XSetErrorHandler(IgnoreXError);
  struct Case {
    const char* what;
    const char* role;
    int signal;
  };
  const Case cases[] = {
      {"SDL started before the box", "sdl", SIGTERM},
      {"nothing of SDL started before the box", "bare", SIGTERM},
      {"the program killed outright", "sdl", SIGKILL},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string caption = "Error (v2,536) " + std::to_string(++n);
    pid_t pid = SpawnBoxProgram(c.role, caption);
    ASSERT_GT(pid, 0);
    const bool shown = WaitUntil([&] { return BoxOnScreen(display, caption); }, 60);
    int status = 0;
    bool ended = false;
    if (shown) {
      kill(pid, c.signal);
      ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20);
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(shown) << "no box came up (the X core fonts of xfonts-base are needed to draw it)";
    EXPECT_TRUE(ended) << "the program waited behind its box";
    EXPECT_TRUE(WaitUntil([&] { return !BoxOnScreen(display, caption); }, 20)) << "the box outlived the program";
    if (!ended) continue;
    if (c.signal == SIGTERM && std::string(c.role) == "sdl") {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the box returned, leaving a quit to act on";
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "the signal had its default effect";
    }
  }
  XCloseDisplay(display);
}

// Run by the test above: the loading error's box, then what the program has to act on.
TEST(MessageBox, ProgramUnderTheBox) {
  const char* role = std::getenv(kRole);
  if (!role) GTEST_SKIP() << "run by ARequestToEndTheProgramEndsItUnderTheBox";
  const bool sdl = std::string(role) == "sdl";
  if (sdl) ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::u16string caption;
  for (const char* c = std::getenv(kCaption); c && *c; ++c) caption += char16_t(*c);
  EXPECT_EQ(MessageBoxW(nullptr, u"An error occurred while loading.\n\nThe application will now exit.", caption.c_str(),
                        MB_ICONERROR | MB_SETFOREGROUND),
            IDOK);
  if (sdl) {
    SDL_PumpEvents();
    EXPECT_GT(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 0);
    SDL_Quit();
  }
}

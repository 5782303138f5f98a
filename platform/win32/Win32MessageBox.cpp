#include "Win32MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Win32File.h"
#include "Win32Sdl.h"
#include "Win32TestSeam.h"

namespace {

const size_t kKeptBoxes = 64;

bool MayShow() {
  const char* off = std::getenv("ORVANE_NO_MESSAGE_BOX");
  if (off && off[0] && std::strcmp(off, "0") != 0) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && x[0]) || (wayland && wayland[0]);
}

struct Button {
  int id;
  const char* label;
};

int Buttons(UINT type, Button out[3]) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: out[0] = {IDOK, "OK"}; out[1] = {IDCANCEL, "Cancel"}; return 2;
    case MB_ABORTRETRYIGNORE: out[0] = {IDABORT, "Abort"}; out[1] = {IDRETRY, "Retry"}; out[2] = {IDIGNORE, "Ignore"}; return 3;
    case MB_YESNOCANCEL: out[0] = {IDYES, "Yes"}; out[1] = {IDNO, "No"}; out[2] = {IDCANCEL, "Cancel"}; return 3;
    case MB_YESNO: out[0] = {IDYES, "Yes"}; out[1] = {IDNO, "No"}; return 2;
    case MB_RETRYCANCEL: out[0] = {IDRETRY, "Retry"}; out[1] = {IDCANCEL, "Cancel"}; return 2;
    default: out[0] = {IDOK, "OK"}; return 1;
  }
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  std::u16string c = caption ? std::u16string(caption) : std::u16string(u"Error");
  std::u16string t = text ? std::u16string(text) : std::u16string();
  std::string title = WideToUtf8(c.c_str());
  std::string body = WideToUtf8(t.c_str());
  std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
  std::fflush(stderr);

  if (std::vector<Win32MessageBoxRecord>* boxes = Win32GetTestSeam().messageBoxes) {
    if (boxes->size() >= kKeptBoxes) boxes->erase(boxes->begin());
    boxes->push_back(Win32MessageBoxRecord{c, t, type});
  }

  Button buttons[3];
  int n = Buttons(type, buttons);
  int def = int((type & MB_DEFMASK) >> 8);
  if (def >= n) def = 0;
  if (!MayShow()) return buttons[def].id;

  SDL_MessageBoxButtonData data[3];
  for (int i = 0; i < n; ++i) {
    data[i].flags = 0;
    if (i == def) data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == IDCANCEL || buttons[i].id == IDNO || n == 1) data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data[i].buttonid = buttons[i].id;
    data[i].text = buttons[i].label;
  }
  SDL_MessageBoxData box{};
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: box.flags = SDL_MESSAGEBOX_WARNING; break;
    default: box.flags = SDL_MESSAGEBOX_INFORMATION; break;
  }
  box.window = Win32SdlWindow(owner);
  box.title = title.c_str();
  box.message = body.c_str();
  box.numbuttons = n;
  box.buttons = data;
  int chosen = buttons[def].id;
  if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen < 0) chosen = buttons[def].id;
  return chosen;
}

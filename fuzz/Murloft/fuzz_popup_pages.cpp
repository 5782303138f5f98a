// Popup texts of any content: the bytes are UTF-16 text (the first byte chooses the navigation
// events) that goes through the page reader, the tag block reader and both formatting rules, then
// is paged forward and back and typed out. Every page must stay inside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CMurloftWorld.h"
#include "CPopupText.h"
#include "PopupTextFormat.h"

namespace {

const float kTextSize[2] = {10.0f, 20.0f};
const INT kEvents[] = {5, 995, 996, 997, 998, 999};

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (n < kPopupBufferLength && text[n]) ++n;
  if (n >= kPopupBufferLength) std::abort();
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  std::vector<WCHAR> text;
  for (size_t i = 1; i + 1 < size; i += 2) text.push_back(WCHAR(data[i] | data[i + 1] << 8));
  text.push_back(0);

  static CMurloftWorld* world = new CMurloftWorld();
  WorldData* wd = world->GetWorldData();
  wd->virtualWidth = 1024;
  wd->virtualHeight = 768;
  wd->frameFactor = 1.0 + (choice & 3);

  PageTags tags;
  ReadPageTags(text.data(), SymbolCoder(nullptr, 0), &tags);

  CPopupText popup(wd);
  // No renderer: the buffers are made, the container is not.
  popup.Init(kTextSize);
  const INT args[] = {-2147483647 - 1, 7, 123456};
  popup.SetTextFormat(1, text.data(), args, 3);
  Length(popup.GetSourceText());
  popup.SetText(2, text.data());
  popup.ShowNextPage((choice & 4) != 0);
  for (int step = 0; step < 64 && !popup.IsIdle(); ++step) {
    const INT event = kEvents[(choice >> 3) % 6 == 0 ? step % 6 : (step * (choice | 1)) % 6];
    popup.Advance(event, 0.0f, true);
    Length(popup.GetPageText());
    Length(popup.GetTypedText());
    if (popup.GetTypedCount() > popup.GetPageLength()) std::abort();
  }
  popup.Unload();
  return 0;
}

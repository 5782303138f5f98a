#include "StringsRaw.h"

#include <utility>

#include "CStream.h"
#include "OrvaneResult.h"

namespace {

constexpr BYTE kCharacterSize = 2;
// Long parts are read in pieces of this many elements, so that a header claiming more than the
// stream holds fails at its end instead of asking for the whole claimed size at once.
constexpr size_t kReadPiece = 1 << 16;

template <class Element>
bool ReadElements(CStream* stream, size_t elementSize, DWORD count, std::vector<Element>* out) {
  out->clear();
  size_t done = 0;
  while (done < count) {
    size_t piece = count - done < kReadPiece ? count - done : kReadPiece;
    out->resize(done + piece);
    if (!stream->Read(out->data() + done, elementSize, piece)) return false;
    done += piece;
  }
  return true;
}

bool ReadOffsets(CStream* stream, BYTE width, DWORD count, std::vector<DWORD>* offsets) {
  offsets->clear();
  if (width == 4) return ReadElements(stream, 4, count, offsets);
  std::vector<BYTE> bytes;
  if (!ReadElements(stream, 1, DWORD(count * width), &bytes)) return false;
  offsets->resize(count);
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* p = bytes.data() + size_t(i) * width;
    (*offsets)[i] = width == 1 ? p[0] : DWORD(p[0] | (p[1] << 8));
  }
  return true;
}

// The four header fields; false on a short read or a character size other than 2.
bool ReadHeader(CStream* stream, DWORD* textLength, BYTE* width, DWORD* count) {
  BYTE characterSize = 0;
  if (!stream || !stream->Read(&characterSize, 1, 1) || characterSize != kCharacterSize) return false;
  return stream->Read(textLength, 4, 1) && stream->Read(width, 1, 1) && stream->Read(count, 4, 1);
}

}  // namespace

HRESULT ReadStringFile(CStream* stream, StringFileContent* content) {
  *content = StringFileContent();
  DWORD textLength = 0, count = 0;
  BYTE width = 0;
  if (!ReadHeader(stream, &textLength, &width, &count)) return RESULT_FAIL;
  if (width != 1 && width != 2 && width != 4) return RESULT_FAIL;

  StringFileContent read;
  read.indexWidth = width;
  if (textLength && count) {
    // Offsets of width 1 or 2 are read as bytes: their count times the width must stay countable.
    if (width < 4 && count > 0xFFFFFFFFu / width) return RESULT_FAIL;
    if (!ReadElements(stream, 2, textLength, &read.text) || !ReadOffsets(stream, width, count, &read.offsets))
      return RESULT_FAIL;
    // Every string must end inside the text: the last character is 0 and no string starts past it.
    if (read.text.back() != 0) return RESULT_FAIL;
    for (DWORD offset : read.offsets) {
      if (offset >= textLength) return RESULT_FAIL;
    }
  }
  *content = std::move(read);
  return RESULT_OK;
}

HRESULT ReadSymbolFile(CStream* stream, std::vector<WORD>* symbols) {
  symbols->clear();
  DWORD entryCount = 0, unused = 0;
  BYTE width = 0;
  if (!ReadHeader(stream, &entryCount, &width, &unused) || width != 2) return RESULT_FAIL;
  std::vector<WORD> read;
  if (!ReadElements(stream, 2, entryCount, &read)) return RESULT_FAIL;
  *symbols = std::move(read);
  return RESULT_OK;
}

StringsRaw::StringsRaw(WorldData* worldData) : m_pWorldData(worldData) {}

StringsRaw::~StringsRaw() { Clear(); }

HRESULT StringsRaw::Load(CStream* stream) {
  Clear();
  StringFileContent content;
  if (ReadStringFile(stream, &content) < 0) return RESULT_FAIL;
  m_text = std::move(content.text);
  m_offsets = std::move(content.offsets);
  m_count = DWORD(m_offsets.size());
  return RESULT_OK;
}

HRESULT StringsRaw::Clear() {
  m_text.clear();
  m_text.shrink_to_fit();
  m_offsets.clear();
  m_offsets.shrink_to_fit();
  m_count = 0;
  return RESULT_OK;
}

const WCHAR* StringsRaw::Get(DWORD index) const {
  if (index >= m_count) return u"";
  return m_text.data() + m_offsets[index];
}

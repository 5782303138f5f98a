/*
 * Resolves a resource name, finds its data and hands it to the loading method of a texture, mesh
 * or font. Each public function filters the kind, builds the name in a local buffer and passes a
 * lambda to FindAndLoad, which runs Find, then the lambda, and turns a failure of either into one
 * log line and one error text. The lookups go through the callbacks in WorldData, and their
 * results live in state shared by later calls, so a resource must be loaded before the next one is
 * looked up.
 */
#include "AutoLoad.h"

#include <functional>

#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "COrvaneFont.h"
#include "COrvaneFontEx.h"
#include "CParameters.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

// The log texts of one member, per kind 1, 2 and 4.
struct Messages {
  // Each text takes exactly one string argument, the name ReportMissing gets as logged.
  const WCHAR* fromAddress;
  const WCHAR* fromPacker;
  const WCHAR* fromFile;
};

const Messages kTexture = {
    u"# AutoLoadTexture::MakeTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoadTexture::LoadTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoadTexture::LoadTextureFromFile failed! (\"%s\")\n",
};
const Messages kTextureFromParam = {
    u"# AutoLoadTextureFromParam::MakeTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoadTextureFromParam::LoadTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoadTextureFromParam::LoadTextureFromFile failed! (\"%s\")\n",
};
const Messages kTextureFromParamEx = {
    u"# AutoLoadTextureFromParamEx::eMakeTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoadTextureFromParamEx::eLoadTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoadTextureFromParamEx::eLoadTextureFromFile failed! (\"%s\")\n",
};
const Messages kObjectTexture = {
    u"# AutoLoad3DObjectTextureFromParam::MakeTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoad3DObjectTextureFromParam::LoadTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoad3DObjectTextureFromParam::LoadTextureFromFile failed! (\"%s\")\n",
};
const Messages kObjectOneTexture = {
    u"# AutoLoad3DObjectOneTextureFromParam::MakeOneTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromFile failed! (\"%s\")\n",
};
const Messages kFontTTF = {
    u"# AutoLoadFontTTFFromParam::MakeFontTTFFromAddress failed! (\"%s\")\n",
    u"# AutoLoadFontTTFFromParam::LoadFontTTFFromPacker failed! (\"%s\")\n",
    u"# AutoLoadFontTTFFromParam::LoadFontTTFFromFile failed! (\"%s\")\n",
};
const Messages kFontGlyph = {
    u"# AutoLoadFontGlyphFromParam::MakeFontGlyphFromAddress failed! (\"%s\")\n",
    u"# AutoLoadFontGlyphFromParam::LoadFontGlyphFromPacker failed! (\"%s\")\n",
    u"# AutoLoadFontGlyphFromParam::LoadFontGlyphFromFile failed! (\"%s\")\n",
};
const Messages kFontCharset = {
    u"# AutoLoadFontCharsetFromParam::MakeFontCharsetFromAddress failed! (\"%s\")\n",
    u"# AutoLoadFontCharsetFromParam::LoadFontCharsetFromPacker failed! (\"%s\")\n",
    u"# AutoLoadFontCharsetFromParam::LoadFontCharsetFromFile failed! (\"%s\")\n",
};

// Tested before the pointers in the public functions, so an unknown kind with a null target counts
// as nothing to do and not as a failure.
bool IsSourceKind(DWORD kind) {
  return kind == kSourceMemory || kind == kSourcePack || kind == kSourceFile;
}

// Where a resource was found: a block of the program, or the pack left at its entry.
struct Source {
  // Set for kind 1 only. The block is borrowed from the lookup result and is not freed here.
  const void* address = nullptr;
  DWORD size = 0;
  // Set for kind 2 only, and points to the handle the caller gave to Find. Kind 4 leaves all three
  // fields empty, because its loaders open the path themselves.
  PackHandle* entry = nullptr;
};

// A negative result means failure. FindAndLoad calls the loader at most once and before it
// returns, which is why the lambdas may capture the caller's locals by reference.
typedef std::function<HRESULT(const Source&)> Loader;

// Kinds 1 and 2 read the bare name, kind 4 a path under the data folder. An empty name stays
// empty and is then reported as missing.
void ReadName(DWORD kind, CParameters* reader, const WCHAR* section, const WCHAR* key,
              const WCHAR* defaultName, WorldData* worldData, WCHAR* name) {
  // Every branch below writes with a limit of MAX_PATH, so the caller's buffer must hold that many
  // characters.
  name[0] = 0;
  // Without a reader the default name takes the place of the configured value.
  if (!reader) {
    if (kind == kSourceFile) {
      // The two parts are joined with nothing between them, so the data path must bring its own
      // separator: "data/" and "ui.bmp" give "data/ui.bmp".
      FormatString(name, MAX_PATH, u"%s%s", worldData->dataPath, defaultName ? defaultName : u"");
    } else {
      StrCopy(name, MAX_PATH, defaultName);
    }
    return;
  }
  if (kind == kSourceFile) {
    // The data path goes along to the reader here, so the result is used as a path without another
    // prefix.
    reader->GetPath(section, key, defaultName, name, MAX_PATH, worldData->dataPath);
  } else {
    reader->GetString(section, key, defaultName, name, MAX_PATH);
  }
}

// Kind 1: the world's static lookup; kind 2: the pack lookup on the given handle. Kind 4 needs
// nothing. False when the resource is not there.
bool Find(DWORD kind, const WCHAR* name, WorldData* worldData, PackHandle* pack, Source* source) {
  // An empty name fails for every kind before a callback is asked.
  if (!name || !name[0]) return false;
  if (kind == kSourceMemory) {
    // The answer is written into the world's single result record, which the next static lookup
    // overwrites; hence address and size are copied out at once.
    if (!worldData->staticLookup || worldData->staticLookup(name, &worldData->staticLookupResult) < 0)
      return false;
    source->address = worldData->staticLookupResult.address;
    source->size = worldData->staticLookupResult.size;
    // A lookup that succeeds but yields no address still counts as not found.
    return source->address != nullptr;
  }
  if (kind == kSourcePack) {
    // The pack must be open before it is searched. A successful lookup changes the handle itself,
    // so the loader has to use it before another name is looked up on the same handle.
    if (!worldData->packLookup || !pack->file || worldData->packLookup(name, pack) < 0) return false;
    source->entry = pack;
  }
  // For kind 4 this says only that there is a name; whether the file exists shows when the loader
  // opens it.
  return true;
}

// The log gets the name used for the search and the error text gets the name meant for display.
// The result is a failure in every case, so callers can return it directly.
HRESULT ReportMissing(DWORD kind, const Messages& messages, const WCHAR* logged, const WCHAR* shown,
                      WorldData* worldData) {
  // The last branch stands for kind 4 without testing it, which relies on the public functions
  // having dropped other kinds.
  const WCHAR* format = kind == kSourceMemory  ? messages.fromAddress
                        : kind == kSourcePack ? messages.fromPacker
                                                    : messages.fromFile;
  LogMessage(worldData->logPath, 1, format, logged);
  // Each report replaces the previous text, so after several failures the world holds the last
  // one.
  FormatString(worldData->errorText, kWorldPathLength, u"Missing file: %s", shown);
  return RESULT_FAIL;
}

// The lookup and the load of one resource; a failure of either is reported.
HRESULT FindAndLoad(DWORD kind, const WCHAR* name, const WCHAR* shown, WorldData* worldData, PackHandle* pack,
                    const Messages& messages, const Loader& load) {
  Source source;
  // The loader runs only when Find succeeded. Its own error code is not passed on: a damaged file
  // and an absent one both end as a missing file with RESULT_FAIL.
  if (!Find(kind, name, worldData, pack, &source) || load(source) < 0)
    return ReportMissing(kind, messages, name, shown, worldData);
  // Positive success codes from a loader are evened out to RESULT_OK.
  return RESULT_OK;
}

// The short form for callers with one name for both log and display. It searches through the
// world's own main pack handle, not a copy, so that handle is left at the entry found.
HRESULT FindAndLoad(DWORD kind, const WCHAR* name, WorldData* worldData, const Messages& messages,
                    const Loader& load) {
  return FindAndLoad(kind, name, name, worldData, &worldData->mainPack, messages, load);
}

}  // namespace

HRESULT AutoLoadTexture(DWORD kind, C3DTexture* texture, const WCHAR* name, WorldData* worldData) {
  if (!IsSourceKind(kind)) return RESULT_OK;
  if (!texture || !worldData) return RESULT_FAIL;
  WCHAR path[MAX_PATH];
  // The prefixed path is built apart from the name, because the report below needs both.
  if (kind == kSourceFile) {
    FormatString(path, MAX_PATH, u"%s%s", worldData->dataPath, name ? name : u"");
  } else {
    StrCopy(path, MAX_PATH, name);
  }
  // For kind 4 with data path "data/" and name "ui.bmp", the log shows "data/ui.bmp" while the
  // error text reads "Missing file: ui.bmp".
  return FindAndLoad(kind, path, name ? name : u"", worldData, &worldData->mainPack, kTexture,
                     [&](const Source& s) {
                       if (kind == kSourceMemory)
                         return texture->MakeFromAddress(s.address, s.size, path);
                       // The pack handle already stands at the entry, so the name is not needed
                       // again.
                       if (kind == kSourcePack) return texture->LoadFromPacker(s.entry);
                       return texture->LoadFromFile(path);
                     });
}

HRESULT AutoLoadTextureFromParam(DWORD kind, C3DTexture* texture, CParameters* reader, const WCHAR* section,
                                 const WCHAR* key, const WCHAR* defaultName, WorldData* worldData) {
  if (!IsSourceKind(kind)) return RESULT_OK;
  if (!texture || !worldData) return RESULT_FAIL;
  WCHAR name[MAX_PATH];
  ReadName(kind, reader, section, key, defaultName, worldData, name);
  // With kind 4 the name is already the full path here, so log and error text both show the data
  // folder too.
  return FindAndLoad(kind, name, worldData, kTextureFromParam, [&](const Source& s) {
    if (kind == kSourceMemory) return texture->MakeFromAddress(s.address, s.size, name);
    if (kind == kSourcePack) return texture->LoadFromPacker(s.entry);
    return texture->LoadFromFile(name);
  });
}

C3DTexture* AutoLoadTextureFromParamEx(DWORD kind, DWORD flags, DWORD format, CParameters* reader,
                                       const WCHAR* section, const WCHAR* key, const WCHAR* defaultName,
                                       WorldData* worldData) {
  // Both cases give null without a report, so null alone does not tell a caller that a file is
  // missing.
  if (!IsSourceKind(kind) || !worldData) return nullptr;
  C3DEngine* engine = WorldEngine(worldData);
  WCHAR name[MAX_PATH];
  ReadName(kind, reader, section, key, defaultName, worldData, name);
  C3DTexture* texture = nullptr;
  // The lambda hands the texture out through the captured variable, since a Loader can return only
  // a result code.
  HRESULT r = FindAndLoad(kind, name, worldData, kTextureFromParamEx, [&](const Source& s) {
    // Tested inside the loader so that a world without an engine is reported like any other failed
    // load.
    if (!engine) return RESULT_FAIL;
    if (kind == kSourceMemory) {
      texture = engine->MakeTextureFromAddress(flags, format, s.address, s.size, name);
    } else if (kind == kSourcePack) {
      texture = engine->LoadTextureFromPacker(flags, format, s.entry);
    } else {
      texture = engine->LoadTextureFromFile(flags, format, name);
    }
    // Translates the engine's null into the negative code that makes FindAndLoad report.
    return texture ? RESULT_OK : RESULT_FAIL;
  });
  return r < 0 ? nullptr : texture;
}

HRESULT AutoLoad3DObjectTextureFromParam(DWORD kind, C3DObject* mesh, DWORD flags, DWORD format, UINT stage,
                                         CParameters* reader, const WCHAR* section, const WCHAR* key,
                                         const WCHAR* defaultName, WorldData* worldData) {
  if (!IsSourceKind(kind)) return RESULT_OK;
  if (!mesh || !worldData) return RESULT_FAIL;
  WCHAR name[MAX_PATH];
  ReadName(kind, reader, section, key, defaultName, worldData, name);
  // The mesh does the loading and takes the stage along; no texture pointer comes back to this
  // function.
  return FindAndLoad(kind, name, worldData, kObjectTexture, [&](const Source& s) {
    if (kind == kSourceMemory)
      return mesh->MakeTextureFromAddress(flags, format, s.address, s.size, stage, name);
    if (kind == kSourcePack) return mesh->LoadTextureFromPacker(flags, format, s.entry, stage);
    return mesh->LoadTextureFromFile(flags, format, name, stage);
  });
}

HRESULT AutoLoad3DObjectOneTextureFromParam(DWORD kind, C3DObject* mesh, DWORD flags, DWORD format, INT group,
                                            UINT stage, CParameters* reader, const WCHAR* section,
                                            const WCHAR* key, const WCHAR* defaultName,
                                            WorldData* worldData) {
  if (!IsSourceKind(kind)) return RESULT_OK;
  if (!mesh || !worldData) return RESULT_FAIL;
  WCHAR name[MAX_PATH];
  ReadName(kind, reader, section, key, defaultName, worldData, name);
  // The group is passed on as given, including -1; it is not checked against the mesh here.
  return FindAndLoad(kind, name, worldData, kObjectOneTexture, [&](const Source& s) {
    if (kind == kSourceMemory)
      return mesh->MakeOneTextureFromAddress(flags, format, s.address, s.size, group, stage, name);
    if (kind == kSourcePack)
      return mesh->LoadOneTextureFromPacker(flags, format, s.entry, group, stage);
    return mesh->LoadOneTextureFromFile(flags, format, name, group, stage);
  });
}

HRESULT AutoLoadFontTTFFromParam(DWORD kind, COrvaneFont* font, DWORD characterSize, INT spaceSize,
                                 CParameters* reader, const WCHAR* section, const WCHAR* key,
                                 const WCHAR* defaultName, WorldData* worldData) {
  if (!IsSourceKind(kind)) return RESULT_OK;
  if (!font || !worldData) return RESULT_FAIL;
  WCHAR name[MAX_PATH];
  ReadName(kind, reader, section, key, defaultName, worldData, name);
  // Both sizes go to the font unchanged in all three forms, so the source kind does not affect how
  // the font is set up.
  return FindAndLoad(kind, name, worldData, kFontTTF, [&](const Source& s) {
    if (kind == kSourceMemory)
      return font->MakeFontTTFFromAddress(name, s.address, s.size, characterSize, spaceSize);
    if (kind == kSourcePack) return font->LoadFontTTFFromPacker(s.entry, characterSize, spaceSize);
    return font->LoadFontTTFFromFile(name, characterSize, spaceSize);
  });
}

HRESULT AutoLoadFontGlyphFromParam(DWORD kind, COrvaneFont* font, CParameters* reader,
                                   const WCHAR* textureSection, const WCHAR* textureKey,
                                   const WCHAR* textureDefault, const WCHAR* glyphSection,
                                   const WCHAR* glyphKey, const WCHAR* glyphDefault, WorldData* worldData) {
  if (!IsSourceKind(kind)) return RESULT_OK;
  if (!font || !worldData) return RESULT_FAIL;
  WCHAR textureName[MAX_PATH], glyphName[MAX_PATH];
  // Both names are read before anything is loaded, with the same kind, so texture and glyph file
  // come from the same sort of source.
  ReadName(kind, reader, textureSection, textureKey, textureDefault, worldData, textureName);
  ReadName(kind, reader, glyphSection, glyphKey, glyphDefault, worldData, glyphName);
  if (kind == kSourceFile) {
    // Reported under the glyph file's path, whichever half failed.
    return FindAndLoad(kind, glyphName, worldData, kFontGlyph,
                       [&](const Source&) { return font->LoadFontGlyphFromFile(textureName, glyphName); });
  }
  // Kinds 1 and 2 load the halves one after the other (the texture, then the glyph file), each
  // reported under its own name; the pack form looks each up in its own copy of the main pack.
  PackHandle texturePack = worldData->mainPack, glyphPack = worldData->mainPack;
  HRESULT r =
      FindAndLoad(kind, textureName, textureName, worldData, &texturePack, kFontGlyph, [&](const Source& s) {
        // Null marks the half that this call does not supply; the second step passes the arguments
        // the other way round.
        if (kind == kSourcePack) return font->LoadFontGlyphFromPacker(s.entry, nullptr);
        return font->MakeGlyphTextureFromAddress(s.address, s.size, textureName);
      });
  // A failed texture ends the work here, so its report is not replaced by one about the glyph
  // file.
  if (r < 0) return r;
  // If this half fails, the texture half already given to the font is not undone here.
  return FindAndLoad(kind, glyphName, glyphName, worldData, &glyphPack, kFontGlyph, [&](const Source& s) {
    if (kind == kSourcePack) return font->LoadFontGlyphFromPacker(nullptr, s.entry);
    return font->MakeGlyphDataFromAddress(s.address, s.size);
  });
}

HRESULT AutoLoadFontCharsetFromParam(DWORD kind, COrvaneFontEx* font, CParameters* reader,
                                     const WCHAR* section, const WCHAR* key, const WCHAR* defaultName,
                                     WorldData* worldData) {
  if (!IsSourceKind(kind)) return RESULT_OK;
  if (!font || !worldData) return RESULT_FAIL;
  WCHAR name[MAX_PATH];
  ReadName(kind, reader, section, key, defaultName, worldData, name);
  // Only the file form needs the name for loading; for the other kinds it serves the lookup and
  // the report.
  return FindAndLoad(kind, name, worldData, kFontCharset, [&](const Source& s) {
    if (kind == kSourceMemory) return font->MakeFontCharsetFromAddress(s.address, s.size);
    if (kind == kSourcePack) return font->LoadFontCharsetFromPacker(s.entry);
    return font->LoadFontCharsetFromFile(name);
  });
}

/*
 * Reads a line-based mesh description into a raw mesh and writes it out as a mesh file and an
 * animation file. Parse empties the mesh, then hands each line to Apply, which adds groups and
 * vertices at once but only collects animations in m_pending. Their modifiers are built after the
 * last line, when the number of groups is known. Vertices, quads, textures and animations go to
 * the group added last, so the order of the text matters. The byte and file writers work on the
 * mesh that Parse left, so Parse comes first.
 */
#include "MeshWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "C3DObjectModifier.h"
#include "C3DObjectRaw.h"
#include "C3DObjectRawBuffer.h"
#include "CRandom.h"
#include "OrvaneMemory.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

// Used when the text has no sections statement. Normals, specular colours and modifiers are not
// among them, though SectionFlags adds modifiers for a mesh with animations.
constexpr unsigned kDefaultSections = k3dxPosition | k3dxColor | k3dxTexCoord | k3dxMaterial | k3dxGroupVector |
                                      k3dxGroupName | k3dxTextureName | k3dxTextureFlags | k3dxTextureFormat;
constexpr DWORD kDefaultTextureFlags = 1;
constexpr DWORD kDefaultTextureFormat = 82;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr INT kQuadCull = 1;

const std::map<std::string, unsigned>& SectionNames() {
  static const std::map<std::string, unsigned> names = {
      {"position", k3dxPosition},      {"normal", k3dxNormal},           {"color", k3dxColor},
      {"specular", k3dxSpecular},      {"texcoord", k3dxTexCoord},       {"material", k3dxMaterial},
      {"vector", k3dxGroupVector},     {"name", k3dxGroupName},          {"modifiers", k3dxModifiers},
      {"texture", k3dxTextureName},    {"flags", k3dxTextureFlags},      {"format", k3dxTextureFormat},
      {"all", k3dxAllSections},
  };
  return names;
}

bool ParsePrimitiveType(const std::string& word, INT* type) {
  static const std::map<std::string, INT> types = {
      {"strip", PRIMITIVE_TRIANGLE_STRIP}, {"list", PRIMITIVE_TRIANGLE_LIST},   {"fan", PRIMITIVE_TRIANGLE_FAN},
      {"lines", PRIMITIVE_LINE_LIST},      {"linestrip", PRIMITIVE_LINE_STRIP}, {"points", PRIMITIVE_POINT_LIST},
  };
  auto found = types.find(word);
  if (found == types.end()) return false;
  *type = found->second;
  return true;
}

bool ParseAnimationKind(const std::string& word, INT* kind) {
  static const std::map<std::string, INT> kinds = {
      {"scale", MODIFIER_SCALE},       {"position", MODIFIER_POSITION},  {"rotation", MODIFIER_ROTATION},
      {"alpha", MODIFIER_DIRECT_ALPHA}, {"color", MODIFIER_DIRECT_COLOR},
  };
  auto found = kinds.find(word);
  if (found == kinds.end()) return false;
  *kind = found->second;
  return true;
}

bool ParseFloat(const std::string& text, float* value) {
  if (text.empty()) return false;
  char* end;
  double v = std::strtod(text.c_str(), &end);
  if (*end != 0 || !std::isfinite(v)) return false;
  *value = float(v);
  return true;
}

bool ParseWord(const std::string& text, unsigned* value) {
  // Refuses a minus sign, which strtoull would accept and wrap. Base 0 lets colours be written as
  // 0xFFFF8000.
  if (text.empty() || text[0] == '-') return false;
  char* end;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != 0 || v > 0xFFFFFFFFull) return false;
  *value = unsigned(v);
  return true;
}

}  // namespace

struct MeshWriter::Statement {
  int line;
  std::vector<std::string> words;
};

// Animations wait here until the end of the text because the modifier table has a row for each
// group, and later lines can still add groups.
struct MeshWriter::Pending {
  struct Animation {
    UINT group;
    INT kind;
    unsigned frames = 0;
    // Tells a given frame count from none, so that Parse works out the count only when it is
    // missing.
    bool framesGiven = false;
    float step = 1.0f;
    std::vector<std::vector<float>> keys;  // duration, then the values
    // Runs in step with keys. A float could not hold all 32 bits of a colour, so the value in the
    // key itself stays 0.
    std::vector<DWORD> colors;             // kind 4: the colour of each key
  };
  std::vector<Animation> animations;
  // True from an animation statement until the next statement that is not a key. While it is true,
  // animations is not empty and keys go to its last entry.
  bool inAnimation = false;
};

MeshWriter::MeshWriter()
    : m_world(new WorldData()), m_raw(new C3DObjectRaw(m_world.get())), m_pending(new Pending()) {
  CRandom::Seed(m_world.get(), 1);
}

MeshWriter::~MeshWriter() { m_raw->Release(); }

unsigned MeshWriter::SectionFlags() const {
  // A sections statement replaces the default entirely: if it leaves modifiers out, they are not
  // added back for a mesh with animations.
  if (m_sectionsGiven) return m_sections;
  return kDefaultSections | (HasAnimations() ? k3dxModifiers : 0);
}

bool MeshWriter::HasAnimations() const {
  const C3DObjectRawData* d = m_raw->GetData();
  return d && d->modifiers;
}

bool MeshWriter::Parse(const std::string& text, std::string* error) {
  // Drops what an earlier Parse left, so one writer can read several texts in turn.
  m_raw->Release();
  m_pending.reset(new Pending());
  m_sections = 0;
  m_sectionsGiven = false;
  m_indexWidth = 1;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Cuts at a # anywhere, even inside a word, so no name or colour can contain one.
    size_t comment = line.find('#');
    if (comment != std::string::npos) line.resize(comment);
    Statement statement{number, {}};
    std::istringstream words(line);
    std::string word;
    while (words >> word) statement.words.push_back(word);
    if (statement.words.empty()) continue;
    if (!Apply(statement, error)) {
      *error = "line " + std::to_string(number) + ": " + *error;
      return false;
    }
  }
  // An animation at the end of the text has no later statement to close it, so its check for keys
  // is made here.
  if (!FinishAnimation(error)) return false;
  if (m_raw->FinishGroups() < 0) {
    *error = "out of memory";
    return false;
  }
  C3DObjectRawData* d = m_raw->GetData();
  // A text without groups leaves no data; an empty mesh is created so that it can still take the
  // index width.
  if (!d) {
    m_raw->Create(0, 0, 0);
    d = m_raw->GetData();
  }
  d->indexWidth = m_indexWidth;
  if (m_pending->animations.empty()) return true;

  // One row of kModifierKindCount slots per group, zeroed so that null means no such animation.
  // Group 2 with kind 1 is slot 2 * kModifierKindCount + 1.
  d->modifiers =
      static_cast<C3DObjectModifier**>(ENGINE_CALLOC(size_t(d->groupCount) * kModifierKindCount, sizeof(void*)));
  if (!d->modifiers) {
    *error = "out of memory";
    return false;
  }
  for (const Pending::Animation& a : m_pending->animations) {
    C3DObjectModifier*& slot = d->modifiers[size_t(a.group) * kModifierKindCount + a.kind];
    if (slot) {
      *error = "group " + std::to_string(a.group) + " has two animations of one kind";
      return false;
    }
    double total = 0.0;
    for (const auto& k : a.keys) total += k[0];
    // The total duration over the step, rounded up: keys of 10 and 5 with a step of 2 give 15 / 2
    // = 7.5, so 8 frames. The step is above 0, since Apply refuses anything else and the default
    // is 1.
    unsigned frames = a.framesGiven ? a.frames : unsigned(std::ceil(total / a.step));
    C3DObjectModifier* modifier = CreateModifier(a.kind, m_world.get());
    if (!modifier) {
      *error = "out of memory";
      return false;
    }
    // Stored before the keys are read, so an early return leaves the modifier in the mesh's table
    // and not only in a local.
    slot = modifier;
    HRESULT hr;
    UINT count = UINT(a.keys.size());
    // Position and rotation keys carry three values after the duration, a colour key takes its
    // value from colors, and scale and alpha keys carry one.
    if (a.kind == MODIFIER_POSITION || a.kind == MODIFIER_ROTATION) {
      std::vector<ModifierKeyVector> keys(count);
      for (UINT i = 0; i < count; ++i) keys[i] = {0, a.keys[i][0], a.keys[i][1], a.keys[i][2], a.keys[i][3]};
      hr = modifier->CreateFromKeys(nullptr, a.group, keys.data(), count, frames, a.step);
    } else if (a.kind == MODIFIER_DIRECT_COLOR) {
      std::vector<ModifierKeyColor> keys(count);
      for (UINT i = 0; i < count; ++i) keys[i] = {0, a.keys[i][0], a.colors[i]};
      hr = modifier->CreateFromKeys(nullptr, a.group, keys.data(), count, frames, a.step);
    } else {
      std::vector<ModifierKeyValue> keys(count);
      for (UINT i = 0; i < count; ++i) keys[i] = {0, a.keys[i][0], a.keys[i][1]};
      hr = modifier->CreateFromKeys(nullptr, a.group, keys.data(), count, frames, a.step);
    }
    if (hr < 0) {
      *error = "cannot build the animation of group " + std::to_string(a.group);
      return false;
    }
  }
  return true;
}

bool MeshWriter::FinishAnimation(std::string* error) {
  if (!m_pending->inAnimation) return true;
  m_pending->inAnimation = false;
  if (m_pending->animations.back().keys.empty()) {
    *error = "an animation has no keys";
    return false;
  }
  return true;
}

bool MeshWriter::Apply(const Statement& s, std::string* error) {
  const std::vector<std::string>& w = s.words;
  const std::string& verb = w[0];
  C3DObjectRawData* d = m_raw->GetData();
  UINT group = d && d->groupCount > 0 ? d->groupCount - 1 : 0;
  bool hasGroup = d && d->groupCount > 0;
  auto fail = [error](const std::string& reason) {
    *error = reason;
    return false;
  };
  // Reads count words starting at index from. The length is checked first, so a short line returns
  // false rather than reading past the words. On a bad number the values before it are already
  // stored.
  auto floats = [&w](size_t from, size_t count, float* out) {
    if (from + count > w.size()) return false;
    for (size_t i = 0; i < count; ++i) {
      if (!ParseFloat(w[from + i], &out[i])) return false;
    }
    return true;
  };

  // Handled before FinishAnimation below, since a key continues the open animation and any other
  // statement ends it.
  if (verb == "key") {
    if (!m_pending->inAnimation) return fail("a key outside an animation");
    Pending::Animation& a = m_pending->animations.back();
    size_t values = (a.kind == MODIFIER_POSITION || a.kind == MODIFIER_ROTATION) ? 3 : 1;
    // The verb and the duration are two words, so a position key has five words and a scale key
    // three.
    if (w.size() != 2 + values) return fail("a key of this animation takes a duration and " + std::to_string(values) + " value(s)");
    std::vector<float> key(1 + values, 0.0f);
    if (!ParseFloat(w[1], &key[0]) || key[0] < 0.0f) return fail("bad key duration");
    if (a.kind == MODIFIER_DIRECT_COLOR) {
      unsigned color;
      if (!ParseWord(w[2], &color)) return fail("bad colour");
      a.colors.push_back(color);
    } else if (!floats(2, values, &key[1])) {
      return fail("bad key value");
    }
    a.keys.push_back(key);
    return true;
  }
  if (!FinishAnimation(error)) return false;

  if (verb == "sections") {
    if (w.size() < 2) return fail("sections needs names or a number");
    // Names and numbers are combined, so "position color" asks for both. A second sections
    // statement replaces the first.
    unsigned flags = 0;
    for (size_t i = 1; i < w.size(); ++i) {
      auto found = SectionNames().find(w[i]);
      unsigned value;
      if (found != SectionNames().end()) {
        flags |= found->second;
      } else if (ParseWord(w[i], &value)) {
        flags |= value;
      } else {
        return fail("unknown section " + w[i]);
      }
    }
    m_sections = flags;
    m_sectionsGiven = true;
    return true;
  }
  if (verb == "indices") {
    if (w.size() != 2 || (w[1] != "16" && w[1] != "32")) return fail("indices takes 16 or 32");
    // Kept in m_indexWidth because there may be no mesh data yet; Parse copies it in at the end.
    m_indexWidth = w[1] == "16" ? 1 : 2;
    return true;
  }
  if (verb == "group" || verb == "layer") {
    if (w.size() < 2) return fail(verb + " needs a name");
    if (w[1].size() >= kRawNameSize) return fail("name too long");
    INT type = PRIMITIVE_TRIANGLE_STRIP;
    unsigned cull = kQuadCull;
    size_t next = 2;
    if (verb == "group") {
      if (w.size() > 2 && !ParsePrimitiveType(w[2], &type)) return fail("unknown primitive type " + w[2]);
      if (w.size() > 3 && !ParseWord(w[3], &cull)) return fail("bad cull mode");
      if (w.size() > 4) return fail("too many words");
      if (m_raw->AddGroups(1, type, INT(cull), 0, 0, 0, w[1].c_str()) < 0) return fail("out of memory");
      return true;
    }
    float rect[4];
    if (!floats(next, 4, rect)) return fail("layer needs x, y, width and height");
    next += 4;
    float z = 0.0f;
    unsigned color = kWhite;
    std::string texture;
    // The word list stands alone and moves on by one; the other options take a value and move on
    // by two.
    while (next < w.size()) {
      if (w[next] == "list") {
        type = PRIMITIVE_TRIANGLE_LIST;
        next += 1;
        continue;
      }
      if (w[next] == "texture" && next + 1 < w.size()) {
        texture = w[next + 1];
      } else if (w[next] == "z" && next + 1 < w.size()) {
        if (!ParseFloat(w[next + 1], &z)) return fail("bad z");
      } else if (w[next] == "color" && next + 1 < w.size()) {
        if (!ParseWord(w[next + 1], &color)) return fail("bad colour");
      } else {
        return fail("unknown layer option " + w[next]);
      }
      next += 2;
    }
    if (texture.size() >= kRawNameSize) return fail("texture name too long");
    // The group is added only when the whole line has been read, so a bad option leaves no
    // half-made layer.
    if (m_raw->AddGroups(1, type, INT(cull), 0, 0, 0, w[1].c_str()) < 0) return fail("out of memory");
    // d was read before the group was added and may be null, so the data is fetched again.
    group = m_raw->GetData()->groupCount - 1;
    if (!texture.empty()) m_raw->SetGroupTexture(group, texture.c_str(), kDefaultTextureFlags, kDefaultTextureFormat);
    const float uv[4] = {0, 0, 1, 1};
    return AddQuad(group, type, rect, z, uv, color, error);
  }
  // From here on d is not null and group is the last group; the statements below rely on it.
  if (!hasGroup) return fail(verb + " before the first group");

  if (verb == "texture") {
    unsigned flags = kDefaultTextureFlags, format = kDefaultTextureFormat;
    if (w.size() < 2 || w.size() > 4) return fail("texture takes a file and an optional flags and format");
    if (w[1].size() >= kRawNameSize) return fail("texture name too long");
    if (w.size() > 2 && !ParseWord(w[2], &flags)) return fail("bad texture flags");
    if (w.size() > 3 && !ParseWord(w[3], &format)) return fail("bad texture format");
    m_raw->SetGroupTexture(group, w[1].c_str(), flags, format);
    return true;
  }
  if (verb == "material") {
    // The word count is tested first; the numbers then go straight into this group's own stretch
    // of the materials array.
    if (w.size() != 1 + kRawMaterialFloats || !floats(1, kRawMaterialFloats, d->materials + size_t(group) * kRawMaterialFloats)) {
      return fail("material takes 17 numbers");
    }
    return true;
  }
  if (verb == "vector") {
    if (w.size() != 4 || !floats(1, 3, d->groupVectors + 3 * size_t(group))) return fail("vector takes 3 numbers");
    return true;
  }
  if (verb == "vertex") {
    float p[3], uv[2] = {0, 0}, n[3] = {0, 0, 0};
    unsigned color = kWhite, specular = 0;
    if (!floats(1, 3, p)) return fail("vertex needs x, y and z");
    // Options may come in any order. One whose values are missing or malformed falls through to
    // the last branch, so the message names the option.
    for (size_t next = 4; next < w.size();) {
      if (w[next] == "uv" && floats(next + 1, 2, uv)) {
        next += 3;
      } else if (w[next] == "normal" && floats(next + 1, 3, n)) {
        next += 4;
      } else if (w[next] == "color" && next + 1 < w.size() && ParseWord(w[next + 1], &color)) {
        next += 2;
      } else if (w[next] == "specular" && next + 1 < w.size() && ParseWord(w[next + 1], &specular)) {
        next += 2;
      } else {
        return fail("bad vertex option " + w[next]);
      }
    }
    if (m_raw->AddVertex(group, p[0], p[1], p[2], color, uv[0], uv[1], n[0], n[1], n[2], specular) < 0) {
      return fail("out of memory");
    }
    return true;
  }
  if (verb == "quad") {
    float rect[4], z = 0.0f, uv[4] = {0, 0, 1, 1};
    unsigned color = kWhite;
    if (!floats(1, 4, rect)) return fail("quad needs x, y, width and height");
    for (size_t next = 5; next < w.size();) {
      if (w[next] == "z" && floats(next + 1, 1, &z)) {
        next += 2;
      } else if (w[next] == "uv" && floats(next + 1, 4, uv)) {
        next += 5;
      } else if (w[next] == "color" && next + 1 < w.size() && ParseWord(w[next + 1], &color)) {
        next += 2;
      } else {
        return fail("bad quad option " + w[next]);
      }
    }
    // Unlike a layer, a quad takes the type of the group it joins, which decides between four and
    // six vertices.
    return AddQuad(group, d->groups[group].primitiveType, rect, z, uv, color, error);
  }
  if (verb == "animation") {
    Pending::Animation a;
    a.group = group;
    if (w.size() < 2 || !ParseAnimationKind(w[1], &a.kind)) return fail("animation needs scale, position, rotation, alpha or color");
    // Options come in pairs. The step is stored by the test itself, which also demands a value
    // above 0, so its branch has nothing left to do.
    for (size_t next = 2; next < w.size(); next += 2) {
      if (w[next] == "frames" && next + 1 < w.size() && ParseWord(w[next + 1], &a.frames)) {
        a.framesGiven = true;
      } else if (w[next] == "step" && floats(next + 1, 1, &a.step) && a.step > 0.0f) {
      } else {
        return fail("bad animation option " + w[next]);
      }
    }
    m_pending->animations.push_back(a);
    m_pending->inAnimation = true;
    return true;
  }
  return fail("unknown statement " + verb);
}

bool MeshWriter::AddQuad(unsigned group, int type, const float* rect, float z, const float* uv, unsigned color,
                         std::string* error) {
  // Each row is x, y, u, v. A rect of 10 20 30 40 has the corners (10, 20), (40, 20), (10, 60) and
  // (40, 60). While rect holds a size, uv holds two opposite corners.
  const float corners[4][4] = {{rect[0], rect[1], uv[0], uv[1]},
                               {rect[0] + rect[2], rect[1], uv[2], uv[1]},
                               {rect[0], rect[1] + rect[3], uv[0], uv[3]},
                               {rect[0] + rect[2], rect[1] + rect[3], uv[2], uv[3]}};
  // A strip draws corners 0 1 2 and 1 2 3; a list spells the same two triangles out, wound as
  // the strip winds them.
  static const int kStrip[4] = {0, 1, 2, 3};
  static const int kList[6] = {0, 1, 2, 2, 1, 3};
  const bool list = type == PRIMITIVE_TRIANGLE_LIST;
  const int* order = list ? kList : kStrip;
  for (int i = 0; i < (list ? 6 : 4); ++i) {
    const float* c = corners[order[i]];
    if (m_raw->AddVertex(group, c[0], c[1], z, color, c[2], c[3], 0, 0, 0, 0) < 0) {
      *error = "out of memory";
      return false;
    }
  }
  return true;
}

bool MeshWriter::MeshBytes(Bytes* bytes, std::string* error) const {
  C3DObjectRawBuffer image;
  if (m_raw->Write3dx(&image, SectionFlags()) < 0) {
    *error = "the mesh cannot be written";
    return false;
  }
  bytes->assign(image.Bytes(), image.Bytes() + image.Size());
  return true;
}

bool MeshWriter::AnimationBytes(Bytes* bytes, std::string* error) const {
  const C3DObjectRawData* d = m_raw->GetData();
  C3DObjectRawBuffer image;
  UINT layers = d ? d->groupCount : 0;
  // Without animations the writer still gets a full table, all null, so a file is made for the
  // mesh's groups with no modifiers.
  std::vector<C3DObjectModifier*> none(size_t(layers) * kModifierKindCount, nullptr);
  if (WriteAnimationFile(&image, layers, d && d->modifiers ? d->modifiers : none.data()) < 0) {
    *error = "the animations cannot be written";
    return false;
  }
  bytes->assign(image.Bytes(), image.Bytes() + image.Size());
  return true;
}

bool MeshWriter::WriteMesh(const std::string& path, std::string* error) const {
  if (m_raw->SaveToFile(Utf8ToWide(path.c_str()).c_str(), SectionFlags()) < 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool MeshWriter::WriteAnimations(const std::string& path, std::string* error) const {
  Bytes bytes;
  // The bytes are complete before the file is touched, so a failure in building them leaves an old
  // file in place.
  return AnimationBytes(&bytes, error) && WriteFileReplacing(path, bytes, error);
}

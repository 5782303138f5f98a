// Import of .3ds files through lib3ds: one triangle-list group per material, gathered from the
// meshes that the file's object nodes name.

#include <lib3ds/chunk.h>
#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "C3DObjectRaw.h"
#include "CStreamFile.h"
#include "OrvaneResult.h"

// lib3ds indents a trace of the chunks it reads by two blanks for each chunk it starts and takes
// them off when it ends one, in one fixed buffer of its own; a file it gives up on half way
// leaves the blanks of its open chunks behind, and a few dozen such files overflow the buffer and
// end the program. Its own calls reach these two by their exported names, so the ones here take
// their place: they do what lib3ds's do (read the chunk's header; move to the chunk's end)
// without the trace, which nothing here shows.
extern "C" Lib3dsBool lib3ds_chunk_read_start(Lib3dsChunk* c, Lib3dsWord chunk, Lib3dsIo* io) {
  if (!lib3ds_chunk_read(c, io)) return LIB3DS_FALSE;
  return chunk == 0 || c->chunk == chunk ? LIB3DS_TRUE : LIB3DS_FALSE;
}

extern "C" void lib3ds_chunk_read_end(Lib3dsChunk* c, Lib3dsIo* io) {
  lib3ds_io_seek(io, long(c->end), LIB3DS_SEEK_SET);
}

namespace {

constexpr DWORD k3dsTextureFlags = 1;
constexpr DWORD k3dsTextureFormat = 82;
constexpr char kDummyNodeName[] = "$$$DUMMY";

// No .3ds file of the game comes near this; a larger one is refused before it is read.
constexpr LONG kMaxFileBytes = 64 << 20;

struct FileFree {
  void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};

struct IoFree {
  void operator()(Lib3dsIo* io) const { lib3ds_io_free(io); }
};

// What lib3ds reads the file through: its bytes in memory, and a bound on the reads and seeks of
// one load. lib3ds walks the chunks by the sizes they give and does not move on from a chunk of
// size 0, so a damaged file would keep it reading the same bytes for ever. Past the bound every
// read gives nothing, which ends each of its loops, and the file is refused.
struct BoundedReader {
  const std::vector<BYTE>* bytes = nullptr;
  long position = 0;
  unsigned long long callsLeft = 0;
  bool exhausted = false;

  bool Spend() {
    if (callsLeft == 0) exhausted = true;
    if (exhausted) return false;
    --callsLeft;
    return true;
  }
  static BoundedReader* Of(void* self) { return static_cast<BoundedReader*>(self); }
  static Lib3dsBool Error(void* self) { return Of(self)->exhausted ? LIB3DS_TRUE : LIB3DS_FALSE; }
  static long Seek(void* self, long offset, Lib3dsIoSeek origin) {
    BoundedReader* r = Of(self);
    if (!r->Spend()) return -1;
    const long size = long(r->bytes->size());
    const long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? r->position : size;
    if (offset > size || offset < -size || base + offset < 0) return -1;
    r->position = base + offset;
    return 0;
  }
  static long Tell(void* self) { return Of(self)->position; }
  static size_t Read(void* self, void* buffer, size_t size) {
    BoundedReader* r = Of(self);
    if (!r->Spend()) return 0;
    const size_t available = size_t(r->position) < r->bytes->size() ? r->bytes->size() - size_t(r->position) : 0;
    const size_t n = size < available ? size : available;
    if (n) std::memcpy(buffer, r->bytes->data() + r->position, n);
    r->position += long(n);
    return n;
  }
  static size_t Write(void*, const void*, size_t) { return 0; }
};

// The chunks lib3ds walks to reach the faces' material lists, and where their sub-chunks begin.
constexpr WORD kChunkMain = 0x4D4D, kChunkLibrary = 0x3DAA, kChunkProject = 0xC23D;
constexpr WORD kChunkSceneData = 0x3D3D, kChunkNamedObject = 0x4000, kChunkTriangles = 0x4100;
constexpr WORD kChunkPoints = 0x4110, kChunkFaces = 0x4120, kChunkFaceMaterial = 0x4130;
constexpr WORD kChunkKeyframes = 0xB000, kChunkFirstNode = 0xB001, kChunkLastNode = 0xB007;
constexpr WORD kChunkNodeHeader = 0xB010, kChunkNodeId = 0xB030;
constexpr WORD kNoNode = 0xFFFF;
constexpr size_t kChunkHeader = 6;
constexpr size_t kMaxName = 64;

// lib3ds trusts the numbers of a file: it copies a face material's name to every face the list
// names and takes each face's normal from the points the face names, without checking that the
// face or the point exists, so such a file makes it write or read outside the mesh; and it hangs
// each keyframe node under the node its parent number names, recursing for ever when the
// parents go round in a circle. This walk of the chunks that lead there refuses such a file
// first, and with it any chunk there whose size leaves its parent, so that lib3ds meets the same
// chunks as this walk did. It reads the counts and numbers as lib3ds does, through a chunk's end
// and as zeros past the file's.
class ChunkCheck {
 public:
  explicit ChunkCheck(const std::vector<BYTE>& bytes) : bytes_(bytes) {}

  bool FileIsSafe() {
    if (bytes_.size() < kChunkHeader) return true;  // lib3ds refuses it itself
    const WORD id = Word(0);
    if (id != kChunkMain && id != kChunkLibrary && id != kChunkProject && id != kChunkSceneData) return true;
    const size_t end = std::min<size_t>(Dword(2), bytes_.size());
    if (!Children(id, kChunkHeader, end, 0)) return false;
    return NodesHaveRoots();
  }

 private:
  BYTE Byte(size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }
  WORD Word(size_t at) const { return WORD(Byte(at) | Byte(at + 1) << 8); }
  DWORD Dword(size_t at) const { return DWORD(Word(at)) | DWORD(Word(at + 2)) << 16; }

  // The sub-chunks of a chunk of kind parent, from begin to end; faces counts the faces of the
  // face list they belong to.
  bool Children(WORD parent, size_t begin, size_t end, size_t faces) {
    for (size_t at = begin; at < end;) {
      if (end - at < kChunkHeader) return false;
      const WORD id = Word(at);
      const size_t size = Dword(at + 2);
      if (size < kChunkHeader || size > end - at) return false;
      if (!Chunk(parent, id, at + kChunkHeader, at + size, faces)) return false;
      at += size;
    }
    return true;
  }

  bool Chunk(WORD parent, WORD id, size_t data, size_t end, size_t faces) {
    switch (parent) {
      case kChunkMain:
      case kChunkLibrary:
      case kChunkProject:
        return id == kChunkSceneData || id == kChunkKeyframes ? Children(id, data, end, 0) : true;
      case kChunkKeyframes:
        if (id < kChunkFirstNode || id > kChunkLastNode) return true;
        // Until its id chunk says otherwise, lib3ds numbers a node by its place among the nodes.
        nodes_.push_back({WORD(nodes_.size()), 0});
        return Children(kChunkFirstNode, data, end, 0);
      case kChunkFirstNode:
        if (id == kChunkNodeId) nodes_.back().id = Word(data);
        if (id == kChunkNodeHeader) {
          size_t at = data;
          while (Byte(at) != 0 && at - data < kMaxName) ++at;
          if (Byte(at) == 0) nodes_.back().parent = Word(at + 5);  // after the name and two flag words
        }
        return true;
      case kChunkSceneData:
        return id == kChunkNamedObject ? NamedObject(data, end) : true;
      case kChunkNamedObject:
        return id == kChunkTriangles ? Mesh(data, end) : true;
      case kChunkTriangles:
        if (id == kChunkPoints) {
          points_ = Word(data);
        } else if (id == kChunkFaces) {
          faces = Word(data);
          faces_ = faces;
          highestPoint_ = 0;
          for (size_t f = 0; f < faces; ++f) {
            for (size_t k = 0; k < 3; ++k)
              highestPoint_ = std::max<size_t>(highestPoint_, Word(data + 2 + 8 * f + 2 * k));
          }
          return Children(kChunkFaces, data + 2 + 8 * faces, end, faces);
        }
        return true;
      case kChunkFaces:
        return id == kChunkFaceMaterial ? FaceMaterial(data, faces) : true;
      default:
        return true;
    }
  }

  // lib3ds hangs a node under a node whose number is its parent number and then, again, every
  // node whose parent number is its own: following parent numbers from any node must end. A node
  // without a header has parent number 0, so the first node, when it gives neither number, is a
  // circle of its own.
  bool NodesHaveRoots() const {
    std::unordered_map<WORD, std::vector<WORD>> parents;
    for (const Node& n : nodes_) parents[n.id].push_back(n.parent);
    // 0 not seen, 1 on the path being followed, 2 known to end.
    std::unordered_map<WORD, int> state;
    std::vector<std::pair<WORD, size_t>> path;
    for (const auto& start : parents) {
      if (state[start.first] == 2) continue;
      path.assign(1, {start.first, 0});
      state[start.first] = 1;
      while (!path.empty()) {
        auto& [id, next] = path.back();
        const std::vector<WORD>& up = parents[id];
        if (next == up.size()) {
          state[id] = 2;
          path.pop_back();
          continue;
        }
        const WORD parent = up[next++];
        if (parent == kNoNode || parents.find(parent) == parents.end() || state[parent] == 2) continue;
        if (state[parent] == 1) return false;
        state[parent] = 1;
        path.push_back({parent, 0});
      }
    }
    return true;
  }

  // The mesh's last point and face lists are the ones lib3ds keeps and takes the normals from.
  bool Mesh(size_t data, size_t end) {
    points_ = faces_ = highestPoint_ = 0;
    if (!Children(kChunkTriangles, data, end, 0)) return false;
    return faces_ == 0 || highestPoint_ < points_;
  }

  bool NamedObject(size_t data, size_t end) {
    size_t at = data;
    while (Byte(at) != 0 && at - data < kMaxName) ++at;
    if (Byte(at) != 0) return true;  // a name too long: lib3ds gives the file up
    return Children(kChunkNamedObject, at + 1, end, 0);
  }

  bool FaceMaterial(size_t data, size_t faces) {
    size_t at = data;
    while (Byte(at) != 0 && at - data < kMaxName) ++at;
    if (Byte(at) != 0) return true;
    ++at;
    const size_t count = Word(at);
    for (size_t i = 0; i < count; ++i)
      if (Word(at + 2 + 2 * i) >= faces) return false;
    return true;
  }

  struct Node {
    WORD id, parent;
  };

  const std::vector<BYTE>& bytes_;
  std::vector<Node> nodes_;
  // Of the mesh being walked.
  size_t points_ = 0;
  size_t faces_ = 0;
  size_t highestPoint_ = 0;
};

// The file's bytes through the engine's file stream; false when it cannot be read or is too large.
bool ReadWholeFile(const WCHAR* path, std::vector<BYTE>* bytes) {
  CStreamFile stream(STREAM_READ, path);
  if (stream.Open() < 0 || !stream.Seek(0, 2)) return false;
  const LONG size = stream.Tell();
  if (size < 0 || size > kMaxFileBytes || !stream.Seek(0, 0)) return false;
  bytes->resize(size_t(size));
  return size == 0 || stream.Read(bytes->data(), 1, size_t(size));
}

// One material's distinct corners (mesh, point number) and its corner triples.
struct MaterialCorners {
  std::vector<std::pair<Lib3dsMesh*, UINT>> corners;
  std::unordered_map<unsigned long long, UINT> numbers;  // (mesh slot << 32 | point) -> corner
  std::vector<UINT> triples;
};

// A name field of the library, which holds its string in a fixed array.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

BYTE ColorByte(float component) {
  float scaled = component * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return BYTE(scaled);
}

DWORD PackColor(const float* rgba) {
  return DWORD(ColorByte(rgba[3])) << 24 | DWORD(ColorByte(rgba[0])) << 16 | DWORD(ColorByte(rgba[1])) << 8 |
         DWORD(ColorByte(rgba[2]));
}

Lib3dsMesh* NodeMesh(Lib3dsFile* file, Lib3dsNode* node) {
  std::string morph = FieldText(node->data.object.morph, sizeof node->data.object.morph);
  Lib3dsMesh* mesh = lib3ds_file_mesh_by_name(file, morph.c_str());
  std::string name = FieldText(node->name, sizeof node->name);
  if (!mesh && name != kDummyNodeName) mesh = lib3ds_file_mesh_by_name(file, name.c_str());
  return mesh;
}

}  // namespace

HRESULT C3DObjectRaw::Import3ds(const WCHAR* path) {
  if (!path) return RESULT_FAIL;
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, &bytes) || !ChunkCheck(bytes).FileIsSafe()) return RESULT_FAIL;
  BoundedReader reader;
  reader.bytes = &bytes;
  // Loading an intact file reads each of its bytes a few times at most.
  reader.callsLeft = 4096 + 16ull * bytes.size();
  std::unique_ptr<Lib3dsIo, IoFree> io(lib3ds_io_new(&reader, BoundedReader::Error, BoundedReader::Seek,
                                                     BoundedReader::Tell, BoundedReader::Read,
                                                     BoundedReader::Write));
  std::unique_ptr<Lib3dsFile, FileFree> file(lib3ds_file_new());
  if (!io || !file || !lib3ds_file_read(file.get(), io.get()) || reader.exhausted) return RESULT_FAIL;

  std::unordered_map<const Lib3dsMaterial*, size_t> materialSlots;
  std::vector<Lib3dsMaterial*> materials;
  for (Lib3dsMaterial* m = file->materials; m; m = m->next) {
    if (!materialSlots.emplace(m, materials.size()).second) break;
    materials.push_back(m);
  }
  std::vector<MaterialCorners> work(materials.size());
  std::unordered_map<const Lib3dsMesh*, unsigned long long> meshSlots;

  // The node tree, depth first: a node, then its children, then its next sibling.
  std::vector<Lib3dsNode*> pending{file->nodes};
  std::unordered_set<const Lib3dsNode*> visited;
  while (!pending.empty()) {
    Lib3dsNode* node = pending.back();
    pending.pop_back();
    if (!node || !visited.insert(node).second) continue;
    pending.push_back(node->next);
    pending.push_back(node->childs);
    if (node->type != LIB3DS_OBJECT_NODE) continue;
    Lib3dsMesh* mesh = NodeMesh(file.get(), node);
    if (!mesh || mesh->user.p) continue;
    unsigned long long meshSlot = meshSlots.emplace(mesh, meshSlots.size()).first->second;
    for (Lib3dsDword f = 0; f < mesh->faces; ++f) {
      const Lib3dsFace& face = mesh->faceL[f];
      std::string materialName = FieldText(face.material, sizeof face.material);
      if (materialName.empty()) continue;
      Lib3dsMaterial* material = lib3ds_file_material_by_name(file.get(), materialName.c_str());
      auto slot = materialSlots.find(material);
      if (!material || slot == materialSlots.end()) continue;
      MaterialCorners& target = work[slot->second];
      for (int k = 0; k < 3; ++k) {
        UINT point = face.points[k];
        if (point >= mesh->points || (mesh->texels > 0 && point >= mesh->texels)) return RESULT_FAIL;
        auto found = target.numbers.emplace(meshSlot << 32 | point, UINT(target.corners.size()));
        if (found.second) target.corners.emplace_back(mesh, point);
        target.triples.push_back(found.first->second);
      }
    }
  }

  unsigned long long vertexTotal = 0, indexTotal = 0;
  for (const MaterialCorners& m : work) {
    vertexTotal += m.corners.size();
    indexTotal += m.triples.size();
  }
  if (vertexTotal > 0x7FFFFFFF || indexTotal > 0x7FFFFFFF || materials.size() > 0x7FFFFFFF) return RESULT_FAIL;
  C3DObjectRawData* d;
  if (AllocateRecord(UINT(materials.size()), UINT(vertexTotal), UINT(indexTotal), &d) < 0) return RESULT_FAIL;

  size_t vertexBase = 0, indexBase = 0;
  for (size_t j = 0; j < materials.size(); ++j) {
    const Lib3dsMaterial* material = materials[j];
    const MaterialCorners& m = work[j];
    DWORD color = PackColor(material->diffuse);
    DWORD specular = PackColor(material->specular);
    float su = 1.0f, sv = 1.0f;
    std::string texture = FieldText(material->texture1_map.name, sizeof material->texture1_map.name);
    if (!texture.empty()) {
      if (texture.size() >= kRawNameSize) texture.resize(kRawNameSize - 1);
      std::memcpy(d->textureNames[j], texture.c_str(), texture.size() + 1);
      su = material->texture1_map.scale[0];
      sv = material->texture1_map.scale[1];
    }
    d->textureFlags[j] = k3dsTextureFlags;
    d->textureFormats[j] = k3dsTextureFormat;
    for (size_t k = 0; k < m.corners.size(); ++k) {
      const Lib3dsMesh* mesh = m.corners[k].first;
      UINT point = m.corners[k].second;
      size_t v = vertexBase + k;
      const float* p = mesh->pointL[point].pos;
      // The x axis is mirrored; the triangles below turn the other way to match.
      d->positions[3 * v] = -p[0];
      d->positions[3 * v + 1] = p[1];
      d->positions[3 * v + 2] = p[2];
      d->colors[v] = color;
      d->speculars[v] = specular;
      if (mesh->texels > 0) {
        d->texCoords[2 * v] = mesh->texelL[point][0] * su;
        d->texCoords[2 * v + 1] = (1.0f - mesh->texelL[point][1]) * sv;
      }
    }
    for (size_t t = 0; t + 2 < m.triples.size(); t += 3) {
      d->indices[indexBase + t] = m.triples[t];
      d->indices[indexBase + t + 1] = m.triples[t + 2];
      d->indices[indexBase + t + 2] = m.triples[t + 1];
    }
    GroupRecord& r = d->groups[j];
    r.id = INT(j);
    r.order = 0;
    r.firstVertex = INT(vertexBase);
    r.vertexCount = INT(m.corners.size());
    r.firstIndex = INT(indexBase);
    r.indexCount = INT(m.triples.size());
    r.primitiveCount = r.indexCount / 3;
    r.primitiveType = PRIMITIVE_TRIANGLE_LIST;
    r.cullMode = 0;
    vertexBase += m.corners.size();
    indexBase += m.triples.size();
  }
  if (CheckRecord(d) < 0) {
    FreeRecord(d);
    return RESULT_FAIL;
  }
  Adopt(d);
  return RESULT_OK;
}

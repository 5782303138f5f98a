// Import of .3ds files through lib3ds: one triangle-list group per material, gathered from the
// meshes that the file's object nodes name.

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "C3DObjectRaw.h"
#include "OrvaneResult.h"
#include "win32/Win32.h"

namespace {

constexpr DWORD k3dsTextureFlags = 1;
constexpr DWORD k3dsTextureFormat = 82;
constexpr char kDummyNodeName[] = "$$$DUMMY";

struct FileFree {
  void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};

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
  std::string hostPath = ResolveHostPath(path);
  std::unique_ptr<Lib3dsFile, FileFree> file(lib3ds_file_load(hostPath.c_str()));
  if (!file) return RESULT_FAIL;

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

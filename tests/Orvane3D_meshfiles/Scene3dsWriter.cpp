/*
 * Builds a small 3ds scene with lib3ds, saves it to a path and reports whether that worked.
 * Materials, mesh and node are inserted into one file object, which owns them from then on, so
 * freeing the file at the end releases them too.
 */
#include "Scene3dsWriter.h"

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cstring>

bool WriteScene3ds(const std::string& path) {
  Lib3dsFile* file = lib3ds_file_new();
  const char* names[] = {"red", "blue", "unused"};
  for (int i = 0; i < 3; ++i) {
    Lib3dsMaterial* m = lib3ds_material_new();
    std::strcpy(m->name, names[i]);
    m->diffuse[0] = i == 0 ? 1.0f : 0.0f;
    m->diffuse[1] = 0.0f;
    m->diffuse[2] = i == 1 ? 1.0f : 0.0f;
    m->diffuse[3] = 1.0f;
    m->specular[0] = m->specular[2] = 0.0f;
    m->specular[1] = 0.5f;
    if (i == 0) {
      std::strcpy(m->texture1_map.name, "red.png");
      m->texture1_map.scale[0] = 2.0f;
      m->texture1_map.scale[1] = 1.0f;
    }
    lib3ds_file_insert_material(file, m);
  }
  Lib3dsMesh* box = lib3ds_mesh_new("box");
  lib3ds_mesh_new_point_list(box, 4);
  lib3ds_mesh_new_texel_list(box, 4);
  for (int i = 0; i < 4; ++i) {
    box->pointL[i].pos[0] = float(i);
    box->pointL[i].pos[1] = float(10 * i);
    box->pointL[i].pos[2] = 1.0f;
    box->texelL[i][0] = 0.25f * i;
    box->texelL[i][1] = 0.5f;
  }
  lib3ds_mesh_new_face_list(box, 5);
  // Two faces use red, one blue, one has an empty name and one names a material that isn't in the
  // file. The material called unused gets no face.
  const char* faceMaterials[] = {"red", "red", "blue", "", "none"};
  const int faces[5][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {1, 2, 3}, {1, 2, 3}};
  for (int f = 0; f < 5; ++f) {
    std::strcpy(box->faceL[f].material, faceMaterials[f]);
    for (int k = 0; k < 3; ++k) box->faceL[f].points[k] = Lib3dsWord(faces[f][k]);
  }
  lib3ds_file_insert_mesh(file, box);
  Lib3dsNode* node = lib3ds_node_new_object();
  // An object node finds its mesh by name, so this has to match the name given to the mesh.
  std::strcpy(node->name, "box");
  node->parent_id = LIB3DS_NO_PARENT;
  lib3ds_file_insert_node(file, node);
  const bool saved = lib3ds_file_save(file, path.c_str()) != 0;
  lib3ds_file_free(file);
  return saved;
}

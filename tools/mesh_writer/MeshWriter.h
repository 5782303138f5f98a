// Builds meshes from a plain text description and writes them through the engine's own .3dx
// writer: interface quads, layer meshes (one quad group per layer) and their animation channels.
//
// The description, one statement per line ('#' starts a comment):
//   sections <name>...|<hex>   sections written (position normal color specular texcoord material
//                              vector name texture flags format modifiers, or "all"); by default
//                              all but normal and specular, with modifiers when animations exist
//   indices 16|32              index width in the file (default 16)
//   group <name> [strip|list|fan|lines|linestrip|points] [cull]   a new group (default strip, cull 1)
//   texture <file> [flags [format]]                              the group's texture (default 1 82)
//   material <17 floats>       diffuse, ambient, specular, emissive RGBA and the power
//   vector <x> <y> <z>         the group vector
//   vertex <x> <y> <z> [uv <u> <v>] [color <argb>] [normal <x> <y> <z>] [specular <argb>]
//   quad <x> <y> <w> <h> [z <z>] [uv <u0> <v0> <u1> <v1>] [color <argb>]
//                              two triangles, v growing downwards: four vertices of a strip, or
//                              six of a list in a list group
//   layer <name> <x> <y> <w> <h> [texture <file>] [z <z>] [color <argb>] [list]
//                              a new group holding one quad, a strip (a list with "list": the
//                              pick meshes of the screens are lists)
//   animation scale|position|rotation|alpha|color [frames <n>] [step <s>]
//                              a channel of the current group; keys follow
//   key <duration> <value>...  one value (scale, alpha), three (position, rotation) or an ARGB colour
// Numbers are read in the C locale; colours may be written 0xAARRGGBB.
#pragma once

#include <memory>
#include <string>

#include "ToolFiles.h"

class C3DObjectRaw;
struct WorldData;

class MeshWriter {
 public:
  MeshWriter();
  ~MeshWriter();
  MeshWriter(const MeshWriter&) = delete;
  MeshWriter& operator=(const MeshWriter&) = delete;

  // Builds the mesh of a description; false with "line <n>: <reason>" in error.
  bool Parse(const std::string& text, std::string* error);

  // The record built so far and the sections it is written with.
  C3DObjectRaw* Raw() const { return m_raw.get(); }
  unsigned SectionFlags() const;
  bool HasAnimations() const;

  // The .3dx and .ani.3dx images.
  bool MeshBytes(Bytes* bytes, std::string* error) const;
  bool AnimationBytes(Bytes* bytes, std::string* error) const;
  // The same written to files (temporary file renamed into place).
  bool WriteMesh(const std::string& path, std::string* error) const;
  bool WriteAnimations(const std::string& path, std::string* error) const;

 private:
  struct Statement;
  bool Apply(const Statement& statement, std::string* error);
  bool FinishAnimation(std::string* error);
  bool AddQuad(unsigned group, int type, const float* rect, float z, const float* uv, unsigned color,
               std::string* error);

  std::unique_ptr<WorldData> m_world;
  std::unique_ptr<C3DObjectRaw> m_raw;
  unsigned m_sections = 0;
  bool m_sectionsGiven = false;
  unsigned m_indexWidth = 1;
  // Per group, set after the whole description is read.
  struct Pending;
  std::unique_ptr<Pending> m_pending;
};

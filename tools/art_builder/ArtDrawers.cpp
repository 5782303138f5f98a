/*
 * Looks up drawing kinds and part shapes by name in two tables, each filled once on its first use
 * by the Add functions and left unchanged after that, so the pointers handed out stay good until
 * the program ends.
 */
#include "ArtDrawers.h"

namespace {

const std::vector<DrawKind>& Kinds() {
  static const std::vector<DrawKind> kinds = [] {
    std::vector<DrawKind> k;
    AddSceneKinds(&k);
    AddRoomKinds(&k);
    AddInterfaceKinds(&k);
    AddButtonKinds(&k);
    AddEffectKinds(&k);
    AddLogoKinds(&k);
    AddMiniGameKinds(&k);
    return k;
  }();
  return kinds;
}

const std::vector<PartShape>& Shapes() {
  static const std::vector<PartShape> shapes = [] {
    std::vector<PartShape> s;
    AddPartShapes(&s);
    return s;
  }();
  return shapes;
}

}  // namespace

const DrawKind* FindDrawKind(const std::string& name) {
  for (const DrawKind& k : Kinds()) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

const PartShape* FindPartShape(const std::string& name) {
  for (const PartShape& s : Shapes()) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

// The word "part" is put in front by hand, as it is not read from the table of kinds.
std::string DrawKindNames() {
  std::string names = "part";
  for (const DrawKind& k : Kinds()) names += std::string(" ") + k.name;
  return names;
}

std::string PartShapeNames() {
  std::string names;
  for (const PartShape& s : Shapes()) names += (names.empty() ? "" : " ") + std::string(s.name);
  return names;
}

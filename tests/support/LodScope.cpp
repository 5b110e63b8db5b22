/*
 * Makes level-of-detail objects by class name and hangs them on scene nodes. The constructor
 * registers the two classes that NewLod and NewLodData ask for, and both root what they make
 * before returning it.
 */
#include "tests/support/LodScope.h"

#include <string>

LodScope::LodScope() {
  cm().RegisterClass("Lod_K", "Object_K", Lod_K::NewObject);
  cm().RegisterClass("LodData_K", "ObjectData_K", LodData_K::NewObject);
}

Lod_K* LodScope::NewLod(const char* name) {
  const BaseObject_KHdl h = cm().NewObject(Name_K("Lod_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  return dynamic_cast<Lod_K*>(cm().GetPtr(h));
}

LodData_K* LodScope::NewLodData(const char* name) {
  const BaseObject_KHdl h = cm().NewObject(Name_K("LodData_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  return dynamic_cast<LodData_K*>(cm().GetPtr(h));
}

LodOnNode LodScope::Place(const char* name, const Vec3f& at, float scale) {
  LodOnNode out;
  out.lod = NewLod(name);
  out.datas = NewLodData((std::string(name) + "_data").c_str());
  out.node = NewNode((std::string(name) + "_node").c_str());
  out.node->SetObject(out.lod);
  out.node->SetObjectDatas(out.datas->GetHandle());
  out.node->SetTranslation(at);
  out.node->SetScale(scale);
  // The node is marked changed before the update, so the new translation and scale are taken up.
  out.node->Changed();
  out.node->Update(nullptr, nullptr);
  return out;
}

BoxCol_K MakeBox(const Vec3f& c, const Vec3f& h, uint32_t flags) {
  BoxCol_K b;
  // Three rows hold the unit axes with the centre in the last column; the fourth holds the half
  // sizes and their length, so halves 1, 2, 2 give 3.
  const float rows[4][4] = {{1, 0, 0, c.x}, {0, 1, 0, c.y}, {0, 0, 1, c.z}, {h.x, h.y, h.z, h.GetNorm()}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) b.box.m[i][j] = rows[i][j];
  b.flags = flags;
  return b;
}

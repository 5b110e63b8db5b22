/*
 * Checks what a scene object and its per-node data start with, load from records, clone, answer to
 * queries and draw. The loading tests fill a record, have a writer turn it into bytes, set the end
 * of those bytes as the load limit and let the loader move a cursor through them. Links to other
 * resources are read as name ids first and become pointers only in EndLoad, so the two calls have
 * to come in that order. The drawing test uses small subclasses that log their calls through a
 * shared pointer, which must be set before anything is drawn.
 */
#include "engine/geometry/Object_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/render/DrawInfo_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/ObjectRecordWriter.h"

namespace object_ktest {

namespace {

// Records the line query that the vertical-line query turns into.
class LineObject_K : public Object_K {
 public:
  long GetCollisionLines(Node_K*, ObjectDatas_K*, const Segment_K& s, ColLineResult_K&, uint64_t wanted,
                         uint64_t excluded) override {
    seen = s;
    masks[0] = wanted;
    masks[1] = excluded;
    // The value only has to be recognisable: the vertical query must hand it back unchanged.
    return 7;
  }
  Segment_K seen{};
  uint64_t masks[2] = {0, 0};
};

// Records the draw calls it receives.
std::vector<std::string>* gDraws = nullptr;
class DrawnObject_K : public Object_K {
 public:
  // Writes through the shared pointer without a null check, so a test has to point it at a live
  // vector first.
  void Draw(DrawInfo_K&, ObjectDatas_K*) override { gDraws->push_back("object"); }
};
class DrawnDatas_K : public ObjectDatas_K {
 public:
  void Draw(DrawInfo_K&) override { gDraws->push_back("data"); }
};

// Returns how many bytes LoadLinks consumed, measured by how far it moved the cursor. The load
// limit is cleared before returning because callers may pass a temporary vector, which is gone
// once the call's statement ends.
long LoadHeader(SceneScope& scene, Object_K& obj, const std::vector<uint8_t>& bytes) {
  void* cursor = const_cast<uint8_t*>(bytes.data());
  scene.cm().SetLoadLimit(bytes.data() + bytes.size());
  obj.LoadLinks(&cursor);
  scene.cm().SetLoadLimit(nullptr);
  return static_cast<uint8_t*>(cursor) - bytes.data();
}

}  // namespace

TEST(Object_KTest, FreshObjectAndDataHoldTheirDefaults) {
  SceneScope scene;
  TestObject_K* o = scene.NewObject("o");
  Object_K plain;
  EXPECT_EQ(plain.GetType(), 0);
  EXPECT_EQ(plain.GetFlags(), 0xFFE30u);
  EXPECT_EQ(plain.GetFadeDist(), 0.0f);
  EXPECT_TRUE(plain.GetNonShared().IsNull());
  TestDatas_K* d = scene.NewDatas("d");
  EXPECT_EQ(d->GetFlags(), 0u);
  EXPECT_EQ(d->GetDfltColor().r, 1.0f);
  EXPECT_EQ(d->GetDfltColor().a, 1.0f);
  // Every query of the base answers nothing.
  ColLineResult_K line{};
  ColSphereResultArray_K spheres;
  // All wanted bits set and none excluded is the widest filter, so the zero comes from the base
  // class and not from the masks.
  EXPECT_EQ(plain.GetCollisionLines(nullptr, nullptr, Segment_K(), line, ~0ull, 0), 0);
  EXPECT_EQ(plain.GetCollisionSphere(nullptr, nullptr, Sphere_K(), spheres, ~0ull, 0), 0);
  EXPECT_EQ(spheres.GetSize(), 0);
  EXPECT_EQ(plain.GetCollisions(nullptr, nullptr, Sphere_K(), Vec3f(0, 1, 0), 1.0f, &line, 1, ~0ull, 0), 0);
  (void)o;
}

TEST(Object_KTest, LoadLinksConsumesExactlyTheDeclaredBytes) {
  SceneScope scene;
  for (size_t links : {0u, 1u, 5u}) {
    ObjectHeaderRecord r;
    r.name = Name_K("mesh").id;
    for (size_t i = 0; i < links; ++i) r.links.push_back(1000 + static_cast<uint32_t>(i));
    r.templateData = Name_K("tmpl").id;
    r.sphere[0] = 1;
    r.sphere[3] = 4;
    // Each element gets its own value, so a shifted read shows: element 15 holds 10 + 15 = 25 and
    // must arrive as m[3][3].
    for (int i = 0; i < 16; ++i) r.box[i] = 10.0f + i;
    r.fadeDist = 25;
    r.flags = 0x123456;
    r.type = 6;
    std::vector<uint8_t> bytes = WriteObjectHeader(r);
    bytes.push_back(0xEE);  // what follows is not read
    Object_K obj;
    // Name, count and template take 4 bytes each, each link 4 more, and the fixed block 90, so
    // five links give 122. The extra byte lies inside the load limit, so reading it would show
    // here as a count one too high.
    EXPECT_EQ(LoadHeader(scene, obj, bytes), static_cast<long>(4 + 4 + 4 * links + 4 + 90));
    EXPECT_EQ(obj.GetName(), Name_K("mesh"));
    EXPECT_EQ(obj.GetLinks().GetSize(), static_cast<long>(links));
    EXPECT_EQ(obj.GetBSphere().center.x, 1.0f);
    EXPECT_EQ(obj.GetBSphere().radius, 4.0f);
    EXPECT_EQ(obj.GetBBox().m[3][3], 25.0f);
    EXPECT_EQ(obj.GetFadeDist(), 25.0f);
    EXPECT_EQ(obj.GetFlags(), 0x123456u);
    EXPECT_EQ(obj.GetType(), 6);
    // Before EndLoad the handle still holds the template's name id as a plain word.
    EXPECT_EQ(obj.GetNonShared().GetWord(), Name_K("tmpl").id);
  }
}

TEST(Object_KTest, LinkCountBeyondTheRecordIsRefused) {
  SceneScope scene;
  ExceptionLog_K::SetEcho(false);
  // Two links are really written. A count of 3 would fit by itself, but its 12 bytes plus the 94
  // that must follow need 106 where only 102 are left. 0x40000000 times 4 wraps to 0 in 32 bits,
  // and 0xFFFFFFFF is -1 when read as signed, so a careless size check would let them through.
  for (int64_t count : {int64_t{3}, int64_t{0x40000000}, int64_t{0xFFFFFFFF}}) {
    ObjectHeaderRecord r;
    r.links = {1, 2};
    r.countOverride = count;
    r.flags = 0x77;
    const std::vector<uint8_t> bytes = WriteObjectHeader(r);
    Object_K obj;
    // Even when the record is refused, the cursor must not have moved past the end of the buffer.
    EXPECT_LE(LoadHeader(scene, obj, bytes), static_cast<long>(bytes.size()));
    EXPECT_EQ(obj.GetFlags(), 0xFFE30u) << count;  // the block was not read from the wrong place
    EXPECT_TRUE(scene.ConsoleSaid("does not fit")) << count;
  }
  ExceptionLog_K::SetEcho(true);
}

TEST(Object_KTest, EndLoadResolvesTheTemplateAndMarkingKeepsItAlive) {
  SceneScope scene;
  const BaseObject_KHdl tmpl = scene.cm().NewResource(Name_K("TestDatas_K"), Name_K("TMPL"));
  const BaseObject_KHdl objHdl = scene.cm().NewResource(Name_K("TestObject_K"), Name_K("OBJ"));
  // Only the object is made a root. The template therefore has to survive CheckHandles through the
  // object's own reference to it.
  ObjectSystemScope::Roots().push_back(objHdl);
  auto* obj = static_cast<TestObject_K*>(scene.cm().GetPtr(objHdl));
  ObjectHeaderRecord r;
  r.name = Name_K("OBJ").id;
  // The resource was created as TMPL, so finding it under this spelling needs Name_K to treat both
  // as the same name.
  r.templateData = Name_K("tmpl").id;
  LoadHeader(scene, *obj, WriteObjectHeader(r));
  obj->EndLoad();
  EXPECT_EQ(obj->GetNonShared().GetPtr(), scene.cm().GetPtr(tmpl));
  scene.cm().CheckHandles();
  EXPECT_TRUE(ObjectDatas_KHdl(tmpl).IsValid());

  // A template that names nothing loaded stays null.
  r.templateData = Name_K("nothing").id;
  // The same object is loaded a second time, so the pointer resolved before must not linger when
  // the new name finds nothing.
  LoadHeader(scene, *obj, WriteObjectHeader(r));
  obj->EndLoad();
  EXPECT_TRUE(obj->GetNonShared().IsNull());
}

TEST(Object_KTest, VerticalLineQueryAsksTheLineQueryDownwards) {
  LineObject_K obj;
  ColLineResult_K result{};
  // The first three components are the start and the fourth is the length of the downward line.
  // The two masks differ so that exchanging them would be noticed.
  EXPECT_EQ(obj.GetCollisionVLines(nullptr, nullptr, Vec4f(1, 2, 3, 5), result, 0x11, 0x22), 7);
  EXPECT_EQ(obj.seen.origin, Vec3f(1, 2, 3));
  EXPECT_EQ(obj.seen.direction, Vec3f(0, -1, 0));
  EXPECT_EQ(obj.seen.length, 5.0f);
  EXPECT_EQ(obj.masks[0], 0x11u);
  EXPECT_EQ(obj.masks[1], 0x22u);
}

TEST(Object_KTest, UpdateObjectPlacesTheBoundingSphereInTheWorld) {
  SceneScope scene;
  Node_K* n = scene.NewNode("n");
  TestObject_K* o = scene.NewObject("o");
  o->SetBSphere(Sphere_K(Vec3f(1, 0, 0), 2.0f));
  n->SetTranslation(Vec3f(10, 0, 0));
  n->SetScale(3.0f);
  n->SetObject(o);
  // Update comes after the setters because it computes the world sphere from them: the centre is
  // 10 + 3 * 1 = 13 and the radius 3 * 2 = 6.
  n->Update(nullptr, nullptr);
  EXPECT_NEAR(n->GetWorldSphere().center.x, 13.0f, 1e-5f);
  EXPECT_NEAR(n->GetWorldSphere().radius, 6.0f, 1e-5f);
}

TEST(ObjectDatas_KTest, HideCloneAndColoursFollowTheirRules) {
  SceneScope scene;
  TestDatas_K* d = scene.NewDatas("d");
  d->SetFlags(0x1001);
  // The argument lands one bit higher: 3 << 1 is 0x6, which turns 0x1001 into 0x1007. Unhiding
  // clears the same two bits and leaves the others alone.
  d->HideObject(3);
  EXPECT_EQ(d->GetFlags(), 0x1007u);
  d->UnHideObject(3);
  EXPECT_EQ(d->GetFlags(), 0x1001u);

  d->SetFlags(0x2);
  d->SetDfltColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
  ObjectDatas_KHdl target;
  d->Clone(target, Object_KHdl());
  ObjectSystemScope::Roots().push_back(target);
  ObjectDatas_K* c = target.GetPtr();
  ASSERT_NE(c, nullptr);
  // The clone keeps the source's 0x2 and gains 0x8, which together give 0x0A.
  EXPECT_EQ(c->GetFlags(), 0x0Au);
  EXPECT_EQ(c->GetDfltColor().b, 0.3f);
  EXPECT_EQ(c->GetName(), d->GetName());

  c->SetDfltColorNoAlpha(Color(0.9f, 0.9f, 0.9f, 0.0f));
  EXPECT_EQ(c->GetDfltColor().a, 0.4f);
  c->SetDfltColorAlpha(0.5f);
  EXPECT_EQ(c->GetDfltColor().r, 0.9f);
  EXPECT_EQ(c->GetDfltColor().a, 0.5f);

  // Into a handle that resolves to nothing: reported, nothing copied.
  ExceptionLog_K::SetEcho(false);
  ObjectDatas_KHdl none;
  // The qualified call runs the base version directly. It needs a handle that already resolves,
  // whereas the virtual call above filled a null one itself.
  d->ObjectDatas_K::Clone(none, Object_KHdl());
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "_ObjectDatasHdl.IsValid()");
  ExceptionLog_K::SetEcho(true);
}

TEST(ObjectDatas_KTest, LoadReadsFlagsAndColourAndRefusesAShortRecord) {
  SceneScope scene;
  TestDatas_K* d = scene.NewDatas("d");
  ObjectDatasRecord r;
  r.flags = 0x104;
  r.color[1] = 0.25f;
  std::vector<uint8_t> bytes = WriteObjectDatas(r);
  void* cursor = bytes.data();
  scene.cm().SetLoadLimit(bytes.data() + bytes.size());
  d->Load(&cursor);
  // Four bytes of flags and four floats of colour make 20.
  EXPECT_EQ(static_cast<uint8_t*>(cursor) - bytes.data(), 20);
  EXPECT_EQ(d->GetFlags(), 0x104u);
  EXPECT_EQ(d->GetDfltColor().g, 0.25f);

  TestDatas_K* e = scene.NewDatas("e");
  // Twelve bytes would hold the flags and part of the colour, yet the record must be refused as a
  // whole: the cursor stays put and the flags keep their default.
  bytes.resize(12);
  cursor = bytes.data();
  scene.cm().SetLoadLimit(bytes.data() + bytes.size());
  e->Load(&cursor);
  scene.cm().SetLoadLimit(nullptr);
  EXPECT_EQ(cursor, bytes.data());
  EXPECT_EQ(e->GetFlags(), 0u);
  EXPECT_TRUE(scene.ConsoleSaid("shorter than 20"));
}

TEST(Object_KTest, WorldDrawRuleSkipsHiddenNodesAndCallsObjectThenData) {
  struct Case {
    uint32_t objectFlags, dataFlags;
    long viewport;
    bool skipped;
    std::vector<std::string> calls;
  };
  // Object flag 0x20 lets the object draw and data flag 0x100 the data; with neither, the node is
  // skipped. Data flag 0x2 hides it in any viewport, while 0x1000 << n hides it in viewport n
  // only, so 0x4000 skips viewport 2 but still draws in viewport 1.
  const Case cases[] = {
      {0x20, 0, 0, false, {"object"}},
      {0x20, 0x100, 1, false, {"object", "data"}},
      {0x00, 0x100, 0, false, {"data"}},
      {0x00, 0x000, 0, true, {}},
      {0x20, 0x2, 0, true, {}},
      {0x20, 0x1000 << 2, 2, true, {}},
      {0x20, 0x1000 << 2, 1, false, {"object"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> draws;
    gDraws = &draws;
    DrawnObject_K obj;
    DrawnDatas_K data;
    obj.SetFlags(c.objectFlags);
    data.SetFlags(c.dataFlags);
    EXPECT_EQ(Object_K::SkipsDraw(&obj, &data, c.viewport), c.skipped) << c.objectFlags << " " << c.dataFlags;
    // The draws above never read the draw information.
    DrawInfo_K info;
    if (!c.skipped) Object_K::DrawNode(info, &obj, &data);
    EXPECT_EQ(draws, c.calls);
  }
  // The last vector it pointed to was local to the loop body and no longer exists.
  gDraws = nullptr;
}

}  // namespace object_ktest

/*
 * Loads rotating shapes and their per-element data from records built in memory, then checks the
 * arrays, the bytes consumed and the console messages. Cards() supplies the common record, which
 * tests alter before Load() serializes it and hands it to a MeshScope, where the objects, nodes
 * and animations live. Material animations have to be added to the scope before the shape is
 * loaded if its material ids are to resolve. Later tests cover the fade applied while drawing, and
 * the hide flags and cloning of the data object.
 */
#include "engine/geometry/RotShape_K.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/geometry/RotShapeData_K.h"
#include "engine/render/DrawInfo_K.h"
#include "tests/support/MeshScope.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/RotShapeRecordWriter.h"

namespace rotshape_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// Three elements on two material animations.
RotShapeRecord Cards() {
  // The elements hold indices into materials, so 0, 1, 1 puts the first on LEAF_ANIM and the other
  // two on GLOW_ANIM.
  RotShapeRecord r;
  r.points.vertices = {{0, 0, 0}};
  r.elements = {0, 1, 1};
  r.positions = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  r.uvs = {{0, 0}, {1, 1}};
  r.materials = {Id("LEAF_ANIM"), Id("GLOW_ANIM")};
  r.nearDist = 3.0f;
  r.mode = 1;
  return r;
}

// The header travels apart from the record, so consumed counts the record's bytes alone and can be
// compared with the size of WriteRotShapeRecord's result.
RotShape_K* Load(MeshScope& scope, const RotShapeRecord& r, long* consumed = nullptr, const char* name = "CARDS") {
  const ObjectHeaderRecord header = RotShapeHeader(r, Id(name));
  return scope.Load<RotShape_K>("RotShape_K", name, &header, WriteRotShapeRecord(r), consumed);
}

}  // namespace

TEST(RotShape_KTest, AShapeReadsExactlyItsRecordAndItsMaterialsBecomeTheAnimationsTargets) {
  MeshScope scope;
  MaterialAnim_K* leaf = scope.AddMaterialAnim("LEAF_ANIM", 1);
  MaterialAnim_K* glow = scope.AddMaterialAnim("GLOW_ANIM", 2);
  long consumed = 0;
  RotShape_K* empty = Load(scope, RotShapeRecord(), &consumed, "EMPTY");
  ASSERT_NE(empty, nullptr);
  // A shape with nothing in it still takes 38 bytes; the first 16 are the size of an empty points
  // record.
  EXPECT_EQ(consumed, 16 + 4 * 4 + 6);
  EXPECT_EQ(empty->GetType(), OBJ_TYPE_ROTSHAPE);

  const RotShapeRecord r = Cards();
  const std::vector<uint8_t> bytes = WriteRotShapeRecord(r);
  RotShape_K* s = Load(scope, r, &consumed);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  ASSERT_EQ(s->GetElements().GetSize(), 3);
  EXPECT_EQ(s->GetElements()[2], 1u);
  ASSERT_EQ(s->GetPositions().GetSize(), 3);
  EXPECT_FLOAT_EQ(s->GetPositions()[2].x, 1.0f);
  ASSERT_EQ(s->GetUVs().GetSize(), 2);
  EXPECT_FLOAT_EQ(s->GetUVs()[1].y, 1.0f);
  EXPECT_FLOAT_EQ(s->GetNearDist(), 3.0f);
  EXPECT_EQ(s->GetMode(), 1);
  ASSERT_EQ(s->GetMaterials().GetSize(), 2);
  // The record stores the animations' ids, but the loaded shape holds the handles of the materials
  // those animations drive.
  EXPECT_EQ(s->GetMaterials()[0], leaf->GetMaterial());
  EXPECT_EQ(s->GetMaterials()[1], glow->GetMaterial());

  // Marking keeps the materials alive, and the animations that drive them.
  const BaseObject_KHdl leafMaterial = leaf->GetMaterial();
  // The shape is the only root, so whatever outlives CheckHandles was reached by marking from it.
  ObjectSystemScope::Roots() = {s->GetHandle()};
  scope.cm().CheckHandles();
  EXPECT_NE(scope.cm().GetPtr(leafMaterial), nullptr);
  EXPECT_FALSE(scope.cm().GetObjectByName(Name_K("LEAF_ANIM")).IsNull());
  // The root list is static and would otherwise carry this handle over into later tests.
  ObjectSystemScope::Roots().clear();
}

TEST(RotShape_KTest, ASkinnedPieceReadsItsElementsMaterialNamesAndEndsWithTheManagersIds) {
  MeshScope scope;
  RotShapeRecord r = Cards();
  long plain = 0, skinned = 0;
  // This load only gives the size without names, so that the difference shows the 4 bytes each of
  // the three element names adds.
  Load(scope, r, &plain, "PLAIN");
  r.skinPiece = true;
  r.elementNames = {Id("FACE"), Id("EYE"), Id("EYE")};
  RotShape_K* s = Load(scope, r, &skinned, "PIECE");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(skinned, plain + 3 * 4);
  // In a skinned piece an element ends up with the animation manager's id for its name, in place
  // of the index 0 or 1 from the record.
  EXPECT_EQ(static_cast<long>(s->GetElements()[0]), scope.animations().GetMaterialByName(Name_K("FACE")));
  EXPECT_EQ(static_cast<long>(s->GetElements()[2]), scope.animations().GetMaterialByName(Name_K("EYE")));
  // This scope was given no material animations, so both ids of Cards() stay unresolved; the shape
  // loads all the same.
  EXPECT_TRUE(scope.ConsoleSaid("2 of its 2 materials name no material animation"));
}

TEST(RotShape_KTest, AnElementNamingAMaterialBeyondTheMaterialsDropsTheShape) {
  MeshScope scope;
  RotShapeRecord r = Cards();
  // With two materials the valid indices are 0 and 1, so 2 is the first one out of range. The load
  // still reads the record to its end and returns an object, but with its arrays empty.
  r.elements[1] = 2;
  const std::vector<uint8_t> bytes = WriteRotShapeRecord(r);
  long consumed = 0;
  RotShape_K* s = Load(scope, r, &consumed);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(scope.ConsoleSaid("an element names a material beyond the materials, dropped"));
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  EXPECT_EQ(s->GetElements().GetSize(), 0);
  EXPECT_EQ(s->GetMaterials().GetSize(), 0);
}

TEST(RotShape_KTest, AShapeOnlyFadesNearAndLeavesAnOpaqueDrawAsItWas) {
  MeshScope scope;
  RotShape_K* s = Load(scope, Cards());
  ASSERT_NE(s, nullptr);
  Node_K* node = scope.NewNode("AT");
  node->Changed();
  node->Update(nullptr, nullptr);
  DrawInfo_K info;
  info.node = node;
  // At x = 3.5 the camera is half a unit past the near distance of 3, and the factor drops from 1
  // to 0.5.
  info.cameraPos = Vec4f(3.5f, 0, 0, 1);
  info.factor = 1.0f;
  s->Draw(info, nullptr);
  EXPECT_NEAR(info.factor, 0.5f, 1e-5f);
  s->SetNearDist(0);
  // Draw changes the factor in place, so it is set back to 1 before the second draw.
  info.factor = 1.0f;
  s->Draw(info, nullptr);
  EXPECT_FLOAT_EQ(info.factor, 1.0f);
}

TEST(RotShapeData_KTest, HidingByElementAndCloningKeepTheDataFlagsExactly) {
  MeshScope scope;
  RotShapeDataRecord r;
  r.base.flags = 0x2;
  r.base.color[1] = 0.5f;
  r.flags = {0, 0x1, 0, 0, 0x8};
  r.states.resize(5);
  // A marker far into one element's state, looked for again after the load and after the clone.
  r.states[3][27] = 0x5A;
  const std::vector<uint8_t> bytes = WriteRotShapeDataRecord(r);
  long consumed = 0;
  auto* d = scope.Load<RotShapeData_K>("RotShapeData_K", "CARDS_DATA", nullptr, bytes, &consumed);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  // 24 bytes, then 30 for each of the five elements: 174.
  EXPECT_EQ(consumed, 20 + 4 + 5 * 30);
  ASSERT_EQ(d->GetStates().GetSize(), 5);
  EXPECT_EQ(d->GetStates()[3].bytes[27], 0x5A);

  const auto flags = [&] {
    std::vector<uint16_t> f;
    for (long i = 0; i < d->GetElementFlags().GetSize(); ++i) f.push_back(d->GetElementFlags()[i]);
    return f;
  };
  // An index of -1 addresses all elements. Hiding sets bit 0x8 and keeps the others, so 0x1
  // becomes 0x9; unhiding clears that bit alone, even on the last element, which was loaded with
  // it.
  d->HideObject(-1);
  EXPECT_EQ(flags(), (std::vector<uint16_t>{0x8, 0x9, 0x8, 0x8, 0x8}));
  d->UnHideObject(3);
  EXPECT_EQ(flags(), (std::vector<uint16_t>{0x8, 0x9, 0x8, 0, 0x8}));
  d->UnHideObject(-1);
  d->HideObject(7);  // beyond the elements: nothing
  EXPECT_EQ(flags(), (std::vector<uint16_t>{0, 0x1, 0, 0, 0}));
  EXPECT_EQ(d->GetFlags(), 0x2u);

  // Hidden again before cloning, so the copy's 0x9 shows that it takes the current flags, not the
  // 0x1 of the record.
  d->HideObject(1);
  ObjectDatas_KHdl target;
  d->Clone(target, Object_KHdl());
  auto* copy = dynamic_cast<RotShapeData_K*>(target.GetPtr());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, d);
  EXPECT_EQ(copy->GetFlags(), 0x2u);
  EXPECT_EQ(copy->GetName(), d->GetName());
  EXPECT_FLOAT_EQ(copy->GetDfltColor().g, 0.5f);
  ASSERT_EQ(copy->GetElementFlags().GetSize(), 5);
  EXPECT_EQ(copy->GetElementFlags()[1], 0x9);
  EXPECT_EQ(copy->GetStates()[3].bytes[27], 0x5A);

  // A count beyond the record leaves no elements.
  r.countOverride = 6;
  auto* bad = scope.Load<RotShapeData_K>("RotShapeData_K", "BAD", nullptr, WriteRotShapeDataRecord(r), &consumed);
  EXPECT_TRUE(scope.ConsoleSaid("element count beyond the record, dropped"));
  EXPECT_EQ(bad->GetElementFlags().GetSize(), 0);
}

}  // namespace rotshape_ktest

/*
 * Loads tree records through MeshScope and checks what a Tree_K keeps of them: its material
 * handles, single word, block and branch images. It also checks that a tree holds its materials
 * through a collection, that a branch count larger than the data empties the tree, and which bytes
 * of a stage record leaves and impostors read. The Load helper pairs each record with a header
 * made from the same record and name, so the object's links and the tree's own material list
 * agree.
 */
#include "engine/geometry/Tree_K.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/MeshScope.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/TreeRecordWriter.h"

namespace tree_ktest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

Tree_K* Load(MeshScope& scope, const TreeRecord& r, long* consumed = nullptr, const char* name = "OAK") {
  const ObjectHeaderRecord header = TreeHeader(r, Id(name), 5.0f);
  return scope.Load<Tree_K>("Tree_K", name, &header, WriteTreeRecord(r), consumed);
}

}  // namespace

TEST(Tree_KTest, ATreeReadsExactlyItsRecordAndKeepsItsMaterialsAlive) {
  MeshScope scope;
  long consumed = 0;
  Tree_K* empty = Load(scope, TreeRecord(), &consumed, "EMPTY");
  ASSERT_NE(empty, nullptr);
  // The empty record is 32 bytes: two counts of 4, the word of 4 and the block of 20. The header
  // is passed separately and is not part of this number.
  EXPECT_EQ(consumed, 4 + 4 + 20 + 4);
  EXPECT_EQ(empty->GetType(), OBJ_TYPE_TREE);

  scope.AddMaterialAnim("BARK", 1, false);
  scope.AddMaterialAnim("UNUSED", 1, false);
  TreeRecord r;
  r.materials = {Id("BARK"), Id("NOWHERE")};
  r.word = 0x11223344;
  // The marks here and in the second branch sit far into their arrays, so a read that is short or
  // shifted would miss them.
  r.block[4] = 5;
  r.branches.resize(2);
  r.branches[1][795] = 0x7E;
  const std::vector<uint8_t> bytes = WriteTreeRecord(r);
  Tree_K* t = Load(scope, r, &consumed);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  EXPECT_EQ(t->GetWord(), 0x11223344u);
  EXPECT_EQ(t->GetBlock()[4], 5u);
  ASSERT_EQ(t->GetBranches().GetSize(), 2);
  EXPECT_EQ(t->GetBranches()[1].image[795], 0x7E);
  ASSERT_EQ(t->GetMaterials().GetSize(), 2);
  EXPECT_EQ(t->GetMaterials()[0], scope.cm().GetObjectByName(Name_K("BARK")));
  // An unknown material keeps its place as a null handle, so later positions in the list do not
  // shift.
  EXPECT_TRUE(t->GetMaterials()[1].IsNull());
  // The object's own links resolve too, as for every kind.
  const BaseObject_KHdl bark = scope.cm().GetObjectByName(Name_K("BARK"));
  ASSERT_EQ(t->GetLinks().GetSize(), 2);
  EXPECT_TRUE(t->GetLinks()[0] == bark || t->GetLinks()[1] == bark);

  // With the tree as the only root, BARK can survive only through it.
  ObjectSystemScope::Roots() = {t->GetHandle()};
  scope.cm().CheckHandles();
  EXPECT_FALSE(scope.cm().GetObjectByName(Name_K("BARK")).IsNull());
  EXPECT_TRUE(scope.cm().GetObjectByName(Name_K("UNUSED")).IsNull());
  ObjectSystemScope::Roots().clear();

  // The count now says three while bytes for two follow. The tree then drops its materials as
  // well, although those were valid.
  r.branchCountOverride = 3;
  Tree_K* bad = Load(scope, r, &consumed, "BAD");
  EXPECT_TRUE(scope.ConsoleSaid("branch count beyond the record, dropped"));
  EXPECT_EQ(bad->GetBranches().GetSize(), 0);
  EXPECT_EQ(bad->GetMaterials().GetSize(), 0);
}

TEST(Tree_KTest, LeavesAndImpostorsReadTheirBytesOfTheStagesRecord) {
  Tree_LodInfo stages[3] = {};
  for (int s = 0; s < 3; ++s)
    for (int b = 12; b < 18; ++b) stages[s].bytes[b] = static_cast<uint8_t>(s * 16 + b);
  const GRO_Branch branch;
  const Tree_Leaf& leaf = branch.leaf;
  // Calls through the base type must still reach the impostor's own versions, which read bytes 15
  // to 17 where a leaf reads 12 to 14.
  const Tree_Leaf& impostor = branch.impostor;  // through the base's slots
  EXPECT_EQ(leaf.IsStageVisible(stages, 3, 2), 2 * 16 + 14);
  EXPECT_EQ(leaf.IsCrossVisible(stages, 3, 0), 12);
  EXPECT_EQ(leaf.IsRotVisible(stages, 3, 1), 16 + 13);
  EXPECT_EQ(impostor.IsCrossVisible(stages, 3, 2), 2 * 16 + 15);
  EXPECT_EQ(impostor.IsRotVisible(stages, 3, 2), 2 * 16 + 16);
  EXPECT_EQ(impostor.IsStageVisible(stages, 3, 1), 16 + 17);
  // A stage beyond the records is not seen.
  EXPECT_EQ(leaf.IsStageVisible(stages, 3, 3), 0);
  EXPECT_EQ(impostor.IsStageVisible(stages, 3, -1), 0);
}

}  // namespace tree_ktest

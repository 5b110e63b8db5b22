/*
 * Checks the tables that map numeric ids to resources, one table for each pair of class and
 * resource name. A table is loaded from a byte stream with name ids in it, UpdateLinks then turns
 * these into handles of loaded resources, and only after that does GetObjectInClass give the
 * resources and MarkHandles mark them. The row number from GetClassID is the key to all later
 * lookups.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/ClassNameResManager_K.h"
#include "engine/core/Txt_K.h"
#include "tests/support/CoreScope.h"

namespace classnameresmanager_ktest {

namespace {

// A table stream: the count, then (id, resource name id) pairs, big-endian.
std::vector<unsigned char> Table(const std::vector<std::pair<uint32_t, uint32_t>>& pairs, int dropBytes = 0) {
  std::vector<unsigned char> out;
  auto put = [&](uint32_t w) {
    // Writes the high byte first, so a count of 2 becomes 00 00 00 02.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(w >> s));
  };
  put(static_cast<uint32_t>(pairs.size()));
  for (auto& p : pairs) {
    put(p.first);
    put(p.second);
  }
  // Cuts the tail but leaves the count alone, so the table promises more than it holds.
  out.resize(out.size() - static_cast<std::size_t>(dropBytes));
  return out;
}

class ClassNameResTest : public ::testing::Test {
 protected:
  bool Load(const Name_K& c, const Name_K& r, std::vector<unsigned char> bytes) {
    void* cursor = bytes.data();
    // Sets the bound that the table is checked against. The bytes are this call's own copy, so
    // cursor and limit hold only until it returns, and each load sets them anew.
    scope.cm().SetLoadLimit(bytes.data() + bytes.size());
    return mgr.Load(c, r, &cursor);
  }
  void SetUp() override { scope.cm().RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject); }
  BaseObject_KHdl Resource(const char* name) {
    BaseObject_KHdl h = scope.cm().NewResource(Name_K("Txt_K"), Name_K(name));
    EXPECT_FALSE(h.IsNull()) << name;
    return h;
  }
  CoreScope scope;
  ClassNameResManager_K mgr;
  const Name_K cls{"LOD"}, res{"SKEL"};
};

TEST_F(ClassNameResTest, RowsAreFoundCreatedAndTheirPlacesReused) {
  // Starts at a value that is no answer, to show that a failed search writes -1. The result tells
  // whether the row was already there, so the call that creates it returns false as well but sets
  // row to 0.
  long row = 7;
  EXPECT_FALSE(mgr.GetClassID(cls, res, row, false));
  EXPECT_EQ(row, -1);
  EXPECT_FALSE(mgr.GetClassID(cls, res, row, true));
  EXPECT_EQ(row, 0);
  EXPECT_TRUE(mgr.GetClassID(cls, res, row, false));
  EXPECT_EQ(row, 0);
  long other = -1;
  mgr.GetClassID(Name_K("B"), res, other, true);
  EXPECT_EQ(other, 1);
  mgr.RemoveClassId(cls, res);
  long reused = -1;
  mgr.GetClassID(Name_K("C"), res, reused, true);
  EXPECT_EQ(reused, 0) << "a freed row is reused";
}

TEST_F(ClassNameResTest, LoadedIdsResolveToTheirResourcesAndFirstValuesStay) {
  BaseObject_KHdl walk = Resource("WALK"), run = Resource("RUN");
  ASSERT_TRUE(Load(cls, res, Table({{1, Name_K("WALK").id}, {2, Name_K("MISSING").id}})));
  ASSERT_TRUE(Load(cls, res, Table({{1, Name_K("RUN").id}, {3, Name_K("RUN").id}})));
  // Both loads went into the same row. Id 1 came as WALK and then as RUN and stays WALK, while id
  // 3 is new in the second table and is added.
  mgr.UpdateLinks(cls, res);
  long row = -1;
  ASSERT_TRUE(mgr.GetClassID(cls, res, row, false));
  EXPECT_EQ(mgr.GetObjectInClass(row, 1), walk) << "an id already there keeps its first value";
  EXPECT_TRUE(mgr.GetObjectInClass(row, 2).IsNull()) << "a resource not loaded";
  EXPECT_EQ(mgr.GetObjectInClass(row, 3), run);
  EXPECT_TRUE(mgr.GetObjectInClass(row, 99).IsNull());
}

TEST_F(ClassNameResTest, NameIdsAreNeverMarkedAsHandles) {
  BaseObject_KHdl victim = Resource("VICTIM");
  // A name id that happens to equal a live handle word.
  ASSERT_TRUE(Load(cls, res, Table({{1, victim.GetWord()}})));
  // UpdateLinks has not run, so the row still holds a bare name id. Marking it as a handle would
  // keep an unrelated object alive.
  scope.cm().ClearMark();
  mgr.MarkHandles();
  EXPECT_FALSE(scope.cm().IsMarked(victim));
  BaseObject_KHdl walk = Resource("WALK");
  ASSERT_TRUE(Load(cls, res, Table({{2, Name_K("WALK").id}})));
  mgr.UpdateLinks(cls, res);
  long row = -1;
  ASSERT_TRUE(mgr.GetClassID(cls, res, row, false));
  ASSERT_EQ(mgr.GetObjectInClass(row, 2), walk);
  scope.cm().ClearMark();
  mgr.MarkHandles();
  EXPECT_TRUE(scope.cm().IsMarked(walk));
}

TEST_F(ClassNameResTest, TruncatedOrOversizedTablesAreRefused) {
  // Two pairs need 16 bytes after the count, but only 12 are left.
  EXPECT_FALSE(Load(cls, res, Table({{1, 2}, {3, 4}}, 4)));
  std::vector<unsigned char> huge = Table({});
  // The count becomes 0x7F000000 with no pair behind it. At eight bytes a pair the length needed
  // does not fit in 32 bits, so a check must not rely on a product of that width.
  huge[0] = 0x7F;  // a count the record cannot hold
  EXPECT_FALSE(Load(cls, res, huge));
}

}  // namespace

}  // namespace classnameresmanager_ktest

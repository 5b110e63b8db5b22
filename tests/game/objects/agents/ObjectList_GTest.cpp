// The level objects' class lists: an object is listed once, in the order it
// joined; removing one moves the later ones down (their save bits with
// them), an absent one changes nothing; the finders answer -1 or null;
// resetting goes in list order.
#include "game/objects/agents/ObjectList_G.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace objectlist_gtest {

namespace {

struct FakeNodeRef {
  Node_K* node;
  Node_K* GetPtr() const { return node; }
};

struct Fake {
  std::string name;
  std::vector<std::string>* resets = nullptr;
  // Stands for a node: only its address is compared.
  Node_K* node = nullptr;
  FakeNodeRef GetNode() const { return {node}; }
  void Reset() { resets->push_back(name); }
};

Node_K* NodeAt(long i) { return reinterpret_cast<Node_K*>(static_cast<uintptr_t>(0x1000 + 0x10 * i)); }

std::string Names(const ObjectList_G<Fake>& list) {
  std::string out;
  for (unsigned long i = 0; i < list.GetSize(); ++i) out += list.Get(i)->name;
  return out;
}

TEST(ObjectList_G, KeepsTheOrderOfAddingListsOnceAndShiftsTheLaterOnesOnRemoval) {
  std::vector<std::string> resets;
  Fake a{"a", &resets, NodeAt(0)}, b{"b", &resets, NodeAt(1)}, c{"c", &resets, NodeAt(2)}, d{"d", &resets, NodeAt(3)};
  struct Step {
    const char* what;
    bool add;
    Fake* item;
    bool changed;
    const char* after;
  };
  const Step steps[] = {
      {"add a", true, &a, true, "a"},         {"add b", true, &b, true, "ab"},
      {"add b twice", true, &b, false, "ab"}, {"add c", true, &c, true, "abc"},
      {"remove absent d", false, &d, false, "abc"},
      {"remove the middle", false, &b, true, "ac"},
      {"add null", true, nullptr, false, "ac"},
      {"add b back, last", true, &b, true, "acb"},
  };
  ObjectList_G<Fake> list;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.add ? list.Add(s.item) : list.Remove(s.item), s.changed);
    EXPECT_EQ(Names(list), s.after);
  }
  // After the removal of the second of three, the third is index 1.
  EXPECT_EQ(list.IndexOf(&c), 1);
  EXPECT_EQ(list.Get(1), &c);
  EXPECT_EQ(list.IndexOf(&d), -1);
  EXPECT_EQ(list.Get(3), nullptr) << "past the count";
  EXPECT_EQ(list.Get(~0ul), nullptr);

  // The node finders.
  EXPECT_EQ(list.IndexOfNode(NodeAt(2)), 1);
  EXPECT_EQ(list.GetByNode(NodeAt(1)), &b);
  EXPECT_EQ(list.IndexOfNode(NodeAt(3)), -1) << "d is not listed";
  EXPECT_EQ(list.GetByNode(NodeAt(3)), nullptr);
  EXPECT_EQ(list.IndexOfNode(nullptr), -1);

  list.ResetAll();
  EXPECT_EQ(resets, (std::vector<std::string>{"a", "c", "b"}));

  for (Fake* f : {&a, &b, &c}) EXPECT_TRUE(list.Remove(f));
  EXPECT_EQ(list.GetSize(), 0u);
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_FALSE(list.Remove(&a));
}

// An object whose reset takes it out of the list.
struct Leaver {
  ObjectList_G<Leaver>* list;
  std::vector<Leaver*>* resets;
  bool leaves;
  FakeNodeRef GetNode() const { return {nullptr}; }
  void Reset() {
    resets->push_back(this);
    if (leaves) list->Remove(this);
  }
};

TEST(ObjectList_G, AResetThatTakesItsObjectOutSkipsNoneOfTheOthers) {
  ObjectList_G<Leaver> list;
  std::vector<Leaver*> resets;
  Leaver a{&list, &resets, false}, b{&list, &resets, true}, c{&list, &resets, false};
  for (Leaver* l : {&a, &b, &c}) list.Add(l);
  list.ResetAll();
  EXPECT_EQ(resets, (std::vector<Leaver*>{&a, &b, &c}));
  EXPECT_EQ(list.GetSize(), 2u);
}

}  // namespace

}  // namespace objectlist_gtest

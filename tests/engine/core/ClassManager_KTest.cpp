/*
 * Checks the class registry and the objects made from it: which creator a class name leads to, how
 * inheritance is read from the registered parent names, how clones relate to their source, and how
 * objects are named and found again. The fixture registers five classes, from which the tests
 * create objects by class name and then query the manager by handle or by name. Class indexes
 * follow the order of registration, and one test depends on the next free index being 5.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "tests/support/CoreScope.h"

namespace classmanager_ktest {

namespace {

// Two empty types, told apart by dynamic_cast, show which creator function ran. Points_K and
// Mesh_K both create a First_K, so for those two the registered name is the only difference.
class First_K : public ResourceObject_K {};
class Second_K : public ResourceObject_K {};

class ClassManager_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is static and outlives a test: it is emptied here so that LastExpression speaks of
    // this test alone, and TearDown turns the echo back on for the tests that follow.
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
    // These five take the indexes 0 to 4. Adding or removing a registration here shifts the index
    // and the leading letter that the test of unnamed objects expects. The two classes with a null
    // creator can be inherited from but not created.
    cm().RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
    cm().RegisterClass("Object_K", "ResourceObject_K", nullptr);
    cm().RegisterClass("Points_K", "Object_K", NewObjectOf<First_K>);
    cm().RegisterClass("Mesh_K", "Points_K", NewObjectOf<First_K>);
    cm().RegisterClass("World_K", "ResourceObject_K", NewObjectOf<Second_K>);
    cm().RegisterClassType("Mesh_K", ClassDesc_K::XRAM_DATA, 0);
  }
  void TearDown() override { ExceptionLog_K::SetEcho(true); }
  ClassManager_K& cm() { return s.cm(); }

  CoreScope s;
};

TEST_F(ClassManager_KTest, VersionTextAndExtensions) {
  EXPECT_STREQ(cm().GetVersionNumber(), "v1.06.63.01");
  EXPECT_STREQ(cm().GetVersionText(), "v1.06.63.01 - Tyrno Studio - Unified Parallel Workflow");
  EXPECT_STREQ(cm().GetBigFileExt(0), ".DRV");
  EXPECT_STREQ(cm().GetBigFileExt(2), ".STR");
}

TEST_F(ClassManager_KTest, FirstRegistrationOfANameIsTheOneCreated) {
  const long before = cm().GetClassCount();
  cm().RegisterClass("Twice_K", "ResourceObject_K", NewObjectOf<First_K>);
  // The second registration is counted as well, but a lookup by name stops at the first, so the
  // object is a First_K.
  cm().RegisterClass("Twice_K", "ResourceObject_K", NewObjectOf<Second_K>);
  EXPECT_EQ(cm().GetClassCount(), before + 2);
  BaseObject_K* obj = cm().GetPtr(cm().NewObject("Twice_K"));
  ASSERT_NE(obj, nullptr);
  EXPECT_NE(dynamic_cast<First_K*>(obj), nullptr);
}

TEST_F(ClassManager_KTest, UncreatableClassesGiveTheNullHandle) {
  EXPECT_TRUE(cm().NewObject("Nowhere_K").IsNull());
  // Object_K is registered, but with no creator, and so gives the null handle just as an unknown
  // class does.
  EXPECT_TRUE(cm().NewObject(Name_K("Object_K"), Name_K("n")).IsNull());
  EXPECT_TRUE(cm().NewResource(Name_K("Nowhere_K"), Name_K("DB:>R")).IsNull());
  EXPECT_TRUE(s.ConsoleSaid("Nowhere_K is not registered"));
  // A resource that could not be created must not leave its name behind in the resource table.
  EXPECT_EQ(cm().IsResourceRef(Name_K("DB:>R")), -1);
}

TEST_F(ClassManager_KTest, InheritanceFollowsTheRegistryParents) {
  const struct {
    const char *cls, *ancestor;
    bool inherits;
  } cases[] = {
      {"Mesh_K", "Points_K", true},         {"Mesh_K", "Object_K", true},   {"Mesh_K", "BaseObject_K", true},
      {"World_K", "BaseObject_K", true},    {"World_K", "Object_K", false}, {"Mesh_K", "Mesh_K", false},
      {"Nowhere_K", "BaseObject_K", false}, {"Points_K", "Mesh_K", false},
  };
  // A class is not its own ancestor, and an unregistered class has none. BaseObject_K was only
  // named as a parent in SetUp and still counts as an ancestor.
  for (const auto& c : cases)
    EXPECT_EQ(cm().IsObjectInherit(Name_K(c.cls), Name_K(c.ancestor)), c.inherits) << c.cls << " " << c.ancestor;
}

TEST_F(ClassManager_KTest, ParentChainsThatLoopAreRefused) {
  const long before = cm().GetClassCount();
  // A parent need not be registered yet, so B_K is accepted under the unknown A_K, and C_K under
  // B_K. Registering A_K under C_K would close the ring and is refused, as is a class that is its
  // own parent. That leaves two new classes.
  cm().RegisterClass("Self_K", "Self_K", NewObjectOf<First_K>);
  cm().RegisterClass("B_K", "A_K", NewObjectOf<First_K>);
  cm().RegisterClass("C_K", "B_K", NewObjectOf<First_K>);
  cm().RegisterClass("A_K", "C_K", NewObjectOf<First_K>);  // A -> C -> B -> A
  // A clone takes its source's parent: cloning "A_K" from "B_K" would loop too.
  EXPECT_FALSE(cm().CloneClass("A_K", "B_K"));
  EXPECT_TRUE(s.ConsoleSaid("class A_K refused"));
  EXPECT_EQ(cm().GetClassCount(), before + 2);
  EXPECT_EQ(cm().GetClassIndex(Name_K("Self_K")), -1);
  EXPECT_EQ(cm().GetClassIndex(Name_K("A_K")), -1);
  // The walk goes from C_K to B_K to A_K and has to stop there, as A_K is not registered. The next
  // line finds A_K all the same, because the parent's name is compared before it is looked up.
  EXPECT_FALSE(cm().IsObjectInherit(Name_K("C_K"), Name_K("Nothing_K")));
  EXPECT_TRUE(cm().IsObjectInherit(Name_K("C_K"), Name_K("A_K")));
}

TEST_F(ClassManager_KTest, UnnamedObjectsRepeatTheirNameAfter256Creations) {
  cm().RegisterClass("Gen_K", "ResourceObject_K", NewObjectOf<First_K>);
  const long index = cm().GetClassIndex(Name_K("Gen_K"));
  // The first letter of a generated name comes from this index: 5 gives F, counting from A.
  ASSERT_EQ(index, 5);
  const BaseObject_KHdl first = cm().NewObject(Name_K("Gen_K"));
  EXPECT_EQ(cm().GetPtr(first)->GetName(), Name_K("FAAAAAAAAAAAAAAA"));
  EXPECT_EQ(cm().GetPtr(cm().NewObject("Gen_K"))->GetName(), Name_K("FAAAAAAABAAAAAAA"));
  EXPECT_EQ(cm().GetPtr(cm().NewObject("Gen_K"))->GetName(), Name_K("FAAAAAAACAAAAAAA"));
  BaseObject_KHdl h;
  // The first three objects used the counts 0 to 2, so these use 3 to 256. The count repeats after
  // 256 values, and the last object therefore gets the name of the first.
  for (int i = 3; i <= 256; ++i) h = cm().NewObject("Gen_K");
  EXPECT_EQ(cm().GetPtr(h)->GetName(), cm().GetPtr(first)->GetName());
  // A named creation also advances the counter; a resource does not.
  cm().NewResource(Name_K("Gen_K"), Name_K("DB:>G"));
  // The loop left the count at 1. The resource does not touch it and this named object moves it to
  // 2, which is the C in the name expected below.
  cm().NewObject(Name_K("Gen_K"), Name_K("named"));
  EXPECT_EQ(cm().GetPtr(cm().NewObject("Gen_K"))->GetName(), Name_K("FAAAAAAACAAAAAAA"));
}

TEST_F(ClassManager_KTest, CloneClassesCreateTheSourceClassUnderTheirOwnName) {
  EXPECT_TRUE(cm().CloneClass("X", "Mesh_K"));
  const BaseObject_KHdl h = cm().NewObject("X");
  ASSERT_NE(cm().GetPtr(h), nullptr);
  EXPECT_NE(dynamic_cast<First_K*>(cm().GetPtr(h)), nullptr);
  EXPECT_EQ(cm().GetClassName(h), Name_K("X"));
  Name_K source;
  EXPECT_TRUE(cm().IsCloneClass(Name_K("X"), source));
  EXPECT_EQ(source, Name_K("Mesh_K"));
  // Asking about a class that is no clone must leave the output as it was, so source still holds
  // Mesh_K from the call before.
  EXPECT_FALSE(cm().IsCloneClass(Name_K("Mesh_K"), source));
  EXPECT_EQ(source, Name_K("Mesh_K"));
  // Mesh_K was given a type flag in SetUp; a clone does not take it over.
  EXPECT_EQ(cm().GetClassDesc(cm().GetClassIndex(Name_K("X"))).typeFlags, 0);
  EXPECT_TRUE(cm().IsObjectInherit(Name_K("X"), Name_K("Points_K")));

  // Objects of the clone and of its source are told apart.
  const BaseObject_KHdl mesh = cm().NewObject(Name_K("Mesh_K"), Name_K("same"));
  const BaseObject_KHdl clone = cm().NewObject(Name_K("X"), Name_K("same"));
  EXPECT_EQ(cm().GetObjectByName(Name_K("same"), Name_K("X")), clone);
  EXPECT_EQ(cm().GetObjectByName(Name_K("same"), Name_K("Mesh_K")), mesh);
  // Without a class the first object created under the name is found, here the one of Mesh_K.
  EXPECT_EQ(cm().GetObjectByName(Name_K("same")), mesh);
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> hdls;
  EXPECT_TRUE(cm().GetClassHdls(Name_K("X"), hdls));
  // The two are the unnamed object made at the start and the one called "same"; the Mesh_K object
  // is not among them.
  EXPECT_EQ(hdls.GetSize(), 2);

  EXPECT_TRUE(cm().CloneClass("Y", "Mesh_K"));
  DynArray_K<Name_K, 32, 0, 1, 4> clones;
  EXPECT_EQ(cm().GetCloneClass(Name_K("Mesh_K"), clones), 2);
  EXPECT_EQ(clones[0], Name_K("X"));
  EXPECT_EQ(clones[1], Name_K("Y"));
  EXPECT_EQ(cm().GetCloneClass(Name_K("Nowhere_K"), clones), 0);
  // The array is emptied even when the source class is unknown, so the two clones found before do
  // not linger.
  EXPECT_EQ(clones.GetSize(), 0);
}

TEST_F(ClassManager_KTest, CloneClassLineNeedsTwoWordsAFreeNameAndAKnownSource) {
  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {"CloneClass X", false},       {"CloneClass X Mesh_K More", false}, {"CloneClass X Nowhere_K", false},
      {"CloneClass X Mesh_K", true}, {"CloneClass X Mesh_K", false},      {"CloneClass Mesh_K World_K", false},
      {"CC Y World_K", true},
  };
  // The lines run in order against one registry: "X Mesh_K" succeeds once and fails when repeated,
  // since the name is then taken. CC is a short form of the same command.
  for (const auto& c : cases) EXPECT_EQ(s.console().Run(c.line), c.ok) << c.line;
  EXPECT_EQ(cm().GetClassDesc(cm().GetClassIndex(Name_K("Y"))).cloneOf, cm().GetClassIndex(Name_K("World_K")));
}

TEST_F(ClassManager_KTest, LookupsByName) {
  EXPECT_TRUE(cm().GetHandleByName(Name_K()).IsNull());
  const BaseObject_KHdl unnamed = cm().NewObject(Name_K("World_K"), Name_K());
  const BaseObject_KHdl named = cm().NewObject(Name_K("World_K"), Name_K("W"));
  // GetObjectByName accepts the null name and finds the unnamed object, whereas GetHandleByName
  // gives the null handle for it even though such an object exists.
  EXPECT_EQ(cm().GetObjectByName(Name_K()), unnamed);
  // Names compare without regard to case, so "w" finds the object created as "W".
  EXPECT_EQ(cm().GetHandleByName(Name_K("w")), named);
  EXPECT_TRUE(cm().GetHandleByName(Name_K()).IsNull());
  EXPECT_EQ(cm().GetClassName(named), Name_K("World_K"));
  cm().DeleteHandle(named);
  // A handle whose object was deleted gives the null name as its class.
  EXPECT_TRUE(cm().GetClassName(named).id == 0);
  EXPECT_TRUE(cm().GetHandleByName(Name_K("W")).IsNull());
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> hdls;
  EXPECT_FALSE(cm().GetClassHdls(Name_K("Nowhere_K"), hdls));
}

TEST_F(ClassManager_KTest, RegisterClassTypeOfAnUnknownClassIsReported) {
  cm().RegisterClassType("Nowhere_K", 1, 0);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "pResult");
  cm().RegisterClassType("Mesh_K", 2, 1);
  EXPECT_EQ(cm().GetClassDesc(cm().GetClassIndex(Name_K("Mesh_K"))).typeFlags, 2);
}

}  // namespace

}  // namespace classmanager_ktest

#include "engine/animation/DynamicAnim2_K.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/geometry/UserDefine_K.h"
#include "tests/support/SkelScope.h"

TEST(DynamicAnim2_KTest, ABoneIsDynamicByItsTextOrByADynNodeId) {
  SkelScope s;
  struct Case {
    const char* text;  // null: no text
    long nodeId;
    bool dynamic;
  };
  const Case cases[] = {
      {"DYNAMICON", 5, true},        {"MASS 3;DYNAMICON_SOFT", 70, true}, {"DYN_VCOL 20", 5, false},
      {" DYNAMICON", 5, false},      {"dynamicon", 5, false},             {nullptr, 38, true},
      {nullptr, 42, true},           {nullptr, 53, true},                 {nullptr, 37, false},
      {nullptr, 54, false},          {"", 53, true},
  };
  BoneNode_K* bone = BoneNode_K::NewBlock(1);
  int n = 0;
  for (const Case& c : cases) {
    BaseObject_KHdl h;
    if (c.text) {
      const std::string name = "TEXT" + std::to_string(n);
      auto* text = static_cast<UserDefine_K*>(s.Resource("UserDefine_K", name.c_str()));
      text->GetCmd().SetText(c.text, static_cast<long>(std::strlen(c.text)));
      h = text->GetHandle();
    }
    bone->SetUserDefine(h);
    EXPECT_EQ(DynamicAnim2_K::IsNodeDynamic(bone, c.nodeId), c.dynamic) << (c.text ? c.text : "-") << " " << c.nodeId;
    ++n;
  }
  EXPECT_FALSE(DynamicAnim2_K::IsNodeDynamic(nullptr, 40));
  BoneNode_K::DeleteBlock(bone);
}

TEST(DynamicAnim2_KTest, ASkeletonIsDynamicWhenOneOfItsBonesIs) {
  SkelScope s;
  SkelRecord plain;
  const int root = plain.AddBone(Name_K("SOL").id, -1);
  plain.AddBone(Name_K("TETE").id, root);
  SkelRecord tail = plain;
  tail.AddBone(Name_K("DYN16").id, 1);
  EXPECT_FALSE(DynamicAnim2_K::IsSkelDynamic(s.Load("PLAIN", plain)));
  EXPECT_TRUE(DynamicAnim2_K::IsSkelDynamic(s.Load("TAIL", tail)));
  EXPECT_FALSE(DynamicAnim2_K::IsSkelDynamic(nullptr));
}

#include "engine/geometry/Skel_K.h"

#include <gtest/gtest.h>

#include "tests/support/SceneScope.h"

namespace {

TEST(Skel_KTest, HidingByNameLocksAPieceOnlyWhenForced) {
  SceneScope scene;
  constexpr uint32_t H = ObjectDatas_K::DF_HIDDEN, R = ObjectDatas_K::DF_HIDDEN_BY_REQUEST;
  struct Case {
    uint32_t flags;
    bool hide, forced;
    uint32_t after;
  };
  const Case cases[] = {
      {0, true, false, H},         {R, true, false, R},         {H, true, false, H},
      {0, true, true, H | R},      {H, true, true, H | R},      {H | R, true, true, H | R},
      {H, false, false, 0},        {H | R, false, false, H | R}, {0, false, false, 0},
      {H | R, false, true, R},     {R, false, true, R},          {H, false, true, 0},
  };
  for (const Case& c : cases) {
    Skel_K skel;
    BoneNode_K bone;
    bone.EnableBoneFlag(BoneNode_K::NO_COLLISION);
    skel.GetBones().Add(&bone);
    TestDatas_K* piece = scene.NewDatas("ARM");
    skel.GetSubObjectBones(skel.AddSubObject(scene.NewDatas("LEG")->GetHandle())).Add(0);
    skel.GetSubObjectBones(skel.AddSubObject(piece->GetHandle())).Add(0);
    piece->SetFlags(c.flags);
    const long found = c.hide ? skel.HideObjectNamed(Name_K("ARM"), c.forced)
                              : skel.UnhideObjectNamed(Name_K("ARM"), c.forced);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(piece->GetFlags(), c.after) << c.flags << (c.hide ? " hide" : " show") << (c.forced ? " forced" : "");
    EXPECT_EQ((bone.GetBoneFlag() & BoneNode_K::NO_COLLISION) == 0, c.after != c.flags) << "cleared on a change";
    EXPECT_EQ(skel.HideObjectNamed(Name_K("FOOT"), true), 0);
  }
}

}  // namespace

/*
 * Checks the default resources, libraries, cut scenes and fonts that the engine's system data
 * holds, with the whole program started. Tests make named resources in place, then run console
 * commands that turn a short word into a resource path and add that resource to a list or remove
 * it. Name searches go through those lists afterwards, so the order of loading decides which of
 * two equal names is found. A resource has to exist before its load command runs, since a missing
 * one makes the command fail.
 */
#include "engine/render/SystemDatas_K.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/scene/Camera_K.h"
#include "tests/support/ProgramFixture.h"
#include "tools/bigfile/SystemLibraryWriter.h"

namespace systemdatas_ktest {

namespace {

// The program started, so the system data, its commands and the classes are
// those of the running engine; libraries are loaded resources made in place.
class SystemDatasTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    Start();
  }
  // Both accessors dereference the global pointers unchecked, so they are for use after Start has
  // run.
  SystemDatas_K& sys() { return *gData.SystemDatas; }
  ClassManager_K& cm() { return *gData.ClassMgr; }
  bool Run(const char* line) { return gData.Cons->InterpCommand(line); }
  // Runs a line and keeps what it reported.
  bool RunCapturing(const char* line, std::string& said) {
    // The engine's reports arrive on stderr. GoogleTest permits one capture at a time, so each has
    // to be closed before the next begins.
    testing::internal::CaptureStderr();
    const bool r = Run(line);
    said = testing::internal::GetCapturedStderr();
    return r;
  }

  // A node resource of that name, carrying a camera when asked.
  Node_KHdl NewNode(const std::string& name, bool camera = false) {
    const Node_KHdl n = cm().NewResource(Name_K("Node_K"), Name_K(name.c_str()));
    if (camera) {
      // The camera gets a name of its own, DB:>L>DOORCam for a node DB:>L>DOOR, which keeps the
      // two apart. Attaching it gives the node the object whose type a typed search compares.
      const BaseObject_KHdl c = cm().NewObject(Name_K("Camera_K"), Name_K((name + "Cam").c_str()));
      n.GetPtr()->SetObject(static_cast<Object_K*>(cm().GetPtr(c)));
    }
    return n;
  }
  // A library resource of class cls at path, loaded from the writer's data.
  BaseObject_KHdl NewLibrary(const char* cls, const std::string& path, const std::vector<std::string>& elements) {
    const BaseObject_KHdl h = cm().NewResource(Name_K(cls), Name_K(path.c_str()));
    BaseObject_K* lib = cm().GetPtr(h);
    std::vector<uint8_t> data = SystemLibraryWriter::Data(elements);
    void* cursor = data.data();
    // The limit marks the end of the record for Load. It points into a vector local to this
    // method, so it has to be cleared before the return or it would dangle for later loads.
    cm().SetLoadLimit(data.data() + data.size());
    lib->Load(&cursor);
    cm().SetLoadLimit(nullptr);
    lib->EndLoad();
    return h;
  }
  // A material animation of that name playing a material.
  MaterialAnim_KHdl NewMaterialAnim(const std::string& name) {
    const MaterialAnim_KHdl a = cm().NewResource(Name_K("MaterialAnim_K"), Name_K(name.c_str()));
    a.GetPtr()->SetMaterial(cm().NewResource(Name_K("Material_K"), Name_K((name + "Mat").c_str())));
    return a;
  }
};

}  // namespace

TEST_F(SystemDatasTest, DefaultResourcesAreBuiltAtStartUp) {
  ASSERT_NE(gData.SystemDatas, nullptr);
  struct Bmp {
    Bitmap_KHdl h;
    long size;
    int byte;
  };
  const Bmp bitmaps[] = {{sys().GetWhiteTexture(), 64, 255}, {sys().GetBlackTexture(), 64, 0},
                         {sys().GetBloomTexture(), 32, 255}};
  for (const Bmp& b : bitmaps) {
    const Bitmap_K* p = b.h.GetPtr();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetWidth(), b.size);
    EXPECT_EQ(p->GetFormat(), Bitmap_K::FMT_16BIT);
    // Two bytes a pixel: 64 * 64 * 2 = 8192 bytes for white and black, 32 * 32 * 2 = 2048 for the
    // bloom texture.
    EXPECT_EQ(p->GetDataSize(), b.size * b.size * 2);
    EXPECT_EQ(p->GetFlags() & 8, 8u);
    long wrong = 0;
    // Each comparison adds 0 or 1, so one expectation covers the whole bitmap and a failure prints
    // the number of wrong bytes.
    for (long i = 0; i < p->GetDataSize(); ++i) wrong += p->GetDatas()[i] != b.byte;
    EXPECT_EQ(wrong, 0) << "bitmap " << b.size << " of byte " << b.byte;
  }
  EXPECT_EQ(sys().GetDefaultMaterial().GetPtr()->GetBitmap(0), sys().GetWhiteTexture());
  EXPECT_EQ(sys().GetBlackMaterial().GetPtr()->GetBitmap(0), sys().GetBlackTexture());
  EXPECT_EQ(sys().GetDefaultMaterialAnim().GetPtr()->GetMaterial(), sys().GetDefaultMaterial());
  const Material_K* sonar = sys().GetSonarMaterial().GetPtr();
  EXPECT_EQ(sonar->GetCode(), 0x0Fu);
  EXPECT_EQ(sonar->GetBitmap(0), sys().GetBloomTexture());
  EXPECT_FLOAT_EQ(sonar->GetParams().x, 96.0f);
  // The stencil material is of kind 0x10, additive, and so blended.
  EXPECT_EQ(sys().GetStencilMaterial().GetPtr()->GetRenderFlags(), Material_K::DefaultRdrFlag | 0x1030u);
  EXPECT_EQ(sys().GetOverdrawMaterial().GetPtr()->GetRenderFlags(), 0x1020u);
  EXPECT_NE(sys().GetFlashMaterial().GetPtr(), nullptr);
  EXPECT_NE(sys().GetRadialMBlurMaterial().GetPtr(), nullptr);
  // Both lights are black from the front; only the sub light has an ambient.
  const struct {
    const LightData_K* light;
    float ambient;
  } lights[] = {{sys().GetDefaultLight(), 0.0f}, {sys().GetSubDefaultLight().GetPtr(), 0.3f}};
  for (const auto& l : lights) {
    ASSERT_NE(l.light, nullptr);
    const LightValues_K& v = l.light->values;
    EXPECT_FLOAT_EQ(v.direction.x, 0.0f);
    EXPECT_FLOAT_EQ(v.direction.y, 0.0f);
    EXPECT_FLOAT_EQ(v.direction.z, 1.0f);
    EXPECT_FLOAT_EQ(v.color.r, 0.0f);
    EXPECT_FLOAT_EQ(v.color.g, 0.0f);
    EXPECT_FLOAT_EQ(v.color.b, 0.0f);
    EXPECT_FLOAT_EQ(v.ambient.r, l.ambient);
    EXPECT_FLOAT_EQ(v.ambient.g, l.ambient);
    EXPECT_FLOAT_EQ(v.ambient.b, l.ambient);
  }
  // The material manager knows the default animation by name, so a name
  // search that no library answers falls back on it.
  EXPECT_EQ(sys().GetMaterialByName(Name_K("DefaultMaterialAnim")), sys().GetDefaultMaterialAnim());
}

TEST_F(SystemDatasTest, DefaultResourcesSurviveACollection) {
  const Bitmap_KHdl white = sys().GetWhiteTexture();
  const LightData_KHdl light = sys().GetDefaultLightHdl();
  // The test adds no root for these resources, so they outlive the collection only if the engine
  // itself keeps them reachable.
  cm().CheckHandles();
  EXPECT_TRUE(white.IsValid());
  EXPECT_TRUE(light.IsValid());
  EXPECT_TRUE(sys().GetDefaultMaterialAnim().IsValid());
}

TEST_F(SystemDatasTest, LoadingALibraryTwiceKeepsOneEntryAndTheFirstLoadedWinsANameSearch) {
  const Node_KHdl inA = NewNode("DB:>A>HERO"), inB = NewNode("DB:>B>HERO");
  // Two libraries hold a node named alike: give both nodes the same name.
  inB.GetPtr()->SetName(Name_K("DB:>A>HERO"), false);
  // The rename changed the node's own name alone: the resource is still found as DB:>B>HERO, which
  // is how LIBB gets hold of inB.
  NewLibrary("GameObj_K", "DB:>LIBA.TGAMEOBJ", {"DB:>A>HERO"});
  const GameObj_KHdl libB = NewLibrary("GameObj_K", "DB:>LIBB.TGAMEOBJ", {"DB:>B>HERO"});
  EXPECT_TRUE(Run("LoadObjectLib LIBB"));
  EXPECT_TRUE(Run("LoadObjectLib LIBA"));
  EXPECT_TRUE(Run("LoadObjectLib LIBB"));
  // The third command found LIBB already listed: it returned true, added no entry and left LIBB in
  // front of LIBA.
  ASSERT_EQ(sys().GetObjectLibs().GetSize(), 2);
  EXPECT_EQ(sys().GetObjectLibs()[0], libB);
  // Libraries are searched in loading order, so LIBB answers although LIBA holds a node of that
  // name too.
  EXPECT_EQ(sys().GetObjectByName(Name_K("DB:>A>HERO"), 0), inB);
  EXPECT_EQ(sys().GetGameObjectByObjectName(Name_K("DB:>A>HERO"), 0), libB);
  // Without LIBB the other library answers.
  EXPECT_TRUE(Run("RemoveObjectLib LIBB"));
  EXPECT_EQ(sys().GetObjectByName(Name_K("DB:>A>HERO"), 0), inA);
  EXPECT_FALSE(Run("RemoveObjectLib LIBB"));
  // Library nodes light with the default light.
  EXPECT_EQ(inA.GetPtr()->GetLight(), sys().GetDefaultLight());
}

TEST_F(SystemDatasTest, ObjectLibrariesAnswerBeforeExternalGameObjectsAndTypeZeroIgnoresTheType) {
  const Node_KHdl lib = NewNode("DB:>L>DOOR", true), ext = NewNode("DB:>E>DOOR");
  ext.GetPtr()->SetName(Name_K("DB:>L>DOOR"), false);
  const GameObj_KHdl extLib = NewLibrary("GameObj_K", "DB:>EXT.TGAMEOBJ", {"DB:>E>DOOR"});
  NewLibrary("GameObj_K", "DB:>LIB.TGAMEOBJ", {"DB:>L>DOOR"});
  sys().AddExtGameObj(extLib);
  // With no object library loaded yet, the external game object answers; once LIB is loaded it
  // takes precedence.
  EXPECT_EQ(sys().GetObjectByName(Name_K("DB:>L>DOOR"), 0), ext);
  EXPECT_TRUE(Run("LoadObjectLib LIB"));
  EXPECT_EQ(sys().GetObjectByName(Name_K("DB:>L>DOOR"), 0), lib);
  // Of the two nodes just lib was made with a camera, so it matches by type as well; type 0 above
  // skipped that comparison.
  EXPECT_EQ(sys().GetObjectByName(Name_K("DB:>L>DOOR"), OBJ_TYPE_CAMERA), lib);
  // A type that neither node's object has finds nothing.
  EXPECT_TRUE(sys().GetObjectByName(Name_K("DB:>L>DOOR"), OBJ_TYPE_MESH).IsNull());
  // External game objects are not kept unique: this second add makes two entries, and each removal
  // takes one away, from 2 to 1 to 0. A further removal finds nothing and changes nothing.
  sys().AddExtGameObj(extLib);
  sys().RemoveExtGameObj(extLib);
  EXPECT_EQ(sys().GetExtGameObjs().GetSize(), 1);
  sys().RemoveExtGameObj(extLib);
  EXPECT_EQ(sys().GetExtGameObjs().GetSize(), 0);
  sys().RemoveExtGameObj(extLib);
}

TEST_F(SystemDatasTest, CommandsTakeExactlyOneWordAndReportAMissingLibrary) {
  // The rows cover three outcomes. A wrong number of words returns true and loads nothing. A
  // missing resource returns false, and the report names the path built from the word, so NOPE
  // becomes DB:>NOPE_RTC.TRTC for a cut scene. Removing an entry that is not listed returns false.
  struct Case {
    const char* line;
    bool result;
    const char* said;  // null: nothing reported
  };
  const Case cases[] = {
      {"LoadMaterialLib", true, nullptr},
      {"LoadObjectLib ONE TWO", true, nullptr},
      {"LoadObjectLib NOPE", false, "DB:>NOPE.TGAMEOBJ"},
      {"LoadMaterialLib NOPE", false, "DB:>NOPE.TOTEMBITMAP"},
      {"LoadSysRtc NOPE", false, "DB:>NOPE_RTC.TRTC"},
      {"RemoveObjectLib NOPE", false, nullptr},
      {"RemoveMaterialLib NOPE", false, nullptr},
      {"RemoveSysRtc NOPE", false, nullptr},
  };
  for (const Case& c : cases) {
    std::string said;
    EXPECT_EQ(RunCapturing(c.line, said), c.result) << c.line;
    if (c.said) {
      EXPECT_NE(said.find(c.said), std::string::npos) << c.line << ": " << said;
    }
  }
  // A failed load must not leave a null entry behind in its list.
  EXPECT_EQ(sys().GetObjectLibs().GetSize(), 0);
  EXPECT_EQ(sys().GetMaterialLibs().GetSize(), 0);
  EXPECT_EQ(sys().GetSysRtcs().GetSize(), 0);
}

TEST_F(SystemDatasTest, AResourceOfAnotherClassIsNotALibrary) {
  // The node sits at exactly the path that LoadObjectLib WRONG builds, so the name alone would
  // find it and the class has to be what refuses it.
  NewNode("DB:>WRONG.TGAMEOBJ");
  EXPECT_FALSE(Run("LoadObjectLib WRONG"));
  EXPECT_EQ(sys().GetObjectLibs().GetSize(), 0);
}

TEST_F(SystemDatasTest, MaterialLibrariesSetTheTextureDebugMaterialAndRemoveByEitherSeparator) {
  const MaterialAnim_KHdl debug = NewMaterialAnim("TextureDebugMat");
  const MaterialAnim_KHdl rock = NewMaterialAnim("Rock");
  // The name TextureDebugMat matters: loading a library that holds an animation so named makes its
  // material, not the animation, the texture debug material.
  NewLibrary("MaterialObj_K", "DB:>MATS>BASE.TOTEMBITMAP", {"TextureDebugMat", "Rock"});
  EXPECT_TRUE(Run("LoadMaterialLib MATS>BASE"));
  EXPECT_TRUE(Run("LoadMaterialLib MATS>BASE"));
  EXPECT_EQ(sys().GetMaterialLibs().GetSize(), 1);
  EXPECT_EQ(sys().GetTextureDebugMaterial(), debug.GetPtr()->GetMaterial());
  EXPECT_EQ(sys().GetMaterialByName(Name_K("Rock")), rock);
  // The C++ literal stands for a single backslash, and the word must lead to the same library as
  // the MATS>BASE it was loaded with.
  EXPECT_TRUE(Run("RemoveMaterialLib MATS\\BASE"));
  EXPECT_EQ(sys().GetMaterialLibs().GetSize(), 0);
  // Rock was known through the library alone. The fallback on the material manager answers names
  // registered there, so this search ends in null.
  EXPECT_TRUE(sys().GetMaterialByName(Name_K("Rock")).IsNull());
}

TEST_F(SystemDatasTest, ASystemCutSceneLoadsOnceAndIsFoundByName) {
  const Rtc_KHdl rtc = cm().NewResource(Name_K("Rtc_K"), Name_K("DB:>INTRO_RTC.TRTC"));
  EXPECT_TRUE(Run("LoadSysRtc INTRO"));
  // A cut scene already listed makes the command return false, whereas a repeated library load
  // returns true.
  EXPECT_FALSE(Run("LoadSysRtc INTRO"));
  EXPECT_EQ(sys().GetSysRtcs().GetSize(), 1);
  EXPECT_EQ(sys().GetSysRtcByObjectName(Name_K("DB:>INTRO_RTC.TRTC")), rtc);
  EXPECT_TRUE(sys().GetSysRtcByObjectName(Name_K("OTHER")).IsNull());
  EXPECT_TRUE(Run("RemoveSysRtc INTRO"));
  EXPECT_EQ(sys().GetSysRtcs().GetSize(), 0);
}

TEST_F(SystemDatasTest, FontsLoadOnceAndAreFoundByTheirIndex) {
  // -1 stands for a font that is not loaded. Otherwise the id is a position in the list and not
  // stable: ARIAL loads second and is 1, then drops to 0 when SMALL is removed, so an id must not
  // be kept across a removal.
  EXPECT_EQ(sys().GetFontId(Name_K("DB:>ARIAL.TFONT")), -1);
  cm().NewResource(Name_K("Fonts_K"), Name_K("DB:>SMALL.TFONT"));
  cm().NewResource(Name_K("Fonts_K"), Name_K("DB:>ARIAL.TFONT"));
  EXPECT_TRUE(Run("LoadFOnt SMALL"));
  EXPECT_TRUE(Run("LoadFOnt ARIAL"));
  EXPECT_TRUE(Run("LoadFOnt ARIAL"));
  EXPECT_EQ(sys().GetFontId(Name_K("DB:>ARIAL.TFONT")), 1);
  EXPECT_TRUE(Run("RemoveFOnt SMALL"));
  EXPECT_EQ(sys().GetFontId(Name_K("DB:>ARIAL.TFONT")), 0);
  EXPECT_FALSE(Run("LoadFOnt NOPE"));
}

TEST_F(SystemDatasTest, LibrariesKeepTheirElementsThroughACollectionAndADeletedOneIsSkipped) {
  const Node_KHdl n = NewNode("DB:>K>KEPT");
  NewLibrary("GameObj_K", "DB:>KEEP.TGAMEOBJ", {"DB:>K>KEPT", "DB:>K>MISSING"});
  EXPECT_TRUE(Run("LoadObjectLib KEEP"));
  // In this test the node is held by the library's list and the library by the system data, so
  // both links have to work for n to stay valid.
  cm().CheckHandles();
  EXPECT_TRUE(n.IsValid());
  EXPECT_EQ(sys().GetObjectByName(Name_K("DB:>K>KEPT"), 0), n);
  // No resource MISSING was made, so its element is null and the search must pass over it.
  EXPECT_TRUE(sys().GetObjectByName(Name_K("DB:>K>MISSING"), 0).IsNull());
}

TEST_F(SystemDatasTest, ALibraryCountBeyondItsRecordReadsNothing) {
  const BaseObject_KHdl h = cm().NewResource(Name_K("GameObj_K"), Name_K("DB:>BAD.TGAMEOBJ"));
  auto* lib = static_cast<GameObj_K*>(cm().GetPtr(h));
  // Two elements follow a count of 100000. The limit set below marks the end of the vector, and a
  // count reaching past it must be refused as a whole, leaving no partial list.
  std::vector<uint8_t> data = SystemLibraryWriter::DataWithCount(100000, {1, 2});
  void* cursor = data.data();
  testing::internal::CaptureStderr();
  cm().SetLoadLimit(data.data() + data.size());
  lib->Load(&cursor);
  cm().SetLoadLimit(nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lib->GetNodes().GetSize(), 0);
  EXPECT_NE(said.find("do not fit"), std::string::npos) << said;
}

}  // namespace systemdatas_ktest

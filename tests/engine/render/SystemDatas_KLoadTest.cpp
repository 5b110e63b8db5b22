/*
 * Builds small big files, has the console command OpenBF read them and checks what the records
 * became. Load takes both tests along the same path: it writes the image to the disc, opens it and
 * steps the reader until it is idle, after which the resources are looked up by name. The classes
 * have to be registered first, which SetUp does. One test follows references to a node that
 * already exists, the other gives a library a count larger than its data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/StreamFile_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "tests/support/LoadingFixture.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CameraRecordWriter.h"
#include "tools/bigfile/SystemLibraryWriter.h"

namespace systemdatas_kloadtest {

namespace {

// Libraries and cameras read from a big file by the class manager's loader.
class SystemLibraryLoadTest : public LoadingFixture {
 protected:
  void SetUp() override {
    LoadingFixture::SetUp();
    pool = std::make_unique<Mat4x4Buffer_K>(64);
    gData.MatrixBuffer = pool.get();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("StreamFile_K", "Manipulator_K", StreamFile_K::NewObject);
    // Object_K gets no factory: here it serves as the parent that Node_K and Camera_K name, so it
    // is registered before them.
    cm.RegisterClass("Object_K", "ResourceObject_K", nullptr);
    cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    cm.RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    cm.RegisterClass("GameObj_K", "ResourceObject_K", GameObj_K::NewObject);
  }
  void TearDown() override {
    // The scope goes while gData.MatrixBuffer still points at a live pool, so whatever it tears
    // down can still reach the buffer.
    scope.reset();
    gData.MatrixBuffer = nullptr;
    pool.reset();
    LoadingFixture::TearDown();
  }
  // Opens the file as "OpenBF" does and steps the reader until it is done.
  void Load(BigFileWriter& w) {
    disc->Write("LIBS.DRV", w.Build());
    ClassManager_K& cm = scope->cm();
    cm.bigFileRead = true;
    ASSERT_TRUE(gData.Cons->InterpCommand("OpenBF LIBS"));
    auto* r = static_cast<StreamFile_K*>(cm.GetPtr(cm.GetBigFileReader()));
    // A hundred steps are the ceiling, so a reader that does not get to IDLE ends the loop instead
    // of hanging the test run.
    for (int n = 0; r && n < 100 && r->GetStep() != StreamFile_K::IDLE; ++n) {
      sm->Thread();
      sm->Update(1.0f);
      r->Update(1.0f);
    }
  }
  std::unique_ptr<Mat4x4Buffer_K> pool;
};

}  // namespace

TEST_F(SystemLibraryLoadTest, ALibraryAndACameraLoadAndLinkTheirNodes) {
  ClassManager_K& cm = scope->cm();
  const Node_KHdl hero = cm.NewResource(Name_K("Node_K"), Name_K("DB:>LVL>HERO"));
  ObjectSystemScope::Roots().push_back(hero);

  BigFileWriter w;
  w.AddRecord("GameObj_K", "DB:>LIB.TGAMEOBJ", {},
              SystemLibraryWriter::Data(std::vector<std::string>{"DB:>LVL>NOBODY", "DB:>LVL>HERO"}));
  CameraRecord cam;
  cam.header.name = BigFileWriter::Id("DB:>LVL>CAM");
  cam.fov = 0.9f;
  cam.roll = -0.1f;
  cam.targetNode = BigFileWriter::Id("DB:>LVL>HERO");
  w.AddRawRecord(BigFileWriter::Id("Camera_K"), cam.header.name, CameraRecordWriter::LinkStream(cam),
                 CameraRecordWriter::Data(cam));
  Load(w);

  const GameObj_KHdl lib = cm.GetResourceObject("DB:>LIB.TGAMEOBJ");
  ASSERT_TRUE(lib.IsValid());
  ASSERT_EQ(lib.GetPtr()->GetNodes().GetSize(), 2);
  // Nothing is called NOBODY, yet its entry stays as a null handle: the size is 2, and the search
  // below has to step over index 0 to reach HERO.
  EXPECT_TRUE(lib.GetPtr()->GetNodes()[0].IsNull());
  EXPECT_EQ(lib.GetPtr()->GetObjectByName(Name_K("DB:>LVL>HERO"), 0), hero);

  const Camera_KHdl camera = cm.GetResourceObject("DB:>LVL>CAM");
  ASSERT_TRUE(camera.IsValid());
  EXPECT_EQ(camera.GetPtr()->GetType(), OBJ_TYPE_CAMERA);
  EXPECT_FLOAT_EQ(camera.GetPtr()->GetFov(), 0.9f);
  EXPECT_FLOAT_EQ(camera.GetPtr()->GetRoll(), -0.1f);
  EXPECT_EQ(camera.GetPtr()->GetTargetNode(), hero);
}

TEST_F(SystemLibraryLoadTest, ALibraryWhoseCountOverrunsItsRecordIsReportedAndEmpty) {
  BigFileWriter w;
  // The record claims 9 elements and holds 3. The list must end up empty, not with the 3 that are
  // there, and the reader must still go on to the next record.
  w.AddRecord("GameObj_K", "DB:>BAD.TGAMEOBJ", {}, SystemLibraryWriter::DataWithCount(9, {1, 2, 3}));
  w.AddRecord("GameObj_K", "DB:>GOOD.TGAMEOBJ", {}, SystemLibraryWriter::Data(std::vector<uint32_t>{4}));
  Load(w);
  ClassManager_K& cm = scope->cm();
  const GameObj_KHdl bad = cm.GetResourceObject("DB:>BAD.TGAMEOBJ");
  ASSERT_TRUE(bad.IsValid());
  EXPECT_EQ(bad.GetPtr()->GetNodes().GetSize(), 0);
  EXPECT_TRUE(scope->ConsoleSaid("do not fit"));
  const GameObj_KHdl good = cm.GetResourceObject("DB:>GOOD.TGAMEOBJ");
  ASSERT_TRUE(good.IsValid());
  EXPECT_EQ(good.GetPtr()->GetNodes().GetSize(), 1);
}

}  // namespace systemdatas_kloadtest

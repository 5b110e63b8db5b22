/*
 * Builds a skeleton by writing a record in memory and reading it back through the engine's own
 * loader, and supplies small classes that tests create by name. RegisterLodMoverKit has to run
 * first, since MakeTestSkeleton asks the class manager for its skeleton by class name. The
 * loader's services and load limit are shared state, borrowed for one load and then put back.
 */
#include "tests/support/LodMoverKit.h"

#include <vector>

#include "engine/core/ClassManager_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/SkelRecordWriter.h"

ABC_CategoryList CarryToy_K::categories;

BaseObject_K* TestLodMove_K::NewObject() { return NewObjectOf<TestLodMove_K>(); }

void TestLodMove_K::Init() {
  LodMove_K::Init();
  // Added after the base call, so the flags hold whatever the base does to the word; Reset does
  // the same.
  flags_ |= kTestFlags;
}

void TestLodMove_K::Reset() {
  LodMove_K::Reset();
  flags_ |= kTestFlags;
}

BaseObject_K* CarryToy_K::NewObject() { return NewObjectOf<CarryToy_K>(); }

void CarryToy_K::InitClass() {
  MovingAgent_K::InitClass();
  CarryToy_K temp;
}

// The test gives it its mover.
CarryToy_K::CarryToy_K() { classFlags &= ~AF_OBJECT_MOVE; }

unsigned long long CarryToy_K::AuthorizeInteractionWith(Agent_KHdl&, unsigned long long) { return answer; }

namespace {

ClassManager_K* gKitCm = nullptr;

// What a skeleton needs to load without an animation manager: a class
// manager and a console; no ids, so the bones keep their file order.
const SkelServices_K kLoadOnly = {[] { return gKitCm; }, [](const char*) {}, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

Skel_K* MakeTestSkeleton(ClassManager_K& cm, const char* name, long count, std::initializer_list<BoneAt> placed) {
  SkelRecord record;
  // The root is written even for a count of 0, and the final count check then refuses the result.
  // A placement for index 0 has no effect, because the loop starts at 1.
  const int root = record.AddBone(BigFileWriter::Id(std::string(name) + "_B0"), -1);
  for (long i = 1; i < count; ++i) {
    Vec3f at(0, 0, 0);
    for (const BoneAt& b : placed)
      if (b.index == i) at = b.at;
    record.AddBone(BigFileWriter::Id(std::string(name) + "_B" + std::to_string(i)), root, at.x, at.y, at.z);
  }
  const std::vector<uint8_t> data = WriteSkelRecord(record);
  const BaseObject_KHdl h = cm.NewObject(Name_K("Skel_K"), Name_K(name));
  auto* skel = dynamic_cast<Skel_K*>(cm.GetPtr(h));
  if (!skel) return nullptr;
  ObjectSystemScope::Roots().push_back(h);
  void* cursor = const_cast<uint8_t*>(data.data());
  const void* oldLimit = cm.GetLoadLimit();
  cm.SetLoadLimit(data.data() + data.size());
  // Loaded without the animation manager's ids even where there is one,
  // so that bone i is the i-th written.
  const SkelServices_K* old = Skel_K::GetServices();
  // The services are captureless functions, so the class manager reaches them through this global.
  gKitCm = &cm;
  Skel_K::SetServices(&kLoadOnly);
  skel->Load(&cursor);
  cm.SetLoadLimit(oldLimit);
  // EndLoad still runs under the load-only services; they are put back after it.
  skel->EndLoad();
  Skel_K::SetServices(old);
  return skel->GetNbNodes() == count ? skel : nullptr;
}

void RegisterLodMoverKit(ClassManager_K& cm) {
  if (cm.GetClassIndex(Name_K("Skel_K")) < 0) cm.RegisterClass("Skel_K", "ObjectData_K", Skel_K::NewObject);
  if (cm.GetClassIndex(Name_K("TestLodMove_K")) < 0)
    cm.RegisterClass("TestLodMove_K", "LodMove_K", TestLodMove_K::NewObject);
  if (cm.GetClassIndex(Name_K("CarryToy_K")) < 0) {
    CarryToy_K::InitClass();
    cm.RegisterClass("CarryToy_K", "MovingAgent_K", CarryToy_K::NewObject);
  }
}

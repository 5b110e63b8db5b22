#include "engine/scene/CollisionVol_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/program/ClassTables_K.h"
#include "engine/scene/Emiter_K.h"
#include "tests/support/VolumeWorld.h"
#include "tests/support/WorldLoading.h"

namespace collisionvol_ktest {

namespace {

// The family bit sits in the high word of the mask; the low word is left at zero.
const uint64_t kVolumes = ColMask(COLHI_COLVOLUME, 0);

// Shared by the logging animations of all worlds and outliving each fixture, so SetUp empties it.
std::vector<std::string> gAnimLog;

// The resource name of an animation in the log.
std::string Tag(const Name_K& name) {
  // A loaded object has only the id of its name, so each known name is hashed again and compared.
  // Any other name logs as a question mark.
  for (const char* n : {"DOOR_OPEN", "LIFT_UP", "GLOW"})
    if (name.id == BigFileWriter::Id(n)) return n;
  return "?";
}

// Animations that log what the volume asks of them.
class LoggingAnim_K : public AnimFrame_K {
 public:
  // std::to_string prints floats with six decimals, so a delay of 2.5 is logged as 2.500000. The
  // previous time is cut to a whole number and appears as -1.
  void DoStart(float delay, float time, float previous) override {
    gAnimLog.push_back(Tag(GetName()) + ":start " + std::to_string(delay) + " " +
                       std::to_string(time) + " " + std::to_string(static_cast<long>(previous)));
  }
  void ResetAnim() override { gAnimLog.push_back(Tag(GetName()) + ":reset"); }
};

class LoggingMatAnim_K : public MaterialAnim_K {
 public:
  // Only starts are recorded for materials, so resetting them leaves no line in the log.
  void DoStart() override { gAnimLog.push_back(Tag(GetName()) + ":material start"); }
};

class CollisionVolTest : public WorldLoadingFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because the scope used just below belongs to it.
    WorldLoadingFixture::SetUp();
    gAnimLog.clear();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("CollisionVol_K", "Object_K", CollisionVol_K::NewObject);
    // The logging classes are registered under the engine's class names, so animation records in a
    // loaded file build them without any change to the file.
    cm.RegisterClass("AnimFrame_K", "ResourceObject_K", NewObjectOf<LoggingAnim_K>);
    cm.RegisterClass("MaterialAnim_K", "ResourceObject_K", NewObjectOf<LoggingMatAnim_K>);
  }

  World_K* Load(const std::vector<PlacedVolume>& volumes, const std::vector<PlainNode>& plain = {},
                const std::vector<std::string>& anims = {}, const std::vector<std::string>& matAnims = {}) {
    // Each load makes a world of its own name: a name already loaded is skipped.
    const std::string name = "VW" + std::to_string(loads_++);
    // Animations are written ahead of the world that refers to them by id. The volume looks them
    // up after loading, and an id with no record stays a null handle.
    BigFileWriter w;
    for (const std::string& a : anims) w.AddRecord("AnimFrame_K", a, {}, {});
    for (const std::string& a : matAnims) w.AddRecord("MaterialAnim_K", a, {}, {});
    AddVolumeWorld(w, volumes, plain, name);
    LoadFile(name + ".DRV", w.Build());
    World_K* world = WorldNamed(name.c_str());
    // An update of zero seconds runs before the world is handed out, so queries see an updated
    // world without any time having passed. The result may be null, which is why callers assert on
    // it.
    if (world) world->Update(0.0f);
    return world;
  }
  static Node_K* NodeOf(World_K* world, const std::string& name) {
    return world->GetNodeByName(Name_K(name.c_str())).GetPtr();
  }
  static CollisionVol_K* VolumeOf(World_K* world, const std::string& name) {
    Node_K* n = NodeOf(world, name);
    // Gives null both for a missing node and for a node whose object is of another class, so one
    // assertion in the caller covers either case.
    return n ? dynamic_cast<CollisionVol_K*>(n->GetObject()) : nullptr;
  }
  static long Query(World_K* world, const Sphere_K& s, ColLineResult_K* out, long max, uint64_t wanted = kVolumes) {
    // Only the sphere, the room for results and the wanted families vary between tests; the
    // direction and the remaining arguments are fixed.
    return world->GetCollisions(s, Vec3f(0, 1, 0), 0.0f, out, max, wanted, 0);
  }
  // Gives each load of a test its own file and world name.
  int loads_ = 0;
};

// Two unit-high boxes side by side along x: box 0 over [-3, -1], box 1 over
// [1, 3], overlapping nothing.
PlacedVolume TwoBoxes(const char* name = "TRIGGER") {
  // With the node at (10, 0, 10) the boxes cover x from 7 to 9 and from 11 to 13 in the world,
  // both with z from 9 to 11. The gap between them, around x = 10, is what several tests use as a
  // near miss.
  PlacedVolume v;
  v.name = name;
  v.x = 10;
  v.z = 10;
  v.record.boxes = {CollisionVolBoxRecord::Aligned(-2, 0, 0, 2, 2, 2), CollisionVolBoxRecord::Aligned(2, 0, 0, 2, 2, 2)};
  v.record.inMessage = 501;
  v.record.outMessage = 502;
  return v;
}

TEST_F(CollisionVolTest, TheWorldQueryReportsTheFirstBoxTheSphereTouches) {
  PlacedVolume v = TwoBoxes();
  // A third box covering both, last: a sphere in box 1 still reports box 1
  // only when the search ends at the first box touched in order.
  v.record.boxes.push_back(CollisionVolBoxRecord::Aligned(0, 0, 0, 10, 10, 10));
  World_K* world = Load({v});
  ASSERT_NE(world, nullptr);
  Node_K* node = NodeOf(world, "TRIGGER");
  CollisionVol_K* vol = VolumeOf(world, "TRIGGER");
  ASSERT_NE(vol, nullptr);
  ASSERT_EQ(vol->GetNbBoxes(), 3);
  // The radius decides the edge cases. At x = 13.4 a radius of 0.5 reaches 12.9, inside the second
  // box's end at 13. At x = 10 a radius of 1.5 spans 8.5 to 11.5 and meets both small boxes, so
  // the lower index wins. At z = 16 it reaches 15.5, short of the large box's end at 15.
  struct Case {
    const char* what;
    Vec3f at;
    float radius;
    long index;  // -1: no record
  } cases[] = {
      {"centre of the first box", {8, 0, 10}, 0.1f, 0},
      {"inside the second box", {12, 0, 10}, 0.1f, 1},
      {"only touching the second box from outside", {13.4f, 0, 10}, 0.5f, 1},
      {"between the two, inside the third", {10, 0, 10}, 0.2f, 2},
      {"reaching both of the first two", {10, 0, 10}, 1.5f, 0},
      {"beside every box", {10, 0, 16}, 0.5f, -1},
  };
  for (const Case& c : cases) {
    // There is room for four records, yet one is expected even where the sphere touches several
    // boxes: a volume reports once per query.
    ColLineResult_K out[4];
    const long n = Query(world, Sphere_K(c.at, c.radius), out, 4);
    if (c.index < 0) {
      EXPECT_EQ(n, 0) << c.what;
      continue;
    }
    ASSERT_EQ(n, 1) << c.what;
    EXPECT_EQ(out[0].found, 1) << c.what;
    EXPECT_EQ(out[0].index, c.index) << c.what;
    EXPECT_EQ(out[0].flags, ColMask(COLHI_COLVOLUME, 0)) << c.what;
    EXPECT_EQ(out[0].node, node) << c.what;
    EXPECT_EQ(out[0].object, vol) << c.what;
  }
}

TEST_F(CollisionVolTest, OnlyAQueryAskingForVolumesSeesThem) {
  World_K* world = Load({TwoBoxes()});
  ASSERT_NE(world, nullptr);
  // The sphere sits inside the second box in every row, so the mask alone decides the outcome. The
  // same bit value placed in the low word must not count.
  struct Case {
    const char* what;
    uint64_t wanted;
    long records;
  } cases[] = {
      {"no family at all", ColMask(0, ~0u), 0},
      {"the volume bit in the low word", ColMask(0, COLHI_COLVOLUME), 0},
      {"level-of-detail boxes only", ColMask(COLHI_LOD_BOXES, ~0u), 0},
      {"the volume bit", kVolumes, 1},
      {"the volume bit among others", ColMask(COLHI_COLVOLUME | COLHI_LOD_BOXES, 1), 1},
  };
  for (const Case& c : cases) {
    ColLineResult_K out[2];
    EXPECT_EQ(Query(world, Sphere_K(Vec3f(12, 0, 10), 0.5f), out, 2, c.wanted), c.records) << c.what;
  }
  // Asked directly, with no room to write, the volume writes nothing.
  CollisionVol_K* vol = VolumeOf(world, "TRIGGER");
  ColLineResult_K out;
  // A maximum of 0 means no record may be written, although the sphere does touch a box and the
  // family is asked for.
  EXPECT_EQ(vol->GetCollisions(NodeOf(world, "TRIGGER"), nullptr, Sphere_K(Vec3f(12, 0, 10), 0.5f), Vec3f(0, 1, 0),
                               0, &out, 0, kVolumes, 0),
            0);
}

TEST_F(CollisionVolTest, AQueryClearsAStaleFoundFlagWhenNoBoxIsTouched) {
  World_K* world = Load({TwoBoxes()});
  ASSERT_NE(world, nullptr);
  ColLineResult_K out;
  // Set by hand to imitate a record reused from an earlier query. The sphere at x = 10 with radius
  // 0.1 lies in the gap between the boxes, so the volume must reset the flag as well as return 0.
  out.found = 1;
  EXPECT_EQ(VolumeOf(world, "TRIGGER")->GetCollisions(NodeOf(world, "TRIGGER"), nullptr,
                                                      Sphere_K(Vec3f(10, 0, 10), 0.1f), Vec3f(0, 1, 0), 0, &out, 1,
                                                      kVolumes, 0),
            0);
  EXPECT_EQ(out.found, 0);
}

TEST_F(CollisionVolTest, MessagesAndTheAgentClassAreGivenOnlyWhenTheVolumeHasThem) {
  // Zero in the record means that the message or agent class is absent. The rows cover neither
  // message, each one alone, and both together with an agent class.
  struct Case {
    uint32_t in, out, agent;
  } cases[] = {{0, 0, 0}, {501, 0, 0}, {0, 502, 0}, {501, 502, Name_K("MyVolumeAgent").id}};
  for (const Case& c : cases) {
    PlacedVolume v = TwoBoxes();
    // The name is built from the row's values, so each volume can be found under a name of its
    // own.
    v.name = "V" + std::to_string(c.in) + "_" + std::to_string(c.out) + "_" + std::to_string(c.agent);
    v.record.inMessage = c.in;
    v.record.outMessage = c.out;
    v.record.agentClass = c.agent;
    World_K* world = Load({v});
    ASSERT_NE(world, nullptr);
    CollisionVol_K* vol = VolumeOf(world, v.name);
    ASSERT_NE(vol, nullptr) << v.name;
    // A value no row uses. It must survive when the getter returns false, which shows that the
    // output is written only when there is a message.
    int id = -7;
    EXPECT_EQ(vol->GetInMessage(id), c.in != 0) << v.name;
    EXPECT_EQ(id, c.in ? static_cast<int>(c.in) : -7) << v.name;
    id = -7;
    EXPECT_EQ(vol->GetOutMessage(id), c.out != 0) << v.name;
    EXPECT_EQ(id, c.out ? static_cast<int>(c.out) : -7) << v.name;
    Name_K cls;
    EXPECT_EQ(vol->HasAgentClass(cls), c.agent != 0) << v.name;
    EXPECT_EQ(cls.id, c.agent) << v.name;
  }
}

TEST_F(CollisionVolTest, AVolumeBoxKeepsEachAxisScaleOfItsPlacementAndNode) {
  PlacedVolume v;
  v.name = "STRETCHED";
  v.x = -20;
  v.y = 1;
  v.z = 5;
  v.scale = 2.0f;
  // A box 4 long in x, 1 high, 0.5 deep, turned a quarter about y and moved
  // 1 along the node's x.
  CollisionVolBoxRecord b;
  // Each row is the image of one box axis: x becomes (0, 0, -4), y stays (0, 1, 0), z becomes
  // (0.5, 0, 0), and the last row moves the box by (1, 0, 0). The row lengths 4, 1 and 0.5 are the
  // box's sizes before the node's scale.
  const float placement[16] = {0, 0, -4, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 1, 0, 0, 1};
  std::copy(std::begin(placement), std::end(placement), b.placement);
  v.record.boxes = {b};
  World_K* world = Load({v});
  ASSERT_NE(world, nullptr);
  Node_K* node = NodeOf(world, "STRETCHED");
  CollisionVol_K* vol = VolumeOf(world, "STRETCHED");
  ASSERT_NE(vol, nullptr);
  Box_K box;
  ASSERT_TRUE(vol->GetVolumeBox(node, 0, box));
  // The volume has a single box, so index 1 is refused. The box is then fetched again, and the
  // checks below do not depend on what the refused call left in it.
  EXPECT_FALSE(vol->GetVolumeBox(node, 1, box));
  ASSERT_TRUE(vol->GetVolumeBox(node, 0, box));
  EXPECT_NEAR(box.GetHalf().x, 4.0f, 1e-4f);   // 0.5 x 4 x 2
  EXPECT_NEAR(box.GetHalf().y, 1.0f, 1e-4f);   // 0.5 x 1 x 2
  EXPECT_NEAR(box.GetHalf().z, 0.5f, 1e-4f);   // 0.5 x 0.5 x 2
  // The node's scale also applies to the offset inside the placement: -20 + 1 x 2 = -18.
  EXPECT_NEAR(box.GetCenter().x, -18.0f, 1e-4f);
  EXPECT_NEAR(box.GetCenter().y, 1.0f, 1e-4f);
  EXPECT_NEAR(box.GetCenter().z, 5.0f, 1e-4f);
  // Box x runs along world -z.
  EXPECT_NEAR(box.GetAxis(0).z, -1.0f, 1e-4f);
  // Local coordinates run from -0.5 to 0.5 along each box axis, so this is a corner. Local z moves
  // world x by 0.5 x 0.5 x 2 = 0.5, and local x moves world z by -(0.5 x 4 x 2) = -4.
  const Vec3f corner = vol->GetWorldFromLocal(node, Vec3f(0.5f, 0.5f, 0.5f), 0);
  EXPECT_NEAR(corner.x, -18.0f + 0.5f, 1e-4f);
  EXPECT_NEAR(corner.y, 2.0f, 1e-4f);
  EXPECT_NEAR(corner.z, 5.0f - 4.0f, 1e-4f);
  // Along world z the box reaches 4 from its centre, along x only 0.5.
  ColLineResult_K out[1];
  // In z the sphere reaches down to 8.7 and the box ends at 9, so they touch. In the next query it
  // reaches x = -17.1 while the box ends at -17.5. Swapped or averaged axis scales would change
  // one of the two answers.
  EXPECT_EQ(Query(world, Sphere_K(Vec3f(-18, 1, 5 + 3.8f), 0.1f), out, 1), 1);
  EXPECT_EQ(Query(world, Sphere_K(Vec3f(-18 + 1.0f, 1, 5), 0.1f), out, 1), 0);
}

TEST_F(CollisionVolTest, ParametersAndAnimationsResolveAfterLoadingAndAreStartedAndReset) {
  PlacedVolume v = TwoBoxes();
  // One id names a node in the file and the other names nothing. The second must end as a null
  // handle without spoiling the load.
  v.record.nodeParams[0] = BigFileWriter::Id("TARGET");
  v.record.nodeParams[5] = BigFileWriter::Id("NOT_IN_THE_FILE");
  v.record.floatParams[0] = 1.5f;
  v.record.floatParams[11] = -3.0f;
  v.record.nodeAnims = {BigFileWriter::Id("DOOR_OPEN"), BigFileWriter::Id("LIFT_UP")};
  v.record.matAnims = {BigFileWriter::Id("GLOW")};
  v.record.startTime = 2.5f;
  World_K* world = Load({v}, {{"TARGET", 0, 0, 0}}, {"DOOR_OPEN", "LIFT_UP"}, {"GLOW"});
  ASSERT_NE(world, nullptr);
  CollisionVol_K* vol = VolumeOf(world, "TRIGGER");
  ASSERT_NE(vol, nullptr);
  EXPECT_EQ(vol->GetNodeParam(0).GetPtr(), NodeOf(world, "TARGET"));
  EXPECT_TRUE(vol->GetNodeParam(1).IsNull());
  EXPECT_TRUE(vol->GetNodeParam(5).IsNull());
  // An index past the parameters gives a null handle, and the index -1 below gives 0, so these
  // getters check their range themselves.
  EXPECT_TRUE(vol->GetNodeParam(12).IsNull());
  EXPECT_FLOAT_EQ(vol->GetFloatParam(0), 1.5f);
  EXPECT_FLOAT_EQ(vol->GetFloatParam(11), -3.0f);
  EXPECT_FLOAT_EQ(vol->GetFloatParam(-1), 0.0f);
  ASSERT_EQ(vol->GetNbNodeAnim(), 2);
  // Index 1 is the last of the two animations; index 2 is past the end and yields a null pointer.
  ASSERT_NE(vol->GetNodeAnim(1).GetPtr(), nullptr);
  EXPECT_EQ(vol->GetNodeAnim(2).GetPtr(), nullptr);

  // Starts come before resets and nodes before materials, and the log must show the calls in this
  // order, with each list walked from its first entry.
  vol->StartNodeAnims();
  vol->StartMatAnims();
  vol->ResetNodeAnims();
  vol->ResetMatAnims();
  // The record's start time of 2.5 arrives as the delay of each node animation, with time 0 and
  // previous -1. The material start takes no arguments, so its line has no numbers.
  const std::vector<std::string> expected = {
      "DOOR_OPEN:start 2.500000 0.000000 -1", "LIFT_UP:start 2.500000 0.000000 -1", "GLOW:material start",
      "DOOR_OPEN:reset", "LIFT_UP:reset"};
  EXPECT_EQ(gAnimLog, expected);
}

TEST_F(CollisionVolTest, AHandleCollectionKeepsTheAnimationsOfAVolumeThatIsKept) {
  PlacedVolume v = TwoBoxes();
  v.record.nodeAnims = {BigFileWriter::Id("DOOR_OPEN")};
  v.record.matAnims = {BigFileWriter::Id("GLOW")};
  v.record.startTime = 2.5f;
  // LOOSE is in the file but no volume refers to it, which makes it the control: it has to
  // disappear where the other two stay.
  World_K* world = Load({v}, {}, {"DOOR_OPEN", "LOOSE"}, {"GLOW"});
  ASSERT_NE(world, nullptr);
  CollisionVol_K* vol = VolumeOf(world, "TRIGGER");
  ASSERT_NE(vol, nullptr);
  const BaseObject_KHdl loose = scope->cm().GetObjectByName(Name_K("LOOSE"));
  // Confirms that the object was there before the collection; otherwise its absence afterwards
  // would prove nothing.
  ASSERT_NE(scope->cm().GetPtr(loose), nullptr);
  // Only the volume's node is kept: what it does not hold goes.
  ObjectSystemScope::Roots().clear();
  // The node becomes the only root. The animations can now survive only by being reached from it,
  // through the volume it carries.
  ObjectSystemScope::Roots().push_back(NodeOf(world, "TRIGGER")->GetHandle());
  // The collection drops whatever the roots do not lead to. If the volume failed to report its
  // animation handles, they would go the way of LOOSE.
  scope->cm().CheckHandles();
  EXPECT_EQ(scope->cm().GetPtr(loose), nullptr);
  ASSERT_NE(vol->GetNodeAnim(0).GetPtr(), nullptr);
  ASSERT_NE(vol->GetMatAnim(0).GetPtr(), nullptr);
  // Starting after the collection shows that the kept handle still leads to a working animation,
  // and the single log line that it was started once.
  vol->StartNodeAnims();
  EXPECT_EQ(gAnimLog, std::vector<std::string>{"DOOR_OPEN:start 2.500000 0.000000 -1"});
}

TEST_F(CollisionVolTest, AnEmitterRecordLoadsItsShapeAndAShortOneKeepsTheDefaults) {
  scope->cm().RegisterClass("Emiter_K", "Object_K", Emiter_K::NewObject);
  struct Case {
    const char* name;
    int64_t truncate;
    float params[4];
  } cases[] = {{"DB:>FX>JET", -1, {0.5f, 2, 3, 20}}, {"DB:>FX>SHORT", 12, {0, 1, 1, 40}}};
  for (const Case& c : cases) {
    EmiterRecord r;
    std::copy(std::begin(c.params), std::end(c.params), r.params);
    // For the short row the table lists expected defaults, so the record gets other values here. A
    // default found afterwards therefore cannot have come from the file.
    if (c.truncate >= 0) r = EmiterRecord{{0.5f, 2, 3, 20}, c.truncate};
    ObjectHeaderRecord h;
    h.name = BigFileWriter::Id(c.name);
    h.type = OBJ_TYPE_EMITER;
    BigFileWriter w;
    w.AddRawRecord(BigFileWriter::Id("Emiter_K"), h.name, WriteObjectHeader(h), CollisionVolRecordWriter::Emiter(r));
    LoadFile(std::string("E") + std::to_string(loads_++) + ".DRV", w.Build());
    auto* e = dynamic_cast<Emiter_K*>(scope->cm().GetPtr(scope->cm().GetObjectByName(Name_K(c.name))));
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_FLOAT_EQ(e->start, c.params[0]) << c.name;
    EXPECT_FLOAT_EQ(e->radius, c.params[1]) << c.name;
    EXPECT_FLOAT_EQ(e->length, c.params[2]) << c.name;
    EXPECT_FLOAT_EQ(e->angle, c.params[3]) << c.name;
    // The complaint must appear for the short record and stay away for the complete one.
    EXPECT_EQ(Said("emitter record is shorter"), c.truncate >= 0) << c.name;
  }
}

TEST_F(CollisionVolTest, ARecordThatDoesNotHoldTogetherIsRefusedByNameAndLeavesTheVolumeEmpty) {
  struct Case {
    const char* what;
    int64_t boxes, nodeAnims, truncate;
    const char* said;
  } cases[] = {
      {"a box count far beyond the record", 0x7FFFFFFF, -1, -1, "box count"},
      {"one box more than the record holds", 3, -1, -1, "box count"},
      {"a node animation count beyond the record", -1, 1000, -1, "node animation count"},
      {"a record cut inside the material animations", -1, -1, 2 * 128 + 4 + 8 + 96 + 4 + 2, "record"},
  };
  int k = 0;
  for (const Case& c : cases) {
    PlacedVolume v = TwoBoxes();
    v.name = "BAD" + std::to_string(k++);
    v.record.boxCountOverride = c.boxes;
    v.record.nodeAnimCountOverride = c.nodeAnims;
    v.record.truncate = c.truncate;
    // Gives every record a material animation list, so the last row has something to be cut
    // inside.
    v.record.matAnims = {BigFileWriter::Id("GLOW")};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    World_K* world = Load({v});
    // Reading the captured text also ends the capture, so it is done before the assertions, which
    // may leave the test early. The complaint may arrive here or in the text that Said searches,
    // and the checks below accept either.
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ASSERT_NE(world, nullptr) << c.what;
    CollisionVol_K* vol = VolumeOf(world, v.name);
    ASSERT_NE(vol, nullptr) << c.what;
    // The first boxes of these records are intact, but nothing of them may remain: the volume is
    // emptied as a whole, while the world and its node still load.
    EXPECT_EQ(vol->GetNbBoxes(), 0) << c.what;
    EXPECT_EQ(vol->GetNbNodeAnim(), 0) << c.what;
    EXPECT_EQ(vol->GetNbMatAnim(), 0) << c.what;
    int id = 0;
    // The record carries in message 501, so a false result shows that the messages are dropped
    // together with the boxes.
    EXPECT_FALSE(vol->GetInMessage(id)) << c.what;
    const std::string name = vol->GetDebugName();
    EXPECT_TRUE(Said(name.c_str()) || said.find(name) != std::string::npos) << c.what;
    EXPECT_TRUE(Said(c.said) || said.find(c.said) != std::string::npos) << c.what;
    ColLineResult_K out[1];
    // The sphere would be inside the second box of an intact volume. The refused one must still
    // answer a query, and find nothing.
    EXPECT_EQ(Query(world, Sphere_K(Vec3f(12, 0, 10), 0.5f), out, 1), 0) << c.what;
  }
}

TEST_F(CollisionVolTest, TheEngineTablesBuildVolumesAndEmittersOfTheirTypes) {
  // A second object system starts without the logging classes of the fixture, so what NewObject
  // builds here comes from the registrations made by RegisterClasses.
  ObjectSystemScope fresh;
  RegisterClasses();
  auto* vol = dynamic_cast<CollisionVol_K*>(fresh.cm().GetPtr(fresh.cm().NewObject("CollisionVol_K")));
  auto* emi = dynamic_cast<Emiter_K*>(fresh.cm().GetPtr(fresh.cm().NewObject("Emiter_K")));
  ASSERT_NE(vol, nullptr);
  ASSERT_NE(emi, nullptr);
  EXPECT_EQ(vol->GetType(), OBJ_TYPE_COLLISIONVOL);
  EXPECT_EQ(vol->GetNbBoxes(), 0);
  EXPECT_EQ(emi->GetType(), OBJ_TYPE_EMITER);
  // The same four defaults that a too short emitter record falls back to.
  EXPECT_FLOAT_EQ(emi->start, 0.0f);
  EXPECT_FLOAT_EQ(emi->radius, 1.0f);
  EXPECT_FLOAT_EQ(emi->length, 1.0f);
  EXPECT_FLOAT_EQ(emi->angle, 40.0f);
}

}  // namespace

}  // namespace collisionvol_ktest

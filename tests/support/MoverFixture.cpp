/*
 * Gives mover tests a loaded world plus doubles that record what reaches them. SetUp registers the
 * classes, Load writes a world file in memory and reads it, and the helpers then attach movers,
 * volumes and grounds to nodes found by name. Collision probes end in FlatGround_K, which answers
 * from a simple height test, while volume events go to one log shared by the LoggingVolume_K
 * objects.
 */
#include "tests/support/MoverFixture.h"

#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/scene/CollisionVol_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Spline_K.h"
#include "tests/support/LiveObjects.h"

ABC_CategoryList MoverToy_K::categories;
ABC_CategoryList LoggingVolume_K::categories;
std::vector<std::string> LoggingVolume_K::log;

BaseObject_K* MoverToy_K::NewObject() { return NewObjectOf<MoverToy_K>(); }

bool MoverToy_K::GetCollisionMessageIn(int& id) {
  // An id of 0 means no message, so the caller's id is left untouched.
  if (!in) return false;
  id = in;
  return true;
}

bool MoverToy_K::GetCollisionMessageOut(int& id) {
  if (!out) return false;
  id = out;
  return true;
}

BaseObject_K* LoggingVolume_K::NewObject() { return NewObjectOf<LoggingVolume_K>(); }

void LoggingVolume_K::StartAnims() {
  ++starts;
  VolumeAgent_K::StartAnims();
}

void LoggingVolume_K::Note(const char* what, const Agent_KHdl& agent) {
  // A typical entry reads "Entering V1", with " (no agent)" added when the handle is not valid.
  log.push_back(std::string(what) + " " + label + (agent.IsValid() ? "" : " (no agent)"));
}

void LoggingVolume_K::Entering(const Agent_KHdl& agent) {
  Note("Entering", agent);
  // Entering is passed on to the base class; the three events below are just logged.
  VolumeAgent_K::Entering(agent);
}
void LoggingVolume_K::Inside(const Agent_KHdl& agent) { Note("Inside", agent); }
void LoggingVolume_K::Exiting(const Agent_KHdl& agent) { Note("Exiting", agent); }
void LoggingVolume_K::Staying(const Agent_KHdl& agent) { Note("Staying", agent); }

BaseObject_K* RecordingPlayer_K::NewObject() { return NewObjectOf<RecordingPlayer_K>(); }

bool RecordingPlayer_K::AddSphericForce(const Sphere_K&, float power, float) {
  powers.push_back(power);
  return true;
}

BaseObject_K* RecordingDatas_K::NewObject() { return NewObjectOf<RecordingDatas_K>(); }

void RecordingDatas_K::SetShadowData(Node_K*, const Vec3f& o, ColLineResult_K& g, float r) {
  // The count grows with each call, while origin, ground and radius keep the latest values.
  ++shadows;
  origin = o;
  ground = g.point.Xyz();
  radius = r;
}

BaseObject_K* FlatGround_K::NewObject() { return NewObjectOf<FlatGround_K>(); }

FlatGround_K::FlatGround_K() {
  bSphere_ = Sphere_K(Vec3f(0, 0, 0), 100.0f);
  LiveObjects<FlatGround_K>().insert(this);
}

FlatGround_K::~FlatGround_K() { LiveObjects<FlatGround_K>().erase(this); }

void FlatGround_K::ReleaseLive() {
  // Swapping with an empty vector gives the storage back at once, which clear() need not do. The
  // objects in the list must still exist here.
  for (FlatGround_K* g : LiveObjects<FlatGround_K>()) std::vector<std::pair<float, float>>().swap(g->asked);
  // Emptied so that pointers to objects whose destructor does not run are not met by the next
  // test.
  LiveObjects<FlatGround_K>().clear();
}

long FlatGround_K::GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& s, ColLineResult_K& result,
                                     uint64_t wanted, uint64_t excluded) {
  // Noted before the tests below, so rejected probes are recorded as well.
  asked.emplace_back(s.origin.y, s.length);
  if (!node || !(ColMaskHigh(wanted) & families) || !ColFlagsPass(surface, wanted, excluded)) return 0;
  const Vec3f at = node->GetWorldTranslation();
  // A ground is hit from above going down, a ceiling from below going up. Level probes are refused
  // in both cases, which also keeps the division below from dividing by zero.
  if (ceiling ? (s.direction.y <= 0 || s.origin.y > height) : (s.direction.y >= 0 || s.origin.y < height)) return 0;
  // With height 0, a start at y = 2 and a direction y of -0.5, t is 4: a probe of length 3 misses
  // and one of length 5 hits. The plane lies at height; the node's own y plays no part.
  const float t = (s.origin.y - height) / -s.direction.y;
  if (t > s.length) return 0;
  const Vec3f p = s.origin + s.direction * t;
  // The patch is a square around the node's x and z, with its edges included.
  if (p.x < at.x - half || p.x > at.x + half || p.z < at.z - half || p.z > at.z + half) return 0;
  // A hit already in the result stays unless this one is strictly nearer, so of two at equal
  // distance the first is kept.
  if (result.found && result.distance <= t) return 0;
  result.point = Vec4f(p.x, p.y, p.z, 1);
  result.normal = Vec4f(0, ceiling ? -1.0f : 1.0f, 0, 1);
  result.distance = t;
  // The families reported are those both present and asked for: 6 here with 2 asked gives 2.
  result.flags = ColMask(families & ColMaskHigh(wanted), surface);
  result.node = node;
  result.object = this;
  result.objectDatas = datas;
  result.index = 0;
  result.found = 1;
  return 1;
}

void MoverFixture::SetUp() {
  WorldLoadingFixture::SetUp();
  ClassManager_K& cm = scope->cm();
  cm.RegisterClass("CollisionVol_K", "Object_K", CollisionVol_K::NewObject);
  cm.RegisterClass("Lod_K", "Object_K", Lod_K::NewObject);
  cm.RegisterClass("LodData_K", "ObjectData_K", LodData_K::NewObject);
  cm.RegisterClass("Spline_K", "Object_K", Spline_K::NewObject);
  // Registered without a creation function, as it serves here as the parent named by the movers
  // and the recording player.
  cm.RegisterClass("Manipulator_K", "BaseObject_K", nullptr);
  cm.RegisterClass("ObjectMove_K", "Manipulator_K", ObjectMove_K::NewObject);
  cm.RegisterClass("LodMove_K", "ObjectMove_K", LodMove_K::NewObject);
  cm.RegisterClass("RecordingPlayer_K", "Manipulator_K", RecordingPlayer_K::NewObject);
  cm.RegisterClass("RecordingDatas_K", "ObjectData_K", RecordingDatas_K::NewObject);
  cm.RegisterClass("FlatGround_K", "Object_K", FlatGround_K::NewObject);
  agents = std::make_unique<AgentScope>();
  VolumeAgent_K::InitClass();
  SubLevelVolumeAgent_K::InitClass();
  cm.RegisterClass("VolumeAgent_K", "Agent_K", VolumeAgent_K::NewObject);
  cm.RegisterClass("SubLevelVolumeAgent_K", "VolumeAgent_K", SubLevelVolumeAgent_K::NewObject);
  cm.RegisterClass("MoverToy_K", "ToyAgent_K", MoverToy_K::NewObject);
  cm.RegisterClass("LoggingVolume_K", "VolumeAgent_K", LoggingVolume_K::NewObject);
  // The log is static and outlives a fixture, so entries of an earlier test are dropped here.
  LoggingVolume_K::log.clear();
}

void MoverFixture::TearDown() {
  // Has to come before the base teardown, since it reaches into the grounds still alive.
  FlatGround_K::ReleaseLive();
  // The shared result can hold node and object pointers from the last probe, so it is reset before
  // the world goes.
  ObjectMove_K::ColLineResult.Reset();
  agents.reset();
  WorldLoadingFixture::TearDown();
}

World_K* MoverFixture::Load(const std::vector<MoverLodSpec>& lods, const std::vector<PlacedVolume>& volumes,
                           const std::function<void(BigFileWriter&)>& extra) {
  BigFileWriter w;
  // The extra records are written ahead of the mover world in the same file.
  if (extra) extra(w);
  AddMoverWorld(w, lods, volumes);
  LoadFile("MW.DRV", w.Build());
  world = WorldNamed(kMoverWorld);
  if (world) world->Update(0.0f);
  return world;
}

Node_K* MoverFixture::NodeOf(const char* name) const {
  return world ? world->GetNodeByName(Name_K(name)).GetPtr() : nullptr;
}

BaseObject_K* MoverFixture::Keep(const char* cls) {
  const BaseObject_KHdl h = scope->cm().NewObject(cls);
  // Rooted at once, so the object stays alive without another holder.
  ObjectSystemScope::Roots().push_back(h);
  return scope->cm().GetPtr(h);
}

ObjectMove_K* MoverFixture::CarryObject(const char* node, const char* moverClass, const char* cls) {
  Node_K* n = NodeOf(node);
  if (!n) return nullptr;
  Node_KHdl h = n->GetNodeHdl();
  // Without an agent class the mover is still made, and toy keeps its earlier value. With one, the
  // agent takes the node before the mover does.
  if (cls) {
    toy = dynamic_cast<MoverToy_K*>(agents->sm().NewAgent(cls).GetPtr());
    if (toy) toy->UseNode(h);
  }
  auto* mover = dynamic_cast<ObjectMove_K*>(Keep(moverClass));
  if (mover) mover->SetNodeObject(h, 0);
  return mover;
}

VolumeAgent_K* MoverFixture::WatchWith(const char* volume, const char* cls) {
  Node_K* n = NodeOf(volume);
  auto* agent = dynamic_cast<VolumeAgent_K*>(agents->sm().NewAgent(cls).GetPtr());
  if (!n || !agent) return nullptr;
  Node_KHdl h = n->GetNodeHdl();
  agent->UseNode(h);
  // The node's name becomes the label, which tells several volumes apart in the shared log.
  if (auto* logging = dynamic_cast<LoggingVolume_K*>(agent)) logging->label = volume;
  return agent;
}

FlatGround_K* MoverFixture::GroundOn(const char* node, float height) {
  Node_K* n = NodeOf(node);
  auto* g = Make<FlatGround_K>("FlatGround_K");
  if (!g) return nullptr;
  g->height = height;
  // Hanging the ground replaces the object the node had. If the node is not found, the ground is
  // still returned, unattached.
  if (n) n->SetObject(g);
  return g;
}

std::vector<int> MoverFixture::Heard(const ABC_Agent* agent) {
  std::vector<int> ids;
  // The queue is walked without taking messages out, so a test can ask again; a null agent gives
  // an empty list.
  if (agent)
    for (const ABC_Message* m = agent->GetIncomingMessages(); m; m = m->next) ids.push_back(m->id);
  return ids;
}

std::vector<BaseObject_KHdl> MoverFixture::Senders(const ABC_Agent* agent) {
  std::vector<BaseObject_KHdl> from;
  if (agent)
    for (const ABC_Message* m = agent->GetIncomingMessages(); m; m = m->next) from.push_back(m->sender);
  return from;
}

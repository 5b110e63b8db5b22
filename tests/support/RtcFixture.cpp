/*
 * Builds a running one-player game by issuing the program's own console commands, then lets tests
 * load cut-scenes into it. SetUp makes the hero, the world and its nodes first, since the commands
 * that follow name them. LoadRtc and LoadAnimation both go through LoadRecord, which wraps record
 * bytes in an in-memory big file. SlotAgent then puts a recording agent on a slot, and its
 * overrides append to one event list that Of filters.
 */
#include "tests/support/RtcFixture.h"

#include "engine/core/ClassManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tools/bigfile/AnimationRecordWriter.h"
#include "tools/bigfile/BigFileWriter.h"

BaseObject_K* RecordingRtcAgent_K::NewObject() { return NewObjectOf<RecordingRtcAgent_K>(); }

namespace {
// An agent without a player reads as time 0, so an event can be recorded before a player exists or
// after it has gone.
float PlayerTime(const RtcAgent_K* a) { return a->GetPlayer() ? a->GetPlayer()->GetCurTime() : 0.0f; }
}  // namespace

// The message is only recorded: the base class's handling is not called, here or in NodeMessage,
// whereas End does pass the call on.
void RecordingRtcAgent_K::GlobalTrackMessage(RegMessage_K& rec, bool quiet) {
  events.push_back({"global", rec.message.id, rec.time, quiet, PlayerTime(this), rec.node});
}

void RecordingRtcAgent_K::NodeMessage(RegMessage_K& rec, bool quiet) {
  events.push_back({"node", rec.message.id, rec.time, quiet, PlayerTime(this), rec.node});
}

void RecordingRtcAgent_K::End() {
  // Logged before the base End runs, so the time is the player's on entry, whatever the base does
  // to the player afterwards.
  events.push_back({"end", 0, 0.0f, false, PlayerTime(this), nullptr});
  RtcAgent_K::End();
}

// A negative id matches every id: Of("node") gives all node events, Of("node", 3) only those with
// id 3. The events are copies in the order they arrived, so later messages do not change a result
// already taken.
std::vector<RecordingRtcAgent_K::Event> RecordingRtcAgent_K::Of(const std::string& what, int id) const {
  std::vector<Event> out;
  for (const Event& e : events)
    if (e.what == what && (id < 0 || e.id == id)) out.push_back(e);
  return out;
}

ClassManager_K& RtcFixture::cm() { return *gData.ClassMgr; }

bool RtcFixture::Line(const std::string& text) { return gData.Cons->InterpCommand(text.c_str()); }

Game_K* RtcFixture::game() { return gData.GameMgr->GetGame(0); }

World_K* RtcFixture::world() { return game()->GetWorldPtr(); }

void RtcFixture::SetUp() {
  ProgramFixture::SetUp();
  Start();
  // SlotAgent passes this class name to the LoadRTC command, so the class has to be registered
  // before any test asks for a slot agent.
  cm().RegisterClass("RecordingRtcAgent_K", "RtcAgent_K", RecordingRtcAgent_K::NewObject);
  const Node_KHdl hero(cm().NewObject(Name_K("Node_K"), Name_K("HERO")));
  const GameObj_KHdl lib(cm().NewObject(Name_K("GameObj_K"), Name_K("DB:>TESTLIB.TGAMEOBJ")));
  lib.GetPtr()->GetNodes().Add(hero);
  gData.SystemDatas->AddExtGameObj(lib);

  const World_KHdl w(cm().NewObject(Name_K("World_K"), Name_K("W")));
  root = Node_KHdl(cm().NewObject(Name_K("Node_K"), Name_K("W_ROOT"))).GetPtr();
  w.GetPtr()->SetRoot(root->GetNodeHdl());
  startBase = Node_KHdl(cm().NewObject(Name_K("Node_K"), Name_K("Start_Base"))).GetPtr();
  startBase->SetTranslation(Vec3f(0, 0, -20));
  startBase->Changed();
  root->AddSon(startBase->GetNodeHdl(), false, true);
  gData.WorldMgr->AddWorld(w);
  // Runs once Start_Base has its translation and its parent, so this pass sees the finished tree.
  root->Update();
  // A failed ASSERT returns from SetUp at once and the test body is then skipped, so no test runs
  // on a half-built game. The game must exist before a player, slots or activation can be asked of
  // it by name.
  ASSERT_TRUE(Line("SetGame W 1"));
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  ASSERT_TRUE(Line("SetRTC W 2"));
  ASSERT_TRUE(Line("ActivateGame W"));
  ASSERT_NE(game(), nullptr);
  ASSERT_TRUE(game()->IsActive());
  gData.MainRdr->viewports[0].SetPosAndSize(0, 0, 640, 480);
}

Node_K* RtcFixture::NodeResource(const char* name, bool camera) {
  Node_K* n = Node_KHdl(cm().NewResource(Name_K("Node_K"), Name_K(name))).GetPtr();
  // The camera is a second resource named after the node: "SHOT" gets "SHOT_CAM". When the node
  // could not be made, no camera is created.
  if (n && camera) {
    auto* c = dynamic_cast<Camera_K*>(cm().GetPtr(cm().NewResource(Name_K("Camera_K"), Name_K((std::string(name) + "_CAM").c_str()))));
    n->SetObject(c);
  }
  return n;
}

Rtc_K* RtcFixture::LoadRtc(const std::string& base, const std::vector<uint8_t>& data) {
  // Gives null both when LoadRecord made nothing and when the object is of another class.
  return dynamic_cast<Rtc_K*>(LoadRecord("Rtc_K", RtcResourceName(base), data));
}

Animation_K* RtcFixture::LoadAnimation(const char* name, float duration) {
  AnimationRecord r;
  r.duration = duration;
  return dynamic_cast<Animation_K*>(LoadRecord("Animation_K", name, WriteAnimationRecord(r)));
}

BaseObject_K* RtcFixture::LoadRecord(const char* className, const std::string& name, const std::vector<uint8_t>& data) {
  BigFileWriter w;
  w.AddRecord(className, name, {}, data);
  BigFileWriter::Layout layout;
  // The resource is read in place from these bytes, so files_ keeps each file as long as the
  // fixture. When files_ grows, its inner vectors are moved, not copied, so pointers into earlier
  // files stay valid.
  files_.push_back(w.Build(&layout));
  const std::vector<uint8_t>& file = files_.back();
  BigFileRsc_K rsc;
  // The file holds a single record, found at the offset the writer reported for block 0, record 0;
  // the end is one past the last byte.
  rsc.header = file.data() + layout.blocks[0].records[0];
  rsc.end = file.data() + file.size();
  rsc.fileName = "RTC.DRV";
  if (!cm().LoadResource(rsc) || !rsc.object) return nullptr;
  // The two finishing steps run in this order, and only on an object that was really made.
  rsc.object->EndLoad();
  rsc.object->AfterEndLoad();
  return rsc.object;
}

RecordingRtcAgent_K* RtcFixture::SlotAgent(const std::string& base) {
  if (!Line("LoadRTC W 1 " + base + " RecordingRtcAgent_K")) return nullptr;
  // The command's slot 1 is agent index 0. An agent of another class in that slot gives null.
  return dynamic_cast<RecordingRtcAgent_K*>(game()->GetRtcAgent(0).GetPtr());
}

// RtcKey(1.5f, 7) gives a key at time 1.5 holding one message with id 7, whose param and name are
// 0.
MessageKeyRecord RtcKey(float time, int32_t id, uint32_t param, uint32_t name) {
  MessageKeyRecord k;
  k.time = time;
  MessageRecord m;
  m.id = id;
  m.param = param;
  m.name = name;
  k.messages.push_back(m);
  return k;
}

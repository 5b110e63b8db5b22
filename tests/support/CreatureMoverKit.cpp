/*
 * Puts a creature mover on a node of a test world and records what it does. The recording mover
 * logs its update steps, the game services double logs effects and answers from fields the test
 * sets, and the fixture joins node, agent and mover. Registration has to come before MakeCreature,
 * which makes the agent and mover by class name.
 */
#include "tests/support/CreatureMoverKit.h"

#include <gtest/gtest.h>

#include "engine/core/ClassManager_K.h"
#include "engine/platform/Parameters_K.h"
#include "tests/support/ObjectSystemScope.h"

ABC_CategoryList CreatureToy_G::categories;

BaseObject_K* CreatureToy_G::NewObject() { return NewObjectOf<CreatureToy_G>(); }

void CreatureToy_G::InitClass() {
  CarryToy_K::InitClass();
  CreatureToy_G temp;
}

BaseObject_K* RecordingCreatureMove_G::NewObject() { return NewObjectOf<RecordingCreatureMove_G>(); }

void RecordingCreatureMove_G::GetCurrentCommand(float, PCommand_K& command) {
  log.push_back("command");
  command.moveDir = fedMoveDir;
  // Runs after the direction was copied, so a change the hook makes to fedMoveDir counts from the
  // next call.
  if (onCommand) onCommand();
}

int RecordingCreatureMove_G::UpdateMovingObjectParams(float) {
  log.push_back("ground");
  return ground;
}

// The one logged step that still runs the real mover's code; the others only log or give a set
// answer.
void RecordingCreatureMove_G::ComputeRunForce(float dt, PCommand_K& command) {
  log.push_back("runforce");
  CreaturesMove_G::ComputeRunForce(dt, command);
}

void RecordingCreatureMove_G::LimitTotalSpeed() { log.push_back("limit"); }

void RecordingCreatureMove_G::MoveNodeFromAnim(float) { log.push_back("anim"); }

void RecordingCreatureMove_G::Update_Rat(float, PCommand_K&) { log.push_back("rat"); }

void RecordingGameServices_G::PlayParticle(const char* name, Node_K&, Agent_K*, long bone, bool restart,
                                           const Vec3f*) const {
  // The name, the bone and the restart mark make one entry; node, agent and position are not
  // recorded.
  effects.push_back(std::string("play ") + name + " " + std::to_string(bone) + (restart ? " restart" : ""));
}

void RecordingGameServices_G::PlayParticleOriented(const char* name, Node_K&, Agent_K*, const Quat& rotation,
                                                   bool restart, const Vec3f*) const {
  effects.push_back(std::string("orient ") + name + (restart ? " restart" : ""));
  orientedBy = rotation;
}

void RecordingGameServices_G::StopParticle(const char* name, Node_K&) const {
  effects.push_back(std::string("stop ") + name);
}

bool RecordingGameServices_G::GetCheckPoint(Agent_K&, Vec3f& pos, Quat& rot) const {
  // With no check point set, pos and rot keep the caller's values.
  if (!hasCheckPoint) return false;
  pos = checkPointPos;
  rot = checkPointRot;
  return true;
}

void RegisterCreatureMoverKit(ClassManager_K& cm) {
  RegisterLodMoverKit(cm);
  // A negative index means the class is not registered yet, so a second call on the same manager
  // adds nothing. Base classes are registered before those that derive from them.
  if (cm.GetClassIndex(Name_K("CreaturesMove_G")) < 0)
    cm.RegisterClass("CreaturesMove_G", "LodMove_K", CreaturesMove_G::NewObject);
  if (cm.GetClassIndex(Name_K("RecordingCreatureMove_G")) < 0)
    cm.RegisterClass("RecordingCreatureMove_G", "CreaturesMove_G", RecordingCreatureMove_G::NewObject);
  if (cm.GetClassIndex(Name_K("CreatureToy_G")) < 0) {
    CreatureToy_G::InitClass();
    cm.RegisterClass("CreatureToy_G", "CarryToy_K", CreatureToy_G::NewObject);
  }
}

void CreatureFixture::SetUp() {
  MoverFixture::SetUp();
  RegisterCreatureMoverKit(scope->cm());
}

CreaturesMove_G* CreatureFixture::MakeCreature(const char* node, const char* moverClass) {
  Node_K* n = NodeOf(node);
  if (!n) return nullptr;
  Node_KHdl h = n->GetNodeHdl();
  // The fixture's agent is replaced by each call: after two creatures it is the second one's.
  agent = dynamic_cast<CreatureToy_G*>(agents->sm().NewAgent("CreatureToy_G").GetPtr());
  auto* m = dynamic_cast<CreaturesMove_G*>(Keep(moverClass));
  if (!agent || !m) {
    ADD_FAILURE() << "creature kit: agent " << agent << " mover " << m;
    return nullptr;
  }
  // Made (and so initialised) by name, as the game's agent makes it; the
  // first update resolves the agent and the node.
  agent->UseNode(h);
  m->SetNodeObject(h, 0);
  agent->Adopt(m);
  return m;
}

void CreatureFixture::SetPlayer(CreaturesMove_G* m, bool player) {
  // Resolves agentPtr, which may not be set before the mover's first update and is the key in the
  // players set.
  m->UpdateFastPtrs();
  if (player)
    game.players.insert(m->agentPtr);
  else
    game.players.erase(m->agentPtr);
  // Drops the remembered answer, so the mover asks the game again and sees the change.
  m->isPlayerKnown = 0;
}

void CreatureFixture::MakePlayer(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  game.players.insert(m->agentPtr);
  m->isPlayerKnown = 0;
}

TunableScope& TunableScope::Set(int n, float v) {
  // Each call saves the value it replaces, even when the same entry is set twice.
  saved_.push_back({n, ParameterValues[n]});
  ParameterValues[n] = v;
  return *this;
}

TunableScope::~TunableScope() {
  // Undone last to first: if entry 5 held 0 and was set to 1 and then 2, the saved values 1 and 0
  // go back in that order and leave 0. Going forwards would leave 1.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) ParameterValues[it->first] = it->second;
}

// Each component has its own check, so a failure shows which one is off, with the caller's label.
void ExpectVecNear(const Vec3f& got, const Vec3f& want, const char* what, float tol) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

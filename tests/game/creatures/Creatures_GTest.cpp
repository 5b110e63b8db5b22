// The creature agent: the search for its tunables block, its place in the
// list of creatures, the movers its classes make, sleep and wake-up, the
// cut-scene hiding, hits, and what a player answers differently.
#include "game/creatures/Creatures_G.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/scene/Node_K.h"
#include "game/characters/CharactersForCreatures_G.h"
#include "game/characters/Enemies_G.h"
#include "game/characters/Player_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesBoneManip.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/RecordingSoundManager.h"

namespace creatures_gtest {

namespace {

// Copies the bit pattern instead of converting the number, so a marker reaches the table with
// exactly the bits of its id.
float FromBits(uint32_t bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Keeps the tunables table as it was before the test.
class SavedParameters {
 public:
  // Copies the table first and then zeroes it, so a test sees only the markers and tunables it
  // writes itself.
  SavedParameters() : saved_(ParameterValues, ParameterValues + kParameterCount) {
    for (float& v : ParameterValues) v = 0.0f;
  }
  ~SavedParameters() { std::copy(saved_.begin(), saved_.end(), ParameterValues); }
  // A copy would write the saved values back a second time when it was destroyed.
  SavedParameters(const SavedParameters&) = delete;
  SavedParameters& operator=(const SavedParameters&) = delete;

 private:
  std::vector<float> saved_;
};

class Creatures_GTest : public StartedGameLayerFixture {
 protected:
  // Makes an agent by class name and gives it a node, which Hidden and the node checks need. The
  // result is null when the class is not a T, so callers assert on it before use.
  template <class T = Creatures_G>
  T* Make(const char* cls = "Creatures_G") {
    auto* c = dynamic_cast<T*>(Sm()->NewAgent(cls).GetPtr());
    if (!c) return nullptr;
    Node_KHdl node(gData.ClassMgr->NewObject("Node_K"));
    c->UseNode(node);
    return c;
  }
  // Registers with an empty game handle, so these tests need no running game.
  static void Register(Creatures_G* c) {
    Game_KHdl none;
    c->RegisterWithGame(none);
  }
  static void UnRegister(Creatures_G* c) {
    Game_KHdl none;
    c->UnRegisterFromGame(none);
  }
  static bool Hidden(Creatures_G* c) { return c->GetNode().GetPtr()->GetFlag() & Node_K::NF_HIDDEN; }
  // Built with the fixture and destroyed after TearDown, so the table is already zeroed when SetUp
  // runs and is put back once the game layer has been taken down.
  SavedParameters params;
};

TEST_F(Creatures_GTest, TheBlockMarkerIsFoundByItsBitsFromTenThousandUp) {
  // A NaN is not equal even to itself, so a search that compared floats would never find this
  // marker.
  constexpr uint32_t kNaNId = 0x7FC01234;  // reads as a NaN
  // As a float this is -0.0, which equals 0.0. A float comparison would stop at the zero in entry
  // 10000 instead of going on to 10005.
  constexpr uint32_t kMinusZeroId = 0x80000000;
  constexpr uint32_t kId = 0x12345678;
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint32_t>> entries;
    uint32_t id;
    int32_t found;
  };
  const Case cases[] = {
      {"a NaN pattern is found", {{10200, kNaNId}}, kNaNId, 10200},
      {"a signed zero is not a tunable 0.0", {{10005, kMinusZeroId}}, kMinusZeroId, 10005},
      {"two markers: the lower", {{12000, kId}, {10400, kId}}, kId, 10400},
      {"below 10000 never found", {{9999, kId}}, kId, -1},
      {"the last entry is looked at", {{16383, kId}}, kId, 16383},
      {"absent", {}, kId, -1},
  };
  for (const Case& c : cases) {
    // Clears the markers of the case before, which could otherwise be found first.
    for (float& v : ParameterValues) v = 0.0f;
    for (const auto& [index, bits] : c.entries) ParameterValues[index] = FromBits(bits);
    EXPECT_EQ(Creatures_G::FindParameterBlock(c.id), c.found) << c.what;
  }
}

TEST_F(Creatures_GTest, ATunableIsReadFromTheBlockAndWrapsAtTheTableEnd) {
  auto* c = Make();
  ASSERT_NE(c, nullptr);
  ParameterValues[10000 + 103] = -9.5f;
  EXPECT_EQ(c->GetRunningGravity(), -9.5f);
  // 16380 + 6 = 16386 lies past the last entry, 16383, and wraps round to entry 2.
  c->ParameterBase = 16380;
  ParameterValues[2] = 4.0f;
  EXPECT_EQ(c->Parameter(6), 4.0f);
}

TEST_F(Creatures_GTest, InitActivatesTheMessageBehavioursAndResetActivatesThemOnce) {
  auto* c = Make();
  ASSERT_NE(c, nullptr);
  // Active records of the behaviour.
  const auto records = [c](BehaviorRef b) {
    long n = 0;
    // Inactive records may stay in the list, so only those that are active for this behaviour are
    // counted.
    for (const ABC_Behavior* r = c->GetBehaviors(); r; r = r->next) n += r->behavior == b && r->IsActive();
    return n;
  };
  const BehaviorRef contact = Behavior_K(&Creatures_G::Contact);
  const BehaviorRef note = Behavior_K(&Creatures_G::NoteTrackSample);
  const BehaviorRef rtc = Behavior_K(&Creatures_G::CheckRtcScriptMessage);
  EXPECT_EQ(records(contact), 1);
  EXPECT_EQ(records(note), 1);
  EXPECT_EQ(records(rtc), 0) << "it runs only when a cut-scene command activates it";
  // A second activation must find the record already there. Two active records would make the
  // creature handle each message twice.
  c->Reset();
  EXPECT_EQ(records(contact), 1);
  EXPECT_EQ(records(note), 1);
  c->Sleep();
  EXPECT_EQ(records(contact), 0);
}

TEST_F(Creatures_GTest, ACreatureRegisteredTwiceIsListedOnceAndTheListEmpties) {
  auto* a = Make();
  auto* b = Make();
  ASSERT_TRUE(a && b);
  // The counts and indices below are relative to this, so the test does not need an empty list at
  // the start.
  const long before = Creatures_G::GetAgentCount();
  Register(a);
  Register(a);
  Register(b);
  EXPECT_EQ(Creatures_G::GetAgentCount(), before + 2);
  EXPECT_EQ(Creatures_G::GetIndAgent(before), a);
  EXPECT_EQ(Creatures_G::GetIndAgent(before + 1), b);
  // An index past either end of the list answers null.
  EXPECT_EQ(Creatures_G::GetIndAgent(before + 2), nullptr);
  EXPECT_EQ(Creatures_G::GetIndAgent(-1), nullptr);
  // One call removes the creature although it was registered twice, and `b` moves down into its
  // place, so indices do not stay fixed across a removal.
  UnRegister(a);
  EXPECT_EQ(Creatures_G::GetIndAgent(before), b);
  UnRegister(b);
  EXPECT_EQ(Creatures_G::GetAgentCount(), before);
}

// The manager keeps an active manipulator alive: one left running after its
// creature went wrote the creature's bones into freed memory.
TEST_F(Creatures_GTest, TheBoneManipulatorRunsOnlyWhileItsCreatureIsRegisteredAndAlive) {
  auto* hero = Make<Creatures_G>("Hero_G");
  ASSERT_NE(hero, nullptr);
  auto* manip = dynamic_cast<CreaturesBoneManip*>(hero->BoneManip.GetPtr());
  ASSERT_NE(manip, nullptr);
  EXPECT_EQ(manip->creature, hero);
  Register(hero);
  EXPECT_TRUE(manip->IsActive());
  UnRegister(hero);
  EXPECT_FALSE(manip->IsActive());
  // Makes the manipulator active again, so that its stopping below is the work of the deletion and
  // not of the earlier UnRegister.
  Register(hero);
  EXPECT_TRUE(manip->IsActive());
  // Both handles are copied before the deletion, because `hero` must not be read after it.
  const BaseObject_KHdl handle = hero->GetHandle();
  const Manipulator_KHdl manipHandle = hero->BoneManip;
  gData.ClassMgr->DeleteHandle(handle);
  // The manipulator outlives its creature. It has to be inactive, without a creature and without
  // bones, since its bone pointers led into the deleted one.
  ASSERT_EQ(manipHandle.GetPtr(), manip);
  EXPECT_FALSE(manip->IsActive());
  EXPECT_EQ(manip->creature, nullptr);
  EXPECT_EQ(manip->bones.GetSize(), 0);
}

TEST_F(Creatures_GTest, EachCreatureClassMakesItsOwnMoverAtInit) {
  struct Case {
    const char* cls;
    const char* mover;
  };
  for (const Case& c : {Case{"Creatures_G", "CreaturesMove_G"}, Case{"Friends_G", "FriendsMove_G"},
                        Case{"Enemies_G", "FriendsMove_G"}, Case{"Player_G", "PlayerMove_G"}}) {
    auto* agent = Make(c.cls);
    ASSERT_NE(agent, nullptr) << c.cls;
    ObjectMove_K* m = agent->GetObjectMove().GetPtr();
    ASSERT_NE(m, nullptr) << c.cls;
    // Compares the dynamic type. Enemies get the same mover class as friends.
    EXPECT_EQ(TypeName(*m), c.mover) << c.cls;
    // The cached pointer must name the mover that the handle leads to, or code using the cache
    // would drive another object.
    EXPECT_EQ(static_cast<ObjectMove_K*>(agent->MoveCache), m) << c.cls;
  }
}

TEST_F(Creatures_GTest, SleepTakesTheCreatureOutOfTheListAndWakeUpRestoresItsLife) {
  auto* c = Make();
  ASSERT_NE(c, nullptr);
  Register(c);
  // Taken after registering, so it includes this creature.
  const long listed = Creatures_G::GetAgentCount();
  c->Life = 0.25f;
  // A negative count adds hits: 1 - (-2) = 3. WakeUp then has to bring back 1 hit as well as full
  // life.
  EXPECT_TRUE(c->DecreaseNbImpacts(-2));
  c->Sleep();
  EXPECT_EQ(Creatures_G::GetAgentCount(), listed - 1);
  EXPECT_TRUE(Hidden(c));
  c->WakeUp();
  EXPECT_EQ(Creatures_G::GetAgentCount(), listed);
  EXPECT_FALSE(Hidden(c));
  EXPECT_EQ(c->Life, 1.0f);
  EXPECT_EQ(c->NbImpacts, 1);
  UnRegister(c);
}

TEST_F(Creatures_GTest, ACutSceneLeavesPreHiddenCreaturesHiddenAndPlayersAlone) {
  auto* shown = Make();
  auto* hidden = Make();
  auto* player = Make<Creatures_G>("Player_G");
  ASSERT_TRUE(shown && hidden && player);
  for (Creatures_G* c : {shown, hidden, player}) Register(c);
  // Hidden before the cut-scene starts, so its end must not show this one.
  hidden->GetNode().GetPtr()->Hide(true);
  Creatures_G::HideAllCreaturesForRtc(true);
  EXPECT_TRUE(Hidden(shown));
  EXPECT_FALSE(Hidden(player));
  // Hidden by hand during the cut-scene, to check that the end leaves a player alone just as the
  // start did.
  player->GetNode().GetPtr()->Hide(true);
  Creatures_G::HideAllCreaturesForRtc(false);
  EXPECT_FALSE(Hidden(shown));
  EXPECT_TRUE(Hidden(hidden));
  EXPECT_TRUE(Hidden(player)) << "a player is never shown by the cut-scene's end either";
  for (Creatures_G* c : {shown, hidden, player}) UnRegister(c);
}

// This creature has a bare node, no game and no skinned model, so the request adds nothing to the
// list and the action button finds nothing to do.
TEST_F(Creatures_GTest, ALinkedObjectNeedsAGameAndASkinnedModel) {
  auto* c = Make();
  ASSERT_NE(c, nullptr);
  c->AddLinkedObject(0, Name_K("IT_XBOX_X"));
  EXPECT_EQ(c->LinkedObjects.GetSize(), 0);
  EXPECT_FALSE(c->DoIntercationWithActionButton());
}

TEST_F(Creatures_GTest, ALinkedNodeFollowsItsBoneScaledWithTheCreatureAndShows) {
  auto* c = Make();
  ASSERT_NE(c, nullptr);
  Node_K* self = c->GetNode().GetPtr();
  self->SetTranslation(Vec3f(1, 2, 3));
  self->SetScale(2.0f);
  // Brings the node's world matrix up to date with the new position and scale before the linked
  // node is placed by it.
  self->Changed();
  self->UpdateRootTM();
  Node_KHdl linkedHdl(gData.ClassMgr->NewObject("Node_K"));
  Node_K* linked = linkedHdl.GetPtr();
  ASSERT_NE(linked, nullptr);
  // Starts hidden, so the flag check below proves that the update shows it.
  linked->Hide(true);
  // A bone half a unit up in the model, drawn at half size.
  Mat4x4 boneMatrix;
  boneMatrix.SetTRS(Vec3f(0, 0.5f, 0), Quat(0, 0, 0, 1), Vec3f(0.5f, 0.5f, 0.5f));
  BoneNode_K bone;
  bone.SetWorldMatrixPtr(&boneMatrix);
  c->LinkedObjectScale = 0.0f;  // never used below 0.001
  c->UpdateLinkedObject(&bone, linked, Vec3f(0, 0, 1));
  EXPECT_FLOAT_EQ(c->LinkedObjectScale, 0.001f);
  EXPECT_FALSE(linked->GetFlag() & Node_K::NF_HIDDEN);
  const Vec3f at = linked->GetWorldTranslation();
  // The offset is scaled by the bone and the sum by the creature: (1, 2, 3) + 2 * ((0, 0.5, 0) +
  // 0.5 * (0, 0, 1)) = (1, 3, 4). The linked object's own scale has no part in the position.
  EXPECT_FLOAT_EQ(at.x, 1.0f);
  EXPECT_FLOAT_EQ(at.y, 3.0f);
  EXPECT_FLOAT_EQ(at.z, 4.0f);
  EXPECT_FLOAT_EQ(linked->GetWorldScale(), 0.001f * 2.0f * 0.5f);
  bone.SetWorldMatrixPtr(nullptr);
}

// A new creature has one hit left. It stands while the rest is above zero, and the rest is not
// held at zero: 1 - 2 leaves -1.
TEST_F(Creatures_GTest, HitsLeftDecideWhetherTheCreatureStillStands) {
  struct Case {
    long hits;
    bool stands;
    int32_t left;
  };
  for (const Case& c : {Case{1, false, 0}, Case{0, true, 1}, Case{2, false, -1}}) {
    // A new agent for each row, so no hits carry over.
    auto* agent = Make();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->DecreaseNbImpacts(c.hits), c.stands) << c.hits;
    EXPECT_EQ(agent->NbImpacts, c.left) << c.hits;
  }
}

TEST_F(Creatures_GTest, APlayerReadsItsHeightAndSpeedFromItsBlockAndGetsItsNodeFloats) {
  auto* plain = Make();
  auto* player = Make<Player_G>("Player_G");
  ASSERT_TRUE(plain && player);
  ParameterValues[10000 + 40] = 1.6f;
  ParameterValues[10000 + 107] = 3.25f;
  // The plain creature answers with fixed values even though these two entries are filled in; only
  // the player reads them.
  EXPECT_EQ(plain->GetPersoHeight(), 0.7f);
  EXPECT_EQ(plain->GetParameterSPEED(), 1.4f);
  EXPECT_EQ(player->GetPersoHeight(), 1.6f);
  EXPECT_EQ(player->GetParameterSPEED(), 3.25f);
  EXPECT_FALSE(plain->IsPlayer());
  EXPECT_TRUE(player->IsPlayer());
  EXPECT_TRUE(dynamic_cast<Creatures_G*>(Make("Enemies_G"))->IsEnemy());
  Register(plain);
  Register(player);
  // Registering gives a player's node its sound distances, while a plain creature's far distance
  // stays 0.
  EXPECT_EQ(player->GetNode().GetPtr()->GetSoundNear(), 2.0f);
  EXPECT_EQ(player->GetNode().GetPtr()->GetSoundFar(), 15.0f);
  EXPECT_EQ(plain->GetNode().GetPtr()->GetSoundFar(), 0.0f);
  // Read while the player is registered, so n - 1 is its index and n the first one past the end.
  const long n = Player_G::GetNbPlayers();
  EXPECT_EQ(Player_G::GetIndAgent(static_cast<unsigned long>(n - 1)), player);
  EXPECT_EQ(Player_G::GetIndAgent(static_cast<unsigned long>(n)), nullptr);
  UnRegister(player);
  UnRegister(plain);
  EXPECT_EQ(Player_G::GetNbPlayers(), n - 1);
}

TEST_F(Creatures_GTest, TheMoverAsksTheAgentForItsTunablesAndAbilities) {
  const CharactersForCreatures_G answers;
  auto* plain = Make();
  auto* player = Make<Player_G>("Player_G");
  auto* enemy = Make<Enemies_G>("Enemies_G");
  Agent_K* other = Agent_KHdl(Sm()->NewAgent("Agent_K")).GetPtr();
  ASSERT_TRUE(plain && player && enemy && other);
  // Moves only this creature's block, so its gravity must come from entry 10100 + 103 and not from
  // 10000 + 103. That entry stays zero, which is the gravity expected of the player.
  plain->ParameterBase = 10100;
  ParameterValues[10100 + 103] = 7.5f;
  ParameterValues[10000 + 40] = 1.6f;
  ParameterValues[10000 + 107] = 3.25f;
  ParameterValues[103] = 2.0f;
  // The enemy answers with the value set here and not with entry 103 of its block, which is zero.
  enemy->SetRunningGravity(4.0f);
  // An agent that is no creature must get the same answers as from this base service, so its row
  // asks the service for the expected values instead of spelling them out.
  const CreatureGameServices_G plainAnswers;
  struct Case {
    const char* what;
    Agent_K* agent;
    bool creature, isPlayer;
    long base;
    float speed, gravity, height;
  } cases[] = {
      {"plain", plain, true, false, 10100, 1.4f, 7.5f, 0.7f},
      {"player", player, true, true, 10000, 3.25f, 0.0f, 1.6f},
      {"enemy", enemy, true, false, 10000, enemy->GetParameterSPEED(), 4.0f, enemy->GetPersoHeight()},
      {"no creature: the plain answers", other, false, false, plainAnswers.GetParameterBase(*other),
       plainAnswers.GetParameterSPEED(*other), plainAnswers.GetRunningGravity(*other),
       plainAnswers.GetPersoHeight(*other)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answers.GetCreature(*c.agent) != nullptr, c.creature) << c.what;
    EXPECT_EQ(answers.IsPlayer(*c.agent), c.isPlayer) << c.what;
    EXPECT_EQ(answers.GetParameterBase(*c.agent), c.base) << c.what;
    EXPECT_EQ(answers.GetParameterSPEED(*c.agent), c.speed) << c.what;
    EXPECT_EQ(answers.GetRunningGravity(*c.agent), c.gravity) << c.what;
    EXPECT_EQ(answers.GetPersoHeight(*c.agent), c.height) << c.what;
    EXPECT_FALSE(answers.HasJump(*c.agent)) << c.what;
    EXPECT_TRUE(answers.HasDash(*c.agent)) << c.what;
  }
  // The mask 0xE is binary 1110, so all three bits must be set, and any other bits are left
  // unchecked.
  EXPECT_EQ(answers.GetClassKindFlags(*player) & 0xE, 0xEu) << "creature, friend and player bits";
  answers.SetLinkedObjectScale(*plain, 0.5f);
  EXPECT_EQ(plain->LinkedObjectScale, 0.5f);
  Register(player);
  const long n = Player_G::GetNbPlayers();
  // Indices run from 0 to n - 1. Both n and -1 answer null, and a creature that is no player has
  // index -1.
  EXPECT_EQ(answers.GetPlayerAgent(n - 1), player);
  EXPECT_EQ(answers.GetPlayerAgent(n), nullptr);
  EXPECT_EQ(answers.GetPlayerAgent(-1), nullptr);
  EXPECT_EQ(answers.GetPlayerIndex(*plain), -1);
  UnRegister(player);
}

TEST_F(Creatures_GTest, AnImpactPlaysItsSoundAndOneTimeInTwoItsVoiceAtTheDialogueVolume) {
  RecordingSoundManager sounds;
  auto* c = Make();
  ASSERT_NE(c, nullptr);
  CTFGameMgr_G& options = Sm()->GetCTFGameMgr();
  const long sfx = options.GetSfxVolume(), dialog = options.GetDialogVolume();
  // Effects at 16 and dialogue at 4 give the voice a volume of 4 / 16 = 0.25.
  options.SetSfxVolume(16);
  options.SetDialogVolume(4);
  constexpr int kImpacts = 400;
  for (int i = 0; i < kImpacts; ++i) c->SetImpactSound();
  int impacts = 0, voices = 0, quieter = 0;
  for (const RecordingSoundManager::Call& call : sounds.calls) {
    if (call.op == "play") {
      EXPECT_EQ(call.flags, 15u);
      (call.soundId == 7 ? impacts : voices) += 1;
    } else if (call.op == "pitch") {
      EXPECT_GE(call.value, 0.9f);
      EXPECT_LE(call.value, 1.0f);
    } else if (call.op == "volume") {
      EXPECT_EQ(call.soundId, 6);
      EXPECT_FLOAT_EQ(call.value, 0.25f);
      ++quieter;
    }
  }
  EXPECT_EQ(impacts, kImpacts);
  // The voice is left to chance. At one in two, 400 impacts give about 200 voices with a standard
  // deviation of 10, so the limits of 100 and 300 are practically never crossed by luck.
  EXPECT_GT(voices, kImpacts / 4);
  EXPECT_LT(voices, 3 * kImpacts / 4);
  // Each voice gets one volume call. The impact sound gets none, as the check on sound 6 above
  // shows.
  EXPECT_EQ(quieter, voices) << "the voice at dialogue / effects";

  sounds.calls.clear();
  // With both volumes at 16 the ratio is 1 and no volume call is expected. Among 40 impacts at one
  // in two a voice is all but certain, so the check does have something to look at.
  options.SetDialogVolume(16);
  for (int i = 0; i < 40; ++i) c->SetImpactSound();
  for (const RecordingSoundManager::Call& call : sounds.calls) EXPECT_NE(call.op, "volume") << "not below the effects";
  // Puts back the volumes read at the start. The checks in between are all EXPECT, which does not
  // return early; an ASSERT there could skip these lines.
  options.SetSfxVolume(static_cast<unsigned long>(sfx));
  options.SetDialogVolume(static_cast<unsigned long>(dialog));
}

}  // namespace

}  // namespace creatures_gtest

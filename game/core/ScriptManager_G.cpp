/*
 * Runs the script manager's lifetime: construction sets the plain state and the debug menu, Init
 * registers the game's classes and then creates objects by class name, Update advances the clocks,
 * and MarkHandles passes the marking on to what the manager holds. Objects are held as handles and
 * looked up again at each use, so one deleted in between is skipped. Two tables drive the
 * singletons: one says how Init makes each, the other in which order they are marked.
 * ResetAdvancement serves both Init and a later new game.
 */
#include "game/core/ScriptManager_G.h"

#include <cstring>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/PopupMenu_K.h"
#include "engine/render/Renderer_K.h"
#include "game/core/AgentClasses_G.h"
#include "game/core/DialogGroup_G.h"
#include "game/core/FootstepPools_G.h"
#include "game/core/GameParticleMgr_G.h"
#include "game/core/Game_SoundMgr.h"
#include "game/core/GameHooks_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"

namespace {

// The game's bones, after the engine's 70 fixed ids, in id order.
const char* const kBones[] = {"SPINE",     "SPINE1",       "SPINE2",      "SPINE3",       "LEFTSHOULDER",
                              "LEFTARM",   "LEFTFOREARM",  "LEFTHAND",    "RIGHTSHOULDER", "RIGHTARM",
                              "RIGHTFOREARM", "RIGHTHAND", "NECK",        "HEAD",         "LEFTUPLEG",
                              "LEFTLEG",   "LEFTFOOT",     "LEFTTOEBASE", "RIGHTUPLEG",   "RIGHTLEG",
                              "RIGHTFOOT", "RIGHTTOEBASE", "TONGUE",      "HOOK",         "PELVIS",
                              "TAIL5",     "SCALE_CONTROL"};
// A bone's id is this base plus its place in kBones: SPINE gets 70, HEAD at index 13 gets 83 and
// SCALE_CONTROL at index 26 gets 96. Inserting a name in the middle shifts each id after it.
constexpr long kFirstBone = 70;
// The game's materials, after the engine's 6.
const char* const kMaterials[] = {"CLOTHE1", "CLOTHE2", "CLOTHE3", "CLOTHE4", "CLOTHE5", "BOMBE", "BALLON"};
// Ids follow the table in the same way, from 6 for CLOTHE1 to 12 for BALLON.
constexpr long kFirstMaterial = 6;

// How Init makes one singleton.
struct SingletonRow {
  const char* cls;
  // Init calls Activate on the new object only when this is set and the object is a Manipulator_K.
  bool activate;
  // Made with its class name as object name.
  bool named;
};
// A row's position is its Singleton enum value, so the rows and the enum must change together. The
// fixed size means a forgotten row would compile as a null class name.
const SingletonRow kSingletons[ScriptManager_G::kNbSingletons] = {
    {"MemoryCardManager_C", true, false},
    {"PaddleChecker_G", true, false},
    // The vibrations option switches it on.
    {"VibrationManager_C", false, false},
    {"MusicManager_G", true, false},
    {"LoadingDraw_C", false, true},
    {"PermanentDraw", false, true},
    {"TextGameDraw_G", false, false},
    {"ActionHelper_G", false, false},
    {"FootPrints_G", false, false},
    {"Ropes_G", false, false},
    {"Smell_G", false, false},
    {"LiquidFlow_G", false, false},
    {"IT_Condition", false, false},
    {"WanderingPath_G", false, false},
    {"PointJump_G", false, false},
    {"MissionManager_G", false, false},
    {"InGameFX_G", false, false},
    {"PersoLight_G", false, false},
};

// The order in which MarkHandles lets the singletons mark themselves.
const int kMarkOrder[ScriptManager_G::kNbSingletons] = {
    ScriptManager_G::kMemoryCard,  ScriptManager_G::kPaddleChecker, ScriptManager_G::kVibration,
    ScriptManager_G::kLoadingDraw, ScriptManager_G::kPermanentDraw, ScriptManager_G::kActionHelper,
    ScriptManager_G::kFootPrints,  ScriptManager_G::kTextDraw,      ScriptManager_G::kRopes,
    ScriptManager_G::kSmell,       ScriptManager_G::kLiquidFlow,    ScriptManager_G::kConditions,
    ScriptManager_G::kWanderingPaths, ScriptManager_G::kPointJumps, ScriptManager_G::kMissionManager,
    ScriptManager_G::kInGameFX,    ScriptManager_G::kPersoLight,    ScriptManager_G::kMusic,
};

// The live object behind a handle; null for a null handle and for one whose
// object was deleted, which every user skips.
BaseObject_K* Live(const BaseObject_KHdl& h) { return ResolveHandle_K(h); }

// Asks the object behind the handle to mark what it holds in turn.
void Mark(const BaseObject_KHdl& h) {
  if (BaseObject_K* obj = Live(h)) obj->MarkHandles();
}

// A template because the lists differ in their element type and growth parameters.
template <class List>
void MarkAll(List& list) {
  for (long i = 0; i < list.GetSize(); ++i) Mark(list[i]);
}

}  // namespace

// Any index outside 0 to kNbSingletons - 1 gives null, kNbSingletons itself included.
const char* ScriptManager_G::SingletonClass(int which) {
  return which >= 0 && which < kNbSingletons ? kSingletons[which].cls : nullptr;
}

ScriptManager_G::ScriptManager_G() {
  vitals_.Reset();
  // The game's sub-menu of the debug popup; its cheat items come with the
  // debug commands, and a sub-menu left empty goes again.
  if (PopupMenu_K* popup = gData.Cons ? gData.Cons->GetPopupMenu() : nullptr) {
    popup->AddSeparator();
    popup->PushSubItem("Game");
    popup->PushSubItem("Cheats");
    AddCheatItems_G(*popup);
    // Two pops match the two pushes: the first closes Cheats, the second Game, which leaves the
    // popup at the level where it was found.
    popup->PopSubItem();
    popup->PopSubItem();
  }
  RegisterDebugCommands();
  debugTools_ = 0;
  // A terminator in the first byte is enough to make the name empty, which means no movie is
  // waiting.
  pendingMovie_[0] = 0;
  menuDefinition_ = nullptr;
  menuDefinitionSize_ = 0;
}

ScriptManager_G::~ScriptManager_G() {
  // The manager owns this block, so whatever is stored here must come from the allocator that
  // K_Free serves.
  if (menuDefinition_) K_Free(menuDefinition_);
  menuDefinition_ = nullptr;
}

bool ScriptManager_G::Init() {
  ABC_ScriptManager::Init();
  InitGameScriptClasses();
  // The agent is made from its class name, so the game's classes have to be registered first.
  levelAgent_ = NewAgent(Name_K("LevelAgent_G"), nullptr);
  gameMgr_.InitConfiguration();
  platformClock_ = 0.0f;
  if (AnimationManager_K* anim = gData.AnimationMgr) {
    for (long i = 0; i < static_cast<long>(sizeof kBones / sizeof kBones[0]); ++i)
      anim->SetNodeId(Name_K(kBones[i]), kFirstBone + i);
    for (long i = 0; i < static_cast<long>(sizeof kMaterials / sizeof kMaterials[0]); ++i)
      anim->SetMaterialId(Name_K(kMaterials[i]), kFirstMaterial + i);
  }
  // Without a class manager no singleton is made and the handles stay as they were; Init still
  // returns true.
  if (ClassManager_K* cm = gData.ClassMgr) {
    for (int i = 0; i < kNbSingletons; ++i) {
      const SingletonRow& row = kSingletons[i];
      // Named rows pass the class name twice, as class and as object name; the others use the
      // overload that takes the class alone.
      singletons_[i] = row.named ? cm->NewObject(Name_K(row.cls), Name_K(row.cls)) : cm->NewObject(row.cls);
      if (!row.activate) continue;
      if (auto* m = dynamic_cast<Manipulator_K*>(Live(singletons_[i]))) m->Activate();
    }
  }
  ResetAdvancement();
  if (Renderer_K* rdr = gData.MainRdr)
    rdr->SetSpecialVisionColor(Vec3f(0.4f, 0.1f, 0.5f), Vec3f(0.4f, 0.4f, 0.4f), Vec3f(1.0f, 1.0f, 0.0f),
                               Vec3f(1.0f, 1.0f, 0.0f));
  return true;
}

void ScriptManager_G::Shut() {
  // The engine's part shuts down first, while the game's classes are still registered.
  ABC_ScriptManager::Shut();
  ShutGameScriptClasses();
}

// The unlock word, the vitals and each level's own progress are cleared before CheckUnlock runs,
// so it judges the fresh state and not the old game's.
void ScriptManager_G::ResetAdvancement() {
  unlock_ = 0;
  vitals_.Reset();
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (auto* level = dynamic_cast<LevelData_G*>(Live(levels_[i]))) level->ResetAdvancement();
  ResetObjectTextInfo();
  CheckUnlock(true);
}

// A pause holds back only the footsteps and the play time here. The lights, platforms, dialogue
// countdowns and level agent's clock still receive dt.
void ScriptManager_G::Update(float dt) {
  ABC_ScriptManager::Update(dt);
  // The agents were handed the last frame's animation messages only when time went on.
  if (!paused && dt != 0.0f)
    FootstepPools_G::PlayFrame(dynamic_cast<Agent_K*>(GetMainPlayer(0)),
                               dynamic_cast<GameParticleMgr_G*>(Live(gameManagers_[kParticleMgr])),
                               dynamic_cast<Game_SoundMgr*>(Live(gameManagers_[kSoundMgr])));
  UpdateOmnis(dt);
  UpdatePlatForms(dt);
  // These flags last one frame: they are cleared after the lights and platforms have been updated,
  // so a flag must be set again each frame to stay up.
  for (bool* flag : GetGameHooks_G().frameFlags)
    if (flag) *flag = false;
  if (!paused) gameMgr_.AddTime(dt);
  for (long i = 0; i < dialogGroups_.GetSize(); ++i) {
    auto* group = dynamic_cast<DialogGroup_G*>(Live(dialogGroups_[i]));
    // Only a positive timer runs down, and its last step may pass zero: 0.02 less a dt of 0.03
    // leaves -0.01, where it stays. Test for expiry with <= 0, not == 0.
    if (group && group->timer > 0.0f) group->timer -= dt;
  }
  if (auto* level = dynamic_cast<LevelAgent_G*>(levelAgent_.GetPtr())) level->timeSinceActivation += dt;
}

bool ScriptManager_G::MarkHandles() {
  ABC_ScriptManager::MarkHandles();
  MarkAll(logicAgents_);
  MarkAll(dialogGroups_);
  Mark(levelAgent_);
  Mark(inGameDatas_);
  // They exist from Init on; one deleted all the same is passed over.
  for (int which : kMarkOrder) Mark(singletons_[which]);
  MarkAll(levels_);
  MarkAll(logicLevels_);
  MarkAll(characters_);
  Mark(effectOmni_);
  Mark(effectOmniNode_);
  // Each entry carries two handles inside a struct, so MarkAll cannot walk this list.
  for (long i = 0; i < fxOmnis_.GetSize(); ++i) {
    Mark(fxOmnis_[i].omni);
    Mark(fxOmnis_[i].node);
  }
  return true;
}

// The hook is optional; with none installed, or with the text singleton gone, nothing happens and
// the result is still true.
bool ScriptManager_G::Minimize() {
  if (BaseObject_K* textDraw = Live(singletons_[kTextDraw]))
    if (GetGameHooks_G().minimizeTextDraw) GetGameHooks_G().minimizeTextDraw(textDraw);
  return true;
}

long ScriptManager_G::AddDialogGroup(const BaseObject_KHdl& group) { return dialogGroups_.Add(group); }

void ScriptManager_G::AddLevel(const BaseObject_KHdl& level) { levels_.Add(level); }

// A null name counts as empty and so clears the waiting movie.
bool ScriptManager_G::SetPendingMovie(const char* name) {
  const char* text = name ? name : "";
  const std::size_t n = std::strlen(text);
  // The length is tested before anything is written, so a refusal leaves the buffer untouched. A
  // name of 18 characters fits, its terminator taking the 19th byte; one of 19 is refused.
  if (n > static_cast<std::size_t>(kMovieNameMax)) {
    ConsoleSink_K::PrintErrorString(0, "Pending movie %s refused: a movie name holds at most %ld characters", text,
                                    kMovieNameMax);
    return false;
  }
  // The extra byte copies the terminator, which also cuts off the rest of a longer earlier name.
  std::memcpy(pendingMovie_, text, n + 1);
  return true;
}

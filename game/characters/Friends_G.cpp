/*
 * Turns the keyword lines of a character's node into the command program of its mover. Init makes
 * the mover, registration reads the settings and lets a spawn point in the parent node generate
 * the character, and that fills the program. Each line is copied, split into at most five words
 * and pushed as one command, with the default command checked last. Without a cached mover no
 * command is pushed.
 */
#include "game/characters/Friends_G.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/CreaturesMove_G.h"

ABC_CategoryList Friends_G::categories;

namespace {

float ReadOr(const char* word, float fallback) { return Friends_G::ReadKeywordNumber(word, fallback); }

// A speed given in hundredths; 0 or missing is the friends' walk, 0.4.
float ReadHundredths(const char* word) {
  // A word of "50" gives 0.5.
  const float v = ReadOr(word, 0.0f);
  return v == 0.0f ? 0.4f : v / 100.0f;
}

constexpr float kArrival = 0.5f;
constexpr float kAvoidDistance = 3.5f;

}  // namespace

BaseObject_K* Friends_G::NewObject() { return NewObjectOf<Friends_G>(); }

void Friends_G::InitClass() { Creatures_G::InitClass(); }

Friends_G::Friends_G() { agentFlags |= kKindFriend; }

void Friends_G::Init() {
  Creatures_G::Init();
  MakeMover(MoverClass());
  // Null when the mover is not a CreaturesMove_G; Reset and InterpretKeywordLine then leave the
  // program alone.
  MoveCache = dynamic_cast<CreaturesMove_G*>(mover_.GetPtr());
}

void Friends_G::Reset() {
  Creatures_G::Reset();
  if (!MoveCache) return;
  // Reading the lines only adds commands, so without emptying the stack first a restarted program
  // would hold them twice.
  MoveCache->ResetCommandStack();
  // A character its spawn point generated starts its program again with its
  // game (a reset game, or one loaded from a save).
  if (spawn_.agent == Agent_KHdl(GetHandle())) {
    GetCommandsFromUserdefine();
    MoveCache->ReStartCommandStack();
    // As when it was generated (the mover's reset took the flag away): kept
    // running out of the camera's sight until the creature manager decides
    // which creatures run.
    classFlags |= kNoSuspend;
  }
}

void Friends_G::RegisterWithGame(Game_KHdl& game) {
  Creatures_G::RegisterWithGame(game);
  ReadSettings();
  Node_K* node = GetNode().GetPtr();
  Node_K* parent = node ? node->GetParent() : nullptr;
  if (EnemyDummyGen::IsSpawnNode(parent)) {
    // Add must come before Generate, which takes the node and the place to stand from the point.
    spawn_.Add(parent);
    spawn_.Generate(*this);
  }
}

float Friends_G::ReadKeywordNumber(const char* word, float fallback) {
  if (!word || !word[0]) return fallback;
  // strtof leaves errno alone when it succeeds, so an old ERANGE would make a good number count as
  // missing.
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(word, &end);
  // "12abc" stops before its end, "1e99" is out of a float's range and "nan" is not finite: all
  // three give the fallback.
  if (end == word || *end || errno == ERANGE || !std::isfinite(value)) return fallback;
  return value;
}

void Friends_G::SplitKeywordLine(const char* line, char words[5][kExtWordSize]) {
  char copy[1024];
  // strncpy writes no closing zero when the text fills its count, so the last byte is set by hand;
  // longer lines are cut to 1023 characters.
  std::strncpy(copy, line ? line : "", sizeof copy - 1);
  copy[sizeof copy - 1] = 0;
  for (char& c : copy)
    if (c == '\r') c = ' ';
  EXT_InterpLine(copy, words[0], words[1], words[2], words[3], words[4]);
}

void Friends_G::ReadKeywordLines() {
  Node_K* node = GetNode().GetPtr();
  UserDefine_K* text = node ? node->GetUserDefine() : nullptr;
  if (!text) return;
  char line[1024];
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    // One byte is kept for the closing zero: a line of 2000 characters is cut to 1023.
    const unsigned long n = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, l, n);
    line[n] = 0;
    InterpretKeywordLine(line);
  }
}

void Friends_G::GetCommandsFromUserdefine() {
  ReadKeywordLines();
  CheckDefaultCommand();
}

void Friends_G::InterpretKeywordLine(const char* line) {
  CreaturesMove_G* m = MoveCache;
  if (!m) return;
  char w[5][kExtWordSize];
  SplitKeywordLine(line, w);
  auto is = [&w](const char* keyword) { return strcasecmp(w[0], keyword) == 0; };
  const bool hasSpeed = w[2][0] != 0;
  if (is("GOTONODERAND")) {
    // The point is drawn round the node when the line is read, so the node
    // must be there then.
    const Node_K* target = m->FindWorldNode(w[1]).GetPtr();
    if (!target) {
      ConsoleSink_K::PrintErrorString(0, "Friends_G: \"%s\": no node %s; no command", line, w[1]);
      return;
    }
    // The offset is centred on the node: with a spread of 4, a Random() of 0.75 moves the point by
    // 1.
    const float spread = hasSpeed ? ReadOr(w[3], 4.0f) : 4.0f;
    Vec3f at = target->GetWorldTranslation();
    at.x += (Random() - 0.5f) * spread;
    at.z += (Random() - 0.5f) * spread;
    m->PCom_GOTOABSPOS(false, at, ReadHundredths(w[2]), kArrival);
  } else if (is("GOTONODE")) {
    // Only the name is passed on, so unlike GOTONODERAND a missing node is not reported here.
    m->PCom_GOTONODE(false, w[1], ReadHundredths(w[2]), kArrival);
  } else if (is("FOLLOWSPLINE")) {
    // The third word only decides whether the fourth is read; 0.4 is fixed.
    m->PCom_FOLLOWSPLINE(false, w[1], 0.4f, hasSpeed ? ReadOr(w[3], 0.0f) : 0.0f);
  } else if (is("FS_CONST")) {
    m->PCom_FS_CONST(false, w[1], 0.4f, 0.0f);
  } else if (is("AVOIDNODE")) {
    m->PCom_AVOIDNODE(false, w[1], ReadHundredths(w[2]), kAvoidDistance, hasSpeed ? ReadOr(w[3], 0.0f) : 0.0f);
  } else if (is("WAITFOR")) {
    m->PCom_WAITFOR(false, ReadOr(w[1], 0.0f));
  } else if (is("RESTART")) {
    m->PCom_RESTART(false);
  }
}

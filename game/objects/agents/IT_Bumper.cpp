/*
 * Reads a pad's kind and throw values from its node's keyword lines and answers the creature that
 * uses it. The start methods switch the pad between compressing, ejecting and cancelling: each
 * sets the ejecting flag and plays its animation if the agent has one. IsPlayerEjected reads that
 * flag, while the throw targets are looked up among the node's sons at each call, so they follow
 * sons that move.
 */
#include "game/objects/agents/IT_Bumper.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/ExtScript_G.h"

namespace {

constexpr long kAnimCompression = 313, kAnimEjection = 314, kAnimCancel = 312;

struct KindWord {
  const char* word;
  CreatureBumper_G::Kind kind;
};
constexpr KindWord kKinds[] = {{"BUMPER_IMMEDIAT", CreatureBumper_G::IMMEDIAT},
                               {"BUMPER_IMMEDIAT_NOLINK", CreatureBumper_G::IMMEDIAT_NOLINK},
                               {"BUMPER_COMPRESSION", CreatureBumper_G::COMPRESSION},
                               {"BUMPER_CATAPULTE", CreatureBumper_G::CATAPULTE}};

// A number of a keyword line; false (with a report) when it is none.
bool ReadNumber(const char* word, const char* value, const char* nodeName, float& out) {
  char* end = nullptr;
  const float v = std::strtof(value, &end);
  // An end pointer still at the start means no number was found. Text after a number is ignored,
  // so "2.5m" reads as 2.5.
  if (end == value || !std::isfinite(v)) {
    ConsoleSink_K::PrintErrorString(0, "Bumper %s: %s %s is no number", nodeName, word, value);
    return false;
  }
  // Written only on success, so a refused value leaves the field as it was.
  out = v;
  return true;
}

}  // namespace

void IT_Bumper::UseNode(Node_KHdl& node) {
  LightVolAnimatedAgent_K::UseNode(node);
  if (Node_K* n = node.GetPtr()) ReadSettings(n->GetUserDefine(), n->GetDebugName());
}

void IT_Bumper::ReadSettings(UserDefine_K* text, const char* nodeName) {
  // Cleared before the text is looked at, so a node without keyword lines leaves the pad at NONE
  // with zero values.
  kind = NONE;
  heightEjection = coefSpeedEjection = heightCancel = coefSpeedCancel = 0.0f;
  if (!text) return;
  char line[1024];
  char w[5][kExtWordSize];
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    // One byte is kept free for the closing zero; a longer line is cut at 1023 characters.
    const unsigned long size = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, l, size);
    line[size] = 0;
    EXT_InterpLine(line, w[0], w[1], w[2], w[3], w[4]);
    // With several kind lines, the last one wins.
    for (const KindWord& k : kKinds)
      if (!strcasecmp(w[0], k.word)) kind = k.kind;
    // The table holds the addresses of this pad's own fields, so it is built here and not as a
    // constant like kKinds.
    struct Value {
      const char* word;
      float* field;
    } values[] = {{"HEIGHT_EJECTION", &heightEjection},
                  {"COEF_SPEED_EJECTION", &coefSpeedEjection},
                  {"HEIGHT_CANCEL", &heightCancel},
                  {"COEF_SPEED_CANCEL", &coefSpeedCancel}};
    for (const Value& v : values)
      if (!strcasecmp(w[0], v.word)) ReadNumber(v.word, w[1], nodeName, *v.field);
  }
}

IT_Bumper* IT_Bumper::GetNearestBumper(const Vec3f&) { return nullptr; }

// Zero without the animation, so a caller waiting for this long goes on at once.
float IT_Bumper::GetCompressionDuration() {
  const Animation_K* a = GetAnimation(kAnimCompression).GetPtr();
  return a ? a->GetDuration() : 0.0f;
}

bool IT_Bumper::GetLinkInfos(Vec3f&, Quat&) { return false; }
bool IT_Bumper::GetMagnetPos(Vec3f&) { return false; }

bool IT_Bumper::IsPlayerEjected() {
  // Without its ejection animation the pad throws as soon as it ejects.
  return ejecting_ != 0;
}

void IT_Bumper::StartCompression() {
  // Cleared so that a pad used again does not still report the previous throw.
  ejecting_ = 0;
  if (GetAnimation(kAnimCompression).GetPtr()) SetAnim(kAnimCompression, 0);
}

void IT_Bumper::StartEjection() {
  // Set whether or not there is an animation to play, since the throw depends on the flag alone.
  ejecting_ = 1;
  if (GetAnimation(kAnimEjection).GetPtr()) SetAnim(kAnimEjection, 0);
}

void IT_Bumper::StartCancel() {
  ejecting_ = 0;
  if (GetAnimation(kAnimCancel).GetPtr()) SetAnim(kAnimCancel, 0);
}

// Looks at direct sons only and takes the first whose name matches. Without a match the position
// is left untouched, so callers must check the result.
bool IT_Bumper::ChildPos(const char* name, Vec3f& pos) {
  const Node_K* n = GetNode().GetPtr();
  for (const Node_K* son = n ? n->GetHeadSon() : nullptr; son; son = son->GetNext()) {
    if (son->GetName().id != Name_K(name).id) continue;
    pos = son->GetWorldTranslation();
    return true;
  }
  return false;
}

bool IT_Bumper::GetDestinationPos(Vec3f& pos) { return ChildPos("DESTINATION", pos); }
bool IT_Bumper::GetCancelPos(Vec3f& pos) { return ChildPos("CANCEL", pos); }
Node_KHdl IT_Bumper::GetPadNode() { return GetNode(); }

ABC_CategoryList IT_Bumper::categories;
BaseObject_K* IT_Bumper::NewObject() { return NewObjectOf<IT_Bumper>(); }
void IT_Bumper::InitClass() { LightVolAnimatedAgent_K::InitClass(); }

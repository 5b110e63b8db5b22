#pragma once
// Message tracks: at given times of a timeline (an animation, a cut-scene
// track, a scene fragment) they tell the game that something happens. A track
// is a time-sorted array of keys, each holding messages; a player asks it for
// the messages of the stretch of time just played and gets them as raised
// messages, which it then completes and dispatches.
#include <cstdint>

#include "engine/animation/Keyframer_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

class Animation_K;
class Skel_K;
class BoneNode_K;
class Node_K;

// One timeline message, 20 bytes in the stream.
class Message_K {
 public:
  // Ids whose parameter names a resource, a handle word once linked.
  static constexpr int32_t kFirstLinkId = 33;
  static constexpr int32_t kLastLinkId = 41;
  static bool IsLink(int32_t id) { return id >= kFirstLinkId && id <= kLastLinkId; }

  int32_t id = -1;
  uint32_t param = 0;
  uint32_t param2 = 0;
  float value = 0.0f;
  Name_K name;
};

// A raised message: the message and its key time from the track, and where it
// came from, filled in by the player that raised it.
class RegMessage_K {
 public:
  Message_K message;
  float time = 0.0f;
  Animation_K* anims[3] = {nullptr, nullptr, nullptr};
  Skel_K* skel = nullptr;
  BoneNode_K* bone = nullptr;
  Node_K* node = nullptr;
};

// One key of a track.
class KeyMessage_K : public Key_K {
 public:
  DynArray_K<Message_K, 4, 1, 1, 4> messages;
};

class KeyframerMessage_K : public Keyframer_K<KeyMessage_K, 32, 1, 1> {
 public:
  // Reads the stream form (a key count, then per key its time, a message
  // count and the messages) and moves the cursor on. A count that the record
  // cannot hold is reported with the owner's name and leaves the track
  // empty; false then.
  bool Load(void** cursor, const char* owner = "KeyframerMessage_K");
  // Turns the resource names of link messages into handle words (0 for a
  // resource not loaded), among all loaded resources or the owner's links.
  void EndLoad();
  void EndLinks(const ResourceObjectLink_K& links);
  void MarkHandles() const;

  // Appends to out, from index count on, the messages of the stretch played
  // from t0 to t1 on a timeline of length length (wrapping when t1 < t0),
  // and advances count. A negative filter takes every message, another only
  // those of that id. out holds capacity records: what does not fit is
  // dropped, with one report per frame.
  void GetValue(float t0, float t1, float length, RegMessage_K* out, long& count, long filter,
                long capacity) const;
  // The same over the keys first .. first + keys - 1 only, unfiltered.
  void GetCctValue(long first, long keys, float t0, float t1, float length, RegMessage_K* out, long& count,
                   long capacity) const;
  // The first message of the stretch (no wrap) with the id and parameter of
  // the one sought, copied with its key time into out.
  bool Get(float t0, float t1, float length, const Message_K& sought, RegMessage_K& out) const;

 private:
  void Gather(long begin, long end, float t0, float t1, float length, RegMessage_K* out, long& count, long filter,
              long capacity, long& dropped) const;
  // One stretch that does not wrap; nothing when t1 lies below t0.
  void GatherStretch(long begin, long end, float t0, float t1, float length, RegMessage_K* out, long& count,
                     long filter, long capacity, long& dropped) const;
  // The keys of begin .. end - 1 that the stretch takes, as [first, last].
  bool Range(long begin, long end, float t0, float t1, float length, long& first, long& last) const;
};

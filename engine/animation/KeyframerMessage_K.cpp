/*
 * Loads timeline messages, links the resources they name and collects those that fall in a played
 * stretch of time. After Load, either EndLoad or EndLinks replaces the name id of a link message
 * with a handle word in the same field, so only one of them may run, and once. GetValue and
 * GetCctValue go through Gather, which splits a wrapped stretch, to GatherStretch, which appends
 * the messages of the keys that Range picks. Range relies on the keys being sorted by time.
 */
#include "engine/animation/KeyframerMessage_K.h"

#include <cmath>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {

constexpr unsigned long kKeyBytes = 8;       // time, message count
constexpr unsigned long kMessageBytes = 20;  // id, parameter, second parameter, value, name

// Frame of the last report of dropped messages; one report per frame.
bool gDropReported = false;
uint32_t gDropFrame = 0;

void ReportDropped(long dropped, long capacity) {
  if (dropped <= 0) return;
  // The separate flag is needed because gDropFrame starts at 0: without it a drop in frame 0 would
  // pass for one already reported.
  if (gDropReported && gDropFrame == gCore->FrameCount) return;
  gDropReported = true;
  gDropFrame = gCore->FrameCount;
  ConsoleSink_K::PrintErrorString(0, "KeyframerMessage_K: %ld raised messages dropped, the array of %ld records is full",
                              dropped, capacity);
}

}  // namespace

bool KeyframerMessage_K::Load(void** cursor, const char* owner) {
  KeyStream_K in(cursor);
  // The reason for a refusal; once set it also ends the key loop, and null at the end means
  // success.
  const char* what = nullptr;
  uint32_t keys = 0;
  if (!in.U32(keys)) {
    what = "the key count is cut off";
  } else if (!in.Fits(keys, kKeyBytes, kMaxSize)) {
    what = "more keys than the record holds";
  } else if (SetSize(static_cast<long>(keys), false)) {
    for (long k = 0; k < GetSize() && !what; ++k) {
      KeyMessage_K& key = (*this)[k];
      uint32_t time = 0, count = 0;
      if (!in.U32(time) || !in.U32(count)) {
        what = "a key is cut off";
        break;
      }
      // The word read is the bit pattern of a float, so it is copied rather than converted.
      std::memcpy(&key.time, &time, 4);
      // A key that no stretch of time can hold (a time of NaN or infinity).
      if (!std::isfinite(key.time)) {
        what = "a key time is not a finite number";
        break;
      }
      // This check covers the whole block of messages, which lets the loop below call Bytes
      // without testing the room again: 3 messages need 60 bytes.
      if (!in.Fits(count, kMessageBytes, DynArray_K<Message_K, 4, 1, 1, 4>::kMaxSize)) {
        what = "more messages than the record holds";
        break;
      }
      // A key without messages stays in the track with an empty array.
      if (count == 0) {
        key.messages.Flush();
        continue;
      }
      if (!key.messages.SetSize(static_cast<long>(count), false)) {
        what = "no room for the messages";
        break;
      }
      for (uint32_t m = 0; m < count; ++m) {
        unsigned char b[kMessageBytes];
        in.Bytes(b, kMessageBytes);
        BlockReader_K r{b};
        Message_K& msg = key.messages[m];
        msg.id = static_cast<int32_t>(r.U32());
        msg.param = r.U32();
        msg.param2 = r.U32();
        msg.value = r.F32();
        msg.name = Name_K::FromID(r.U32());
      }
    }
  } else {
    what = "no room for the keys";
  }
  if (!what) return true;
  KeyStream_K::Refuse(owner, "message track", what);
  // Keys read before the failure go too, so a refused track is empty rather than cut short.
  Flush();
  return false;
}

void KeyframerMessage_K::EndLoad() {
  for (long k = 0; k < GetSize(); ++k) {
    auto& messages = (*this)[k].messages;
    for (long m = 0; m < messages.GetSize(); ++m) {
      Message_K& msg = messages[m];
      // Only ids 33 to 41 carry a name in param; for other ids it is plain data and must stay as
      // loaded.
      if (!Message_K::IsLink(msg.id)) continue;
      BaseObject_KHdl h;
      // With no class manager h keeps its initial state, and its word still replaces the name id.
      if (gCore->ClassMgr) gCore->ClassMgr->UpdateLinkFromId(h, Name_K::FromID(msg.param));
      msg.param = h.GetWord();
    }
  }
}

void KeyframerMessage_K::EndLinks(const ResourceObjectLink_K& links) {
  for (long k = 0; k < GetSize(); ++k) {
    auto& messages = (*this)[k].messages;
    for (long m = 0; m < messages.GetSize(); ++m) {
      Message_K& msg = messages[m];
      if (!Message_K::IsLink(msg.id)) continue;
      BaseObject_KHdl h;
      links.UpdateLinkFromId(h, Name_K::FromID(msg.param));
      msg.param = h.GetWord();
    }
  }
}

void KeyframerMessage_K::MarkHandles() const {
  if (!gCore->ClassMgr) return;
  for (long k = 0; k < GetSize(); ++k) {
    const auto& messages = (*this)[k].messages;
    for (long m = 0; m < messages.GetSize(); ++m)
      if (Message_K::IsLink(messages[m].id)) gCore->ClassMgr->MarkU32Handle(messages[m].param);
  }
}

// Takes keys with t0 <= time < t1, so that adjoining stretches do not raise a key twice; a stretch
// reaching length also takes the keys at the end. With keys at 0, 1 and 2 and a length of 2, the
// stretch 0 to 1 takes the first key and 1 to 2 takes the other two.
bool KeyframerMessage_K::Range(long begin, long end, float t0, float t1, float length, long& first,
                               long& last) const {
  first = -1;
  for (long k = begin; k < end; ++k)
    if ((*this)[k].time >= t0) {
      first = k;
      break;
    }
  if (first < 0) return false;
  last = -1;
  if (t1 >= length) {
    last = end - 1;
  } else {
    for (long k = end - 1; k >= begin; --k)
      if ((*this)[k].time < t1) {
        last = k;
        break;
      }
  }
  // A stretch that falls between two keys ends up here with last below first: for keys at 1 and 2,
  // the stretch 1.2 to 1.5 gives first = 1 and last = 0.
  return last >= first;
}

void KeyframerMessage_K::Gather(long begin, long end, float t0, float t1, float length, RegMessage_K* out,
                                long& count, long filter, long capacity, long& dropped) const {
  // On a length of 10, a stretch from 9 to 1 becomes 9 to 10, with the keys at the end included,
  // and then 0 to 1.
  if (t1 < t0) {
    // The two halves of a wrapped stretch are gathered as they stand: neither
    // wraps again, whatever the length (a length below the start holds none).
    // A stretch that wraps from the very end: the pass that ended there has
    // raised the keys at the end, and this one starts again from 0.
    if (t0 < length) GatherStretch(begin, end, t0, length, length, out, count, filter, capacity, dropped);
    GatherStretch(begin, end, 0.0f, t1, length, out, count, filter, capacity, dropped);
    return;
  }
  GatherStretch(begin, end, t0, t1, length, out, count, filter, capacity, dropped);
}

void KeyframerMessage_K::GatherStretch(long begin, long end, float t0, float t1, float length, RegMessage_K* out,
                                       long& count, long filter, long capacity, long& dropped) const {
  if (t1 < t0) return;
  long first = 0, last = 0;
  if (!Range(begin, end, t0, t1, length, first, last)) return;
  for (long k = first; k <= last; ++k) {
    const KeyMessage_K& key = (*this)[k];
    for (long m = 0; m < key.messages.GetSize(); ++m) {
      const Message_K& msg = key.messages[m];
      // The filter comes before the capacity test, so unwanted messages do not count as dropped.
      if (filter >= 0 && msg.id != filter) continue;
      // The loop goes on when out is full, so that the report gives the full number dropped.
      if (!out || count < 0 || count >= capacity) {
        ++dropped;
        continue;
      }
      out[count].message = msg;
      // Only the message and time are written; the other fields of the record are left for the
      // caller.
      out[count].time = key.time;
      ++count;
    }
  }
}

void KeyframerMessage_K::GetValue(float t0, float t1, float length, RegMessage_K* out, long& count, long filter,
                                  long capacity) const {
  long dropped = 0;
  Gather(0, GetSize(), t0, t1, length, out, count, filter < 0 ? -1 : filter, capacity, dropped);
  ReportDropped(dropped, capacity);
}

void KeyframerMessage_K::GetCctValue(long first, long keys, float t0, float t1, float length, RegMessage_K* out,
                                     long& count, long capacity) const {
  // A range reaching past the track is cut to the track.
  const long begin = first < 0 ? 0 : first;
  // The end is taken from first before clamping: first = -2 with 5 keys leaves keys 0 to 2, not 0
  // to 4.
  long end = first + keys;
  if (end > GetSize()) end = GetSize();
  if (begin >= end) return;
  long dropped = 0;
  Gather(begin, end, t0, t1, length, out, count, -1, capacity, dropped);
  ReportDropped(dropped, capacity);
}

bool KeyframerMessage_K::Get(float t0, float t1, float length, const Message_K& sought, RegMessage_K& out) const {
  long first = 0, last = 0;
  if (!Range(0, GetSize(), t0, t1, length, first, last)) return false;
  for (long k = first; k <= last; ++k) {
    const KeyMessage_K& key = (*this)[k];
    for (long m = 0; m < key.messages.GetSize(); ++m) {
      const Message_K& msg = key.messages[m];
      // Once the track is linked, param of a link message is a handle word, so the one sought must
      // hold a handle too, not a name id.
      if (msg.id == sought.id && msg.param == sought.param) {
        out.message = msg;
        out.time = key.time;
        return true;
      }
    }
  }
  return false;
}

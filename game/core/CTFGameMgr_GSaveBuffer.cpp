// The save buffer: the profile's progress, options, purchases, scores and the
// player's position as one big-endian byte buffer of sections, each followed
// by a separator word. The per-level sections carry no counts, so a buffer
// reads back only with the declarations that wrote it; the reader therefore
// walks the whole buffer against the bound, the buffer's own size word and
// the current declarations before it changes anything, and refuses a buffer
// that does not fit them instead of reading it out of step. A buffer whose
// checksum holds may still carry values the game cannot take (a rebuilt
// file): the floats it applies must be numbers and the indices it applies
// must fall in their tables, or the buffer is refused with the field named.
#include <cmath>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/Name_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/SaveGame_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/CTFGameMgr_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionServices_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;

// Size word 4, separator 4, date 8, separator 4, header 36 and separator 4 come before the shop
// record: 60 bytes.
constexpr long kShopOffset = 60;
// The 48-byte options block, then the sound output mode (4), the vibration byte (1) and the
// language (4).
constexpr long kOptionsSize = 57;
constexpr long kMarkWords = 16;
constexpr long kRankSize = 12;
// Times played 4, won 1, counter 4, running 1 and flag 1; ReadBuffer uses the ones at offsets 0,
// 4, 5 and 10.
constexpr long kMissionProgressSize = 11;
// An id of 4 bytes, three position floats and four rotation floats: 4 + 12 + 16.
constexpr long kStoredAgentSize = 32;
constexpr long kNameBytes = 4;

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Most significant byte first, whatever the machine's own order. Each byte is widened to unsigned
// before its shift, since shifting a promoted signed int by 24 could overflow for bytes of 0x80
// and up.
uint32_t GetU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void PutU32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// The levels whose missions the buffer holds, in level-list order.
template <class F>
void ForEachAdvancement(ScriptManager_G* sm, F&& f) {
  // Writer and reader both walk the levels through here, and a level without data or advancement
  // adds no bytes, so the two must see the same levels in the same order for the sections to line
  // up.
  if (!sm) return;
  for (long i = 0; i < sm->GetNbLevels(); ++i)
    if (LevelData_G* level = sm->GetLevelData(i))
      if (LevelAdvancement_G* adv = level->GetAdvancement()) f(*adv);
}

// Decides whether a mission has rank records in the scores section. WriteScores and ReadBuffer ask
// the same question, and a different answer would shift everything after that mission.
bool KeepsScores(const MissionDef_G& m) { return MissionServices_G::Get().KeepsHighScores(m.kind); }

}  // namespace

// Writes at most its capacity; a write that does not fit marks it failed and
// writes nothing more, so a state too big for the bound never runs past it.
struct CTFGameMgr_G::Writer {
  unsigned char* buf;
  long cap;
  long pos;
  bool ok = true;

  // Once ok is false it stays false, so a small later write cannot slip in after a large one was
  // refused. With cap 65535 and pos 65533, a 4-byte write is refused.
  bool Room(long n) {
    if (ok && (n < 0 || pos + n > cap)) ok = false;
    return ok;
  }
  void U32(uint32_t v) {
    if (!Room(4)) return;
    PutU32(buf + pos, v);
    pos += 4;
  }
  void S32(long v) { U32(static_cast<uint32_t>(static_cast<int32_t>(v))); }
  void F32(float f) { U32(FloatBits(f)); }
  void U8(unsigned v) {
    if (!Room(1)) return;
    buf[pos++] = static_cast<unsigned char>(v);
  }
  void Bytes(const void* p, long n) {
    if (!Room(n)) return;
    std::memcpy(buf + pos, p, static_cast<size_t>(n));
    pos += n;
  }
  void Sep() { U32(kSeparator); }
};

// Reads within the buffer's declared size; the first read past it, or a
// separator out of place, marks it failed with the reason.
struct CTFGameMgr_G::Reader {
  const unsigned char* buf;
  long size;
  long pos;
  const char* fault = nullptr;
  long faultAt = 0;

  bool ok() const { return fault == nullptr; }
  void Fail(const char* why) { FailAt(why, pos); }
  // Keeps the first fault alone: failures that follow from it would hide the real cause and place.
  void FailAt(const char* why, long at) {
    if (fault) return;
    fault = why;
    faultAt = at;
  }
  // A float the game applies, read at byte at: it must be a number.
  float Finite(float f, long at, const char* field) {
    if (ok() && !std::isfinite(f)) FailAt(field, at);
    return f;
  }
  bool Need(long n) {
    // Comparing n with what is left, rather than pos + n with size, avoids an overflow on a large
    // n.
    if (ok() && (n < 0 || n > size - pos)) Fail("the buffer ends inside a section");
    return ok();
  }
  uint32_t U32() {
    // After a failure the number reads give 0 and Take gives null, so a caller that tests Take's
    // result can run on and check ok() at the end.
    if (!Need(4)) return 0;
    const uint32_t v = GetU32(buf + pos);
    pos += 4;
    return v;
  }
  long S32() { return static_cast<int32_t>(U32()); }
  float F32() { return BitsFloat(U32()); }
  unsigned U8() {
    if (!Need(1)) return 0;
    return buf[pos++];
  }
  const unsigned char* Take(long n) {
    if (!Need(n)) return nullptr;
    const unsigned char* p = buf + pos;
    pos += n;
    return p;
  }
  void Sep() {
    if (ok() && U32() != kSeparator) {
      // Steps back so the fault is placed at the separator word itself, not after it.
      pos -= 4;
      Fail("a separator is not where the declarations put it");
    }
  }
  // A count of entries of a size that must fit in what is left.
  long Count(long entrySize) {
    const uint32_t n = U32();
    // Checked by division before any entry is read: with 100 bytes left and entries of 32, a count
    // of 3 passes and 4 fails. A negative count reads as a huge unsigned one and fails too.
    if (ok() && n > static_cast<uint32_t>((size - pos) / entrySize)) {
      pos -= 4;
      Fail("a count holds more entries than the buffer");
      return 0;
    }
    return static_cast<long>(n);
  }
};

namespace SlotImage_G {

// Covers bytes 0 to 67,579, marker included; the stored checksum in the next 4 bytes stays outside
// its own sum.
uint32_t Checksum(const unsigned char* image) { return Name_K::GetID(image, kMarkerOffset + 1, 0); }

void Finish(unsigned char* image) {
  // The marker goes in first because the checksum covers it.
  image[kMarkerOffset] = kMarker;
  PutU32(image + kMarkerOffset + 1, Checksum(image));
}

bool IsWhole(const unsigned char* image) {
  return image[kMarkerOffset] == kMarker && GetU32(image + kMarkerOffset + 1) == Checksum(image);
}

}  // namespace SlotImage_G

CTFGameMgr_G::~CTFGameMgr_G() {
  if (lastSaved_) K_Free(lastSaved_);
}

bool CTFGameMgr_G::WriteShop(Writer& w) {
  unsigned char record[Shop::kRecordSize];
  // The reader takes exactly kRecordSize bytes for the shop, so the size returned here has to
  // equal that for the next separator to be found.
  const long n = shop_.ComputeBackUpBuffer(record);
  w.Bytes(record, n);
  return w.ok;
}

bool CTFGameMgr_G::WriteOptions(Writer& w) {
  // Asks for the whole section at once, so it is written complete or not at all. The field order
  // and the zero padding follow GameOptions_G, and ReadBuffer picks the fields out by those
  // offsets.
  if (!w.Room(kOptionsSize)) return false;
  const GameOptions_G& o = options_;
  for (int32_t v : {o.videoMode, o.musicVolume, o.sfxVolume, o.dialogVolume, o.camSens, o.screenPosX, o.screenPosY})
    w.S32(v);
  w.U8(o.subTitles);
  w.U8(o.invertX);
  w.U8(o.invertY);
  w.U8(0);
  w.S32(o.difficulty);
  w.Bytes(o.difficultyUnlocked, sizeof o.difficultyUnlocked);
  w.Bytes(o.reservedFlags, sizeof o.reservedFlags);
  const uint8_t pad[3] = {};
  w.Bytes(pad, sizeof pad);
  w.S32(gData.SoundMgr ? gData.SoundMgr->GetOutputMode() : 2);
  ScriptManager_G* sm = Sm();
  w.U8(sm && sm->AreVibrationsEnabled());
  w.S32(GetLanguage(false));
  return w.ok;
}

bool CTFGameMgr_G::WriteScores(Writer& w) {
  ForEachAdvancement(Sm(), [&](LevelAdvancement_G& adv) {
    for (long i = 0; i < adv.GetNbMissions(); ++i) {
      const MissionDef_G& m = adv.Mission(i);
      if (!KeepsScores(m)) continue;
      for (long k = 0; k < MissionDef_G::kNbBest; ++k) {
        w.S32(m.bestScores[k]);
        w.F32(m.bestTimes[k]);
        char name[kNameBytes] = {};
        // Names are cut to 4 bytes and padded with zeros; a 4-letter name is stored without a
        // terminator, which the reader adds back.
        std::memcpy(name, m.bestNames[k], strnlen(m.bestNames[k], kNameBytes));
        w.Bytes(name, kNameBytes);
      }
    }
  });
  return w.ok;
}

bool CTFGameMgr_G::WriteProgress(Writer& w) {
  ForEachAdvancement(Sm(), [&](LevelAdvancement_G& adv) {
    for (long i = 0; i < adv.GetNbMissions(); ++i) {
      const MissionDef_G& m = adv.Mission(i);
      w.S32(m.timesPlayed);
      w.U8(m.won != 0);
      w.S32(m.savedCounter);
      w.U8(m.running != 0);
      w.U8(m.savedFlag);
    }
    // The byte marks sit between the two bit arrays, so after its missions a level holds marksA,
    // marksBytes, marksB and then the agents. ReadBuffer repeats this loop in the same form.
    for (const BitArray_K* bits : {&adv.marksA, &adv.marksB}) {
      if (bits == &adv.marksB)
        for (long i = 0; i < LevelAdvancement_G::kNbMarkBytes; ++i)
          w.U8(i < adv.marksBytes.GetSize() ? adv.marksBytes[i] : 0);
      // Exactly 16 words go out whatever the array's size, with zeros for the ones it lacks, since
      // nothing in the buffer tells the reader the array's length.
      for (long i = 0; i < kMarkWords; ++i) w.U32(i < bits->GetNbWords() ? bits->GetWords()[i] : 0);
    }
    w.U32(static_cast<uint32_t>(adv.storedAgents.GetSize()));
    for (long i = 0; i < adv.storedAgents.GetSize(); ++i) {
      const PosAgent& a = adv.storedAgents[i];
      w.U32(a.agentId);
      for (float f : a.pos) w.F32(f);
      for (float f : a.rot) w.F32(f);
    }
  });
  return w.ok;
}

// Writes the sections in the fixed order ReadBuffer walks: date, header, shop, options, clone
// texts, vitals, scores, progress, player pose. Writing starts at byte 4 because the size word in
// front is known only at the end.
long CTFGameMgr_G::SaveDataToBuffer(unsigned char* buf) {
  if (!buf) return 0;
  ScriptManager_G* sm = Sm();
  // The whole buffer stays below the bound: a state that does not fit is
  // not written past it.
  Writer w{buf, kMaxBufferSize - 1, 4};
  w.Sep();
  const SaveDate_K date = gData.GetDate();
  for (unsigned v : {date.hour, date.minute, date.second, date.day, date.month, date.pad}) w.U8(v);
  w.U8(date.year >> 8);
  w.U8(date.year & 0xFF);
  w.Sep();

  header_.currentLevel = sm ? static_cast<int32_t>(sm->GetLevelDataId(dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData())))) : -1;
  header_.progress = sm ? sm->GetLogicAdvancement() : 0.0f;
  w.F32(header_.hours);
  w.F32(header_.seconds);
  w.F32(header_.progress);
  w.S32(header_.currentLevel);
  w.Bytes(header_.profileName, sizeof header_.profileName);
  w.U8(0);
  w.Sep();

  const long shopAt = w.pos;
  WriteShop(w);
  w.Sep();
  const long configAt = w.pos;
  WriteOptions(w);
  w.Sep();
  for (int list = 0; sm && list < 2; ++list) {
    CloneClassTextList& texts = list == 0 ? sm->GetCloneTextsCollect() : sm->GetCloneTextsCarrying();
    // SaveCloneInfos has no bound of its own, so the room is tested first: a list of 3 entries
    // needs 4 + 24 = 28 bytes.
    if (w.Room(4 + 8 * texts.GetSize())) SaveCloneInfos(buf, w.pos, texts);
  }
  w.Sep();
  const PlayerSaveStruct_G vitals = sm ? sm->GetVitals() : PlayerSaveStruct_G{};
  w.S32(vitals.health);
  w.S32(vitals.healthMax);
  w.S32(vitals.lives);
  w.Sep();
  const long scoresAt = w.pos;
  WriteScores(w);
  w.Sep();
  WriteProgress(w);
  w.Sep();

  // Without a player, or a node for it, the origin and the identity rotation are saved.
  float pos[3] = {0, 0, 0};
  float rot[4] = {0, 0, 0, 1};
  if (auto* player = dynamic_cast<Agent_K*>(sm ? sm->GetMainPlayer(0) : nullptr))
    if (Node_K* node = player->GetNode().GetPtr()) {
      const Vec3f p = node->GetWorldTranslation();
      const Quat& q = node->GetRotInWorld();
      pos[0] = p.x, pos[1] = p.y, pos[2] = p.z;
      rot[0] = q.x, rot[1] = q.y, rot[2] = q.z, rot[3] = q.w;
    }
  std::memcpy(savedPos_, pos, sizeof pos);
  std::memcpy(savedRot_, rot, sizeof rot);
  for (float f : pos) w.F32(f);
  for (float f : rot) w.F32(f);
  w.Sep();

  if (!w.ok) {
    Console_K::PrintErrorString(~0ull, "Save: the game's state does not fit in a save's %ld bytes: not saved",
                                kMaxBufferSize - 1);
    return 0;
  }
  // The size word, the section offsets and the kept copy are left alone until this point, which is
  // why the section starts wait in locals: a refused save leaves the earlier kept one usable.
  PutU32(buf, static_cast<uint32_t>(w.pos));
  shopOffset_ = static_cast<int32_t>(shopAt);
  configOffset_ = static_cast<int32_t>(configAt);
  scoresOffset_ = static_cast<int32_t>(scoresAt);
  KeepBuffer(buf, w.pos);
  return w.pos;
}

void CTFGameMgr_G::SaveCloneInfos(unsigned char* buf, long& pos, DynArray_K<CloneClassTextInfo, 2, 1, 1, 4>& list) {
  PutU32(buf + pos, static_cast<uint32_t>(list.GetSize()));
  pos += 4;
  for (long i = 0; i < list.GetSize(); ++i) {
    PutU32(buf + pos, list[i].classId.id);
    PutU32(buf + pos + 4, list[i].shown != 0);
    pos += 8;
  }
}

bool CTFGameMgr_G::LoadCloneInfos(const unsigned char* buf, long& pos, DynArray_K<CloneClassTextInfo, 2, 1, 1, 4>& list,
                                  long end) {
  // Reads through a Reader of its own, bounded by end, and hands the new position back only on
  // success.
  Reader r{buf, end, pos};
  const long n = r.Count(8);
  for (long i = 0; r.ok() && i < n; ++i) {
    const uint32_t id = r.U32();
    const bool shown = r.U32() != 0;
    // Entries are matched by class id, not by place, so the list may have been declared in another
    // order. A saved id the list lacks is dropped, and a declared one missing from the save keeps
    // its state.
    for (long k = 0; k < list.GetSize(); ++k)
      if (list[k].classId.id == id) list[k].shown = shown;
  }
  if (!r.ok()) return false;
  pos = r.pos;
  return true;
}

void CTFGameMgr_G::KeepBuffer(const unsigned char* buf, long size) {
  // Keeping the kept buffer itself must not free the memory that is still being read.
  if (buf == lastSaved_) return;
  // The new copy is allocated before the old one is freed, so a failed allocation leaves the
  // previous save in place. It holds size bytes, not a whole slot.
  auto* copy = static_cast<unsigned char*>(K_Alloc(static_cast<unsigned long>(size), "Anonymous Alloc", __FILE__, __LINE__));
  if (!copy) {
    Console_K::PrintErrorString(~0ull, "Save: no memory to keep a copy of the save (%ld bytes)", size);
    return;
  }
  std::memcpy(copy, buf, static_cast<size_t>(size));
  if (lastSaved_) K_Free(lastSaved_);
  lastSaved_ = copy;
  lastSavedSize_ = static_cast<int32_t>(size);
}

// Walks the buffer once. With apply false only its shape is checked (the
// bound, the separators, every count against what is left, the end against
// the size word); with apply true, on a buffer that passed, the state is
// replaced.
bool CTFGameMgr_G::ReadBuffer(Reader& r, bool apply, bool keepOptions, bool full) {
  ScriptManager_G* sm = Sm();
  // The offsets are noted before the options overwrite them, because the screen origin is moved by
  // a difference further down.
  const long oldX = options_.screenPosX;
  const long oldY = options_.screenPosY;
  r.pos = 4;
  r.Sep();
  if (apply && full) KeepBuffer(r.buf, r.size);
  r.Take(8);  // the date: only the slot summary shows it
  r.Sep();
  if (const unsigned char* h = r.Take(sizeof(SaveHeader_G))) {
    const long at = r.pos - static_cast<long>(sizeof(SaveHeader_G));
    const float hours = r.Finite(BitsFloat(GetU32(h)), at, "the header's play hours are not a number");
    const float seconds = r.Finite(BitsFloat(GetU32(h + 4)), at + 4, "the header's play seconds are not a number");
    const float progress = r.Finite(BitsFloat(GetU32(h + 8)), at + 8, "the header's progress is not a number");
    const long level = static_cast<int32_t>(GetU32(h + 12));
    // -1: saved outside any level.
    if (level < -1 || (sm && level >= sm->GetNbLevels()))
      r.FailAt("the header's current level is past the level list", at + 12);
    if (apply) {
      header_.hours = hours;
      header_.seconds = seconds;
      header_.progress = progress;
      header_.currentLevel = static_cast<int32_t>(level);
      std::memcpy(header_.profileName, h + 16, SaveHeader_G::kNameMax);
      header_.profileName[SaveHeader_G::kNameMax] = 0;
    }
  }
  r.Sep();

  if (apply) shopOffset_ = static_cast<int32_t>(r.pos);
  if (const unsigned char* s = r.Take(Shop::kRecordSize); s && apply && full) shop_.SetUpFromBackUpBuffer(s);
  r.Sep();

  if (apply) configOffset_ = static_cast<int32_t>(r.pos);
  if (const unsigned char* o = r.Take(kOptionsSize); o && full) {
    // The difficulty indexes the table of unlocked ones; the language must
    // be one the game declares (the options are applied only then).
    const long at = r.pos - kOptionsSize;
    const long difficulty = static_cast<int32_t>(GetU32(o + 32));
    if (difficulty < 0 || difficulty >= static_cast<long>(sizeof options_.difficultyUnlocked))
      r.FailAt("the options' difficulty is past the difficulties", at + 32);
    const long language = static_cast<int32_t>(GetU32(o + 53));
    // Only a load that applies the options needs a declared language. Refusing it in the checking
    // pass keeps SetCurrentLanguage below from reporting it after the state has begun to change.
    if (!keepOptions && sm && sm->GetArrayLang().GetSize() > 0) {
      bool known = false;
      for (long i = 0; i < sm->GetArrayLang().GetSize(); ++i) known = known || sm->GetArrayLang()[i].text == language;
      if (!known) r.FailAt("the options' language is not one the game declares", at + 53);
    }
    if (apply) {
      const long keptVideo = options_.videoMode;
      GameOptions_G& opt = options_;
      int32_t* words[] = {&opt.videoMode, &opt.musicVolume, &opt.sfxVolume, &opt.dialogVolume,
                          &opt.camSens,   &opt.screenPosX,  &opt.screenPosY};
      for (int i = 0; i < 7; ++i) *words[i] = static_cast<int32_t>(GetU32(o + 4 * i));
      opt.subTitles = o[28];
      opt.invertX = o[29];
      opt.invertY = o[30];
      opt.difficulty = static_cast<int32_t>(GetU32(o + 32));
      std::memcpy(opt.difficultyUnlocked, o + 36, sizeof opt.difficultyUnlocked);
      std::memcpy(opt.reservedFlags, o + 41, sizeof opt.reservedFlags);
      // The console's screen setting wins over the saved one.
      opt.videoMode = static_cast<int32_t>(keptVideo);
      const long soundMode = static_cast<int32_t>(GetU32(o + 48));
      if (!keepOptions) {
        if (gData.SoundMgr) gData.SoundMgr->SetOutputMode(soundMode);
        SetCurrentLanguage(language);
        SetVideoMode(opt.videoMode);
        // The setters clamp the raw saved volumes: a saved 40 is stored back as 16 and sent as
        // 1.0.
        SetMusicVolume(static_cast<unsigned long>(opt.musicVolume));
        SetSfxVolume(static_cast<unsigned long>(opt.sfxVolume));
        SetDialogVolume(static_cast<unsigned long>(opt.dialogVolume));
        // SetScreenPosX cannot do this: options_ already holds the new offsets, so its difference
        // would be 0. From 0 to a saved 12 the origin moves by 12.
        if (gData.MainRdr) gData.MainRdr->MoveScreenOrigin(opt.screenPosX - oldX, opt.screenPosY - oldY);
      }
    }
  }
  r.Sep();

  // The reset comes before any saved progress is put in, so it cannot wipe what the sections below
  // restore.
  if (apply && sm) sm->ResetAdvancement();
  CloneClassTextList none;
  for (int list = 0; list < 2; ++list) {
    // In the checking pass the entries are read against an empty list, which matches no id, so the
    // game's own lists stay as they are.
    CloneClassTextList& target =
        apply && sm ? (list == 0 ? sm->GetCloneTextsCollect() : sm->GetCloneTextsCarrying()) : none;
    if (r.ok() && !LoadCloneInfos(r.buf, r.pos, target, r.size)) r.Fail("a clone-text count holds more entries than the buffer");
  }
  r.Sep();

  if (apply && sm) sm->AbilityMask() = 0;
  const long health = r.S32(), healthMax = r.S32(), lives = r.S32();
  if (apply && sm) {
    sm->GetVitals().health = health;
    sm->GetVitals().healthMax = healthMax;
    sm->GetVitals().lives = lives;
  }
  r.Sep();

  if (apply) scoresOffset_ = static_cast<int32_t>(r.pos);
  ForEachAdvancement(sm, [&](LevelAdvancement_G& adv) {
    for (long i = 0; i < adv.GetNbMissions(); ++i) {
      MissionDef_G& m = adv.Mission(i);
      if (!KeepsScores(m)) continue;
      for (long k = 0; k < MissionDef_G::kNbBest; ++k) {
        const unsigned char* rank = r.Take(kRankSize);
        if (!rank) continue;
        const float time = r.Finite(BitsFloat(GetU32(rank + 4)), r.pos - kRankSize + 4, "a best time is not a number");
        if (!apply) continue;
        m.bestScores[k] = static_cast<int32_t>(GetU32(rank));
        m.bestTimes[k] = time;
        // Four bytes may arrive without a terminator, so one is set at index 4; a name entry must
        // have room for 5.
        std::memcpy(m.bestNames[k], rank + 8, kNameBytes);
        m.bestNames[k][kNameBytes] = 0;
      }
    }
  });
  r.Sep();

  ForEachAdvancement(sm, [&](LevelAdvancement_G& adv) {
    for (long i = 0; i < adv.GetNbMissions(); ++i) {
      const unsigned char* p = r.Take(kMissionProgressSize);
      if (!p || !apply) continue;
      MissionDef_G& m = adv.Mission(i);
      m.timesPlayed = static_cast<int32_t>(GetU32(p));
      m.SetWon(p[4] != 0, true);
      m.savedCounter = static_cast<int32_t>(GetU32(p + 5));
      m.SetRunning(false, true);  // a saved mission is never running again
      m.savedFlag = p[10];
    }
    for (BitArray_K* bits : {&adv.marksA, &adv.marksB}) {
      if (bits == &adv.marksB) {
        const unsigned char* bytes = r.Take(LevelAdvancement_G::kNbMarkBytes);
        if (bytes && apply)
          for (long i = 0; i < LevelAdvancement_G::kNbMarkBytes && i < adv.marksBytes.GetSize(); ++i)
            adv.marksBytes[i] = bytes[i];
      }
      const unsigned char* words = r.Take(kMarkWords * 4);
      // Bounded by the array as well as by the 16 saved words: words the array has no room for are
      // stepped over and dropped.
      if (words && apply)
        for (long i = 0; i < kMarkWords && i < bits->GetNbWords(); ++i) bits->GetWords()[i] = GetU32(words + 4 * i);
    }
    const long agents = r.Count(kStoredAgentSize);
    for (long i = 0; i < agents; ++i) {
      const unsigned char* p = r.Take(kStoredAgentSize);
      if (!p) continue;
      PosAgent a;
      a.agentId = GetU32(p);
      const long at = r.pos - kStoredAgentSize;
      for (int k = 0; k < 3; ++k)
        a.pos[k] = r.Finite(BitsFloat(GetU32(p + 4 + 4 * k)), at + 4 + 4 * k, "a stored agent's position is not a number");
      for (int k = 0; k < 4; ++k)
        a.rot[k] = r.Finite(BitsFloat(GetU32(p + 16 + 4 * k)), at + 16 + 4 * k, "a stored agent's rotation is not a number");
      if (apply) adv.storedAgents.Add(a);
    }
  });
  // Called after the last level's missions are in, so it sees the whole restored progress and not
  // a part of it.
  if (apply && sm) sm->CheckUnlock(true);
  r.Sep();

  float pos[3], rot[4];
  for (float& f : pos) f = r.Finite(r.F32(), r.pos - 4, "the player's position is not a number");
  for (float& f : rot) f = r.Finite(r.F32(), r.pos - 4, "the player's rotation is not a number");
  // The pose is stored but the player's node is not moved here; the level agent, if there is one,
  // gets needToPlacePlayer set below.
  if (apply) {
    std::memcpy(savedPos_, pos, sizeof pos);
    std::memcpy(savedRot_, rot, sizeof rot);
  }
  r.Sep();
  // Each byte must be accounted for: bytes left after the last separator mean the buffer was laid
  // out differently.
  if (r.ok() && r.pos != r.size) r.Fail("the size word does not match the sections the declarations give");
  if (apply && sm)
    if (auto* level = dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr())) level->needToPlacePlayer = 1;
  return r.ok();
}

long CTFGameMgr_G::LoadFrom(const unsigned char* buf, long available, bool keepOptions, bool full) {
  if (!buf) return 0;
  const uint32_t size = GetU32(buf);
  // Compared unsigned, so a negative size word counts as huge. The largest size accepted is 65535,
  // which is also the most SaveDataToBuffer writes.
  if (size < 8 || size >= static_cast<uint32_t>(kMaxBufferSize) || size > static_cast<uint32_t>(available)) {
    Console_K::PrintErrorString(~0ull, "Load: the save's size word %u is not a save's size: save refused", size);
    return 0;
  }
  // Two passes over the same bytes: the first changes nothing and finds any fault, the second
  // applies. A fault met while applying would leave half a save in the game.
  Reader check{buf, static_cast<long>(size), 0};
  if (!ReadBuffer(check, false, keepOptions, full)) {
    Console_K::PrintErrorString(~0ull, "Load: %s (at byte %ld of %u): save refused, nothing changed", check.fault,
                                check.faultAt, size);
    return 0;
  }
  Reader apply{buf, static_cast<long>(size), 0};
  ReadBuffer(apply, true, keepOptions, full);
  return apply.pos;
}

long CTFGameMgr_G::LoadDataFromBuffer(const unsigned char* buf, bool keepOptions, bool full) {
  return LoadFrom(buf, kSlotSize, keepOptions, full);
}

long CTFGameMgr_G::LoadLastSavedBuffer() { return LoadFrom(lastSaved_, lastSavedSize_, false, false); }

// Reads fixed offsets without a Reader, which works because everything before the shop has a fixed
// length; the separators at 4, 16 and 56 confirm the layout. The caller must supply at least 64
// readable bytes, the last 4 being the money at the start of the shop record.
bool CTFGameMgr_G::LoadInfoFromBuffer(const unsigned char* buf, SaveDate_K& date,
                                      char (&name)[SaveHeader_G::kNameMax + 1], float& hours, float& seconds,
                                      float& progress, long& level, long& money) {
  for (long at : {4L, 16L, 56L})
    if (GetU32(buf + at) != kSeparator)
      ExceptionFonc_K("separator == 0xF0F0F0F0", __FILE__, __LINE__, "Error while saving or loading");
  const unsigned char* d = buf + 8;
  date.hour = d[0], date.minute = d[1], date.second = d[2], date.day = d[3], date.month = d[4], date.pad = d[5];
  date.year = static_cast<uint16_t>(d[6] << 8 | d[7]);
  const unsigned char* h = buf + 20;
  hours = BitsFloat(GetU32(h));
  seconds = BitsFloat(GetU32(h + 4));
  progress = BitsFloat(GetU32(h + 8));
  level = static_cast<int32_t>(GetU32(h + 12));
  std::memcpy(name, h + 16, SaveHeader_G::kNameMax);
  name[SaveHeader_G::kNameMax] = 0;
  shopOffset_ = kShopOffset;
  money = static_cast<int32_t>(GetU32(buf + kShopOffset));
  return false;
}

long CTFGameMgr_G::CreateNewProfileBuffer(unsigned char* buf) {
  // Passing false keeps the profile name, so a name set before this call goes into the new save.
  InitSaveStruct(false);
  ScriptManager_G* sm = Sm();
  if (sm) {
    sm->ActivateVibrations();
    sm->ResetAdvancement();
  }
  std::memset(options_.reservedFlags, 0, sizeof options_.reservedFlags);
  shop_.Reset();
  InitConfiguration();
  return SaveDataToBuffer(buf);
}

bool CTFGameMgr_G::RewriteKept(long offset, bool (CTFGameMgr_G::*write)(Writer&), const char* what) {
  // The section is rewritten only where the kept buffer has one of the same
  // size: a separator right after it.
  if (!lastSaved_ || offset <= 0 || offset >= lastSavedSize_) {
    Console_K::PrintErrorString(~0ull, "Save: no saved game whose %s section could be updated", what);
    return false;
  }
  unsigned char* kept = lastSaved_;
  // The last place where a separator can start; the test below stays within the kept buffer when
  // it reads one.
  const long end = lastSavedSize_ - 4;
  // The section is written aside first: it goes in only when its size matches.
  static unsigned char scratch[kMaxBufferSize];
  // The scratch buffer is shared by all calls, so two must not run at once. The writer starts at
  // 0, which makes probe.pos the section's length.
  Writer probe{scratch, kMaxBufferSize, 0};
  (this->*write)(probe);
  if (!probe.ok || offset + probe.pos > end || GetU32(kept + offset + probe.pos) != kSeparator) {
    Console_K::PrintErrorString(~0ull, "Save: the %s section of the saved game is not the size of this one's: not updated", what);
    return false;
  }
  // Since the length is the same, the size word and the offsets of the later sections stay right.
  std::memcpy(kept + offset, scratch, static_cast<size_t>(probe.pos));
  return true;
}

void CTFGameMgr_G::CopyKept(unsigned char* dst) const {
  // Copies lastSavedSize_ bytes, so dst must be at least that large; FakeSave passes a whole slot.
  if (dst && lastSaved_) std::memcpy(dst, lastSaved_, static_cast<size_t>(lastSavedSize_));
}

void CTFGameMgr_G::UpdateShopBuffer(unsigned char* dst) {
  // The result is not tested: when the section cannot be rewritten, dst still gets the kept save
  // as it stood.
  RewriteKept(shopOffset_, &CTFGameMgr_G::WriteShop, "shop");
  CopyKept(dst);
}

void CTFGameMgr_G::UpdateScoresBuffer(unsigned char* dst) {
  RewriteKept(scoresOffset_, &CTFGameMgr_G::WriteScores, "scores");
  CopyKept(dst);
}

void CTFGameMgr_G::UpdateConfigBuffer(unsigned char* dst) {
  RewriteKept(configOffset_, &CTFGameMgr_G::WriteOptions, "options");
  CopyKept(dst);
}

void CTFGameMgr_G::FakeSave(long part) {
  auto* image = static_cast<unsigned char*>(K_Alloc(kSlotSize, "Anonymous Alloc", __FILE__, __LINE__));
  if (!image) return;
  // Finish sums the image up to its marker, and the save fills only the start, so the rest needs a
  // set value.
  std::memset(image, 0, kSlotSize);
  switch (part) {
    case 0: {
      const long size = SaveDataToBuffer(image);
      if (size <= 0 || size >= kMaxBufferSize)
        ExceptionFonc_K("size<BUFFER_INFO_MISSION_SHIFT", __FILE__, __LINE__, "Le buffer de sauvegarde est pété");
      break;
    }
    case 1:
      UpdateShopBuffer(image);
      break;
    case 2:
      UpdateScoresBuffer(image);
      break;
    case 3:
      // The shop is rewritten without a copy; the scores call that follows copies the kept buffer
      // with both sections in it.
      RewriteKept(shopOffset_, &CTFGameMgr_G::WriteShop, "shop");
      UpdateScoresBuffer(image);
      break;
    case 4:
      UpdateConfigBuffer(image);
      break;
    default:
      break;
  }
  SlotImage_G::Finish(image);
  K_Free(image);
}

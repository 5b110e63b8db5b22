/*
 * Runs the loading of one big file as a state machine that Update moves on frame by frame. Start
 * resets the state and activates the reader; each Update then pumps the stream, waits while a
 * request is outstanding, and otherwise acts on the current step: open, header, blocks, completion
 * passes. A bad record, or an unread block with no agent to ask, jumps to the passes so that
 * objects already loaded are still completed. A normal end, an abort and a give-up all leave
 * through Finish, which releases what Start took.
 */
#include "engine/core/StreamFile_K.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/Timer_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/RendererLink_K.h"

float StreamFile_K::StartLoadingTime = 0.0f;

namespace {

// Gives the same value whatever the host's byte order: the bytes 00 00 08 00 make 2048. Each byte
// is widened before its shift, since an int shifted by 24 could reach the sign bit.
uint32_t GetBE32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

constexpr unsigned long kVersionSize = 256;
// The table has to fit in the single header sector: 288 + 73 * 24 = 2040, just under 2048. A 74th
// entry would end at 2064, so kMaxBlocks cannot grow unless the header read and its buffer grow
// too.
constexpr unsigned long kTableStart = 288;
constexpr unsigned long kEntrySize = 24;

}  // namespace

BaseObject_K* StreamFile_K::NewObject() { return NewObjectOf<StreamFile_K>(); }

StreamFile_K::~StreamFile_K() {
  // A reader deleted in the middle of a file must not leave the console held.
  if (step_ != IDLE && IsActive()) {
    if (gCore->ClassMgr) gCore->ClassMgr->bigFileReading = false;
    ConsoleSink_K::Get().DisableFlag(HandleManager_K::kConsoleWait);
  }
  FreeBuffers();
  FreeHeader();
  loaded_.Flush();
  stream_.Close();
}

void StreamFile_K::Init() {
  Manipulator_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(3));
  step_ = OPEN;
}

void StreamFile_K::FreeBuffers() {
  for (Buffer& b : buffers_) {
    if (b.alloc) K_Free(b.alloc);
    b = Buffer();
  }
}

void StreamFile_K::FreeHeader() {
  if (header_) K_Free(header_);
  header_ = nullptr;
}

StreamReaderListener_K* StreamFile_K::Listener() const {
  return gCore->ClassMgr ? dynamic_cast<StreamReaderListener_K*>(gCore->ClassMgr->GetPtr(agent_)) : nullptr;
}

void StreamFile_K::Send(long message) {
  lastMessage_ = message;
  ++messageCount_;
  if (auto* agent = Listener()) agent->ReaderMessage(static_cast<int>(message), GetHandle());
}

void StreamFile_K::Start(const char* path, const BaseObject_KHdl& agent) {
  agent_ = agent;
  StartLoadingTime = GetAbsoluteTime();
  name_.StrCpy(path ? path : "");
  if (gCore->ClassMgr) gCore->ClassMgr->bigFileReading = true;
  ConsoleSink_K::Get().EnableFlag(HandleManager_K::kConsoleWait);
  savedVSync_ = RendererLink_K::Get().SetVSync(false);
  FreeBuffers();
  if (!header_) header_ = static_cast<unsigned char*>(K_Alloc(kSector, "BigFile header", __FILE__, __LINE__, 32));
  if (header_) header_[0] = 0;
  loaded_.Empty();
  rsc_ = BigFileRsc_K();
  rsc_.fileName = name_.Get();
  failed_ = false;
  pendingRead_ = false;
  waitResume_ = false;
  readError_ = 0;
  blockCount_ = 0;
  step_ = OPEN;
  resumeStep_ = 0;
  block_ = 0;
  Activate();
  stream_.ClearState();
  if (!header_) Fail("no memory for the header sector");
}

void StreamFile_K::Fail(const char* what) {
  failed_ = true;
  ConsoleSink_K::PrintErrorString(0, "BigFile %s: %s", name_.Get(), what);
}

void StreamFile_K::GiveUp(const char* what) {
  if (what) Fail(what);
  failed_ = true;
  Finish(kMsgAborted);
}

void StreamFile_K::ReadFailed(const char* what) {
  readError_ = 1;
  if (Listener()) {
    // The agent decides: it resumes the reader or gives the file up.
    ConsoleSink_K::PrintErrorString(0, "BigFile %s: %s", name_.Get(), what);
    // Set before Send, because the agent may call Resume or Abort from inside ReaderMessage. Both
    // clear the flag; setting it afterwards would leave the reader waiting again.
    waitResume_ = true;
    Send(kMsgError);
    return;
  }
  if (step_ <= CHECK_HEADER) {
    GiveUp(what);
    return;
  }
  // Nobody to resume the reader: what was loaded is still completed.
  Fail(what);
  passIndex_ = static_cast<int32_t>(loaded_.GetSize());
  step_ = END_LOAD;
}

// Returns true when there are blocks to read and every entry has passed its checks. False has two
// meanings: an error, which Update turns into a give-up, or a file of zero blocks, which End has
// already finished and deactivated. That is why Update looks at IsActive after a false result.
bool StreamFile_K::GetHeader() {
  char* text = reinterpret_cast<char*>(header_);
  const char* expected = gCore->ClassMgr ? gCore->ClassMgr->GetVersionText() : "";
  if (strnlen(text, kVersionSize) == kVersionSize || std::strcmp(text, expected) != 0) {
    if (text[0] && strnlen(text, kVersionSize) < kVersionSize) {
      ExceptionFonc_K("FALSE", "StreamFile_K", __LINE__, "Wrong version of BigFile.. Rebuild them");
      Fail("Wrong version of BigFile.. Rebuild them");
    }
    ExceptionFonc_K("FALSE", "StreamFile_K", __LINE__, "BigFile not found..");
    Fail("BigFile not found..");
    return false;
  }
  flags_ = GetBE32(header_ + 256);
  blockCount_ = GetBE32(header_ + 260);
  bufferSize_[0] = GetBE32(header_ + 264);
  bufferSize_[1] = GetBE32(header_ + 268);
  if (blockCount_ > kMaxBlocks) {
    Fail("the block count is larger than 73");
    blockCount_ = 0;
    return false;
  }
  if (blockCount_ == 0) {
    End();
    return false;
  }
  const bool prealloc = flags_ & kPreallocated;
  unsigned long long total = kSector;
  for (uint32_t i = 0; i < blockCount_; ++i) {
    const unsigned char* e = header_ + kTableStart + i * kEntrySize;
    BlockEntry& b = blocks_[i];
    b.records = GetBE32(e);
    b.size = GetBE32(e + 4);
    b.offset = GetBE32(e + 12);
    if (b.size % kSector) {
      Fail("a block size is not a whole number of sectors");
      return false;
    }
    if (b.size > kMaxBufferSize) {
      Fail("a block size is too large");
      return false;
    }
    total += b.size;
    if (prealloc) {
      const uint32_t room = bufferSize_[i & 1];
      // The offset is tested first so that room - b.offset cannot wrap. With a room of 8192 and an
      // offset of 4096, a block of 4096 fits and one of 6144 is refused. Adding offset and size in
      // 32 bits could overflow and accept a corrupt entry.
      if (b.offset > room || b.size > room - b.offset) {
        Fail("a block does not fit in its preallocated buffer");
        return false;
      }
    }
  }
  if (total > static_cast<unsigned long long>(stream_.GetFileSize())) {
    Fail("the file is shorter than its blocks (truncated)");
    return false;
  }
  if (prealloc) {
    for (int p = 0; p < 2; ++p) {
      if (bufferSize_[p] > kMaxBufferSize) {
        Fail("a preallocated buffer is too large");
        return false;
      }
      if (!bufferSize_[p]) continue;
      buffers_[p].alloc =
          static_cast<unsigned char*>(K_AllocEnd(bufferSize_[p], "BigFile buffer", __FILE__, __LINE__, 128));
      if (!buffers_[p].alloc) {
        Fail("no memory for a preallocated buffer");
        return false;
      }
      buffers_[p].size = bufferSize_[p];
    }
  }
  block_ = 0;
  sector_ = 1;
  return true;
}

// Even blocks use buffer 0 and odd ones buffer 1, so block 2 takes the room of block 0, which must
// be loaded by then. False means that memory ran out. A full request table returns true with
// pendingRead_ set, and Update calls again for the same block before it runs another step.
bool StreamFile_K::StartBlockRead(int32_t i) {
  const BlockEntry& e = blocks_[i];
  Buffer& b = buffers_[i & 1];
  if (flags_ & kPreallocated) {
    b.block = b.alloc + e.offset;
    // Disc reads land on 32-byte boundaries: a block at an odd offset is read
    // just below it and moved up once it has arrived.
    b.read = b.alloc + (e.offset & ~31u);
  } else {
    if (b.alloc) K_Free(b.alloc);
    b = Buffer();
    b.alloc = static_cast<unsigned char*>(K_AllocEnd(e.size ? e.size : 32, "BigFile block", __FILE__, __LINE__, 128));
    if (!b.alloc) {
      Fail("no memory for a block");
      return false;
    }
    b.block = b.alloc;
    b.read = b.alloc;
    b.size = e.size;
  }
  if (!stream_.Process(b.read, sector_, static_cast<long>(e.size / kSector))) {
    // The request table is full for now: try again next frame.
    stream_.ClearState();
    pendingRead_ = true;
    return true;
  }
  pendingRead_ = false;
  return true;
}

// Walks the records as LoadBlock will, reading just the length in the first four bytes of each
// header. The 64-bit position keeps a length near 4 GB from wrapping back into the block.
// LoadBlock tests no bounds itself, so this check has to come first.
bool StreamFile_K::CheckBlock(int32_t i) const {
  const BlockEntry& e = blocks_[i];
  unsigned long long at = 0;
  for (uint32_t r = 0; r < e.records; ++r) {
    if (at + RscHeader_K::kSize > e.size) return false;
    const unsigned char* h = buffers_[i & 1].block + at;
    at += RscHeader_K::kSize + static_cast<unsigned long long>(GetBE32(h));
    if (at > e.size) return false;
  }
  return true;
}

void StreamFile_K::LoadBlock(int32_t i) {
  const BlockEntry& e = blocks_[i];
  const Buffer& b = buffers_[i & 1];
  ClassManager_K* cm = gCore->ClassMgr;
  rsc_.header = b.block;
  rsc_.end = b.block + e.size;
  rsc_.fileName = name_.Get();
  rsc_.allowDefer = false;
  if (flags_ & kPreallocated) {
    // The room below the block is the unpack area.
    rsc_.unpackArea = b.alloc;
    rsc_.unpackCapacity = e.offset;
  } else {
    // The block is its own unpack area, which packed data would overwrite.
    rsc_.unpackArea = nullptr;
    rsc_.unpackCapacity = 0;
  }
  // Room for the block's objects at once, and at least half as much again as
  // is held: a file of many records is not copied over every few dozen.
  if (loaded_.GetSpare() < static_cast<long>(e.records)) {
    const long held = loaded_.GetSize();
    loaded_.SetReserve(held + std::max(static_cast<long>(e.records), held / 2));
  }
  for (uint32_t r = 0; r < e.records && cm; ++r) {
    // LoadResource works on rsc_ itself, so the next record is found from this saved start and not
    // from rsc_.header. A record that yields no object is skipped and the walk goes on.
    const unsigned char* record = rsc_.header;
    if (cm->LoadResource(rsc_) && rsc_.object) loaded_.Add(rsc_.object->GetHandle());
    rsc_.header = record + RscHeader_K::kSize + GetBE32(record);
  }
  rsc_.object = nullptr;
}

// Runs one slice of the pass that belongs to the current step and returns true once it is
// complete. passIndex_ carries the position between frames and is set to the size of loaded_
// before each pass begins.
bool StreamFile_K::Pass(float dt) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) {
    passIndex_ = 0;
    return true;
  }
  const auto pass = step_ == END_LOAD         ? ClassManager_K::PASS_END_LOAD
                    : step_ == AFTER_END_LOAD ? ClassManager_K::PASS_AFTER_END_LOAD
                                             : ClassManager_K::PASS_LOAD_DONE;
  cm->passFileName = name_.Get();
  const bool done = cm->RunCompletionPass(loaded_, passIndex_, pass, dt);
  cm->passFileName = "";
  return done;
}

// The order of the tests matters. A failure is handled before the wait for IDLE, and a postponed
// block read is retried before the switch, since the BLOCK step would otherwise take a buffer as
// filled although its read was never issued.
void StreamFile_K::Update(float dt) {
  if (!IsActive()) return;
  stream_.Update();
  if (waitResume_) return;
  if (stream_.GetState() == Stream_K::FAILED) {
    stream_.ClearState();
    if (step_ == READ_HEADER) {
      // The file could not be opened: nothing to resume.
      GiveUp("BigFile not found..");
      return;
    }
    ReadFailed(step_ == CHECK_HEADER ? "the header sector could not be read" : "a block could not be read");
    return;
  }
  if (stream_.GetState() != Stream_K::IDLE) return;
  if (resumeStep_ && resumeStep_ == step_) {
    resumeStep_ = 0;
    Send(kMsgResumed);
  }
  if (pendingRead_) {
    if (!StartBlockRead(block_)) GiveUp(nullptr);
    return;
  }
  switch (step_) {
    case OPEN:
      if (!stream_.Open(name_.Get())) {
        GiveUp("the file could not be opened (already open, or no room to open it)");
        return;
      }
      step_ = READ_HEADER;
      break;
    case READ_HEADER:
      if (!header_) return;
      if (!stream_.Process(header_, 0, 1)) {
        stream_.ClearState();
        return;
      }
      step_ = CHECK_HEADER;
      break;
    case CHECK_HEADER:
      if (GetHeader()) {
        step_ = FIRST_BLOCK;
      } else if (IsActive()) {
        GiveUp(nullptr);
      }
      break;
    case FIRST_BLOCK:
      if (!StartBlockRead(block_)) {
        GiveUp(nullptr);
        return;
      }
      step_ = BLOCK;
      break;
    case BLOCK: {
      // A block at offset 100 was read at 96 and moves up by 4 bytes here. Source and destination
      // overlap, hence memmove.
      if (Buffer& b = buffers_[block_ & 1]; b.read != b.block) {
        std::memmove(b.block, b.read, blocks_[block_].size);
        b.read = b.block;
      }
      if (!CheckBlock(block_)) {
        Fail("a resource record runs past the end of its block; the rest of the file is not loaded");
        passIndex_ = static_cast<int32_t>(loaded_.GetSize());
        step_ = END_LOAD;
        return;
      }
      sector_ += static_cast<int32_t>(blocks_[block_].size / kSector);
      const int32_t loading = block_;
      // The next read starts before the current block is loaded, so the disc works while the
      // records are handed over. block_ steps back during LoadBlock, so that GetBlock names the
      // block being loaded, then moves on to the one being read.
      if (static_cast<uint32_t>(block_ + 1) < blockCount_) {
        block_ = loading + 1;
        if (!StartBlockRead(block_)) {
          // The current block is still loaded and completed.
          LoadBlock(loading);
          passIndex_ = static_cast<int32_t>(loaded_.GetSize());
          step_ = END_LOAD;
          return;
        }
        block_ = loading;
      }
      LoadBlock(loading);
      block_ = loading + 1;
      if (static_cast<uint32_t>(block_) == blockCount_) {
        passIndex_ = static_cast<int32_t>(loaded_.GetSize());
        step_ = END_LOAD;
      }
      break;
    }
    case END_LOAD:
    case AFTER_END_LOAD:
    case LOAD_DONE:
      if (Pass(dt)) {
        // Every link is resolved now, and nothing has walked them yet.
        if (step_ == END_LOAD && gCore->ClassMgr) gCore->ClassMgr->RefuseLinkLoops(loaded_, name_.Get());
        step_ = step_ + 1;
        passIndex_ = static_cast<int32_t>(loaded_.GetSize());
      }
      break;
    case FINISH:
      End();
      break;
    default:
      break;
  }
}

void StreamFile_K::Resume() {
  if (step_ == IDLE) return;
  waitResume_ = false;
  readError_ = 0;
  Activate();
  // A step waits for the read issued by the step before it: a failure seen in BLOCK (4) goes back
  // to FIRST_BLOCK (3), which reads block_ again at sector_. The saved step lets Update send
  // kMsgResumed when it is reached again.
  resumeStep_ = step_;
  // Only the steps that wait for a read issue it again; the passes go on.
  if (step_ >= CHECK_HEADER && step_ <= BLOCK) step_ = step_ - 1;
  stream_.ClearState();
}

void StreamFile_K::End() { Finish(kMsgLoaded); }

void StreamFile_K::Abort() {
  if (step_ == IDLE) return;
  failed_ = true;
  Finish(0);
}

// The stream is closed first, as an outstanding read targets the buffers freed below. The summary
// is printed when the reader comes from FINISH, so a file without blocks, ended from CHECK_HEADER,
// prints nothing. A message of 0 leaves the agent untold, as Abort wants.
void StreamFile_K::Finish(long message) {
  stream_.Close();
  if (step_ == FINISH) {
    std::printf("BigFile %s loaded: %ld resources in %.2f s\n", name_.Get(), loaded_.GetSize(),
                static_cast<double>(GetAbsoluteTime() - StartLoadingTime));
    std::fflush(stdout);
  }
  loaded_.Flush();
  FreeBuffers();
  FreeHeader();
  if (savedVSync_) RendererLink_K::Get().SetVSync(true);
  savedVSync_ = false;
  waitResume_ = false;
  if (message) Send(message);
  step_ = IDLE;
  Deactivate();
  if (gCore->ClassMgr) gCore->ClassMgr->bigFileReading = false;
  ConsoleSink_K::Get().DisableFlag(HandleManager_K::kConsoleWait);
}

#pragma once
// Streams one big file in the background: reads its header sector, checks the
// version text, reads the blocks one after the other into two alternating
// buffers (the next block is read while the previous one is loaded), hands
// every resource record to the class manager, then completes the loaded
// objects in three passes bounded by the frame's time step, and tells its
// stream agent when the file is loaded.
//
// Everything the file says about itself is checked before use; a file that
// cannot be read, a wrong version or a bad block end its loading with a
// console error instead of holding the console.
#include <cstdint>

#include "engine/core/StreamReader_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/GCStream_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/String_K.h"

class StreamFile_K : public Manipulator_K, public StreamReader_K {
 public:
  static constexpr long kSector = 2048;
  static constexpr uint32_t kMaxBlocks = 73;
  static constexpr uint32_t kPreallocated = 0x1;
  // Sizes past this are refused as corrupt rather than asked of the heap.
  static constexpr uint32_t kMaxBufferSize = 256u << 20;
  // Messages to the stream agent.
  static constexpr long kMsgLoaded = MSG_STREAM_END;
  static constexpr long kMsgError = MSG_STREAM_ERROR;
  static constexpr long kMsgResumed = MSG_STREAM_RESUMED;
  static constexpr long kMsgAborted = MSG_STREAM_ABORTED;

  enum Step : int32_t {
    OPEN = 0, READ_HEADER = 1, CHECK_HEADER = 2, FIRST_BLOCK = 3, BLOCK = 4,
    END_LOAD = 5, AFTER_END_LOAD = 6, LOAD_DONE = 7, FINISH = 8, IDLE = -1,
  };

  struct BlockEntry {
    uint32_t records = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
  };

  static BaseObject_K* NewObject();
  static float StartLoadingTime;

  StreamFile_K() = default;
  ~StreamFile_K() override;

  void Init() override;
  // path is in the system form; agent is told how loading goes (it may be
  // the null handle: then a read error gives the rest of the file up).
  void Start(const char* path, const BaseObject_KHdl& agent) override;
  void Update(float dt) override;
  void Resume() override;
  // Stops the reader where it is and lets the console go; no message.
  void Abort() override;
  long GetError() const override { return readError_; }
  const char* GetPath() const override { return name_.Get(); }
  bool GetHeader();
  void End();

  int32_t GetStep() const { return step_; }
  int32_t GetBlock() const { return block_; }
  int32_t GetSector() const { return sector_; }
  uint32_t GetBlockCount() const { return blockCount_; }
  long GetLoadedCount() const { return loaded_.GetSize(); }
  const BaseObject_KHdl& GetLoaded(long i) const { return loaded_[i]; }
  const char* GetFileName() const { return name_.Get(); }
  // The last message sent to the stream agent (0 when none) and how many.
  long GetLastMessage() const { return lastMessage_; }
  long GetMessageCount() const { return messageCount_; }
  // True when the file's loading was cut short by an error.
  bool Failed() const { return failed_; }

 private:
  // The agent to tell, while it lives.
  StreamReaderListener_K* Listener() const;
  struct Buffer {
    unsigned char* alloc = nullptr;
    unsigned char* block = nullptr;
    unsigned char* read = nullptr;  // where the disc read lands
    unsigned long size = 0;
  };

  void Send(long message);
  bool StartBlockRead(int32_t i);
  bool CheckBlock(int32_t i) const;
  void LoadBlock(int32_t i);
  bool Pass(float dt);
  void Fail(const char* what);
  // Ends the file without loading the rest and tells the agent it was given up.
  void GiveUp(const char* what);
  void Finish(long message);
  void ReadFailed(const char* what);
  void FreeBuffers();
  void FreeHeader();

  int32_t step_ = IDLE;
  int32_t resumeStep_ = 0;
  int32_t sector_ = 0;
  GCStream_K stream_;
  Buffer buffers_[2];
  int32_t block_ = 0;
  BigFileRsc_K rsc_;
  BaseObject_KHdl agent_;
  String_K<256> name_;
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> loaded_;
  int32_t passIndex_ = 0;
  bool savedVSync_ = false;

  // This reader's own copy of the header sector and what was read from it.
  unsigned char* header_ = nullptr;
  uint32_t flags_ = 0;
  uint32_t blockCount_ = 0;
  uint32_t bufferSize_[2] = {0, 0};
  BlockEntry blocks_[kMaxBlocks];
  long lastMessage_ = 0;
  long messageCount_ = 0;
  bool failed_ = false;
  bool pendingRead_ = false;
  bool waitResume_ = false;
  long readError_ = 0;
};

#pragma once
// The script agent that follows the background loading of one packed resource
// file: it creates the file's reader, starts it, and reacts in its category 4
// ("cat_running_stream") to what the reader tells it: loaded, read error,
// resumed, given up. It runs while the program is paused, so loading goes on
// under a pause. Start, End, Resume and Resumed are the hooks of derived
// stream agents.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/StreamReader_K.h"

class StreamAgent_K : public ABC_Agent, public StreamReaderListener_K {
  ABC_AGENT_CLASS(ABC_Agent)

 public:
  static constexpr long kCategory = 4;
  // Read errors answered by a resume in a row, before loading is given up.
  static constexpr long kMaxResumes = 3;

  static BaseObject_K* NewObject();
  static void InitClass();

  StreamAgent_K();
  bool MarkHandles() override;

  // The four behaviours; a derived stream agent may replace them.
  virtual long StreamEnd(behavior_state_type code, ABC_Behavior* rec);
  virtual long StreamAborted(behavior_state_type code, ABC_Behavior* rec);
  virtual long StreamError(behavior_state_type code, ABC_Behavior* rec);
  virtual long StreamResumed(behavior_state_type code, ABC_Behavior* rec);
  virtual void Start() {}
  virtual void End() { DeactivateCategory(kCategory); }
  virtual void Resume(long code);
  virtual void Resumed() {}
  virtual void Abort();
  virtual void Aborted() { DeactivateCategory(kCategory); }

  // Creates a reader for the data-base path and starts it; false, with a
  // console error, when the path is refused or no reader can be made.
  bool OpenBigFile(const char* path);

  const BaseObject_KHdl& GetStreamFile() const { return streamFile_; }
  StreamReader_K* GetReader() const;
  // What the reader tells: delivered as the reader's message.
  void ReaderMessage(int message, const BaseObject_KHdl& reader) override { Receive(message, reader, kNoMsgParam); }

 private:
  template <class Action>
  long StreamBehavior(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec, int msg, Action&& action);
  const char* ReaderPath() const;

  BaseObject_KHdl streamFile_;
  long nbResumes_ = 0;
};

/*
 * Supervises one file reader by messages. OpenBigFile makes and starts the reader and activates
 * the category in which the four behaviours listen; ReaderMessage turns what the reader reports
 * into agent messages, and each behaviour answers one of them through StreamBehavior. Errors are
 * answered by a limited number of resumes, counted in nbResumes_, and the default End and Aborted
 * hooks switch the category off.
 */
#include "engine/agents/StreamAgent_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Path_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

ABC_CategoryList StreamAgent_K::categories;

BaseObject_K* StreamAgent_K::NewObject() { return NewObjectOf<StreamAgent_K>(); }

// With this flag the agent still handles the reader's messages while the program is paused.
StreamAgent_K::StreamAgent_K() { classFlags |= AGF_RUNS_WHILE_PAUSED; }

void StreamAgent_K::InitClass() {
  StreamAgent_K temp;
  temp.DeclareBehavior(Behavior_K(&StreamAgent_K::StreamEnd));
  temp.DeclareBehavior(Behavior_K(&StreamAgent_K::StreamAborted));
  temp.DeclareBehavior(Behavior_K(&StreamAgent_K::StreamError));
  temp.DeclareBehavior(Behavior_K(&StreamAgent_K::StreamResumed));
}

bool StreamAgent_K::MarkHandles() {
  if (!ABC_Agent::MarkHandles()) return false;
  BaseObject_K* file = ResolveHandle_K(streamFile_);
  // Having no reader yet is not a failure, so the result is then true.
  return file ? file->MarkHandles() : true;
}

// Resolved at each call, so a reader that is gone, or an object of another class, comes back as
// null, and callers must test for it.
StreamReader_K* StreamAgent_K::GetReader() const { return dynamic_cast<StreamReader_K*>(ResolveHandle_K(streamFile_)); }

const char* StreamAgent_K::ReaderPath() const {
  const StreamReader_K* reader = GetReader();
  return reader && reader->GetPath() ? reader->GetPath() : "(no reader)";
}

bool StreamAgent_K::OpenBigFile(const char* path) {
  char sys[kPathSize];
  // The path is converted before anything is created, so a refused path leaves the current reader
  // and category untouched.
  if (!path || !PathKDBToSys(path, sys)) {
    ConsoleSink_K::PrintErrorString(0, "StreamAgent_K: cannot open the big file %s", path ? path : "(null)");
    return false;
  }
  // Replaces the handle of any earlier reader, which this agent then no longer resumes or aborts.
  // A null handle, when there is no class manager, is caught by the reader test below.
  streamFile_ = gCore->ClassMgr ? gCore->ClassMgr->NewObject(Name_K("StreamFile_K"), Name_K(path)) : BaseObject_KHdl();
  StreamReader_K* reader = GetReader();
  if (!reader) {
    ConsoleSink_K::PrintErrorString(0, "StreamAgent_K: no StreamFile_K reader can be made for %s", path);
    return false;
  }
  // Each file starts with its full allowance of resumes.
  nbResumes_ = 0;
  // The reader gets the converted system path and this agent as its listener, while its object
  // keeps the original path as its name.
  reader->Start(sys, StreamAgent_KHdl(GetHandle()));
  Start();
  ActivateCategory(kCategory);
  return true;
}

// The error code is not used here; it is passed for derived agents that override the hook.
void StreamAgent_K::Resume(long) {
  if (StreamReader_K* reader = GetReader()) reader->Resume();
}

void StreamAgent_K::Abort() {
  if (StreamReader_K* reader = GetReader()) reader->Abort();
}

// The four behaviours share one shape: started at once, never finished,
// step 0 waits for the message and runs the action, staying at step 0.
template <class Action>
long StreamAgent_K::StreamBehavior(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec, int msg,
                                   Action&& action) {
  // The caller passes its own method as self, the same one InitClass declares. The action runs
  // inside the do step, so it may switch off the category its behaviour belongs to, as End does.
  return BehaviorFrame(self, code, rec, {{static_cast<int32_t>(kCategory), true}}, nullptr, 0, [&](long c) -> long {
    switch (c) {
      case BS_CAN_START: return 2;
      case BS_IS_FINISHED: return 2;
      case BS_STEP_WAIT: return Message(msg) ? 1 : 0;
      case BS_STEP_DO: action(); return kBehaviorUnhandled;
      default: return kBehaviorUnhandled;
    }
  });
}

long StreamAgent_K::StreamEnd(behavior_state_type code, ABC_Behavior* rec) {
  return StreamBehavior(Behavior_K(&StreamAgent_K::StreamEnd), code, rec, MSG_STREAM_END, [this] { End(); });
}

long StreamAgent_K::StreamAborted(behavior_state_type code, ABC_Behavior* rec) {
  return StreamBehavior(Behavior_K(&StreamAgent_K::StreamAborted), code, rec, MSG_STREAM_ABORTED, [this] {
    ConsoleSink_K::PrintErrorString(0, "StreamAgent_K: loading of %s was given up", ReaderPath());
    // The message is printed before the hook, while the reader can still be asked for its path.
    Aborted();
  });
}

long StreamAgent_K::StreamError(behavior_state_type code, ABC_Behavior* rec) {
  return StreamBehavior(Behavior_K(&StreamAgent_K::StreamError), code, rec, MSG_STREAM_ERROR, [this] {
    const StreamReader_K* reader = GetReader();
    const long error = reader ? reader->GetError() : 0;
    // Counted before the test: errors 1, 2 and 3 in a row give 1, 2 and 3 and are resumed, and the
    // fourth gives 4, above kMaxResumes, and stops the loading.
    if (++nbResumes_ > kMaxResumes) {
      // The same failure again and again: stop instead of retrying forever.
      ConsoleSink_K::PrintErrorString(0, "StreamAgent_K: read error %ld on %s, loading given up", error, ReaderPath());
      Abort();
      // Called directly, so that the agent stops listening without waiting for the reader to
      // confirm the abort.
      Aborted();
      return;
    }
    ConsoleSink_K::PrintErrorString(0, "StreamAgent_K: read error %ld on %s, resuming", error, ReaderPath());
    Resume(error);
  });
}

long StreamAgent_K::StreamResumed(behavior_state_type code, ABC_Behavior* rec) {
  return StreamBehavior(Behavior_K(&StreamAgent_K::StreamResumed), code, rec, MSG_STREAM_RESUMED, [this] {
    // A successful resume restores the full allowance, so only errors with no resume reported
    // between them add up. Three errors, a resume and three more errors do not end the loading.
    nbResumes_ = 0;
    Resumed();
  });
}

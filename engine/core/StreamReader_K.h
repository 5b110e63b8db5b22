#pragma once
// What a stream agent asks of the reader of one packed resource file, the
// object it creates by the class name "StreamFile_K". The reader tells its
// agent how loading goes by messages sent with itself as sender and the
// parameter kNoMsgParam:
//   86 the file is loaded and the reader has finished;
//   88 a read failed: GetError holds why, and the reader waits for Resume;
//   90 a resumed reader is back at the step that had failed;
//   93 loading was given up (a file that cannot be opened, a reader stopped).
#include "engine/core/Handle_K.h"

enum : int {
  MSG_STREAM_END = 86,
  MSG_STREAM_ERROR = 88,
  MSG_STREAM_RESUMED = 90,
  MSG_STREAM_ABORTED = 93,
};

// The stream agent as its reader sees it: the one it tells how loading goes.
class StreamReaderListener_K {
 public:
  virtual ~StreamReaderListener_K() = default;
  virtual void ReaderMessage(int message, const BaseObject_KHdl& reader) = 0;
};

class StreamReader_K {
 public:
  virtual ~StreamReader_K() = default;
  // Starts loading the file at a disc path; the agent (a stream agent) is the
  // one to tell.
  virtual void Start(const char* discPath, const BaseObject_KHdl& agent) = 0;
  // Repeats the step that failed; 90 follows once it is passed again.
  virtual void Resume() = 0;
  // Stops the step machine where it is: the reader does nothing more.
  virtual void Abort() = 0;
  // The error of the last failed read, 0 after Start and Resume.
  virtual long GetError() const = 0;
  virtual const char* GetPath() const = 0;
};

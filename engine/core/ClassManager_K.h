#pragma once
// The class registry and object factory: every creatable class is registered
// by name, parent name and factory; objects are created from a class name and
// entered in the handle table, from which the class manager derives. It also
// answers inheritance and clone questions and finds objects by name.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/File_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Name_K.h"
#include "engine/core/String_K.h"

using ClassFactory_K = BaseObject_K* (*)();

// The factory of a class: an instance from the engine heap, or null when the
// heap has no room.
template <class T>
BaseObject_K* NewObjectOf() {
  void* p = K_Alloc(sizeof(T), "Anonymous New", "No File", 0, alignof(T) > 4 ? alignof(T) : 4);
  return p ? new (p) T() : nullptr;
}

// One registration: a class name, its registry parent and its factory.
struct ClassDesc_K {
  // Bits of typeFlags.
  enum : uint8_t { XRAM_DATA = 0x01, STREAM_DATA = 0x02 };

  Name_K name;
  Name_K parent;
  // The name as registered, for reports (cut to fit).
  char text[32] = {};
  ClassFactory_K factory = nullptr;
  uint8_t typeFlags = 0;
  uint8_t counter = 0;
  int16_t cloneOf = -1;
};

// The cursor record of one resource record of a big file. The reader fills
// in where the record lies and how far it may reach; the loader sets the
// object it created.
struct BigFileRsc_K {
  const unsigned char* header = nullptr;  // the record's 24-byte header
  const unsigned char* end = nullptr;     // the end of the block that holds it
  unsigned char* unpackArea = nullptr;    // where packed data is unpacked
  unsigned long unpackCapacity = 0;
  BaseObject_K* object = nullptr;
  bool allowDefer = false;
  const char* fileName = "";  // for reports
};

// The fields of a resource record's header, read from its big-endian words.
struct RscHeader_K {
  static constexpr unsigned long kSize = 24;
  uint32_t size = 0;  // link stream plus stored data
  uint32_t RscLinkSize = 0;
  uint32_t RscDataSize = 0;
  uint32_t packed = 0;
  uint32_t classId = 0;
  uint32_t nameId = 0;
  static RscHeader_K Read(const unsigned char* p);
};

class StreamFile_K;

// How "OpenBF" reaches the stream agents above the core: the script manager's
// stream agent of the asked class opens the file. The script manager installs
// it when it is created; without it the class manager reads the file itself.
class StreamAgents_K {
 public:
  virtual ~StreamAgents_K() = default;
  // False when there is no script manager or no stream agent to open the
  // file; else opened tells whether it started and reader is the file's reader.
  virtual bool OpenBigFile(const char* path, const Name_K& agentClass, bool& opened, BaseObject_KHdl& reader) = 0;
  // Whether the script manager has a current stream agent.
  virtual bool HasStreamAgent() = 0;

  static StreamAgents_K* Get();
  static void Install(StreamAgents_K* agents);
};

class ClassManager_K : public HandleManager_K {
 public:
  static constexpr int kBFVersion = 6;

  ClassManager_K();
  ~ClassManager_K() override;

  void Minimize() override;
  void InvalidClassSize(long classIndex) override;
  const char* GetNameStrFromId(const Name_K& name) override;
  virtual bool ExcludeFromSaving(const BaseObject_KHdl& h);

  // Registration. A class whose parent chain would come back to it is refused.
  void RegisterClass(const char* name, const char* parent, ClassFactory_K factory);
  void RegisterClassType(const char* name, uint8_t set, uint8_t clear);
  // A new class name for the objects of a registered class; false when the
  // clone's name is taken or the source is not registered.
  bool CloneClass(const char* cloneName, const char* sourceName);

  // Creation: the new object's handle, or the null handle.
  BaseObject_KHdl NewObject(const Name_K& className, const Name_K& objectName);
  BaseObject_KHdl NewObject(const Name_K& className);
  BaseObject_KHdl NewObject(const char* className);
  BaseObject_KHdl NewResource(const Name_K& className, const Name_K& resourceName);

  // Queries.
  bool IsObjectInherit(const Name_K& className, const Name_K& ancestor) const;
  bool IsCloneClass(const Name_K& className, Name_K& source) const;
  long GetCloneClass(const Name_K& className, DynArray_K<Name_K, 32, 0, 1, 4>& out) const;
  Name_K GetClassName(const BaseObject_KHdl& h) const;
  bool GetClassHdls(const Name_K& className, DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& out) const;
  const BaseObject_KHdl& GetObjectByName(const Name_K& name) const;
  const BaseObject_KHdl& GetObjectByName(const Name_K& name, const Name_K& className) const;
  const BaseObject_KHdl& GetHandleByName(const Name_K& name) const;
  void CheckRemainingObjects();
  // Opens a file given in the data-base form for reading; the open's result.
  bool GetFile(const char* path, File_K& file);

  // The descriptor index of a class, or -1.
  long GetClassIndex(const Name_K& className) const;
  long GetClassCount() const { return classes_.GetSize(); }
  const ClassDesc_K& GetClassDesc(long index) const { return classes_[index]; }

  // Reading from the load cursor, bounded by the load limit. Words are big-endian.
  bool LoadU32(uint32_t& out, void** cursor);
  bool LoadName(Name_K& out, void** cursor);
  bool LoadLink(BaseObject_KHdl& out, void** cursor);
  void GetNameFromId(uint32_t id, Name_K& out) const;
  // Turns the id held in a link slot into the handle of the loaded resource of
  // that name (the null handle when none); true when found.
  bool UpdateLink(BaseObject_KHdl& slot);
  bool UpdateLinkFromId(BaseObject_KHdl& out, const Name_K& id);
  // A link stores a name id alone, and resources of different classes may
  // share one (a library node and the object it carries): this resolves to
  // the first resource of that name that is a T, else as UpdateLink does.
  template <class T>
  bool UpdateLinkAs(BaseObject_KHdl& slot) {
    const Name_K id = Name_K::FromID(slot.GetWord());
    for (long i = IsResourceRef(id), steps = 0; i >= 0 && steps < static_cast<long>(recCount_);
         i = NextResourceOfName(i), ++steps)
      if (dynamic_cast<T*>(HandleRecDA[i].ObjPtr)) {
        slot = BaseObject_KHdl(static_cast<uint32_t>(i), HandleRecDA[i].key);
        return true;
      }
    return UpdateLinkFromId(slot, id);
  }
  // The loaded resource of that name and exactly that class (a descriptor
  // index), or -1.
  long FindResourceOfClass(const Name_K& name, long classIndex) const;

  // Loading resources from big files. LoadResource is true when it created a
  // new resource; a record whose name is loaded, whose class is unknown or
  // that does not hold together is skipped (and the latter reported).
  // The completion passes run over loaded objects, last to first, each in
  // at most the frame's time: false while objects remain (index counts down).
  enum CompletionPass_K { PASS_END_LOAD, PASS_AFTER_END_LOAD, PASS_LOAD_DONE };
  bool RunCompletionPass(const DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& objects, int32_t& index,
                         CompletionPass_K pass, float dt);
  bool LoadResource(BigFileRsc_K& rsc);
  // Run once the links of a file's records are resolved and before anything
  // walks them: the links the records follow (VisitLinks) must not lead back
  // to where they start. A record whose link closes a loop is refused, and
  // with it every record whose followed links reach it: each is reported
  // with the file, its class and its name, its followed links are cut and
  // its name withdrawn, so that nothing finds it afterwards. The rest loads.
  void RefuseLinkLoops(const DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& loaded, const char* file);
  // The registered name of an object's class ("?" when unknown).
  const char* GetClassText(const BaseObject_KHdl& h) const;
  bool LoadResourceLink(BigFileRsc_K& rsc);
  // False when the data could not be loaded (broken packed data).
  bool LoadResourceData(BigFileRsc_K& rsc);
  // The big file whose resource data is being read, for the loaders'
  // reports; empty outside a read.
  const char* GetLoadFileName() const { return loadFile_; }
  // Replaces the id held in a pointer slot by the loaded resource's object, or null.
  bool UpdateLinkPtr(BaseObject_K*& slot, uint32_t id);
  // Pointer-slot links are handles on this host: the slot reads a link id
  // and holds it until UpdateLinkPtr makes it the handle of the loaded
  // resource of that id, or null (a record without an object is reported).
  bool LoadLinkId(BaseObject_KHdl& slot, void** cursor) { return LoadLink(slot, cursor); }
  bool UpdateLinkPtr(BaseObject_KHdl& slot) { return UpdateLink(slot); }
  BaseObject_KHdl GetResourceObject(const char* path);
  virtual BaseObject_KHdl AssumeGetResourceObject(const char* path);
  bool OpenBigFile(const char* name, const Name_K& agentClass, bool force);
  bool CloseBigFile();
  bool OpenBigFileStream(const char* name);
  // The reader of the last file opened by OpenBigFile (the null handle when none).
  const BaseObject_KHdl& GetBigFileReader() const { return reader_; }

  // Console command handlers of "OpenBF", "OpenBFS", "ForceBF" and "CloseBF".
  static bool OpenBFCommand();
  static bool OpenBFSCommand();
  static bool ForceBFCommand();
  static bool CloseBFCommand();

  const char* GetVersionText() const { return version_; }
  const char* GetVersionNumber() const { return versionNumber_; }
  const char* GetBigFileExt(int i) const { return bfExt_[i]; }
  bool IsBigFileWrite() const { return bigFileWrite; }
  bool IsBigFileRead() const { return bigFileRead; }
  bool IsBigFileOpened() const { return bigFileReading; }

  // Big-file paths and modes, set by the path commands; a big file is being
  // read while bigFileReading is set.
  String_K<256> bigFilePrefix;
  String_K<256> bigFileDir;
  bool bigFileWrite = false;
  bool bigFileRead = false;
  bool bigFileReading = false;
  // The file whose completion passes are running (empty otherwise), for the
  // reports of objects that refuse what they loaded.
  const char* passFileName = "";

  // Console command handler of "CloneClass".
  static bool CloneClassCommand();
  // The words of a "CloneClass" line after the command word.
  bool CloneClassFromWords(long count, const char* const* words);

 private:
  bool WouldLoop(const Name_K& className, const Name_K& parent) const;
  long NewDescriptor(const ClassDesc_K& desc);
  BaseObject_KHdl Create(long index, const Name_K& name, uint8_t flags);

  bool CheckRecord(const BigFileRsc_K& rsc, RscHeader_K& h);
  void ReportRecord(const BigFileRsc_K& rsc, const RscHeader_K& h, const char* what);

  BaseObject_KHdl reader_;
  const char* loadFile_ = "";
  DynArray_K<ClassDesc_K, 16, 1, 1, 4> classes_;
  NameTable classTable_;
  String_K<256> bfExt_[3];
  NameTable nameTexts_;
  String_K<256> version_;
  String_K<256> versionNumber_;
};

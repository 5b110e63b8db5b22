/*
 * Exercises loading resources in two ways: through console commands that open a file on a
 * temporary disc, and by handing single records straight to LoadResource. BigFileWriter builds the
 * bytes in both cases. For a file, the reader has to be stepped until it is idle before the loaded
 * text can be looked up; for a single record, a BigFileRsc_K bounds the bytes with its header and
 * end pointers and the answer comes at once. The class a record names must be registered
 * beforehand, or the record is skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/StreamFile_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/Txt_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "tests/support/CoreLoadingFixture.h"
#include "tests/support/CoreScope.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/bigfile/BigFileWriter.h"

namespace classmanager_kloadtest {

namespace {

using Bytes = std::vector<uint8_t>;

class ClassManagerLoadTest : public CoreLoadingFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first because the registrations below go through its scope.
    CoreLoadingFixture::SetUp();
    scope->cm().RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject);
    scope->cm().RegisterClass("StreamFile_K", "Manipulator_K", StreamFile_K::NewObject);
  }
  StreamFile_K* Reader() { return static_cast<StreamFile_K*>(cm().GetPtr(cm().GetBigFileReader())); }
  // Steps the load by hand: in each round the stream manager runs its Thread and Update, then the
  // reader takes its turn. It ends when the reader is back at IDLE. The limit of 100 rounds keeps
  // a stuck reader from hanging the test, and without a reader the loop is not entered at all.
  void RunReader() {
    StreamFile_K* r = Reader();
    for (int n = 0; r && n < 100 && r->GetStep() != StreamFile_K::IDLE; ++n) {
      sm->Thread();
      sm->Update(1.0f);
      r->Update(1.0f);
    }
  }
  ClassManager_K& cm() { return scope->cm(); }

};

// One record's bytes, with room after it as a block would have.
Bytes Record(const std::string& cls, const std::string& name, const Bytes& data) {
  BigFileWriter w;
  w.AddRecord(cls, name, {}, data);
  BigFileWriter::Layout layout;
  const Bytes file = w.Build(&layout);
  // Cuts away what precedes the first block, so that byte 0 is the start of the record's header,
  // which is what rsc.header has to point at.
  return Bytes(file.begin() + static_cast<long>(layout.blocks[0].offset), file.end());
}

}  // namespace

TEST_F(ClassManagerLoadTest, OpenBFWithoutANameDoesNothing) {
  // Reading is switched on here so that the missing name is the reason the command fails.
  cm().bigFileRead = true;
  EXPECT_FALSE(scope->console().Run("OpenBF"));
  EXPECT_EQ(Reader(), nullptr);
  EXPECT_FALSE(cm().IsBigFileOpened());
}

TEST_F(ClassManagerLoadTest, OpenBFOpensThePrefixTheNameAndDrvAndLoadsIt) {
  BigFileWriter w;
  w.AddRecord("Txt_K", "DB:>LEVEL>T", {}, BigFileWriter::TextData("level text"));
  disc->Write("DATA/LEVEL.DRV", w.Build());
  cm().bigFileRead = true;
  cm().bigFilePrefix.StrCpy("DATA\\");
  EXPECT_TRUE(scope->console().Run("OpenBF LEVEL"));
  ASSERT_NE(Reader(), nullptr);
  EXPECT_STREQ(Reader()->GetFileName(), "DATA\\LEVEL.DRV");
  // The bit is set by the opening command and must be down again once the reader has gone idle,
  // which the last line checks.
  EXPECT_TRUE(scope->console().flag & 0x20);
  RunReader();
  auto* t = static_cast<Txt_K*>(cm().GetPtr(cm().GetResourceObject("DB:>LEVEL>T")));
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->GetText(), "level text");
  EXPECT_FALSE(scope->console().flag & 0x20);
}

TEST_F(ClassManagerLoadTest, TheOpeningCommandsReportAWrongModeAndGoOn) {
  // With bigFileRead off the command still returns true and creates a reader. The absent file is
  // only noticed when the reader runs, and that failure must clear the console bit just as a
  // finished load does.
  cm().bigFileRead = false;
  EXPECT_TRUE(scope->console().Run("ForceBF NOTHERE"));
  EXPECT_TRUE(scope->ConsoleSaid("No ASCII loading MASTERBF Mode"));
  ASSERT_NE(Reader(), nullptr);
  RunReader();
  EXPECT_TRUE(scope->ConsoleSaid("BigFile not found.."));
  EXPECT_FALSE(scope->console().flag & 0x20);
}

TEST_F(ClassManagerLoadTest, CloseBFClearsTheReadingFlag) {
  cm().bigFileReading = true;
  EXPECT_TRUE(scope->console().Run("CloseBF"));
  EXPECT_FALSE(cm().IsBigFileOpened());
}

TEST_F(ClassManagerLoadTest, GetResourceObjectTakesBackslashesForSeparators) {
  Bytes rec = Record("Txt_K", "DB:>A>B.TXT", BigFileWriter::TextData("x"));
  BigFileRsc_K rsc;
  rsc.header = rec.data();
  rsc.end = rec.data() + rec.size();
  ASSERT_TRUE(cm().LoadResource(rsc));
  const BaseObject_KHdl h = cm().GetResourceObject("DB:>A>B.TXT");
  EXPECT_TRUE(cm().GetPtr(h));
  // Each backslash is taken as '>', so this spelling gives the same handle as DB:>A>B.TXT.
  EXPECT_EQ(cm().GetResourceObject("DB:\\A\\B.TXT"), h);
  EXPECT_EQ(cm().AssumeGetResourceObject("DB:\\A\\B.TXT"), h);
  EXPECT_FALSE(cm().GetPtr(cm().GetResourceObject("DB:>A>C.TXT")));
}

TEST_F(ClassManagerLoadTest, LoadResourceSkipsLoadedNamesAndUnknownClasses) {
  Bytes first = Record("Txt_K", "DB:>N", BigFileWriter::TextData("one"));
  Bytes again = Record("Txt_K", "DB:>N", BigFileWriter::TextData("two"));
  Bytes unknown = Record("Nothing_K", "DB:>U", BigFileWriter::TextData("u"));
  // Only the first record creates anything: the second repeats its name and class, and the third
  // names a class that was not registered. For both of those rsc.object must be null after the
  // call.
  for (Bytes* b : {&first, &again, &unknown}) {
    BigFileRsc_K rsc;
    rsc.header = b->data();
    rsc.end = b->data() + b->size();
    const bool created = cm().LoadResource(rsc);
    EXPECT_EQ(created, b == &first);
    EXPECT_EQ(rsc.object != nullptr, b == &first);
  }
  auto* t = static_cast<Txt_K*>(cm().GetPtr(cm().GetResourceObject("DB:>N")));
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->GetText(), "one");
  EXPECT_FALSE(cm().GetPtr(cm().GetResourceObject("DB:>U")));
}

// A resource of another class than the text, and one that derives from it.
class Tag_K : public ResourceObject_K {};
// It is neither registered nor created here; it stands for a link asking for a class that no
// loaded resource belongs to.
class TaggedTxt_K : public Txt_K {};

TEST_F(ClassManagerLoadTest, ARecordOfAnotherClassUnderALoadedNameLoadsBesideIt) {
  cm().RegisterClass("Tag_K", "ResourceObject_K", NewObjectOf<Tag_K>);
  Bytes text = Record("Txt_K", "DB:>FX", BigFileWriter::TextData("text"));
  Bytes tag = Record("Tag_K", "DB:>FX", {});
  Bytes textAgain = Record("Txt_K", "DB:>FX", BigFileWriter::TextData("again"));
  const long exceptions = ExceptionLog_K::Count();
  BaseObject_K* loaded[3] = {};
  // The order matters: the tag is loaded first and so becomes the one that plain links find, the
  // text loads beside it, and the second text meets its own class and name and is refused.
  Bytes* records[3] = {&tag, &text, &textAgain};
  for (int i = 0; i < 3; ++i) {
    BigFileRsc_K rsc;
    rsc.header = records[i]->data();
    rsc.end = records[i]->data() + records[i]->size();
    EXPECT_EQ(cm().LoadResource(rsc), i < 2) << i;
    loaded[i] = rsc.object;
  }
  EXPECT_EQ(ExceptionLog_K::Count(), exceptions) << "sharing a name across classes is no fault";
  ASSERT_NE(dynamic_cast<Tag_K*>(loaded[0]), nullptr);
  auto* txt = dynamic_cast<Txt_K*>(loaded[1]);
  ASSERT_NE(txt, nullptr);
  EXPECT_STREQ(txt->GetText(), "text") << "the second record's data went to its own resource";

  // A link holds the name id alone: the class it asks for picks the resource;
  // a plain link and a class nothing of that name has find the first loaded.
  const auto link = [&](auto asks) {
    BaseObject_KHdl slot;
    slot.SetWord(Name_K("DB:>FX").id);
    asks(slot);
    return cm().GetPtr(slot);
  };
  EXPECT_EQ(link([&](BaseObject_KHdl& h) { cm().UpdateLinkAs<Txt_K>(h); }), txt);
  EXPECT_EQ(link([&](BaseObject_KHdl& h) { cm().UpdateLinkAs<Tag_K>(h); }), loaded[0]);
  // The loaded text is a Txt_K but not a TaggedTxt_K, so nothing fits and the link falls back to
  // the first loaded, the tag.
  EXPECT_EQ(link([&](BaseObject_KHdl& h) { cm().UpdateLinkAs<TaggedTxt_K>(h); }), loaded[0]);
  EXPECT_EQ(link([&](BaseObject_KHdl& h) { cm().UpdateLink(h); }), loaded[0]);

  // The first going hands the name to the other; the other going leaves no name.
  cm().DeleteHandle(loaded[0]->GetHandle());
  // With the tag gone, a link that asks for Tag_K falls back to the text, now the only resource
  // under the name.
  EXPECT_EQ(link([&](BaseObject_KHdl& h) { cm().UpdateLinkAs<Tag_K>(h); }), txt);
  cm().DeleteHandle(txt->GetHandle());
  EXPECT_EQ(cm().IsResourceRef(Name_K("DB:>FX")), -1);
  EXPECT_EQ(ExceptionLog_K::Count(), exceptions);
}

TEST_F(ClassManagerLoadTest, LoadResourceRefusesARecordThatLeavesItsBlock) {
  Bytes rec = Record("Txt_K", "DB:>CUT", BigFileWriter::TextData("some text"));
  // The first four bytes of a record hold the size of its data, high byte first, so 00 00 00 0A
  // means 10.
  const uint32_t size = (uint32_t{rec[0]} << 24) | (uint32_t{rec[1]} << 16) | (uint32_t{rec[2]} << 8) | rec[3];
  BigFileRsc_K rsc;
  rsc.header = rec.data();
  rsc.fileName = "CUT.DRV";
  // These rooms are nothing at all, part of the header, the 24-byte header without data, and one
  // byte too few. For a size of 10, 33 bytes are refused and 34 are enough.
  for (unsigned long room : {0ul, 10ul, 24ul, 24ul + size - 1}) {
    rsc.end = rec.data() + room;
    EXPECT_FALSE(cm().LoadResource(rsc)) << room;
  }
  EXPECT_TRUE(scope->ConsoleSaid("CUT.DRV"));
  EXPECT_FALSE(cm().GetPtr(cm().GetResourceObject("DB:>CUT")));
  rsc.end = rec.data() + 24 + size;
  EXPECT_TRUE(cm().LoadResource(rsc));
}

}  // namespace classmanager_kloadtest

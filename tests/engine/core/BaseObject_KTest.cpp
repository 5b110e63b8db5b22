/*
 * Checks how resource objects and texts read themselves from big-endian byte streams, and how
 * links between resources are resolved, marked and named. Each stream is built in a vector, and
 * the class manager's load limit is set to its end, so a count or size that claims more than the
 * vector holds can be refused. Links are read as ids by LoadLinks and become handles only in
 * EndLoad. The text tests reuse the same fixture and add their own loader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/BaseObject_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Txt_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "tests/support/CoreScope.h"

namespace baseobject_ktest {

namespace {

// Writes each word high byte first, so 3 becomes 00 00 00 03 whatever the byte order of the
// machine.
std::vector<unsigned char> Words(std::initializer_list<uint32_t> words) {
  std::vector<unsigned char> out;
  for (uint32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(w >> shift));
  return out;
}

class BaseObject_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
    // The resource class must be registered before Resource() can create one, and Txt_K later
    // names it as its parent.
    s.cm().RegisterClass("ResourceObject_K", "BaseObject_K", NewObjectOf<ResourceObject_K>);
  }
  void TearDown() override {
    // The limit still points into a vector local to the test body, which is gone by now, so it is
    // removed before anything else can load against it.
    s.cm().SetLoadLimit(nullptr);
    ExceptionLog_K::SetEcho(true);
  }
  BaseObject_KHdl Resource(const char* name) { return s.cm().NewResource(Name_K("ResourceObject_K"), Name_K(name)); }
  // The static_cast checks nothing, so the handle must come from Resource().
  ResourceObject_K* Res(const BaseObject_KHdl& h) { return static_cast<ResourceObject_K*>(s.cm().GetPtr(h)); }
  // Reads a link stream bounded by its own size; returns the bytes consumed.
  long ReadLinks(ResourceObject_K* r, std::vector<unsigned char>& bytes) {
    void* cursor = bytes.data();
    // The limit is one past the last byte, so a read that ends exactly there is still allowed.
    s.cm().SetLoadLimit(bytes.data() + bytes.size());
    r->LoadLinks(&cursor);
    return static_cast<unsigned char*>(cursor) - bytes.data();
  }

  CoreScope s;
};

TEST_F(BaseObject_KTest, LinkStreamIsReadLastIdFirstAndResolvedToHandles) {
  const BaseObject_KHdl a = Resource("DB:>A");
  const BaseObject_KHdl c = Resource("DB:>C");
  const BaseObject_KHdl owner = Resource("DB:>Owner");
  const uint32_t idA = Name_K("DB:>A").id, idB = Name_K("DB:>B").id, idC = Name_K("DB:>C").id;
  auto bytes = Words({Name_K("DB:>Owner").id, 3, idA, idB, idC});
  ResourceObject_K* r = Res(owner);
  // The stream is the owner's name id, the count and three ids: five words, 20 bytes.
  EXPECT_EQ(ReadLinks(r, bytes), 20);
  EXPECT_EQ(r->GetName(), Name_K("DB:>Owner"));
  ASSERT_EQ(r->GetLinks().GetSize(), 3);
  // Until EndLoad runs, a link slot holds the raw id in place of a handle, so it must not be
  // followed yet. The ids are stored in reverse: the last one read, C, is at index 0.
  EXPECT_EQ(HandleToU32(r->GetLinks()[0]), idC);
  EXPECT_EQ(HandleToU32(r->GetLinks()[2]), idA);

  r->EndLoad();
  EXPECT_EQ(r->GetLinks()[0], c);
  EXPECT_TRUE(r->GetLinks()[1].IsNull());  // B is not loaded
  EXPECT_EQ(r->GetLinks()[2], a);

  BaseObject_KHdl out;
  r->GetLinks().UpdateLinkFromId(out, Name_K("DB:>C"));
  EXPECT_EQ(out, c);
  // Neither the link to the absent B nor the successful lookup logs anything, so the entry checked
  // below comes from the lookup of the missing name.
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  r->GetLinks().UpdateLinkFromId(out, Name_K("DB:>Missing"));
  // A failed lookup leaves the caller's handle as it was; it does not clear it.
  EXPECT_EQ(out, c);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "ResourceObjectLink_K::UpdateLinkFromId");
}

TEST_F(BaseObject_KTest, EmptyLinkStreamConsumesEightBytes) {
  ResourceObject_K* r = Res(Resource("DB:>Owner"));
  auto bytes = Words({Name_K("DB:>Owner").id, 0, 0xDEADBEEF});
  // The name id and the count are consumed and the third word is left for the next reader. No
  // array is allocated for zero links.
  EXPECT_EQ(ReadLinks(r, bytes), 8);
  EXPECT_EQ(r->GetLinks().GetSize(), 0);
  EXPECT_EQ(r->GetLinks().GetArrayPtr(), nullptr);
}

TEST_F(BaseObject_KTest, LinkCountBeyondTheRecordIsRefusedBeforeAllocating) {
  ResourceObject_K* r = Res(Resource("DB:>Owner"));
  const struct {
    uint32_t count;
    size_t extraWords;
  } cases[] = {{0xFFFFFFFFu, 1}, {0x40000000u, 2}, {3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto bytes = Words({1, c.count});
    bytes.resize(bytes.size() + 4 * c.extraWords);
    ReadLinks(r, bytes);
    EXPECT_EQ(r->GetLinks().GetSize(), 0);
  }
  // A stream cut inside the count reads nothing more.
  auto cut = Words({1});
  cut.push_back(0);
  // The stream is five bytes long: the name id takes four, and the single byte left cannot be a
  // count, so the cursor stays at 4.
  EXPECT_EQ(ReadLinks(r, cut), 4);
}

TEST_F(BaseObject_KTest, MarkingVisitsLinksOnceSoCyclesEnd) {
  const BaseObject_KHdl a = Resource("DB:>A");
  const BaseObject_KHdl b = Resource("DB:>B");
  Res(a)->GetLinks().Add(b);
  Res(b)->GetLinks().Add(a);
  // The marks must be cleared first, because MarkHandles returns true only for an object that was
  // not yet marked.
  s.cm().ClearMark();
  EXPECT_TRUE(Res(a)->MarkHandles());
  EXPECT_EQ(s.cm().IsMarked(b), 1);
  // Marking A already reached B and came back to A, so a second call on either one finds it marked
  // and goes no further.
  EXPECT_FALSE(Res(a)->MarkHandles());
  EXPECT_FALSE(Res(b)->MarkHandles());
}

TEST_F(BaseObject_KTest, DebugNamesPrintIdsSigned) {
  ResourceObject_K* r = Res(Resource("abc"));
  // The id is 4124305302 unsigned, which printed as a signed 32-bit number is 4124305302 -
  // 4294967296 = -170661994.
  EXPECT_STREQ(r->GetDebugName(), "-170661994");
  EXPECT_STREQ(r->GetDebugRscName(), "-170661994");
  r->SetName(Name_K("x"), false);
  // Renaming with false leaves the resource name alone, so this text still shows the id of "abc".
  EXPECT_STREQ(r->GetDebugRscName(), "-170661994");
  // EXPECT_EQ on char pointers compares addresses, not characters. Copy the text before calling
  // again if both values are needed.
  EXPECT_EQ(r->GetDebugName(), r->GetDebugName());  // one shared text
}

class Txt_KTest : public BaseObject_KTest {
 protected:
  // Loads one Txt_K from bytes and reports through consumed how far the cursor moved, so tests can
  // see that it stops at the end of the text.
  Txt_K* LoadText(std::vector<unsigned char>& bytes, long* consumed) {
    s.cm().RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject);
    auto* t = static_cast<Txt_K*>(s.cm().GetPtr(s.cm().NewResource(Name_K("Txt_K"), Name_K("DB:>T"))));
    void* cursor = bytes.data();
    s.cm().SetLoadLimit(bytes.data() + bytes.size());
    t->Load(&cursor);
    *consumed = static_cast<unsigned char*>(cursor) - bytes.data();
    return t;
  }
};

TEST_F(Txt_KTest, TextIsCopiedFromTheRecord) {
  auto bytes = Words({5});
  for (char ch : std::string("hello")) bytes.push_back(static_cast<unsigned char>(ch));
  long consumed;
  Txt_K* t = LoadText(bytes, &consumed);
  EXPECT_EQ(consumed, 9);
  ASSERT_EQ(t->GetTextSize(), 5u);
  // The record holds no terminator after the five characters, so a match here shows that the load
  // added one to its own copy.
  EXPECT_STREQ(t->GetText(), "hello");
}

TEST_F(Txt_KTest, EmptyTextConsumesFourBytes) {
  auto bytes = Words({0, 0x41414141});
  long consumed;
  Txt_K* t = LoadText(bytes, &consumed);
  EXPECT_EQ(consumed, 4);
  EXPECT_EQ(t->GetTextSize(), 0u);
}

TEST_F(Txt_KTest, SizeBeyondTheRecordIsRefused) {
  // The size is -16 as a signed 32-bit value, so a signed comparison with the remaining four bytes
  // would accept it.
  auto bytes = Words({0xFFFFFFF0u, 0x41414141});
  long consumed;
  Txt_K* t = LoadText(bytes, &consumed);
  EXPECT_EQ(t->GetTextSize(), 0u);
  EXPECT_EQ(t->GetText(), nullptr);
  // Only the size word is consumed; the cursor does not move by the refused size.
  EXPECT_EQ(consumed, 4);
}

}  // namespace

}  // namespace baseobject_ktest

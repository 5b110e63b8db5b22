// The demo disc spoilt in one way at a time, as a damaged disc or an attacker
// would: node links that loop or disagree, broken records and headers, cut
// files, odd scripts and files. Each case must end in a clean load or a clean
// refusal, within a bounded time, and the program must still collect and shut
// down; the sanitizers catch what a crash would be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/SubWorld_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoSubLevel.h"

namespace demolevelmutationtest {

// Present in the sanitizer builds only.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

using Bytes = std::vector<unsigned char>;

const std::string kUserTscPath = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

uint32_t Id(const char* name) { return BigFileWriter::Id(name); }

uint32_t Get32(const Bytes& b, std::size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Where each resource of a big file image lies, by name id.
struct RecordAt {
  std::size_t header = 0;  // the 24-byte record header
  std::size_t data = 0;    // the data, after the link stream
};
std::map<uint32_t, RecordAt> Records(const Bytes& file) {
  std::map<uint32_t, RecordAt> out;
  const uint32_t blocks = Get32(file, 260);
  std::size_t block = BigFileWriter::kSector;
  for (uint32_t i = 0; i < blocks; ++i) {
    const std::size_t entry = 288 + 24 * i;
    std::size_t at = block;
    for (uint32_t r = 0; r < Get32(file, entry); ++r) {
      out[Get32(file, at + 20)] = {at, at + BigFileWriter::kHeaderSize + Get32(file, at + 4)};
      at += BigFileWriter::kHeaderSize + Get32(file, at);
    }
    block += Get32(file, entry + 4);
  }
  return out;
}

// The disc of one case: the two big files and the start-up script.
struct Disc {
  Bytes level, sub;
  std::string userTsc;
  // Special files put in place of the level's big file.
  bool levelMissing = false;
  bool levelIsFolder = false;

  // The link words of a node record: 0 parent, 1 head son, 2 previous, 3 next.
  void LinkLevelNode(const char* node, int link, const char* to) { Link(level, node, link, to); }
  void LinkSubNode(const char* node, int link, const char* to) { Link(sub, node, link, to); }
  static void Link(Bytes& file, const char* node, int link, const char* to) {
    const auto records = Records(file);
    const auto it = records.find(Id(node));
    ASSERT_NE(it, records.end()) << node;
    Put32(file, it->second.data + 4 * link, to ? Id(to) : 0);
  }
  std::size_t Header(const char* name) { return Records(level).at(Id(name)).header; }
};

enum class Outcome { Refused, Clean };

struct Mutation {
  const char* name;
  std::function<void(Disc&)> apply;
  Outcome outcome;
  const char* said;  // a text the program's output holds (empty for none)
};

constexpr int kParent = 0, kHeadSon = 1, kPrev = 2, kNext = 3;
const std::string kLoadSubLevel = "OpenBF WORLD\\DEMOSUB\nLoadSubLevel DEMO DEMOSUB 1\n";

const Mutation kMutations[] = {
    // Node links that make loops or disagree with the son lists.
    {"RootIsItsOwnParent", [](Disc& d) { d.LinkLevelNode("ROOT", kParent, "ROOT"); }, Outcome::Refused,
     "the World_K is refused"},
    {"NodeIsItsOwnSon", [](Disc& d) { d.LinkLevelNode("Box1", kHeadSon, "Box1"); }, Outcome::Refused,
     "reached twice"},
    {"NodeIsItsOwnBrother", [](Disc& d) { d.LinkLevelNode("Box2", kNext, "Box2"); }, Outcome::Refused,
     "reached twice"},
    {"BrothersRing", [](Disc& d) { d.LinkLevelNode("Start_Base", kNext, "SUB_ROOT"); }, Outcome::Refused,
     "reached twice"},
    {"SonIsTheRoot", [](Disc& d) { d.LinkLevelNode("Box1", kHeadSon, "ROOT"); }, Outcome::Refused,
     "reached twice"},
    {"SonSharedByTwoLists", [](Disc& d) { d.LinkLevelNode("Box1", kHeadSon, "Plot1"); }, Outcome::Refused,
     "reached twice"},
    {"ParentDisagreesWithTheSonList", [](Disc& d) { d.LinkLevelNode("Plot1", kParent, "Box1"); }, Outcome::Refused,
     "disagrees with the son list"},
    {"PreviousBrotherDisagrees", [](Disc& d) { d.LinkLevelNode("Box2", kPrev, "SUB_ROOT"); }, Outcome::Refused,
     "previous-brother link"},
    {"ParentRingOutsideTheTree",
     [](Disc& d) {
       d.LinkLevelNode("PLAYER01", kParent, "PLAYER01");
       d.LinkLevelNode("PLAYER01", kNext, "PLAYER01");
     },
     Outcome::Clean, ""},
    {"SubLevelNodeIsItsOwnSon",
     [](Disc& d) {
       d.userTsc += kLoadSubLevel;
       d.LinkSubNode("SubBox2", kHeadSon, "SubBox2");
     },
     Outcome::Refused, "the SubWorld_K is refused"},
    {"SubLevelSonIsItsRoot",
     [](Disc& d) {
       d.userTsc += kLoadSubLevel;
       d.LinkSubNode("SubBox3", kHeadSon, DemoSubLevel::kRoot);
     },
     Outcome::Refused, "the SubWorld_K is refused"},
    {"SubLevelLinksIntoTheBaseWorld",
     [](Disc& d) {
       d.userTsc += kLoadSubLevel;
       d.LinkSubNode("SubBox1", kHeadSon, "Box1");
     },
     Outcome::Refused, "the SubWorld_K is refused"},
    // Record headers and files.
    {"NodeRecordLinkSizeByte", [](Disc& d) { d.level[d.Header("Box1") + 7] ^= 0x10; }, Outcome::Clean, ""},
    {"NodeRecordSizeWordHuge", [](Disc& d) { Put32(d.level, d.Header("Box2"), 0x7FFFFFF0); }, Outcome::Clean, ""},
    {"WorldRecordCut", [](Disc& d) { Put32(d.level, d.Header("DEMO"), 64); }, Outcome::Clean, ""},
    {"WorldRootIsALevelOfDetail",
     [](Disc& d) {
       const auto r = Records(d.level).at(Id("DEMO"));
       // The root link follows the node list (a count and its links).
       Put32(d.level, r.data + 4 + 4 * Get32(d.level, r.data), Id("Box1_LOD"));
     },
     Outcome::Clean, ""},
    {"VersionTextByte", [](Disc& d) { d.level[3] ^= 1; }, Outcome::Clean, "Wrong version of BigFile"},
    {"BlockCountTooLarge", [](Disc& d) { Put32(d.level, 260, 74); }, Outcome::Clean, "larger than 73"},
    {"RecordCountHuge", [](Disc& d) { Put32(d.level, 288, 0xFFFFFFF); }, Outcome::Clean, "past the end of its block"},
    {"CutInTheHeader", [](Disc& d) { d.level.resize(1000); }, Outcome::Clean, ""},
    {"CutInTheFirstBlock", [](Disc& d) { d.level.resize(d.level.size() / 2); }, Outcome::Clean, "truncated"},
    {"EmptyBigFile", [](Disc& d) { d.level.clear(); }, Outcome::Clean, ""},
    {"MissingBigFile", [](Disc& d) { d.levelMissing = true; }, Outcome::Clean, "not found"},
    {"FolderInPlaceOfTheBigFile", [](Disc& d) { d.levelIsFolder = true; }, Outcome::Clean,
     "cannot open WORLD\\DEMO.DRV: a folder is in its place"},
    // Scripts and game commands.
    {"ScriptSourcesItself", [](Disc& d) { d.userTsc = "Source User.tsc\n" + d.userTsc; }, Outcome::Clean,
     "sources itself"},
    {"ScriptCommentLeftOpen", [](Disc& d) { d.userTsc += "/* never closed\nActivateGame DEMO\n"; }, Outcome::Clean,
     "Script User.tsc ends inside a comment"},
    {"BinaryScript",
     [](Disc& d) {
       d.userTsc.clear();
       for (int i = 0; i < 4096; ++i) d.userTsc += static_cast<char>((i * 131 + 7) & 255);
     },
     Outcome::Clean, ""},
    {"OverLongScriptLines",
     [](Disc& d) { d.userTsc = std::string(5000, 'A') + "\n" + "SetGame " + std::string(3000, 'D') + " 1\n" + d.userTsc; },
     Outcome::Clean, ""},
    {"GameCommandsOutOfOrder",
     [](Disc& d) {
       d.userTsc = "ActivateGame DEMO\nReMoveGamePlayer DEMO 1\n" + d.userTsc +
                   "ReMoveGamePlayer DEMO 1\nCheckHandles\nAddGamePlayer DEMO 1 PLAYER01\nRemoveGame DEMO\nCH\n"
                   "ActivateGame DEMO\n";
     },
     Outcome::Clean, ""},
    {"PathOutOfTheDisc", [](Disc& d) { d.userTsc = "OpenBF ..\\..\\etc\\passwd\nSource ../USER.TSC\n" + d.userTsc; },
     Outcome::Clean, "refused"},
};

// Ends the process when a case runs past its time: a hang fails at once,
// naming the case, instead of holding the whole run. What the program says
// is captured, so the watchdog and the sanitizers write to the error output
// as it was before.
class Watchdog {
 public:
  Watchdog(const char* name, std::chrono::seconds limit)
      : out_(dup(2)), thread_([this, name, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            dprintf(out_, "mutation %s still runs after %lld s: it hangs\n", name,
                    static_cast<long long>(limit.count()));
            std::_Exit(3);
          }
        }) {
    if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(out_)));
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
    if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(2)));
    close(out_);
  }

 private:
  int out_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

class DemoLevelMutationTest : public ProgramFixture, public testing::WithParamInterface<Mutation> {
 protected:
  void Write(const Disc& d) {
    namespace fs = std::filesystem;
    const fs::path root(disc.Root());
    fs::create_directories(root / "WORLD");
    disc.Write("USER.TSC", d.userTsc);
    disc.Write(DemoSubLevel::kBigFile, d.sub);
    if (d.levelIsFolder)
      fs::create_directories(root / DemoLevel::kBigFile);
    else if (!d.levelMissing)
      disc.Write(DemoLevel::kBigFile, d.level);
  }

  TempDisc disc;
};

TEST_P(DemoLevelMutationTest, EndsInACleanLoadOrACleanRefusal) {
  const Mutation& m = GetParam();
  Disc d;
  {
    BigFileWriter w;
    DemoLevel::AddLevel(w);
    d.level = w.Build();
    BigFileWriter s;
    DemoSubLevel::AddSubLevel(s);
    d.sub = s.Build();
    std::ifstream in(kUserTscPath, std::ios::binary);
    d.userTsc.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(d.userTsc.empty());
  }
  m.apply(d);
  if (HasFatalFailure()) return;
  Write(d);

  const auto start = std::chrono::steady_clock::now();
  Watchdog watchdog(m.name, std::chrono::seconds(60));
  Start();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  gData.Cons->InterpCommand("BSource User.tsc");
  for (int f = 0; f < 240; ++f) _CoreMainLoop();
  // What was loaded, kept or refused must survive a collection and more frames.
  gData.Cons->InterpCommand("CheckHandles");
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  const World_K* world =
      World_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoLevel::kWorld), Name_K("World_K"))).GetPtr();
  SubWorld_K* sub =
      SubWorld_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoSubLevel::kSubWorld), Name_K("SubWorld_K"))).GetPtr();
  const bool worldRefused = world && world->GetRoot().IsNull();
  const bool subRefused = sub && sub->GetLeaves().GetSize() == 0;
  const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

  // A bound for a load that never ends; 250 frames of the sanitized build on a
  // busy two-core machine take well over half a minute.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
  if (*m.said) {
    EXPECT_NE(said.find(m.said), std::string::npos) << said;
  }
  if (m.outcome == Outcome::Refused) {
    EXPECT_TRUE(worldRefused || subRefused) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(Mutations, DemoLevelMutationTest, testing::ValuesIn(kMutations),
                         [](const testing::TestParamInfo<Mutation>& info) { return std::string(info.param.name); });

TEST_F(DemoLevelMutationTest, TheUnspoiltDiscLoadsItsTreesWhole) {
  std::string error;
  ASSERT_TRUE(DemoLevel::WriteDisc(disc.Root(), kUserTscPath, error)) << error;
  {
    std::ofstream out(disc.Root() + "/USER.TSC", std::ios::app);
    out << kLoadSubLevel;
  }
  Start();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  gData.Cons->InterpCommand("BSource User.tsc");
  for (int f = 0; f < 240; ++f) _CoreMainLoop();
  const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  const World_K* world =
      World_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoLevel::kWorld), Name_K("World_K"))).GetPtr();
  ASSERT_NE(world, nullptr) << said;
  EXPECT_FALSE(world->GetRoot().IsNull()) << said;
  EXPECT_EQ(said.find("is refused"), std::string::npos) << said;
  const Node_K* subRoot =
      Node_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoSubLevel::kRoot), Name_K("Node_K"))).GetPtr();
  ASSERT_NE(subRoot, nullptr) << said;
  EXPECT_NE(subRoot->GetParent(), nullptr) << said;
}

}  // namespace

}  // namespace demolevelmutationtest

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

#include "tests/support/DemoDiscCopy.h"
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
#include "tools/demodisc/DemoBreakable.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoRtc.h"
#include "tools/demodisc/DemoSkeleton.h"
#include "tools/demodisc/DemoSkin.h"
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
  std::size_t end = 0;     // just after the record
  uint32_t classId = 0;
  bool packed = false;
};
std::map<uint32_t, RecordAt> Records(const Bytes& file) {
  std::map<uint32_t, RecordAt> out;
  const uint32_t blocks = Get32(file, 260);
  std::size_t block = BigFileWriter::kSector;
  for (uint32_t i = 0; i < blocks; ++i) {
    const std::size_t entry = 288 + 24 * i;
    std::size_t at = block;
    for (uint32_t r = 0; r < Get32(file, entry); ++r) {
      out[Get32(file, at + 20)] = {at, at + BigFileWriter::kHeaderSize + Get32(file, at + 4),
                                   at + BigFileWriter::kHeaderSize + Get32(file, at), Get32(file, at + 16),
                                   Get32(file, at + 12) != 0};
      at += BigFileWriter::kHeaderSize + Get32(file, at);
    }
    block += Get32(file, entry + 4);
  }
  return out;
}

// Puts to in place of the first word from in the data of a record.
void ReplaceWord(Bytes& file, uint32_t record, uint32_t from, uint32_t to) {
  const auto records = Records(file);
  const auto it = records.find(record);
  ASSERT_NE(it, records.end()) << std::hex << record;
  for (std::size_t at = it->second.data; at + 4 <= it->second.end; ++at)
    if (Get32(file, at) == from) {
      Put32(file, at, to);
      return;
    }
  FAIL() << "no word " << std::hex << from << " in record " << record;
}

// The name id of the first record of a class.
uint32_t FirstOfClass(const Bytes& file, const char* className) {
  for (const auto& [name, at] : Records(file))
    if (at.classId == Id(className)) return name;
  return 0;
}

// The disc of one case: the level's, the sub-level's and the cut-scene's big
// files and the start-up script.
struct Disc {
  Bytes level, sub, rtc;
  std::string userTsc;
  // Special files put in place of the level's big file.
  bool levelMissing = false;
  bool levelIsFolder = false;

  // The link words of a node record: 0 parent, 1 head son, 2 previous, 3 next.
  void LinkLevelNode(const char* node, int link, const char* to) { Link(level, node, link, to); }
  void LinkSubNode(const char* node, int link, const char* to) { Link(sub, node, link, to); }
  void LinkCutSceneNode(const char* node, int link, const char* to) { Link(rtc, node, link, to); }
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
  std::string said;  // a text the program's output holds (empty for none)
};

// How a report names a record: its class and its name id.
std::string Named(const char* className, const char* name) {
  char text[96];
  std::snprintf(text, sizeof text, "%s 0x%08X", className, Id(name));
  return text;
}

constexpr int kParent = 0, kHeadSon = 1, kPrev = 2, kNext = 3;
const std::string kLoadSubLevel = "OpenBF WORLD\\DEMOSUB\nLoadSubLevel DEMO DEMOSUB 1\n";
constexpr uint32_t kSixSeconds = 0x40C00000;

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
    // Links of the records that hang on nodes, pointing back at their own record.
    {"SkeletonPieceIsTheSkeleton",
     [](Disc& d) { ReplaceWord(d.level, Id(DemoSkeleton::kSkeleton), Id(DemoSkeleton::kBody), Id(DemoSkeleton::kSkeleton)); },
     Outcome::Clean, Named("Skel_K", DemoSkeleton::kSkeleton) + " (WORLD\\DEMO.DRV): its links lead back"},
    {"LevelOfDetailIsItsOwnLevel",
     [](Disc& d) { ReplaceWord(d.level, Id(DemoSkin::kLod), Id(DemoSkin::kSkin), Id(DemoSkin::kLod)); }, Outcome::Clean,
     Named("Lod_K", DemoSkin::kLod) + " (WORLD\\DEMO.DRV): its links lead back"},
    {"LevelDataIsItsOwnLevel",
     [](Disc& d) {
       ReplaceWord(d.level, Id(DemoBreakable::kVaseLodData), Id(DemoBreakable::kSkeleton), Id(DemoBreakable::kVaseLodData));
     },
     Outcome::Clean, Named("LodData_K", DemoBreakable::kVaseLodData) + " (WORLD\\DEMO.DRV): its links lead back"},
    {"CutSceneLengthAlmostZero",
     [](Disc& d) { ReplaceWord(d.rtc, FirstOfClass(d.rtc, "Rtc_K"), kSixSeconds, 0x0FFFFFFF); }, Outcome::Clean,
     ""},
    {"CutSceneLengthMinusInfinity",
     [](Disc& d) { ReplaceWord(d.rtc, FirstOfClass(d.rtc, "Rtc_K"), kSixSeconds, 0xFF800000); }, Outcome::Clean,
     "is not a length"},
    {"CutSceneNodeOfARefusedWorld", [](Disc& d) { d.LinkLevelNode("Start_Base", kParent, "Start_Base"); },
     Outcome::Refused, "the World_K is refused"},
    {"CutSceneNodeIsItsOwnSon", [](Disc& d) { d.LinkCutSceneNode(DemoRtc::kActorNode, kHeadSon, DemoRtc::kActorNode); },
     Outcome::Clean, ""},
    {"CutSceneNodeIsItsOwnParent",
     [](Disc& d) { d.LinkCutSceneNode(DemoRtc::kCameraNode, kParent, DemoRtc::kCameraNode); }, Outcome::Clean, ""},
    {"SubLevelRootIsItsOwnBrother",
     [](Disc& d) {
       d.userTsc += kLoadSubLevel;
       d.LinkSubNode(DemoSubLevel::kRoot, kNext, DemoSubLevel::kRoot);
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

// The unspoilt disc of a case.
Disc DemoDisc() {
  Disc d;
  BigFileWriter w;
  DemoLevel::AddLevel(w);
  d.level = w.Build();
  BigFileWriter s;
  DemoSubLevel::AddSubLevel(s);
  d.sub = s.Build();
  BigFileWriter r;
  DemoRtc::AddRtc(r);
  d.rtc = r.Build();
  std::ifstream in(kUserTscPath, std::ios::binary);
  d.userTsc.assign(std::istreambuf_iterator<char>(in), {});
  return d;
}

class MutatedDiscRun : public ProgramFixture {
 protected:
  struct Result {
    bool worldRefused = false, subRefused = false;
    std::string said;
  };

  void Write(const Disc& d) {
    namespace fs = std::filesystem;
    const fs::path root(disc.Root());
    fs::create_directories(root / "WORLD");
    disc.Write("USER.TSC", d.userTsc);
    disc.Write(DemoSubLevel::kBigFile, d.sub);
    fs::create_directories(root / "RTC");
    disc.Write(DemoRtc::kBigFile, d.rtc);
    if (d.levelIsFolder)
      fs::create_directories(root / DemoLevel::kBigFile);
    else if (!d.levelMissing)
      disc.Write(DemoLevel::kBigFile, d.level);
  }

  // Runs the start-up script on the disc for some frames, then a collection
  // and more frames.
  Result Run(const Disc& d, const std::string& name) {
    Write(d);
    const auto start = std::chrono::steady_clock::now();
    Watchdog watchdog(name.c_str(), std::chrono::seconds(60));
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
    SubWorld_K* sub = SubWorld_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoSubLevel::kSubWorld),
                                                                    Name_K("SubWorld_K")))
                          .GetPtr();
    Result r;
    r.worldRefused = world && world->GetRoot().IsNull();
    r.subRefused = sub && sub->GetLeaves().GetSize() == 0;
    r.said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // A bound for a load that never ends; 250 frames of the sanitized build on a
    // busy two-core machine take well over half a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
    return r;
  }

  TempDisc disc;
};

class DemoLevelMutationTest : public MutatedDiscRun, public testing::WithParamInterface<Mutation> {};

TEST_P(DemoLevelMutationTest, EndsInACleanLoadOrACleanRefusal) {
  const Mutation& m = GetParam();
  Disc d = DemoDisc();
  ASSERT_FALSE(d.userTsc.empty());
  m.apply(d);
  if (HasFatalFailure()) return;
  const Result r = Run(d, m.name);
  if (!m.said.empty()) {
    EXPECT_NE(r.said.find(m.said), std::string::npos) << r.said;
  }
  if (m.outcome == Outcome::Refused) {
    EXPECT_TRUE(r.worldRefused || r.subRefused) << r.said;
  }
}

INSTANTIATE_TEST_SUITE_P(Mutations, DemoLevelMutationTest, testing::ValuesIn(kMutations),
                         [](const testing::TestParamInfo<Mutation>& info) { return std::string(info.param.name); });

// A link of a record made to point at the record itself: in each file, for
// the first record of each class that links, one word per kind of record it
// links to, in its link stream and in its data.
struct SelfLink {
  std::string name;
  int file;  // 0 the level, 1 the sub-level, 2 the cut-scene
  uint32_t record;
  std::size_t at;
};

const char* const kClasses[] = {
    "AnimFrame_K", "Animation_K", "Bitmap_K",  "CameraZone_K",   "Camera_K",   "CollisionVol_K", "FlareData_K",
    "Flare_K",     "Fonts_K",     "GameObj_K", "Graph_K",        "HFogData_K", "HFog_K",         "LightData_K",
    "Light_K",     "LodData_K",   "Lod_K",     "MaterialAnim_K", "MaterialObj_K", "Material_K",   "MeshData_K",
    "Mesh_K",      "Node_K",      "Occluder_K", "Omni_K",        "ParticlesData_K", "Particles_K", "RotShapeData_K",
    "RotShape_K",  "Rtc_K",       "Skel_K",    "Skin_K",         "SplineZone_K", "Spline_K",     "SubWorld_K",
    "Surface_K",   "Tree_K",      "Warp_K",    "World_K"};

const Disc& UnspoiltDisc() {
  static const Disc d = DemoDisc();
  return d;
}

std::vector<SelfLink> SelfLinks() {
  std::vector<SelfLink> out;
  const Disc& d = UnspoiltDisc();
  const Bytes* files[] = {&d.level, &d.sub, &d.rtc};
  const char* fileNames[] = {"Level", "SubLevel", "CutScene"};
  for (int f = 0; f < 3; ++f) {
    const Bytes& file = *files[f];
    const auto records = Records(file);
    for (const char* cls : kClasses) {
      for (const auto& [record, r] : records) {
        if (r.classId != Id(cls) || r.packed) continue;
        // The link stream's own name id and count come first.
        const std::size_t links = r.header + BigFileWriter::kHeaderSize + 8;
        std::map<std::pair<bool, uint32_t>, std::size_t> byKind;
        for (std::size_t at = links; at + 4 <= r.end; at += (at < r.data ? 4 : 1)) {
          const uint32_t word = Get32(file, at);
          if (word == record || !records.count(word)) continue;
          byKind.emplace(std::make_pair(at >= r.data, records.at(word).classId), at);
        }
        for (const auto& [kind, at] : byKind)
          out.push_back({std::string(fileNames[f]) + "_" + cls + (kind.first ? "_Data" : "_Links") + "_At" +
                             std::to_string(at - r.header),
                         f, record, at});
        if (!byKind.empty()) break;
      }
    }
  }
  return out;
}

class SelfLinkTest : public MutatedDiscRun, public testing::WithParamInterface<SelfLink> {};

TEST_P(SelfLinkTest, EndsInACleanLoadOrACleanRefusal) {
  const SelfLink& l = GetParam();
  Disc d = UnspoiltDisc();
  Bytes* files[] = {&d.level, &d.sub, &d.rtc};
  Put32(*files[l.file], l.at, l.record);
  if (l.file == 1) d.userTsc += kLoadSubLevel;
  Run(d, l.name);
}

INSTANTIATE_TEST_SUITE_P(EveryLinkField, SelfLinkTest, testing::ValuesIn(SelfLinks()),
                         [](const testing::TestParamInfo<SelfLink>& info) { return info.param.name; });

TEST_F(DemoLevelMutationTest, TheUnspoiltDiscLoadsItsTreesWhole) {
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTscPath, error)) << error;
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

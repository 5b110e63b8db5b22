/*
 * Runs the entire program for a few frames and damages a heap block header on purpose, to see in
 * which frames the heap check reports it. Observe does the work from inside the loop: it breaks
 * the header at the beginning of a frame, then notes the last message and repairs the header just
 * before EndRender, after the K_Verify phase. All state passes through gRun, which the test reads
 * once KalvuMain has returned.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "tests/support/HeapProbe.h"
#include "tests/support/TempFlash.h"

namespace mainloop_ktest {

namespace {

// Frame 2 breaks a header with the check off, frame 3 with it on, frame 4
// runs with the check on over a sound heap.
struct HeapCheckRun {
  int frame = 0;
  uint32_t* victim = nullptr;
  uint32_t saved = 0;
  void* block = nullptr;
  // Indexed by the frame number, which starts at 1; entry 0 stays unused.
  bool reported[8] = {};
};
HeapCheckRun gRun;

void Observe(const char* phase) {
  if (std::strcmp(phase, "_CoreMainLoop(): Beginning") == 0) {
    ++gRun.frame;
    // Clearing the log each frame keeps a report from frame 3 from being counted again in frame 4.
    ExceptionLog_K::Clear();
    if (gRun.frame == 3) gData.ProgramFlags |= PF_CHECK_HEAP;
    if (gRun.frame == 2 || gRun.frame == 3) {
      gRun.block = K_Alloc(64, "Victim", __FILE__, __LINE__, 4);
      gRun.victim = BlockHeaderOf(gRun.block);
      gRun.saved = gRun.victim[0];
      gRun.victim[0] ^= 0x4;
    }
  } else if (std::strcmp(phase, "_CoreMainLoop(): Before MainRdr->EndRender()") == 0) {
    if (gRun.frame < 8)
      gRun.reported[gRun.frame] = std::strcmp(ExceptionLog_K::LastMessage(), "memory intergrity error") == 0;
    // The header must be whole again before K_Free reads it, and the null victim keeps later
    // frames from freeing the block twice.
    if (gRun.victim) {
      gRun.victim[0] = gRun.saved;
      K_Free(gRun.block);
      gRun.victim = nullptr;
    }
  }
}

TEST(CoreMainLoop, HeapCheckRunsEveryFrameWhileItsFlagIsSet) {
  ExceptionLog_K::SetEcho(false);
  SetPhaseObserver(Observe);
  TempFlash flash;
  const char* argv[] = {"kalvu", "--headless", "--frames", "5", "--fixed-frame", "--flash", flash.Root().c_str()};
  EXPECT_EQ(KalvuMain(7, argv, GameLayer_K()), 0);
  SetPhaseObserver(nullptr);
  ExceptionLog_K::SetEcho(true);
  ASSERT_GE(gRun.frame, 4);
  EXPECT_FALSE(gRun.reported[1]);
  EXPECT_FALSE(gRun.reported[2]);
  EXPECT_TRUE(gRun.reported[3]);
  EXPECT_FALSE(gRun.reported[4]);
}

}  // namespace

}  // namespace mainloop_ktest

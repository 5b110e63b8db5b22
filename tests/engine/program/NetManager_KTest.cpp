/*
 * Checks the answers of the generic network interface and of other engine queries that have
 * nothing behind them, along with the lifetime of the descriptor table that the network managers
 * share.
 */
#include <gtest/gtest.h>

#include "engine/core/Timer_K.h"
#include "engine/program/Globals.h"
#include "engine/program/NetManager_K.h"
#include "engine/core/XRamManager_K.h"
#include "tests/support/ProgramFixture.h"

namespace netmanager_ktest {

namespace {

TEST_F(HostFixture, NetTimeOfTheGenericInterfaceIsTheAbsoluteTime) {
  FakeClock::Install(123456);
  NetManager_K net;
  net.SetInterface(new NetManager_Virtual_K());
  float t = net.Interface()->FixNetTime();
  EXPECT_EQ(t, GetAbsoluteTime());
  EXPECT_EQ(net.netTime, t);
  EXPECT_EQ(net.lastFixedTime, t);
}

TEST_F(HostFixture, DescriptorTableIsSharedAndGoesWithEitherManager) {
  auto* a = new NetManager_K();
  NetObjectDescriptor_K* table = NetManager_K::Descriptors;
  ASSERT_NE(table, nullptr);
  auto* b = new NetManager_K();
  EXPECT_EQ(NetManager_K::Descriptors, table);
  delete b;
  // The table is not counted per manager: deleting one clears the shared pointer while the other
  // still lives, and the second delete then runs with the pointer already null.
  EXPECT_EQ(NetManager_K::Descriptors, nullptr);
  delete a;
}

TEST(NetManager_Virtual_K, GenericAnswers) {
  NetManager_Virtual_K v;
  EXPECT_EQ(v.Init(), 10);
  EXPECT_EQ(v.EnterSession(nullptr), 10);
  EXPECT_EQ(v.QuitSession(), 10);
  EXPECT_EQ(v.IsMasterSession(), 1);
  EXPECT_EQ(v.Migrate_NetObjet(1, 2), 3);
  // Starting from 7 shows that the call writes the zero itself.
  unsigned long a = 7, b = 7;
  v.ScanForNewSlave_NetObjet(a, b);
  EXPECT_EQ(a, 0u);
}

TEST(Globals, GenericQueriesAnswerNothing) {
  long a = 5, b = 5;
  alignas(8) char name[16] = {};
  EXPECT_FALSE(gData.GetMgrSize(*reinterpret_cast<const Name_K*>(name), a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  XRamManager_K x;
  short block = x.AllocBlock(1024, 0, -1);
  // The block number -1 stands for a failed allocation, and GetBlockPtr must turn it into a null
  // pointer.
  EXPECT_EQ(block, -1);
  EXPECT_EQ(x.GetBlockPtr(block), nullptr);
}

}  // namespace

}  // namespace netmanager_ktest

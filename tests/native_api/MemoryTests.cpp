// The stand-in's memory manager counts every buffer, refuses what it did not hand out, and
// reports what was never given back, whether the add-in or the stand-in itself got it wrong.
#include <gtest/gtest.h>

#include "HostMemory.h"
#include "NativeApiMemory.h"
#include "NativeHost.h"
#include "ProbePath.h"

using namespace HostNative;
using namespace NativeApi;

TEST(HostMemory, CountsAndRefusesThroughItsSlots) {
  THostMemory memory;
  IMemoryManager* manager = memory.Interface();
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_TRUE(manager->Table->AllocMemory(manager, &a, 10));
  ASSERT_TRUE(manager->Table->AllocMemory(manager, &b, 0));  // an empty string's terminator-less buffer
  void* copyOfA = a;
  manager->Table->FreeMemory(manager, &a);
  EXPECT_EQ(a, nullptr);
  manager->Table->FreeMemory(manager, &copyOfA);  // twice
  int local = 7;
  void* foreign = &local;
  manager->Table->FreeMemory(manager, &foreign);  // not the manager's
  EXPECT_EQ(foreign, &local) << "a refused buffer is left as it was";
  EXPECT_EQ(local, 7);
  void* none = nullptr;
  manager->Table->FreeMemory(manager, &none);  // a null buffer: nothing to do, no fault

  EXPECT_EQ(memory.Allocations(), 2u);
  EXPECT_EQ(memory.Frees(), 1u);
  EXPECT_EQ(memory.Outstanding(), 1u);
  const auto faults = memory.Faults();
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].Kind, TMemoryFaultKind::FreedTwice);
  EXPECT_EQ(faults[1].Kind, TMemoryFaultKind::ForeignBuffer);
  EXPECT_EQ(memory.Report(), "2 allocations, 1 frees, 1 outstanding (0 bytes), 2 faults");
}

TEST(HostMemory, PlatformBufferGivesBackUnlessReleased) {
  THostMemory memory;
  { TPlatformBuffer kept(memory.Interface(), 8); }
  void* handed = nullptr;
  {
    TPlatformBuffer buffer(memory.Interface(), 8);
    handed = buffer.Release();
  }
  EXPECT_EQ(memory.Allocations(), 2u);
  EXPECT_EQ(memory.Frees(), 1u);
  EXPECT_TRUE(memory.Owns(handed));
  memory.Free(&handed);
  EXPECT_EQ(memory.Outstanding(), 0u);
}

// The probe's Нарушить(kind) does what a faulty add-in does; the stand-in survives and says so.
TEST(HostMemory, RefusesAndReportsAFaultyAddIn) {
  struct TRow {
    const char* Label;
    int Kind;
    std::size_t Faults;
    TMemoryFaultKind Fault;
    std::size_t Leaked;
  };
  const TRow rows[] = {
      {"frees a buffer it did not get", 1, 1, TMemoryFaultKind::ForeignBuffer, 0},
      {"frees one buffer twice", 2, 1, TMemoryFaultKind::FreedTwice, 0},
      {"keeps a buffer", 3, 0, TMemoryFaultKind::ForeignBuffer, 1},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Label);
    TNativeHost host;
    ASSERT_TRUE(host.Load(ProbePath())) << host.Error();
    host.OfferCapabilities(AppCapabilities::Level3);
    {
      auto probe = host.Create(u"Probe");
      ASSERT_TRUE(probe);
      std::vector<THostValue> params{VInt(row.Kind)};
      EXPECT_TRUE(probe->CallAsProc(probe->FindMethod(u"Нарушить"), params));
    }
    const auto faults = host.Memory().Faults();
    ASSERT_EQ(faults.size(), row.Faults) << host.Memory().Report();
    if (row.Faults) {
      EXPECT_EQ(faults[0].Kind, row.Fault) << FaultName(faults[0].Kind);
    }
    EXPECT_EQ(host.Memory().Outstanding(), row.Leaked) << host.Memory().Report();
    EXPECT_EQ(host.Memory().OutstandingBytes(), row.Leaked ? 24u : 0u);
  }
}

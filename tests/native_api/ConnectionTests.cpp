// The connection as an add-in sees it, called through its slots: errors, events from any thread
// and their buffer depth, the status line, Read/Write, and the platform-info interface.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "HostConnection.h"
#include "NativeApiText.h"

using namespace HostNative;
using namespace NativeApi;
using namespace std::chrono_literals;

namespace {

// Calls a host connection through its table of function pointers, as an add-in does, and then
// checks on the host's side what was recorded. Events enter a buffer of limited depth, which
// refuses them when full, and are delivered on the thread that calls DeliverPending or
// WaitForEvent. Base is taken from Connection and Slots from Base, and members are initialised in
// the order of declaration, so these three must keep their order.
struct TAddInView {
  THostConnection Connection;
  IAddInDefBase* Base = AsBase(Connection.Interface());
  const TAddInDefBaseTable& Slots = *Base->Table;

  // The strings are copies owned by this call, which makes data() writable; they are gone when it
  // returns. The connection therefore has to copy what it delivers later.
  bool Event(std::u16string source, std::u16string message, std::u16string data) {
    return Slots.ExternalEvent(Base, source.data(), message.data(), data.data());
  }
};

}  // namespace

TEST(Connection, RecordsErrorsStatusAndAnswersReadWriteFalse) {
  TAddInView addIn;
  EXPECT_TRUE(addIn.Slots.AddError(addIn.Base, 1006, u"Probe", u"Порт не открыт", 0));
  EXPECT_TRUE(addIn.Slots.AddError(addIn.Base, 1001, u"Probe", u"stop", 5));
  std::u16string status = u"Передача: 10 %";
  EXPECT_TRUE(addIn.Slots.SetStatusLine(addIn.Base, status.data()));
  addIn.Slots.ResetStatusLine(addIn.Base);
  std::u16string name = u"key";
  tVariant value{};
  long error = 0;
  // Both calls answer false but are still counted, which gives the 2 checked at the end.
  EXPECT_FALSE(addIn.Slots.Read(addIn.Base, name.data(), &value, &error, nullptr));
  EXPECT_FALSE(addIn.Slots.Write(addIn.Base, name.data(), &value));

  const auto errors = addIn.Connection.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].Code, 1006);
  EXPECT_EQ(errors[0].Source, u"Probe");
  EXPECT_EQ(errors[0].Text, u"Порт не открыт");
  EXPECT_EQ(errors[0].Scode, 0);
  EXPECT_EQ(errors[1].Scode, 5);
  // A reset is recorded as an entry of its own and does not erase the earlier text, so one set and
  // one reset make two entries.
  const auto line = addIn.Connection.StatusLine();
  ASSERT_EQ(line.size(), 2u);
  EXPECT_FALSE(line[0].Reset);
  EXPECT_EQ(line[0].Text, u"Передача: 10 %");
  EXPECT_TRUE(line[1].Reset);
  EXPECT_EQ(addIn.Connection.ReadWriteCalls(), 2u);
}

TEST(Connection, BufferStartsAtDepthOneAndDropsWhatFindsItFull) {
  TAddInView addIn;
  EXPECT_EQ(addIn.Slots.GetEventBufferDepth(addIn.Base), 1);
  // At depth 1 A fills the buffer and B is dropped. Depth 0 is refused; raising the depth to 3
  // keeps A and leaves room for C and D, and E is dropped. That makes 2 dropped and 3 delivered:
  // A, C, D.
  EXPECT_TRUE(addIn.Event(u"Probe", u"A", u"1"));
  EXPECT_FALSE(addIn.Event(u"Probe", u"B", u"2"));
  EXPECT_FALSE(addIn.Slots.SetEventBufferDepth(addIn.Base, 0));
  EXPECT_TRUE(addIn.Slots.SetEventBufferDepth(addIn.Base, 3));
  EXPECT_TRUE(addIn.Event(u"Probe", u"C", u"3"));
  EXPECT_TRUE(addIn.Event(u"Probe", u"D", u"4"));
  EXPECT_FALSE(addIn.Event(u"Probe", u"E", u"5"));
  EXPECT_EQ(addIn.Connection.Dropped(), 2u);
  EXPECT_EQ(addIn.Connection.DeliverPending(), 3u);
  const auto got = addIn.Connection.Delivered();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].Message, u"A");
  EXPECT_EQ(got[2].Message, u"D");
  EXPECT_TRUE(got[0].FromScriptThread);
  // F is discarded by the cleaning, not delivered.
  addIn.Event(u"Probe", u"F", u"6");
  addIn.Slots.CleanEventBuffer(addIn.Base);
  EXPECT_EQ(addIn.Connection.Buffered(), 0u);
}

// Four threads send at once: nothing lost within the depth, each thread's events in its order,
// every event delivered on the script's thread with the thread it came from.
TEST(Connection, EventsFromManyThreadsArriveInOrderOnTheScriptThread) {
  TAddInView addIn;
  constexpr int kThreads = 4, kEach = 100;
  // Room for all 4 * 100 = 400 events is made before any sender starts, so none is dropped even if
  // delivery has not yet begun.
  addIn.Slots.SetEventBufferDepth(addIn.Base, kThreads * kEach);
  std::vector<std::thread> senders;
  // Sized in advance so that each thread writes only its own element and the vector never
  // reallocates under them; the ids are read after the join.
  std::vector<std::thread::id> ids(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the senders run.
    senders.emplace_back([&addIn, &ids, t] {
      ids[t] = std::this_thread::get_id();
      for (int i = 0; i < kEach; ++i)
        addIn.Event(u"Probe", Utf16FromUtf8(std::to_string(t)), Utf16FromUtf8(std::to_string(i)));
    });
  }
  // Delivery runs on this thread while the others are still sending. If an event were lost, the
  // wait would return false after ten seconds and the count below would fail instead of the test
  // hanging.
  int delivered = 0;
  while (delivered < kThreads * kEach && addIn.Connection.WaitForEvent(10s)) ++delivered;
  // The join comes before the fatal check: leaving the test with a joinable thread would end the
  // whole process through std::terminate.
  for (auto& sender : senders) sender.join();
  ASSERT_EQ(delivered, kThreads * kEach);
  // Holds the number expected next from each sender. Events of different threads may interleave
  // freely, but those of one thread must arrive as 0, 1, 2 and so on.
  std::vector<int> next(kThreads, 0);
  for (const auto& event : addIn.Connection.Delivered()) {
    const int t = std::stoi(Utf8FromUtf16(event.Message));
    EXPECT_EQ(std::stoi(Utf8FromUtf16(event.Data)), next[t]++);
    EXPECT_EQ(event.Thread, ids[t]);
    EXPECT_FALSE(event.FromScriptThread);
    EXPECT_EQ(event.DeliveredOn, std::this_thread::get_id());
  }
  EXPECT_EQ(addIn.Connection.Dropped(), 0u);
}

TEST(Connection, PlatformInfoOnlyAfterCapabilitiesAgreed) {
  TAddInView addIn;
  IAddInDefBaseEx* ex = addIn.Connection.Interface();
  // Asked before any capabilities are set, the interface is refused with null; the same request
  // succeeds once Level1 is set.
  EXPECT_EQ(ex->Table->GetInterface(ex, eIPlatformInfo), nullptr);
  addIn.Connection.SetCapabilities(AppCapabilities::Level1);
  auto* info = static_cast<IPlatformInfo*>(ex->Table->GetInterface(ex, eIPlatformInfo));
  ASSERT_NE(info, nullptr);
  const AppInfo* app = info->Table->GetPlatformInfo(info);
  EXPECT_EQ(Utf16View(app->AppVersion), u"8.3.24.1000");
  EXPECT_EQ(app->AppType, static_cast<int>(PlatformAppType::ThinClient));
  // Level1 does not open everything: the message box interface is still refused.
  EXPECT_EQ(ex->Table->GetInterface(ex, eIMsgBox), nullptr);
}

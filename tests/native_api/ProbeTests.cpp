// The probe add-in driven through the stand-in as the platform drives a Native API library:
// exports, start orders, names in both languages, properties, methods with defaults and output
// parameters, an error and events from a worker thread, several objects at once. Every test
// ends with every buffer given back and no fault in the memory manager.
#include <gtest/gtest.h>

#include "NativeApiText.h"
#include "NativeHost.h"
#include "ProbePath.h"

using namespace HostNative;
using namespace NativeApi;
using namespace std::chrono_literals;

namespace {

class ProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Host.Load(ProbePath())) << Host.Error();
    ASSERT_EQ(Host.OfferCapabilities(AppCapabilities::Level3), AppCapabilities::Level1);
    Object = Host.Create(u"Probe", {}, &Answers);
    ASSERT_TRUE(Object);
  }
  void TearDown() override {
    Object.reset();  // Done, DestroyObject
    EXPECT_EQ(Host.Memory().Outstanding(), 0u) << Host.Memory().Report();
    EXPECT_TRUE(Host.Memory().Faults().empty()) << Host.Memory().Report();
  }
  THostValue Get(const char16_t* name) {
    THostValue value;
    EXPECT_TRUE(Object->GetProp(Object->FindProp(name), value));
    return value;
  }

  TNativeHost Host;
  TStartAnswers Answers;
  std::unique_ptr<TNativeObject> Object;
};

}  // namespace

TEST_F(ProbeTest, ExportsAnswerAsThePlatformExpects) {
  EXPECT_EQ(Host.ClassNames(), std::vector<std::u16string>{u"Probe"});
  EXPECT_EQ(Host.AttachType(), AttachType::Any);
  EXPECT_TRUE(Answers.MemManager && Answers.Init);
  EXPECT_EQ(Answers.Info, 2000);
  EXPECT_EQ(Object->RegisterExtensionAs(), u"Probe");
  IComponentBase* none = nullptr;
  EXPECT_EQ(Host.Exports().GetClassObject(u"Nothing", &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ProbeTest, StartsInEitherOrderWithOrWithoutLocaleCalls) {
  struct TRow {
    const char* Label;
    TInitOrder Order;
    bool Locale;
    const char16_t* Log;
  };
  const char16_t* withLocale = NATIVE_API_WINDOWS ? u"memory,init,locale:rus_RUS,language:ru"
                                                  : u"memory,init,locale:ru_RU,language:ru";
  const TRow rows[] = {
      {"memory manager first, locale calls", TInitOrder::MemoryThenInit, true, withLocale},
      {"Init first, no locale calls", TInitOrder::InitThenMemory, false, u"init,memory"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Label);
    TObjectOptions options;
    options.Order = row.Order;
    if (!row.Locale) {
      options.Locale.reset();
      options.LanguageCode.reset();
    }
    TStartAnswers answers;
    auto object = Host.Create(u"Probe", options, &answers);
    ASSERT_TRUE(object);
    EXPECT_TRUE(answers.MemManager && answers.Init);
    THostValue log;
    EXPECT_TRUE(object->GetProp(2, log));
    EXPECT_EQ(log.Text, row.Log);
    object->Done();
    EXPECT_EQ(object->Destroy(), 0);
    EXPECT_TRUE(object->NulledByDestroy());
  }
}

TEST_F(ProbeTest, NamesInBothLanguages) {
  struct TRow {
    bool Method;
    long Index;
    const char16_t* English;
    const char16_t* Russian;
  };
  const TRow rows[] = {
      {false, 0, u"Weight", u"Вес"},       {false, 1, u"Text", u"Текст"},
      {false, 2, u"StartLog", u"ЖурналЗапуска"},
      {true, 0, u"Sum", u"Сумма"},         {true, 1, u"RaiseLater", u"СобытиеПозже"},
      {true, 2, u"Double", u"Удвоить"},    {true, 3, u"Misbehave", u"Нарушить"},
  };
  EXPECT_EQ(Object->PropCount(), 3);
  EXPECT_EQ(Object->MethodCount(), 4);
  for (const TRow& row : rows) {
    SCOPED_TRACE(Utf8FromUtf16(row.English));
    auto find = [&](const char16_t* name) { return row.Method ? Object->FindMethod(name) : Object->FindProp(name); };
    auto name = [&](long alias) { return row.Method ? Object->MethodName(row.Index, alias) : Object->PropName(row.Index, alias); };
    EXPECT_EQ(find(row.English), row.Index);
    EXPECT_EQ(find(row.Russian), row.Index);
    EXPECT_EQ(name(kAliasEnglish), row.English);
    EXPECT_EQ(name(kAliasRussian), row.Russian);
  }
  EXPECT_EQ(Object->FindProp(u"вЕС"), 0) << "names are found whatever their case";
  EXPECT_EQ(Object->FindProp(u"Nothing"), -1);
  EXPECT_EQ(Object->FindMethod(u"Nothing"), -1);
  EXPECT_EQ(Object->PropName(9, kAliasEnglish), std::nullopt);
}

TEST_F(ProbeTest, PropertiesReadAndWrite) {
  EXPECT_TRUE(Object->SetProp(Object->FindProp(u"Вес"), VInt(1250)));
  EXPECT_EQ(Get(u"Weight"), VInt(1250));
  EXPECT_TRUE(Object->SetProp(0, VReal(7.0))) << "a number may arrive as any numeric type";
  EXPECT_EQ(Get(u"Вес"), VInt(7));
  EXPECT_TRUE(Object->SetProp(1, VText(u"Сыр «Российский»")));
  EXPECT_EQ(Get(u"Текст"), VText(u"Сыр «Российский»"));
  EXPECT_TRUE(Object->IsPropReadable(2));
  EXPECT_FALSE(Object->IsPropWritable(2));
  EXPECT_FALSE(Object->SetProp(2, VText(u"x")));
}

TEST_F(ProbeTest, MethodsDefaultsAndOutputParameters) {
  const long sum = Object->FindMethod(u"Сумма");
  EXPECT_TRUE(Object->HasRetVal(sum));
  EXPECT_EQ(Object->ParamCount(sum), 2);
  THostValue def;
  EXPECT_FALSE(Object->ParamDefault(sum, 0, def));
  EXPECT_TRUE(Object->ParamDefault(sum, 1, def));
  EXPECT_EQ(def, VInt(10));
  // An omitted argument: the platform passes the default the add-in gave.
  std::vector<THostValue> params{VInt(32), def};
  THostValue result;
  EXPECT_TRUE(Object->CallAsFunc(sum, result, params));
  EXPECT_EQ(result, VReal(42));

  const long twice = Object->FindMethod(u"Double");
  EXPECT_FALSE(Object->HasRetVal(twice));
  std::vector<THostValue> number{VInt(21)};
  EXPECT_TRUE(Object->CallAsProc(twice, number));
  EXPECT_EQ(number[0], VReal(42));
  std::vector<THostValue> text{VText(u"ёж")};
  EXPECT_TRUE(Object->CallAsProc(twice, text));  // the add-in frees the platform's string first
  EXPECT_EQ(text[0], VText(u"ёжёж"));
  std::vector<THostValue> wrong{VBool(true)};
  EXPECT_FALSE(Object->CallAsProc(twice, wrong));
}

// СобытиеПозже: the error report comes at once on the script's thread; the events come later
// from the probe's worker thread, in order, and are delivered on the script's thread.
TEST_F(ProbeTest, ErrorNowAndEventsLaterFromAWorkerThread) {
  std::vector<THostValue> params{VInt(50), VInt(3)};
  EXPECT_TRUE(Object->CallAsProc(Object->FindMethod(u"RaiseLater"), params));
  const auto errors = Object->Connection().Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Code, 1006);
  EXPECT_EQ(errors[0].Text, u"Событие будет позже");
  EXPECT_EQ(errors[0].Thread, std::this_thread::get_id());
  for (const char16_t* data : {u"1", u"2", u"3"}) {
    auto event = Object->Connection().WaitForEvent(10s);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->Source, u"Probe");
    EXPECT_EQ(event->Message, u"Tick");
    EXPECT_EQ(event->Data, data);
    EXPECT_FALSE(event->FromScriptThread);
    EXPECT_EQ(event->DeliveredOn, std::this_thread::get_id());
  }
}

// The probe sets the depth to 4; six events sent while the script is busy: four wait, two are
// dropped and counted. Done ends the worker before it returns, so nothing comes after it.
TEST_F(ProbeTest, EventsBeyondTheDepthAreDropped) {
  EXPECT_EQ(Object->Connection().Depth(), 4);
  std::vector<THostValue> params{VInt(0), VInt(6)};
  EXPECT_TRUE(Object->CallAsProc(Object->FindMethod(u"СобытиеПозже"), params));
  Object->Done();
  EXPECT_EQ(Object->Connection().Buffered(), 4u);
  EXPECT_EQ(Object->Connection().Dropped(), 2u);
  EXPECT_EQ(Object->Connection().DeliverPending(), 4u);
  EXPECT_EQ(Object->Connection().Delivered().back().Data, u"4");
}

TEST_F(ProbeTest, SeveralObjectsKeepTheirOwnState) {
  auto second = Host.Create(u"Probe");
  ASSERT_TRUE(second);
  EXPECT_TRUE(Object->SetProp(0, VInt(1)));
  EXPECT_TRUE(second->SetProp(0, VInt(2)));
  EXPECT_EQ(Get(u"Вес"), VInt(1));
  THostValue other;
  EXPECT_TRUE(second->GetProp(0, other));
  EXPECT_EQ(other, VInt(2));
}

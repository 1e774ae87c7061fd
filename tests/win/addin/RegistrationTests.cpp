// Registration as the host does it, and what creation through COM gives.
#include "AddinSupport.h"

namespace {

const std::wstring ClassKey = L"CLSID\\{5B0A9C41-6E27-4D3B-9F1A-2C8E7D4B1A60}";
const std::wstring ClassId = L"{5B0A9C41-6E27-4D3B-9F1A-2C8E7D4B1A60}";

// The path the registry should hold: the full path, its short form when it has a space.
std::wstring ExpectedServerPath(const std::wstring& path) {
    if (path.find(L' ') == std::wstring::npos) return path;
    wchar_t buffer[MAX_PATH * 2];
    // On success n excludes the terminating null, so it is the exact length of the string.
    DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH * 2);
    return std::wstring(buffer, n);
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s)
        c = towupper(c);
    return s;
}

}  // namespace

using RegistrationTest = AddinTest;

TEST_F(RegistrationTest, RegisterServer_WritesClassAndProgIdKeys_UnregisterRemovesThem) {
    ASSERT_EQ(Host.RegisterComponent(), S_OK);

    EXPECT_EQ(ClassesRootText(ClassKey), L"V7 AddIn 2.0");
    EXPECT_EQ(ClassesRootText(ClassKey + L"\\InprocServer32"), ExpectedServerPath(Host.RegisteredPath()));
    EXPECT_EQ(ClassesRootText(ClassKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(ClassesRootText(ClassKey + L"\\ProgID"), L"AddIn.Bilanco");
    EXPECT_EQ(ClassesRootText(L"AddIn.Bilanco"), L"V7 AddIn 2.0");
    std::optional<std::wstring> clsid = ClassesRootText(L"AddIn.Bilanco\\Clsid");
    ASSERT_TRUE(clsid);
    // Both sides are in capitals, so the case of the hex digits in the registry does not matter.
    EXPECT_EQ(Upper(*clsid), ClassId);

    // From here until the second RegisterComponent the process has no registered component, so
    // tests that follow depend on the registration being put back.
    ASSERT_EQ(Host.UnregisterComponent(), S_OK);
    EXPECT_FALSE(ClassesRootKeyExists(ClassKey));
    EXPECT_FALSE(ClassesRootKeyExists(L"AddIn.Bilanco"));
    EXPECT_FALSE(Host.CreateComponent());

    // Put it back for the rest of the process, and show creation works again.
    ASSERT_EQ(Host.RegisterComponent(), S_OK);
    EXPECT_TRUE(Create());
}

TEST_F(RegistrationTest, Creation_GetInfoGivesText2000_ExtensionIsPonderant) {
    auto c = Create();
    ASSERT_TRUE(c);
    // Stops the test on another type: bstrVal is a member of the variant's union and means
    // something only under VT_BSTR.
    ASSERT_EQ(c->Info().Type(), VT_BSTR);
    EXPECT_EQ(BstrText(c->Info().Ptr()->bstrVal), L"2000");
    EXPECT_EQ(c->ExtensionName(), L"Ponderant");

    long count = 0;
    EXPECT_EQ(c->Ext()->GetNProps(&count), S_OK);
    // This and the 17 below equal the row counts of PropRows and MethodRows in TableTests.cpp, so
    // a new property or method changes both files.
    EXPECT_EQ(count, 29);
    EXPECT_EQ(c->Ext()->GetNMethods(&count), S_OK);
    EXPECT_EQ(count, 17);
}

TEST_F(RegistrationTest, Dispatch_EveryOperationAnswersNotImplemented) {
    auto c = Create();
    ASSERT_TRUE(c);
    // Reaches IDispatch by querying the extender interface, so the test also shows that the
    // component offers it.
    TComPtr<IDispatch> dispatch = TComPtr<ILanguageExtender>::AddRefOf(c->Ext()).Query<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(dispatch);
    // Null arguments everywhere: the operations must not touch them.
    EXPECT_EQ(dispatch->GetTypeInfoCount(nullptr), E_NOTIMPL);
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, nullptr, 1, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
}

TEST_F(RegistrationTest, CanUnloadNow_RefusesWhileAComponentLives) {
    using TCanUnload = HRESULT(STDAPICALLTYPE*)();
    // The export is found by name in the loaded module. Going through void* keeps the compiler
    // from warning about a cast between unrelated function types.
    auto canUnload = reinterpret_cast<TCanUnload>(
        reinterpret_cast<void*>(GetProcAddress(Host.ComponentModule(), "DllCanUnloadNow")));
    ASSERT_TRUE(canUnload);
    // Held in a local so that the component is still alive during the call; S_FALSE is COM's
    // answer for a module that must stay loaded.
    auto c = Create();
    ASSERT_TRUE(c);
    EXPECT_EQ(canUnload(), S_FALSE);
}

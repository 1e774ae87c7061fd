// Registration without administrator rights: when the machine's classes cannot be written, the
// same keys go to the user's own classes, and unregistration removes whichever it finds.
//
// Wine lets every process write HKLM and does not merge HKCU\Software\Classes into
// HKEY_CLASSES_ROOT, so these tests look at the keys written. They point the predefined roots of
// this process at scratch keys with RegOverridePredefKey (the system's own seam for testing a
// registration): "the machine refuses" is a root whose key has been deleted, so that every
// create below it fails, as it does for a user without rights.
#include <windows.h>
#include "Owners.h"
#include "AddinSupport.h"

namespace {

const std::string Scratch = "Software\\BilancoRegistrationTests";
const std::string ClassKey = "Software\\Classes\\CLSID\\{5B0A9C41-6E27-4D3B-9F1A-2C8E7D4B1A60}";
const std::string ProgIdKey = "Software\\Classes\\AddIn.Bilanco";

TRegKey CreateScratch(const std::string& name) {
    TRegKey key;
    RegCreateKeyExA(HKEY_CURRENT_USER, (Scratch + "\\" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    key.Put(), nullptr);
    return key;
}

// A handle to a key that no longer exists: nothing can be created below it.
TRegKey RefusingRoot() {
    TRegKey key = CreateScratch("Refused");
    RegDeleteKeyA(HKEY_CURRENT_USER, (Scratch + "\\Refused").c_str());
    return key;
}

std::optional<std::string> Text(HKEY root, const std::string& key, const char* name = nullptr) {
    TRegKey handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, handle.Put()) != ERROR_SUCCESS) return std::nullopt;
    char value[MAX_PATH * 2] = {};
    DWORD size = sizeof value - 1, type = 0;
    if (RegQueryValueExA(handle.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    return std::string(value);
}

bool Exists(HKEY root, const std::string& key) {
    TRegKey handle;
    return RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, handle.Put()) == ERROR_SUCCESS;
}

void DeleteTree(HKEY root, const std::string& key) {
    for (const char* sub : {"\\InprocServer32", "\\ProgID", "\\Clsid", ""})
        RegDeleteKeyA(root, (key + sub).c_str());
}

// HKLM and HKCU of this process point at the given keys while it lives.
class TRootsRedirected {
public:
    TRootsRedirected(HKEY machine, HKEY user) {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine);
        RegOverridePredefKey(HKEY_CURRENT_USER, user);
    }
    ~TRootsRedirected() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
};

class RegistrationFallbackTest : public AddinTest {
protected:
    TRegKey Machine, User;

    void SetUp() override {
        AddinTest::SetUp();
        Clean();
        Machine = CreateScratch("Machine");
        User = CreateScratch("User");
        ASSERT_TRUE(Machine && User);
    }
    void TearDown() override {
        Machine.Reset();
        User.Reset();
        Clean();
        // The process's own registration, for the tests that follow.
        EXPECT_EQ(Host.RegisterComponent(), S_OK);
        AddinTest::TearDown();
    }
    void Clean() {
        for (const char* root : {"Machine", "User", "Other"}) {
            DeleteTree(HKEY_CURRENT_USER, Scratch + "\\" + root + "\\" + ClassKey);
            DeleteTree(HKEY_CURRENT_USER, Scratch + "\\" + root + "\\" + ProgIdKey);
            for (const char* part : {"\\Software\\Classes\\CLSID", "\\Software\\Classes", "\\Software", ""})
                RegDeleteKeyA(HKEY_CURRENT_USER, (Scratch + "\\" + root + part).c_str());
        }
        RegDeleteKeyA(HKEY_CURRENT_USER, Scratch.c_str());
    }
    // Every key and value of the registration, below `root`.
    void ExpectRegisteredUnder(HKEY root, const char* where) {
        EXPECT_EQ(Text(root, ClassKey), "V7 AddIn 2.0") << where;
        const std::optional<std::string> server = Text(root, ClassKey + "\\InprocServer32");
        ASSERT_TRUE(server) << where;
        EXPECT_NE(server->find("Bilanco.dll"), std::string::npos) << where << ": " << *server;
        EXPECT_EQ(Text(root, ClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment") << where;
        EXPECT_EQ(Text(root, ClassKey + "\\ProgID"), "AddIn.Bilanco") << where;
        EXPECT_EQ(Text(root, ProgIdKey), "V7 AddIn 2.0") << where;
        EXPECT_EQ(Text(root, ProgIdKey + "\\Clsid"), "{5B0A9C41-6E27-4D3B-9F1A-2C8E7D4B1A60}") << where;
    }
    void ExpectNothingUnder(HKEY root, const char* where) {
        EXPECT_FALSE(Exists(root, ClassKey)) << where;
        EXPECT_FALSE(Exists(root, ProgIdKey)) << where;
    }
};

}  // namespace

TEST_F(RegistrationFallbackTest, MachineRefuses_KeysGoToTheUsersClassesAndUnregisterRemovesThem) {
    const TRegKey refusing = RefusingRoot();
    {
        TRootsRedirected roots(refusing.Get(), User.Get());
        ASSERT_EQ(Host.RegisterComponent(), S_OK);
    }
    ExpectRegisteredUnder(User.Get(), "user");
    ExpectNothingUnder(Machine.Get(), "machine");
    {
        TRootsRedirected roots(refusing.Get(), User.Get());
        EXPECT_EQ(Host.UnregisterComponent(), S_OK);
    }
    ExpectNothingUnder(User.Get(), "user after unregistering");
}

TEST_F(RegistrationFallbackTest, MachineWritable_KeysGoThereAndAUsersOwnRegistrationIsRemoved) {
    const TRegKey refusing = RefusingRoot();
    {
        TRootsRedirected roots(refusing.Get(), User.Get());
        ASSERT_EQ(Host.RegisterComponent(), S_OK);  // an earlier registration without rights
    }
    {
        TRootsRedirected roots(Machine.Get(), User.Get());
        ASSERT_EQ(Host.RegisterComponent(), S_OK);
    }
    ExpectRegisteredUnder(Machine.Get(), "machine");
    ExpectNothingUnder(User.Get(), "user");
    {
        TRootsRedirected roots(Machine.Get(), User.Get());
        EXPECT_EQ(Host.UnregisterComponent(), S_OK);
    }
    ExpectNothingUnder(Machine.Get(), "machine after unregistering");
}

TEST_F(RegistrationFallbackTest, UnregisterRemovesBothWhenBothAreThere_AndNothingThereIsNoFailure) {
    // A machine-wide registration (with another user's keys for a root) and this user's own.
    const TRegKey other = CreateScratch("Other"), refusing = RefusingRoot();
    {
        TRootsRedirected roots(Machine.Get(), other.Get());
        ASSERT_EQ(Host.RegisterComponent(), S_OK);
    }
    {
        TRootsRedirected roots(refusing.Get(), User.Get());
        ASSERT_EQ(Host.RegisterComponent(), S_OK);
    }
    ExpectRegisteredUnder(Machine.Get(), "machine");
    ExpectRegisteredUnder(User.Get(), "user");
    {
        TRootsRedirected roots(Machine.Get(), User.Get());
        EXPECT_EQ(Host.UnregisterComponent(), S_OK);
        EXPECT_EQ(Host.UnregisterComponent(), S_OK);  // nothing left: nothing to fail on
    }
    ExpectNothingUnder(Machine.Get(), "machine");
    ExpectNothingUnder(User.Get(), "user");
}

TEST_F(RegistrationFallbackTest, NeitherWritable_RegistrationFails) {
    const TRegKey refusingMachine = RefusingRoot();
    const TRegKey refusingUser = RefusingRoot();
    TRootsRedirected roots(refusingMachine.Get(), refusingUser.Get());
    EXPECT_EQ(Host.RegisterComponent(), E_FAIL);
}

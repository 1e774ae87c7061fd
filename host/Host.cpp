/*
 * Runs the host's side of a session: it registers the DLL, creates the component through COM and
 * pumps messages until something awaited has happened. Posted events are delivered through a
 * message to the service window, so they arrive only while this thread dispatches; the waits
 * therefore alternate between emptying the queue and testing their condition. Both window
 * procedures find their THost through a pointer stored in the window's user data at creation.
 * Connections share one application object and one State, and stay held until THost goes, even
 * when creation fails.
 */
#include "Host.h"
#include <algorithm>
#include <chrono>
#include "Component.h"
#include "Variants.h"

namespace {

const char* const FrameClass = "BilancoHostFrame";
const char* const ServiceClass = "BilancoHostService";
constexpr UINT WM_DELIVEREVENTS = WM_APP + 1;  // on the service window only
constexpr DWORD PumpSlice = 50;                // ms between looks at a wait's condition

using TDllEntry = HRESULT(STDAPICALLTYPE*)();

HRESULT CallExport(HMODULE module, const char* name) {
    // Module is null until RegisterComponent has loaded the DLL, so unregistering before that ends
    // here with E_FAIL.
    if (!module) return E_FAIL;
    auto entry = reinterpret_cast<TDllEntry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!entry) return E_FAIL;
    return entry();
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    // GetFullPathNameW answers 0 on failure and the needed size when the buffer is too small; in
    // both cases the path goes back as it was given.
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(buffer, n) : path;
}

}  // namespace

// S_FALSE (already initialised on this thread) counts as entered too, because each successful
// CoInitializeEx needs its own CoUninitialize; a failed one must not be balanced.
THost::TApartment::TApartment() : Entered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

THost::TApartment::~TApartment() {
    if (Entered) CoUninitialize();
}

// Service is still empty while State is being constructed; the lambda reads it only when it runs.
// Posting returns at once, so delivery happens from the message loop and not inside the call that
// asked for it.
THost::THost() : State([this] { PostMessageA(Service.Get(), WM_DELIVEREVENTS, 0, 0); }) {
    HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    frameClass.lpszClassName = FrameClass;
    RegisterClassA(&frameClass);
    // The last argument reaches FrameProc in WM_NCCREATE. Messages arrive and are recorded during
    // this very call, which works because the members are constructed before the constructor's
    // body runs.
    Frame.Reset(CreateWindowExA(0, FrameClass, "Bilanco host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                                nullptr, nullptr, instance, this));

    WNDCLASSA serviceClass{};
    serviceClass.lpfnWndProc = ServiceProc;
    serviceClass.hInstance = instance;
    serviceClass.lpszClassName = ServiceClass;
    RegisterClassA(&serviceClass);
    Service.Reset(CreateWindowExA(0, ServiceClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));

    // The object is born with a count of 1, the owner's reference, and Attach takes that one over.
    AppObject = TComPtr<THostApp>::Attach(new THostApp(State));
}

THost::~THost() {
    // The windows go first, while the records their procedures write to are still here. The
    // component's window procedure may still sit on the frame: the module stays loaded.
    Frame.Reset();
    Service.Reset();
    // Then the host's own references on its objects (the members), the value lists with State,
    // and the apartment last.
}

THost& THost::Shared() {
    static THost* host = new THost();  // kept for the process: the frame must outlive the component
    return *host;
}

std::wstring THost::ComponentPath() {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"BILANCO_DLL", buffer, MAX_PATH * 2);
    // An unset variable gives 0 and a value too long for the buffer gives the size it needs; both
    // fall through to the folder search.
    if (n > 0 && n < MAX_PATH * 2) {
        std::wstring path(buffer, n);
        // For example, /opt/x/Bilanco.dll becomes Z:\opt\x\Bilanco.dll.
        if (path[0] == L'/') {
            path = L"Z:" + path;
            std::replace(path.begin(), path.end(), L'/', L'\\');
        }
        return FullPath(path);
    }
    n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
    std::wstring folder(buffer, n);
    // The first pass cuts off the executable's name, each later one a folder. From C:\a\b\t.exe it
    // tries C:\a\b\Bilanco.dll, C:\a\Bilanco.dll and C:\Bilanco.dll; then "C:" has no slash left
    // and the answer is empty.
    for (;;) {
        size_t slash = folder.find_last_of(L"\\/");
        if (slash == std::wstring::npos) return std::wstring();
        folder.resize(slash);
        std::wstring candidate = folder + L"\\Bilanco.dll";
        if (FileExists(candidate)) return FullPath(candidate);
    }
}

HRESULT THost::RegisterComponent(const std::wstring& path) {
    // Once a module is loaded the path is ignored: a repeated call only runs the export of the
    // same DLL again.
    if (!Module) {
        if (path.empty()) return E_FAIL;
        Module = LoadLibraryW(path.c_str());
        if (!Module) return HRESULT_FROM_WIN32(GetLastError());
        wchar_t buffer[MAX_PATH * 2];
        DWORD n = GetModuleFileNameW(Module, buffer, MAX_PATH * 2);
        ModulePath.assign(buffer, n);
    }
    return CallExport(Module, "DllRegisterServer");
}

HRESULT THost::UnregisterComponent() { return CallExport(Module, "DllUnregisterServer"); }

HRESULT THost::EnsureRegistered() {
    // A failure is remembered as well, so a DLL that could not be registered is not tried again
    // for every test.
    if (!FirstRegistration) FirstRegistration = RegisterComponent();
    return *FirstRegistration;
}

std::unique_ptr<TComponent> THost::CreateComponent() {
    CLSID clsid{};
    CreateResult = CLSIDFromProgID(L"AddIn.Bilanco", &clsid);
    if (FAILED(CreateResult)) return nullptr;
    TComPtr<IUnknown> object;
    CreateResult =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(object.Put()));
    if (FAILED(CreateResult)) return nullptr;
    TComPtr<IInitDone> initDone = object.Query<IInitDone>(IID_IInitDone);
    if (!initDone) {
        CreateResult = E_NOINTERFACE;
        return nullptr;
    }

    THostConnection* connection = new THostConnection(State, *AppObject.Get(), Frame.Get());
    // The host holds its reference before Init sees the object, so the connection outlives
    // whatever the component does with it, a failed Init included.
    ConnectionObjects.push_back(TComPtr<THostConnection>::Attach(connection));
    CreateResult = initDone->Init(connection->AsDispatch());
    if (FAILED(CreateResult)) return nullptr;

    // GetInfo gets an array of one empty variant to fill; element 0 is read back whatever it
    // answered, and stays empty if nothing was written.
    TSafeArray info = TSafeArray::OfVariants({TVariant()});
    CreateResult = initDone->GetInfo(info.Slot());
    TVariant infoValue = info.Element(0);

    TComPtr<ILanguageExtender> extender = object.Query<ILanguageExtender>(IID_ILanguageExtender);
    if (!extender) {
        CreateResult = E_NOINTERFACE;
        initDone->Done();
        return nullptr;
    }
    TBstr name;
    CreateResult = extender->RegisterExtensionAs(name.Put());
    return std::make_unique<TComponent>(initDone, extender, connection, infoValue, BstrText(name.Get()));
}

void THost::PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void THost::Pump(DWORD ms) {
    // The condition never holds, so only the deadline ends the wait.
    WaitUntil([] { return false; }, ms);
}

bool THost::WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Pumping and testing come before the look at the clock, so even a timeout of 0 dispatches
        // what is queued and tests the condition once.
        PumpPending();
        if (done()) return true;
        Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The cast cuts fractions off, and the added 1 prevents a wait of 0 that would spin: with
        // 0.4 ms left it waits 1 ms, with 200 ms left 50. The slice bounds the delay for a
        // condition that changes without a message.
        DWORD wait = static_cast<DWORD>(std::min<long long>(left + 1, PumpSlice));
        // MWMO_INPUTAVAILABLE also wakes for messages already seen but not removed from the queue,
        // which would otherwise sit until the slice ends.
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

std::optional<THostEvent> THost::WaitForEvent(const std::wstring& name, DWORD timeoutMs,
                                              const THostConnection* connection) {
    std::optional<THostEvent> found;
    WaitUntil(
        [&] {
            found = State.TakeEvent(name, connection);
            return found.has_value();
        },
        timeoutMs);
    return found;
}

std::vector<TFrameMessage> THost::FrameMessages(UINT message) const {
    std::vector<TFrameMessage> r;
    for (const TFrameMessage& m : Messages)
        if (m.Message == message) r.push_back(m);
    return r;
}

void THost::ClearRecords() {
    State.Clear();
    Messages.clear();
    if (AppObject) AppObject->ForgetExpressions();
    FrameAnswers.clear();
}

WNDPROC THost::FrameProcedure() { return FrameProc; }

std::vector<THostConnection*> THost::Connections() const {
    std::vector<THostConnection*> r;
    for (const TComPtr<THostConnection>& c : ConnectionObjects)
        r.push_back(c.Get());
    return r;
}

LONG THost::OutsideReferences() const {
    LONG n = (AppObject ? AppObject->Refs().Outside() : 0) + State.ListReferencesOutside();
    for (const TComPtr<THostConnection>& c : ConnectionObjects)
        n += c->Refs().Outside();
    return n;
}

LRESULT CALLBACK THost::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO; those are not
    // recorded and get the default answer.
    auto* host = reinterpret_cast<THost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (host) {
        // An exception must not leave a window procedure through Windows' own frames; if recording
        // runs out of memory, the message is still answered.
        try {
            host->Messages.push_back({message, wParam, lParam});
        } catch (...) {}
        auto answer = host->FrameAnswers.find(message);
        if (answer != host->FrameAnswers.end()) return answer->second;
        if (message == WM_NCDESTROY) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK THost::ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (message == WM_DELIVEREVENTS) {
        auto* host = reinterpret_cast<THost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (host) host->State.DeliverPosted();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

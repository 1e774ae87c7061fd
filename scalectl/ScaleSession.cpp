/*
 * Runs one session with the scale component: the constructor registers and creates it, OpenPort
 * picks the scale and opens the port, Run starts an operation and waits for its closing event, and
 * the destructor closes the port. Failures leave as EScaleCtl with the exit code that fits. The
 * component reports errors in two ways, by HRESULT and through the host's error list; ErrorsSeen
 * marks how far this session has read that list.
 */
#include "ScaleSession.h"
#include <chrono>
#include "Console.h"

namespace {

// The longest single wait in Run. It sets how often the time limit is checked and tick is called,
// so a timeout may be noticed about this much late.
constexpr DWORD PumpSliceMs = 200;

std::string HexResult(HRESULT hr)
{
    // The result takes 11 characters with its closing zero: "0x", eight digits and the terminator.
    char text[16];
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

}  // namespace

TScaleSession::TScaleSession(const TCommand& command) : Options(command), HostRef(THost::Shared())
{
    // Events reach the script from the host's message loop, after the component's call returned.
    HostRef.Options().Delivery = TEventDelivery::AfterCall;
    const std::wstring path = THost::ComponentPath();
    if (path.empty())
        throw EScaleCtl(TExitCode::Component, "Bilanco.dll not found beside scalectl.exe or in a folder above it "
                                              "(or set BILANCO_DLL to its path)");
    const HRESULT registered = HostRef.EnsureRegistered();
    if (registered != S_OK)
        throw EScaleCtl(TExitCode::Component, "the component " + Utf8(path) + " could not be registered (" +
                                                  HexResult(registered) + ")");
    Component = HostRef.CreateComponent();
    if (!Component)
        throw EScaleCtl(TExitCode::Component, "the component AddIn.Bilanco could not be created (" +
                                                  HexResult(HostRef.LastCreateResult()) + ")");
    // The host is shared, so its list may already hold errors from before this session; they are
    // skipped here.
    ErrorsSeen = HostRef.Errors().size();
}

TScaleSession::~TScaleSession()
{
    // Calls the component directly and ignores the result, because the session's own CallProc
    // throws and an exception leaving a destructor ends the program.
    if (Component && PortOpen)
        Component->CallProc(L"ЗакрытьПорт");
    Component.reset();
}

std::string TScaleSession::Where() const
{
    return "scale " + std::to_string(Options.Scale) + " on COM" + std::to_string(Options.Port);
}

// Returns the errors added since the last call and moves the mark past them, so each is reported
// once. Two new errors come back as "first; second", none as an empty string.
std::string TScaleSession::TakeErrors()
{
    std::string text;
    const std::vector<THostError>& errors = HostRef.Errors();
    for (; ErrorsSeen < errors.size(); ++ErrorsSeen) {
        std::wstring description = errors[ErrorsSeen].Description;
        while (!description.empty() && description.front() == L' ')
            description.erase(description.begin());
        text += (text.empty() ? "" : "; ") + Utf8(description);
    }
    return text;
}

void TScaleSession::OpenPort()
{
    // The component can refuse a value and still return S_OK, so the text from Set has to be
    // checked as well.
    const std::string problem = Set(L"НомерВесов", VInt(Options.Scale));
    if (!problem.empty())
        throw EScaleCtl(TExitCode::ScaleFailed, "the component refused scale number " + std::to_string(Options.Scale) +
                                                    ": " + problem);
    if (Call(L"ОткрытьПорт", {VInt(Options.Port)}) != 1)
        throw EScaleCtl(TExitCode::PortNotOpen, "COM" + std::to_string(Options.Port) +
                                                    " could not be opened (no such port, or another program holds it)");
    // Set after success alone, so the destructor does not try to close a port that was not opened.
    PortOpen = true;
}

std::wstring TScaleSession::Run(const std::wstring& method, const std::wstring& event, const std::vector<TVariant>& args,
                                unsigned defaultTimeoutMs, const std::function<void(double)>& tick)
{
    // Drops older errors, so that a refusal below quotes only what this call caused.
    TakeErrors();
    // The clock starts before the call, so time spent inside the component counts towards the
    // limit.
    const auto start = std::chrono::steady_clock::now();
    if (Call(method, args) != 1) {
        const std::string errors = TakeErrors();
        throw EScaleCtl(TExitCode::ScaleFailed, "the component refused " + Utf8(method) +
                                                    (errors.empty() ? "" : " (" + errors + ")"));
    }
    // The user's timeout, in whole seconds, replaces the default given in milliseconds: 1500
    // becomes 1.5 s.
    const double limit = Options.TimeoutSeconds ? *Options.TimeoutSeconds : defaultTimeoutMs / 1000.0;
    while (true) {
        // Waiting comes before the limit check, so an event that arrives in the last slice is
        // still accepted. Data of "-1" means the operation failed; anything else goes back to the
        // caller unread.
        if (std::optional<THostEvent> ended = HostRef.WaitForEvent(event, PumpSliceMs)) {
            if (ended->Data == L"-1")
                throw EScaleCtl(TExitCode::ScaleFailed, "no answer from " + Where() + ": " + Utf8(method) +
                                                            " failed (" + Utf8(event) + " -1)");
            return ended->Data;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > limit)
            throw EScaleCtl(TExitCode::ScaleFailed, Utf8(method) + " did not end within " +
                                                        std::to_string(static_cast<unsigned>(limit + 0.5)) + " s (" +
                                                        Utf8(event) + " never came)");
        if (tick)
            tick(elapsed);
    }
}

TCallResult TScaleSession::Get(const std::wstring& name)
{
    TCallResult result = Component->Get(name);
    if (!result.Ok())
        throw EScaleCtl(TExitCode::ScaleFailed, "reading " + Utf8(name) + " failed (" + HexResult(result.Hr) + ")");
    return result;
}

// A failed HRESULT throws, while a value the component complains about comes back as text, empty
// when there is no complaint. Callers must look at that text.
std::string TScaleSession::Set(const std::wstring& name, const TVariant& value)
{
    TakeErrors();
    const HRESULT hr = Component->Set(name, value);
    if (hr != S_OK)
        throw EScaleCtl(TExitCode::ScaleFailed, "writing " + Utf8(name) + " failed (" + HexResult(hr) + ")");
    return TakeErrors();
}

// The HRESULT says just that the call went through. The returned number is the method's own
// answer, which OpenPort and Run compare with 1.
LONG TScaleSession::Call(const std::wstring& name, const std::vector<TVariant>& args)
{
    TCallResult result = Component->Call(name, args);
    if (!result.Ok())
        throw EScaleCtl(TExitCode::ScaleFailed, "calling " + Utf8(name) + " failed (" + HexResult(result.Hr) + ")");
    return result.Int(0);
}

// Errors that the component adds to the host's list are not collected here. The next Set or Run
// discards them, so a caller who wants them must call TakeErrors first.
void TScaleSession::CallProc(const std::wstring& name, const std::vector<TVariant>& args)
{
    const HRESULT hr = Component->CallProc(name, args);
    if (hr != S_OK)
        throw EScaleCtl(TExitCode::ScaleFailed, "calling " + Utf8(name) + " failed (" + HexResult(hr) + ")");
}

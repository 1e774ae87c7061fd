// k concurrent transfers of the same size through k components in this one host, each on a port
// of its own with a virtual scale of its own at line rate: the shop's till with several scales.
#include <exception>
#include "Meters.h"
#include "Runs.h"
#include "Variants.h"

namespace NBench {

using namespace NVirtualScaleClient;

namespace {
constexpr int ScaleNumber = 1;

// What a scale of the run saw wrong: fewer exchanges than the shape has, or a fault; empty when none.
std::string ConcurrentScalesProblem(const std::vector<TVirtualScale*>& scales, const TShape& shape) {
    for (std::size_t i = 0; i < scales.size(); ++i) {
        const TStats stats = scales[i]->Stats();
        if (stats.Completed != std::uint64_t(shape.Exchanges()) || stats.Aborted != 0 ||
            stats.ParityViolations != 0 || stats.StrayBytes != 0)
            return "scale " + std::to_string(i + 1) + " completed " + std::to_string(stats.Completed) +
                   " exchanges, not " + std::to_string(shape.Exchanges()) +
                   ", or saw aborted exchanges, parity violations or stray bytes";
    }
    return {};
}
}  // namespace

// Adds scales and components until there are k, the rig's own pair counting as the first. They
// stay for later rows, so a smaller k adds nothing. The four vectors run in parallel: entry i - 1
// belongs to scale i.
void TBenchRig::EnsureScales(int k) {
    while (int(OtherScales.size()) + 1 < k) {
        TLaunchOptions launch;
        // With ComPort 5 the further scales get 6, 7 and so on, the same ports that RunConcurrent
        // opens as ComPort + i.
        launch.ComPort = ComPort + 1 + int(OtherScales.size());
        launch.ScaleNumber = ScaleNumber;
        OtherScales.push_back(std::make_unique<TVirtualScale>(launch));
        std::unique_ptr<TComponent> component = Host.CreateComponent();
        if (!component) throw std::runtime_error("a further component could not be created");
        component->Set(L"НомерВесов", VInt(ScaleNumber));
        component->Set(L"ФорматЭтикетки", VText(L"B9"));
        OtherComponents.push_back(std::move(component));
        // -1 equals no goods count, so the first send fills this component's list; the scale
        // starts with 0 goods.
        GoodsInOthers.push_back(-1);
        GoodsOnOthers.push_back(0);
    }
}

void TBenchRig::PrepareConcurrent(const TPlanItem& item, const std::vector<TVirtualScale*>& scales,
                                  const std::vector<TComponent*>& components) {
    const TShape& shape = item.Shape;
    for (std::size_t i = 0; i < scales.size(); ++i) {
        scales[i]->SetInstant(item.Instant);
        if (shape.Operation == TOperation::Send) {
            int& held = i == 0 ? GoodsInComponent : GoodsInOthers[i - 1];
            if (held != shape.Count) FillGoods(*components[i], shape.Count);
            held = shape.Count;
        } else if (shape.Operation == TOperation::Receive) {
            if (i == 0)
                SetScaleGoods(shape.Count);
            else if (GoodsOnOthers[i - 1] < shape.Count) {
                SetScaleGoods(*scales[i], shape.Count);
                GoodsOnOthers[i - 1] = shape.Count;
            }
        }
        scales[i]->ResetStats();
    }
}

TRunResult TBenchRig::RunConcurrent(const TPlanItem& item) {
    TRunResult result;
    result.Item = item;
    result.Load = MachineLoad().One;
    const TShape& shape = item.Shape;
    const int k = item.Scales;
    std::vector<TComponent*> components;
    try {
        EnsureScales(k);
        std::vector<TVirtualScale*> scales = {&Scale};
        components = {&Component};
        for (int i = 0; i + 1 < k; ++i) {
            scales.push_back(OtherScales[std::size_t(i)].get());
            components.push_back(OtherComponents[std::size_t(i)].get());
        }
        PrepareConcurrent(item, scales, components);
        Host.ClearRecords();
        for (int i = 0; i < k; ++i) {
            TComponent& component = *components[std::size_t(i)];
            if (component.Call(L"ОткрытьПорт", {VInt(ComPort + i)}).Int(0) != 1)
                throw std::runtime_error("ОткрытьПорт answered 0 on COM" + std::to_string(ComPort + i));
            component.Set(L"ОтображатьИконку", VInt(item.Icon));
        }
        Host.Pump(200);  // each virtual scale done looking at who opened its port (see Runs.cpp)
        const bool send = shape.Operation == TOperation::Send;
        const wchar_t* method = send ? L"ОтправитьТовары" : L"ПринятьТовары";
        const wchar_t* event = send ? L"SendGoodsEnd" : L"ReceiveGoodsEnd";
        std::vector<TVariant> args = send ? std::vector<TVariant>{VInt(shape.Parts)}
                                          : std::vector<TVariant>{VInt(1), VInt(shape.Count), VInt(shape.Parts)};
        const DWORD timeoutMs = DWORD(shape.LimitSeconds() * 3000) + 60000;
        const std::int64_t cpuStart = ProcessCpuUs(), linuxStart = LinuxCpu.ProcessUs(),
                           serverStart = LinuxCpu.ServerUs();
        const std::int64_t start = NowUs();
        bool ok = true;
        for (TComponent* component : components)
            if (component->Call(method, args).Int(0) != 1) {
                ok = false;
                result.Problem = "a start answered 0";
            }
        int ended = 0;
        while (ok && ended < k) {
            auto end = Host.WaitForEvent(event, timeoutMs);
            if (!end) {
                ok = false;
                result.Problem = "no event in time";
            } else if (end->Data != std::to_wstring(shape.Count)) {
                ok = false;
                result.Problem = "an event's data was " + std::string(end->Data.begin(), end->Data.end());
            }
            ++ended;
        }
        result.WallSeconds = double(NowUs() - start) / 1e6;
        result.CpuUs = ProcessCpuUs() - cpuStart;
        if (linuxStart >= 0) result.LinuxCpuUs = LinuxCpu.ProcessUs() - linuxStart;
        if (serverStart >= 0) result.ServerCpuUs = LinuxCpu.ServerUs() - serverStart;
        for (TComponent* component : components) {
            component->CallProc(L"ЗакрытьПорт");
            component->Set(L"ОтображатьИконку", VInt(2));
        }
        components.clear();
        if (send) {
            GoodsInComponent = shape.Count;
        } else {
            GoodsInComponent = -1;  // a receive replaces the list
            for (int& held : GoodsInOthers)
                held = -1;
        }
        if (ok) {
            result.Problem = ConcurrentScalesProblem(scales, shape);
            ok = result.Problem.empty();
        }
        result.ScaleExchanges = std::uint64_t(shape.Exchanges()) * std::uint64_t(k);
        result.Ok = ok;
    } catch (const std::exception& error) {
        result.Problem = error.what();
        for (TComponent* component : components)
            component->CallProc(L"ЗакрытьПорт");
    }
    return result;
}

}  // namespace NBench

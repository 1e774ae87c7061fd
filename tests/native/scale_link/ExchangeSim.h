// A wire around TExchangeMachine for tests: the scale's bytes wait in an input queue, every
// byte the host sends is logged with its parity, and time is a plain counter.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>
#include "ExchangeMachine.h"

enum class TParity : uint8_t { Mark, Space };

struct TWireByte {
    uint8_t Value;
    TParity Parity;
    bool operator==(const TWireByte& o) const { return Value == o.Value && Parity == o.Parity; }
};

class TExchangeSim {
public:
    TExchangeMachine Machine;
    std::deque<uint8_t> InQueue;  // scale -> host, not yet read
    std::vector<TWireByte> Wire;  // host -> scale
    std::vector<uint8_t> Record;  // the caller's buffer
    size_t DataOffset = 0;        // how far the record pointer has moved
    TParity Parity = TParity::Mark;
    uint32_t Now = 1000;
    int Completed = 0;
    int Failed = 0;
    int Purges = 0;
    int Receives = 0;

    explicit TExchangeSim(size_t recordSize = 0) : Record(recordSize, 0) {}

    void Start(const TExchangeRequest& request) {
        Parity = TParity::Mark;  // the port sets mark parity before it signals the start
        Apply(Machine.Start(request, Now));
    }

    // The scale sends bytes; they queue without a receive event.
    void Queue(const std::vector<uint8_t>& bytes) { InQueue.insert(InQueue.end(), bytes.begin(), bytes.end()); }

    // One receive event over whatever is queued.
    void ReceiveEvent() {
        const uint32_t wanted = Machine.BytesWanted(uint32_t(InQueue.size()));
        std::vector<uint8_t> got(InQueue.begin(), InQueue.begin() + wanted);
        InQueue.erase(InQueue.begin(), InQueue.begin() + wanted);
        ++Receives;
        Apply(Machine.Receive(got.data(), uint32_t(got.size()), Now), got.data());
    }

    // The scale sends bytes and they raise one receive event.
    void Deliver(const std::vector<uint8_t>& bytes) {
        Queue(bytes);
        ReceiveEvent();
    }

    // Time passes; the thread wakes without a byte.
    void Wait(uint32_t ms) {
        Now += ms;
        Apply(Machine.Quiet(Now));
    }

    std::vector<uint8_t> WireValues() const {
        std::vector<uint8_t> v;
        for (const TWireByte& b : Wire)
            v.push_back(b.Value);
        return v;
    }
    std::string WireParities() const {
        std::string s;
        for (const TWireByte& b : Wire)
            s += b.Parity == TParity::Mark ? 'M' : 'S';
        return s;
    }
    int Outcomes() const { return Completed + Failed; }

private:
    void Apply(const TExchangeAction& a, const uint8_t* received = nullptr) {
        for (uint32_t i = 0; i < a.CopyCount; ++i) {
            if (DataOffset < Record.size()) Record[DataOffset] = received[i];
            ++DataOffset;
        }
        if (a.SpaceParity) Parity = TParity::Space;
        for (uint8_t i = 0; i < a.SendCount; ++i)
            Wire.push_back({a.Send[i], Parity});
        if (a.SendCount > 0) Machine.Sent(Now);
        for (uint32_t i = 0; i < a.SendRecord; ++i)
            Wire.push_back({Record.at(i), Parity});
        if (a.SendRecord > 0) Machine.Sent(Now);
        if (a.Purge) {
            ++Purges;
            InQueue.clear();
        }
        if (a.Outcome == TExchangeOutcome::Complete) ++Completed;
        if (a.Outcome == TExchangeOutcome::Failure) ++Failed;
    }
};

inline std::vector<uint8_t> Pattern(size_t length, uint8_t seed) {
    std::vector<uint8_t> v(length);
    for (size_t i = 0; i < length; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

/*
 * Translates adapter words to values and back, and works out the ninth bit the scale sees for a
 * host byte. Nothing is kept between calls: SeenParity picks the rule from the adapter and needs
 * ParityBitOf only for even or odd host parity through an adapter that is not plain.
 */
#include "Adapter.h"

namespace NVirtualScale {

// An unknown word leaves adapter untouched, so the caller's earlier value survives a false return.
bool ParseAdapter(const std::string& word, TAdapter& adapter) {
    if (word == "plain") {
        adapter = TAdapter::Plain;
    } else if (word == "ignores-mark-space") {
        adapter = TAdapter::IgnoresMarkSpace;
    } else if (word == "refuses-mark-space") {
        adapter = TAdapter::RefusesMarkSpace;
    } else {
        return false;
    }
    return true;
}

const char* AdapterName(TAdapter adapter) {
    switch (adapter) {
    case TAdapter::Plain: return "plain";
    case TAdapter::IgnoresMarkSpace: return "ignores-mark-space";
    case TAdapter::RefusesMarkSpace: return "refuses-mark-space";
    }
    return "plain";  // unreachable: every adapter is named above
}

bool ParityBitOf(std::uint8_t byte, bool odd) {
    bool ones = false;
    // Each pass clears the lowest 1 bit, so ones flips once per 1 bit: 0x07 goes 7, 6, 4, 0 and
    // ends true after three flips.
    for (; byte; byte &= std::uint8_t(byte - 1)) ones = !ones;
    return odd ? !ones : ones;
}

TParity SeenParity(TAdapter adapter, THostParity host, std::uint8_t byte) {
    const bool evenOdd = host == THostParity::Even || host == THostParity::Odd;
    if (adapter == TAdapter::Plain) {
        if (evenOdd) return TParity::Other;
        return host == THostParity::Mark ? TParity::Mark : TParity::Space;
    }
    if (!evenOdd) return TParity::Space;  // no parity bit: read as data
    // Example: 0x03 has two 1 bits, so Even gives Space and Odd gives Mark.
    return ParityBitOf(byte, host == THostParity::Odd) ? TParity::Mark : TParity::Space;
}

}  // namespace NVirtualScale

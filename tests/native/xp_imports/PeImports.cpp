/*
 * Reads the imports and version numbers of a 32-bit Windows executable straight from its bytes,
 * without loading it. ReadPeFile takes the whole file into memory and ReadPeFacts walks it: DOS
 * header, PE headers, section table, then the import directory. The section table has to be read
 * before any import, because imports are given as addresses in memory that only the sections can
 * turn into file offsets. Reads go through a bounds-checked reader, and the first thing out of
 * place ends the walk with an error text in place of the facts.
 */
#include "PeImports.h"
#include <fstream>
#include <iterator>

namespace {

struct TSection {
    std::uint32_t VirtualAddress, VirtualSize, RawOffset, RawSize;
};

class TReader {
public:
    // Keeps a reference, not a copy, so the vector has to outlive the reader.
    explicit TReader(const std::vector<std::uint8_t>& bytes) : Bytes(bytes) {}

    // The sum is made in 64 bits, so offsets built from 32-bit fields of the file can't wrap round
    // and seem to fit.
    bool Has(std::uint64_t offset, std::uint64_t size) const { return offset + size <= Bytes.size(); }
    // Low byte first: the bytes 4D 5A give 0x5A4D. Past the end the result is 0, the same as a
    // real zero, so callers test Has first where the difference matters.
    std::uint16_t U16(std::uint64_t at) const { return Has(at, 2) ? std::uint16_t(Bytes[at] | Bytes[at + 1] << 8) : 0; }
    std::uint32_t U32(std::uint64_t at) const {
        return Has(at, 4) ? std::uint32_t(U16(at) | std::uint32_t(U16(at + 2)) << 16) : 0;
    }
    // A zero-terminated name at a file offset; false when it runs off the file.
    bool Name(std::uint64_t at, std::string& name) const {
        name.clear();
        for (; at < Bytes.size(); ++at) {
            if (Bytes[at] == 0) return true;
            name += char(Bytes[at]);
        }
        return false;
    }

private:
    const std::vector<std::uint8_t>& Bytes;
};

TPeFacts Fail(const std::string& why) {
    // Starts from new facts, so versions or imports read before the failure don't reach the
    // caller.
    TPeFacts facts;
    facts.Error = why;
    return facts;
}

}  // namespace

TPeFacts ReadPeFacts(const std::vector<std::uint8_t>& file) {
    const TReader r(file);
    if (!r.Has(0, 64) || r.U16(0) != 0x5A4D) return Fail("no MZ header");
    const std::uint32_t pe = r.U32(0x3C);
    // 24 bytes are the 4-byte signature and the 20-byte file header after it, so the two fields
    // read next are inside the file.
    if (!r.Has(pe, 24) || r.U32(pe) != 0x00004550) return Fail("no PE signature");
    const std::uint16_t sectionCount = r.U16(pe + 6);
    const std::uint16_t optionalSize = r.U16(pe + 20);
    const std::uint64_t opt = pe + 24;
    // 96 bytes are the fixed part of a 32-bit optional header, up to the data directories. A
    // 64-bit file has another magic and other offsets, so it is refused here.
    if (!r.Has(opt, optionalSize) || optionalSize < 96 || r.U16(opt) != 0x10B)
        return Fail("not a 32-bit PE file (optional header magic 0x10B)");

    TPeFacts facts;
    facts.OsMajor = r.U16(opt + 40);
    facts.OsMinor = r.U16(opt + 42);
    facts.SubsystemMajor = r.U16(opt + 48);
    facts.SubsystemMinor = r.U16(opt + 50);
    const std::uint32_t directoryCount = r.U32(opt + 92);
    auto directory = [&](std::uint32_t index, std::uint32_t& rva, std::uint32_t& size) {
        rva = size = 0;
        // An entry has to be within both the stated count and the header's size. Entry 13 needs 96
        // + 8 * 14 = 208 bytes. One that isn't there reads as 0, 0, meaning absent.
        if (index < directoryCount && 96 + 8 * (index + 1) <= optionalSize) {
            rva = r.U32(opt + 96 + 8 * index);
            size = r.U32(opt + 100 + 8 * index);
        }
    };

    std::vector<TSection> sections;
    // The section headers, 40 bytes each, start after the optional header's stated size, which can
    // differ from file to file.
    const std::uint64_t table = opt + optionalSize;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t s = table + 40u * i;
        if (!r.Has(s, 40)) return Fail("section table runs off the file");
        // The order is that of TSection's fields, not of the file, where the virtual size (8)
        // comes before the virtual address (12).
        sections.push_back({r.U32(s + 12), r.U32(s + 8), r.U32(s + 20), r.U32(s + 16)});
    }
    // A relative virtual address as an offset in the file; 0 when no section holds it.
    auto offsetOf = [&](std::uint32_t rva) -> std::uint64_t {
        for (const TSection& s : sections) {
            const std::uint32_t span = s.VirtualSize > s.RawSize ? s.VirtualSize : s.RawSize;
            // With a section at 0x1000 that has 0x200 bytes at file offset 0x400, address 0x1010
            // gives 0x410. Address 0x1300 gives 0 even if the section is larger in memory, as the
            // file holds no bytes for it.
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + span && rva - s.VirtualAddress < s.RawSize)
                return std::uint64_t(s.RawOffset) + (rva - s.VirtualAddress);
        }
        return 0;
    };

    std::uint32_t rva = 0, size = 0;
    directory(13, rva, size);
    // Delay imports are only noted as present; their functions are not added to Imports.
    facts.HasDelayImports = rva != 0 && size != 0;
    directory(1, rva, size);
    // A file without an import directory is no error: it ends as Ok with an empty list.
    if (rva != 0) {
        std::uint64_t descriptor = offsetOf(rva);
        if (descriptor == 0) return Fail("the import directory lies in no section");
        for (;; descriptor += 20) {
            if (!r.Has(descriptor, 20)) return Fail("the import directory runs off the file");
            const std::uint32_t lookup = r.U32(descriptor), nameRva = r.U32(descriptor + 12),
                                thunks = r.U32(descriptor + 16);
            // An empty descriptor ends the list. If it is missing, the Has check above stops the
            // loop at the end of the file.
            if (lookup == 0 && nameRva == 0 && thunks == 0) break;
            std::string library;
            // The second test is needed because offset 0 is also the answer for an address in no
            // section, and a name read there would be the file's own first bytes.
            if (!r.Name(offsetOf(nameRva), library) || offsetOf(nameRva) == 0)
                return Fail("an import names no library");
            // The lookup table when there is one, else the thunks (which hold the same before binding).
            std::uint64_t entry = offsetOf(lookup != 0 ? lookup : thunks);
            if (entry == 0) return Fail("the import table of " + library + " lies in no section");
            for (;; entry += 4) {
                if (!r.Has(entry, 4)) return Fail("the import table of " + library + " runs off the file");
                const std::uint32_t value = r.U32(entry);
                if (value == 0) break;
                std::string function;
                // The top bit marks an import by number, kept in the low 16 bits: 0x80000010
                // becomes "#16". Otherwise the value is the address of a 2-byte hint with the name
                // after it, hence hint + 2 below.
                if (value & 0x80000000u) {
                    function = "#" + std::to_string(value & 0xFFFF);
                } else {
                    const std::uint64_t hint = offsetOf(value & 0x7FFFFFFFu);
                    if (hint == 0 || !r.Name(hint + 2, function))
                        return Fail("an import of " + library + " has no name");
                }
                facts.Imports.push_back({library, function});
            }
        }
    }
    // Set only after the whole walk, so Ok means that the import list was read to its end.
    facts.Ok = true;
    return facts;
}

TPeFacts ReadPeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path);
    // The extra parentheses keep this from being read as a function declaration. The stream is
    // opened as binary and read through its buffer, so no byte is changed or skipped.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadPeFacts(bytes);
}

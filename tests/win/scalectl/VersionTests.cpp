// One version everywhere: scalectl --version, the version resources of Bilanco.dll and of
// scalectl.exe, and the file VERSION that defines it.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "ToolRun.h"

namespace {

// The resource's FileVersion text and its fixed file version as "a.b.c.d"; empty when missing.
std::pair<std::string, std::string> ResourceVersion(const std::string& path) {
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &unused);
    // Without a version resource both texts are empty, which cannot equal the non-empty version
    // the test compares them with.
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return {};
    void* text = nullptr;
    UINT length = 0;
    std::string fileVersion;
    // Only the block for US English in Unicode, 040904B0, is looked up. The pointer leads into
    // block, so the text is copied before block is destroyed.
    if (VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileVersion", &text, &length) && length > 0)
        fileVersion = static_cast<const char*>(text);
    VS_FIXEDFILEINFO* fixed = nullptr;
    std::string numbers;
    if (VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
        numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                  std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                  std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
    return {fileVersion, numbers};
}

}  // namespace

TEST(ScalectlVersion, VersionOptionAndBothResourcesCarryTheVersionOfTheFileVersion) {
    std::string version = FileBytes(BILANCO_VERSION_FILE);
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r'))
        version.pop_back();
    // A version file that cannot be read gives an empty string, and that would match an equally
    // missing resource text.
    ASSERT_FALSE(version.empty());

    const TToolRun run = RunScalectl({"--version"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Only the part before the first colon is compared; without a colon it is the whole output.
    EXPECT_EQ(run.Out.substr(0, run.Out.find(':')), "scalectl " + version) << run.Out;

    for (const char* file : {BILANCO_DLL_FILE, SCALECTL_EXE}) {
        const auto [text, numbers] = ResourceVersion(file);
        EXPECT_EQ(text, version) << file;
        // The version file has three parts and the fixed resource four, so 1.2.3 must appear as
        // 1.2.3.0.
        EXPECT_EQ(numbers, version + ".0") << file;
    }
}

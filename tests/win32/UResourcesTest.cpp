// What Windows reads from Quelt.exe before any of its code runs: the manifest and the version
// resource, read from the built file as the system's loader and Explorer read them.

#include "UDesign.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The built program, by the path its build gives (Wine finds a Unix path on its Z: drive).
const std::string Exe = QUELT_EXE;

// Loads the file as data only, so the program's own code does not run. The text is copied before
// FreeLibrary, because LockResource points into the mapping that call releases. A failed load or
// lookup gives an empty string, which the calling test asserts against.
std::string Manifest() {
    HMODULE module = LoadLibraryExA(Exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return {};
    std::string text;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)))
        if (HGLOBAL loaded = LoadResource(module, found))
            text.assign(static_cast<const char*>(LockResource(loaded)),
                        SizeofResource(module, found));
    FreeLibrary(module);
    return text;
}

// Copies one string out of the block that GetFileVersionInfoA filled; a name the block lacks gives
// an empty string. The reported length counts the closing zero, so "0.1" comes back as 4 and 3
// characters are kept. The test for zero keeps the unsigned subtraction from wrapping.
std::string VersionString(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        return {};
    return std::string(value, length > 0 ? length - 1 : 0);
}

TEST(ResourcesTest, TheManifestAsksForTheRealResolutionCommonControlsAndNoElevation) {
    const std::string manifest = Manifest();
    ASSERT_FALSE(manifest.empty()) << Exe;
    // Each part is matched byte for byte, so even a change of spacing or attribute order in the
    // manifest fails here. EXPECT rather than ASSERT lets one run report all the missing parts.
    for (const char* part :
         {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true<",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2<",
          "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
          "requestedExecutionLevel level=\"asInvoker\"", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST(ResourcesTest, TheVersionResourceNamesTheProgramAsItsCaptionDoes) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(Exe.c_str(), &handle);
    ASSERT_GT(size, 0u) << Exe;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(Exe.c_str(), 0, size, info.data()));
    // VerQueryValueA sets this to a place inside info, so the vector must stay alive and unresized
    // while it is read.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The major number sits in the high word and the minor in the low one, and MAKELONG takes the
    // low word first.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0)); // 0.1
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(1, 0));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    const std::string description = VersionString(info, "FileDescription");
    const std::string version = VersionString(info, "FileVersion");
    EXPECT_EQ(description, "Quelt Client");
    EXPECT_EQ(version, "0.1");
    EXPECT_EQ(description + " " + version, Design::Title) << "one home for name and version";
    EXPECT_EQ(VersionString(info, "ProductName"), "Quelt");
    EXPECT_EQ(VersionString(info, "ProductVersion"), "0.1");
    EXPECT_EQ(VersionString(info, "OriginalFilename"), "Quelt.exe");
}

} // namespace

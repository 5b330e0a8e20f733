// Both programs begin by limiting where libraries loaded at run time are
// looked for to the system folder: a library planted beside the program (as
// in a temporary folder that other users may write) is then not loaded.
// torvplant.dll lies beside this test program.
#include <gtest/gtest.h>

#include <windows.h>

#include "admin_win32.h"

namespace {

constexpr char kPlanted[] = "torvplant.dll";

TEST(LibrarySearch, ALibraryBesideTheProgramIsNotLoadedOnceTheSearchIsTheSystemFolders) {
    // The setting holds for the whole process, so the planted library is
    // loaded first, as it would be without it: the test sees the fault.
    HMODULE before = LoadLibraryA(kPlanted);
    ASSERT_NE(before, nullptr) << "the planted library is not beside the test";
    EXPECT_NE(GetProcAddress(before, "PlantedLibraryMarker"), nullptr);
    FreeLibrary(before);

    torvinst::searchLibrariesInSystemFolderOnly();
    HMODULE after = LoadLibraryA(kPlanted);
    EXPECT_EQ(after, nullptr);
    if (after != nullptr) FreeLibrary(after);
    // The system's own libraries are still found.
    HMODULE system = LoadLibraryA("version.dll");
    EXPECT_NE(system, nullptr);
    if (system != nullptr) FreeLibrary(system);
}

}  // namespace

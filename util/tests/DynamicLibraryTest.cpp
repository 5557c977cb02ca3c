#include <platform/system/DynamicLibrary.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

using namespace Velk;

TEST(DynamicLibrary, JoinsFolderAndNameWithinTheFolder) {
#ifdef _WIN32
    wchar_t const* const cases[][2] = {
        {L"C:\\libs", L"C:\\libs\\x.dll"}, {L"C:\\libs\\", L"C:\\libs\\x.dll"}, {L"", L".\\x.dll"}};
    wchar_t const* const name = L"x.dll";
#else
    wchar_t const* const cases[][2] = {
        {L"/opt/libs", L"/opt/libs/x.so"}, {L"/opt/libs/", L"/opt/libs/x.so"}, {L"", L"./x.so"}};
    wchar_t const* const name = L"x.so";
#endif
    for (auto const& [folder, path] : cases)
        EXPECT_EQ(DynamicLibrary::getPathInFolder(folder, name), path);
}

TEST(DynamicLibrary, ReportsALibraryThatCannotBeLoaded) {
    test::TemporaryFolder folder;
    DynamicLibrary library;
    EXPECT_FALSE(library.open(folder.getPath(L"missing.so")));
    EXPECT_FALSE(library.isOpen());
    EXPECT_FALSE(library.getError().empty());
    EXPECT_EQ(library.getSymbol("anything"), nullptr);
}

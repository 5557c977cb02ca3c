#include <platform/io/File.h>
#include <platform/io/FileInputStream.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/Exception.h>
#include <platform/text/Messages.h>

#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Velk;

TEST(Files, WriteAndReadAnyUnicodeName) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"velk-\u00e9t\u00e9-\u6f22\u5b57-\U0001F600.bin");
    {
        FileOutputStream out(path);
        EXPECT_EQ(out.write("hello", 5), 5u);
        EXPECT_TRUE(out.isSeekable());
    }
    FileInputStream in(path);
    EXPECT_EQ(in.getSize(), 5u);
    char text[8] = {};
    EXPECT_EQ(in.read(text, 8), 5u);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(in.read(text, 8), 0u);
    in.close();
    EXPECT_TRUE(std::filesystem::exists(test::toFilesystemPath(path)));
}

TEST(Files, OpeningAMissingFileThrowsWithItsPath) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"velk-no-such-folder/missing.stl");
    try {
        FileInputStream in(path);
        FAIL() << "no exception";
    } catch (IOException const& e) {
        EXPECT_NE(std::string(e.what()).find("missing.stl"), std::string::npos) << e.what();
    }
    FileInputStream closed;
    EXPECT_FALSE(closed.open(path));
    EXPECT_THROW(FileOutputStream out(path), IOException);
}

TEST(Files, FileReadsWritesAndTruncatesInPlace) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"velk-file-test.bin");
    { FileOutputStream(path).write("0123456789", 10); }
    File file;
    ASSERT_TRUE(file.open(path, File::READ_WRITE).isOk());
    EXPECT_EQ(file.getSize(), 10u);
    char head[4] = {};
    EXPECT_EQ(file.read(head, 4).getValue(), 4u);
    EXPECT_TRUE(file.setPosition(0, 0).isOk());
    EXPECT_TRUE(file.write("ab", 2).isOk());
    EXPECT_TRUE(file.setPosition(6, 0).isOk());
    EXPECT_TRUE(file.setEndOfFile().isOk());
    EXPECT_EQ(file.getSize(), 6u);
    file.close();
    FileInputStream in(path);
    char text[8] = {};
    EXPECT_EQ(in.read(text, 8), 6u);
    EXPECT_STREQ(text, "ab2345");
}

TEST(Messages, RoundTripsUTF8AndKeepsStrayBytes) {
    std::wstring const text = L"a\u00e9\u6f22\U0001F600";
    EXPECT_EQ(Messages::getAsWideString(Messages::getAsUTF8String(text)), text);
    EXPECT_EQ(Messages::getAsWideString("\xff"
                                        "a"),
              std::wstring(L"\u00ff"
                           L"a"));
    EXPECT_EQ(Messages::getSafeString("ab\0cd", 5), "ab");
    EXPECT_EQ(Messages::getProtectedString(L"a\tb"), L"a b");
}

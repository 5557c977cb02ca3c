#include <geometry/CDGDocument.h>
#include <geometry/IdocCreator.h>
#include <geometry/spunprofile/IDocWriter.h>
#include <platform/system/ApplicationRegistry.h>
#include <platform/text/Messages.h>
#include <support/Checks.h>
#include <support/DebugDocuments.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale>

using namespace Velk;
using test::readText;
using test::splitLines;

namespace {

std::string const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
std::string const documentStart = "<document xmlns=\"http://velk.example/xml/2005/inspect/document\">";

/// Inspect documents in a debug folder of the test's own.
class IdocCreatorFiles : public ::testing::Test {
protected:
    void SetUp() override { ApplicationRegistry::setValue("RUNTIME/debug-folder", folderText() + "/"); }

    /// The test's folder, without a separator at the end.
    std::string folderText() const {
        std::string text = Messages::getAsUTF8String(folder.getPath(L""));
        text.pop_back();
        return text;
    }
    std::string path(std::string const& name) const { return folderText() + "/" + name + ".idoc"; }
    /// The lines of the document, which is closed first.
    std::vector<std::string> lines(std::string const& name) const {
        IdocCreator::closeDoc(name);
        return splitLines(readText(path(name)));
    }

    test::TemporaryFolder folder;
};

}  // namespace

TEST_F(IdocCreatorFiles, FirstPointOpensTheDocumentAndADrawing) {
    IdocCreator::exportPoint("first", Vector3D(1, 2, 3), "#000000", "");
    EXPECT_EQ(lines("first"),
              (std::vector<std::string>{
                  declaration, documentStart, "<drawing>", "<description>Export point not in drawing</description>",
                  "<point x=\"1\" y=\"2\" z=\"3\" color=\"#000000\"/>", "</drawing>", "</document>"}));
    IdocCreator::closeDoc("first");
    EXPECT_EQ(lines("first").size(), 7u) << "a closed document stays as it is";
    IdocCreator::closeDoc("empty");
    EXPECT_EQ(lines("empty"), (std::vector<std::string>{declaration, documentStart, "</document>"}));
}

TEST_F(IdocCreatorFiles, WritesElementsWithTheirOptionalAttributes) {
    IdocCreator::newDrawing("elements", "");
    IdocCreator::exportLine("elements", Vector3D(0.1, 1e-10, 1.0 / 3), Vector3D(123456789012.0, -2, 0), "", "");
    IdocCreator::exportLine("elements", 1, 2, 3, 4, 5, 6, "#FF0000", "m");
    IdocCreator::exportPoint("elements", 1, 2, 3, "", "m");
    EXPECT_EQ(lines("elements"),
              (std::vector<std::string>{
                  declaration, documentStart, "<drawing>",
                  "<line bx=\"0.1\" by=\"1e-10\" bz=\"0.333333333\" ex=\"1.23456789e+11\" ey=\"-2\" ez=\"0\"/>",
                  "<line bx=\"1\" by=\"2\" bz=\"3\" ex=\"4\" ey=\"5\" ez=\"6\" color=\"#FF0000\" meta=\"m\"/>",
                  "<point x=\"1\" y=\"2\" z=\"3\" color=\"\" meta=\"m\"/>", "</drawing>", "</document>"}));
}

TEST_F(IdocCreatorFiles, InvalidCoordinatesWriteNothing) {
    double const nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (Vector3D const& bad : {Vector3D(nan, 0, 0), Vector3D(0, inf, 0), Vector3D(0, 0, -inf)}) {
        IdocCreator::exportPoint("invalid", bad, "#000000", "");
        IdocCreator::exportPoint("invalid", bad, 0.5, "");
        IdocCreator::exportLine("invalid", bad, Vector3D(), "", "");
        IdocCreator::exportLine("invalid", Vector3D(), bad, "", "");
    }
    EXPECT_FALSE(test::exists(path("invalid")));
}

TEST_F(IdocCreatorFiles, DescriptionsStartWithTheTopOfTheStack) {
    IdocCreator::pushToDescriptionBase("described", "A");
    IdocCreator::pushToDescriptionBase("described", "B");
    IdocCreator::newDrawing("described", "C");
    IdocCreator::popFromDescriptionBase("described");
    IdocCreator::newDrawing("described", "C");
    IdocCreator::clearDescriptionBase("described");
    IdocCreator::popFromDescriptionBase("described");
    IdocCreator::newDrawing("described", "C");
    IdocCreator::newDrawing("described", "");
    EXPECT_EQ(lines("described"),
              (std::vector<std::string>{declaration, documentStart, "<drawing>", "<description>ABC</description>",
                                        "</drawing>", "<drawing>", "<description>AC</description>", "</drawing>",
                                        "<drawing>", "<description>C</description>", "</drawing>", "<drawing>",
                                        "</drawing>", "</document>"}));
}

TEST_F(IdocCreatorFiles, GreyLevelsAreClampedToBlackAndWhite) {
    struct Case {
        double grey;
        char const* color;
    };
    for (auto [grey, color] :
         {Case{0.5, "#7f7f7f"}, Case{1.0, "#ffffff"}, Case{0.0, "#000000"}, Case{0.2, "#333333"}, Case{-0.5, "#000000"},
          Case{7.0, "#ffffff"}, Case{std::numeric_limits<double>::quiet_NaN(), "#000000"}}) {
        IdocCreator::exportPoint("grey", Vector3D(), grey, "");
        EXPECT_EQ(lines("grey").at(4), std::string("<point x=\"0\" y=\"0\" z=\"0\" color=\"") + color + "\"/>") << grey;
    }
}

TEST_F(IdocCreatorFiles, EscapesWhatWouldBreakTheDocument) {
    struct Case {
        char const* text;
        char const* content;
        char const* attribute;
    };
    Case const cases[] = {
        {"a<b & \"c\" > d", "a&lt;b &amp; \"c\" > d", "a&lt;b &amp; &quot;c&quot; > d"},
        {"&amp;&lt;&gt;&quot;&apos;&#38;&#x26;", "&amp;&lt;&gt;&quot;&apos;&#38;&#x26;",
         "&amp;&lt;&gt;&quot;&apos;&#38;&#x26;"},
        {"&nbsp; &#0; &#xD800; &;", "&amp;nbsp; &amp;#0; &amp;#xD800; &amp;;",
         "&amp;nbsp; &amp;#0; &amp;#xD800; &amp;;"},
        {"x]]>y", "x]]&gt;y", "x]]>y"},
        {"caf\xC3\xA9 \xFF\x01\tz", "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD\tz",
         "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD\tz"},
    };
    for (Case const& each : cases) {
        IdocCreator::newDrawing("escaped", each.text);
        IdocCreator::exportLine("escaped", Vector3D(), Vector3D(), each.text, each.text);
        std::vector<std::string> const written = lines("escaped");
        EXPECT_EQ(written.at(3), std::string("<description>") + each.content + "</description>") << each.text;
        EXPECT_EQ(written.at(4), std::string("<line bx=\"0\" by=\"0\" bz=\"0\" ex=\"0\" ey=\"0\" ez=\"0\" color=\"") +
                                     each.attribute + "\" meta=\"" + each.attribute + "\"/>")
            << each.text;
        if (test::hasXmllint()) {
            EXPECT_TRUE(test::isWellFormed(path("escaped"))) << each.text;
        }
    }
}

TEST_F(IdocCreatorFiles, NumbersIgnoreTheHostsLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale const previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    IdocCreator::exportPoint("locale", Vector3D(1234567.5, -0.25, 2), "#000000", "");
    std::locale::global(previous);
    EXPECT_EQ(lines("locale").at(4), "<point x=\"1234567.5\" y=\"-0.25\" z=\"2\" color=\"#000000\"/>");
}

TEST_F(IdocCreatorFiles, DocumentsPassAnXMLReader) {
    if (!test::hasXmllint()) GTEST_SKIP() << "xmllint is not installed";
    IdocCreator::pushToDescriptionBase("valid", "base ");
    IdocCreator::newDrawing("valid", "first");
    IdocCreator::exportPoint("valid", Vector3D(1, 2, 3), 0.25, "meta");
    IdocCreator::exportLine("valid", 0, 0, 0, 1, 1, 1, "#00FF00", "");
    IdocCreator::newDrawing("valid", "");
    IdocCreator::exportPoint("valid", 4, 5, 6, "#0000FF", "");
    IdocCreator::closeDoc("valid");
    EXPECT_TRUE(test::isWellFormed(path("valid")));
    IdocCreator::closeDoc("bare");
    EXPECT_TRUE(test::isWellFormed(path("bare")));
}

TEST_F(IdocCreatorFiles, FolderThatCannotBeWrittenDropsTheDocumentSilently) {
    ApplicationRegistry::setValue("RUNTIME/debug-folder", folderText() + "/no-such-folder/");
    IdocCreator::exportPoint("lost", Vector3D(), "#000000", "");
    IdocCreator::closeDoc("lost");
    EXPECT_FALSE(test::exists(folderText() + "/no-such-folder/lost.idoc"));
}

namespace {

/// The folder that the parent gives the child process through the environment, so both see one.
std::string getUnloadFolder() {
    char const* const given = std::getenv("VELK_TEST_UNLOAD_FOLDER");
    if (given != nullptr) return given;
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() /
        ("velk-unload-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    std::string const text = folder.string();
#ifdef _WIN32
    _putenv_s("VELK_TEST_UNLOAD_FOLDER", text.c_str());
#else
    setenv("VELK_TEST_UNLOAD_FOLDER", text.c_str(), 1);
#endif
    return text;
}

void leaveDocumentsOpenAndExit(std::string const& folder) {
    ApplicationRegistry::setValue("RUNTIME/debug-folder", folder + "/");
    IdocCreator::exportPoint("inDrawing", Vector3D(1, 2, 3), "#000000", "");
    IdocCreator::closeDoc("closed");
    IdocCreator::pushToDescriptionBase("outsideDrawing", "x");
    static IDocWriter drawing((folder + "/writer.xml").c_str());
    drawing.openDrawing("left open");
    drawing.exportPoint(Vector3D(1, 2, 3), "#FF0000", "");
    static IDocWriter between((folder + "/between.xml").c_str());
    CDGDocument::exportPoint(folder + "/plot", Vector3D(1, 2, 3), CDGDocument::Red, "a");
    std::exit(0);
}

}  // namespace

TEST(DebugDocumentsDeathTest, DocumentsLeftOpenAreEndedAtUnload) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string const folder = getUnloadFolder();
    EXPECT_EXIT(leaveDocumentsOpenAndExit(folder), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readText(folder + "/plot.cdg"), "CDG1\nPAAAg/AAAAAEAAAEQ/DAAa\n");
    EXPECT_EQ(splitLines(readText(folder + "/inDrawing.idoc")).back(), "</document>");
    EXPECT_EQ(readText(folder + "/writer.xml").substr(readText(folder + "/writer.xml").size() - 22),
              "</drawing>\n</document>");
    if (test::hasXmllint()) {
        for (char const* file :
             {"/inDrawing.idoc", "/closed.idoc", "/outsideDrawing.idoc", "/writer.xml", "/between.xml"}) {
            EXPECT_TRUE(test::isWellFormed(folder + file)) << file;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

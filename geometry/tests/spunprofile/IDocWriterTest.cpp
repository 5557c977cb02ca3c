#include <geometry/spunprofile/IDocWriter.h>
#include <platform/text/Messages.h>
#include <support/Checks.h>
#include <support/DebugDocuments.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

using namespace Velk;
using test::readText;
using test::splitLines;

namespace {

std::string const start =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<document xmlns=\"http://velk.example/xml/2005/inspect/document\" version=\"1.0\">\n";
char const* const source = "geometry/geometry/spunprofile/IDocWriter";

class IDocWriterFiles : public ::testing::Test {
protected:
    std::string path(std::wstring const& name) const { return Messages::getAsUTF8String(folder.getPath(name)); }
    /// What the writer wrote between the document's start and its end.
    std::string body(std::string const& file) const {
        std::string const text = readText(file);
        EXPECT_EQ(text.substr(0, start.size()), start);
        EXPECT_GE(text.size(), start.size() + 11);
        if (text.size() < start.size() + 11) return {};
        EXPECT_EQ(text.substr(text.size() - 11), "</document>");
        return text.substr(start.size(), text.size() - start.size() - 11);
    }
    void expectWellFormed(std::string const& file) const {
        if (test::hasXmllint()) {
            EXPECT_TRUE(test::isWellFormed(file)) << readText(file);
        }
    }

    test::TemporaryFolder folder;
};

}  // namespace

TEST_F(IDocWriterFiles, WritesTheDocumentOfTheExample) {
    std::string const file = path(L"example.xml");
    IDocWriter writer;
    writer.open(file);
    EXPECT_TRUE(writer.isOpen());
    writer.openDrawing("d");
    EXPECT_TRUE(writer.getHasOpenDrawing());
    writer.exportPoint(Vector3D(1, 2, 3), "c", "");
    writer.closeDrawing();
    writer.close();
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(readText(file), start +
                                  "<drawing>\n<description>d</description>\n"
                                  "<point x=\"1\" y=\"2\" z=\"3\" color=\"c\" meta=\"\"/>\n</drawing>\n</document>");
    writer.close();
    expectWellFormed(file);
}

TEST_F(IDocWriterFiles, WritesEveryElementOfADrawing) {
    std::string const file = path(L"elements.xml");
    {
        IDocWriter writer(file.c_str());
        writer.openDrawing("");
        writer.exportPoint(Vector2D(1, 2), "", "m");
        writer.exportP(1, 2, 3, "", "");
        writer.exportLine(Vector2D(1, 2), Vector2D(3, 4), "#FF0000", "");
        writer.exportLineP(0.1, 0, 0, 1, 1, 1, "", "m");
        writer.exportHelix(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 2, 720, 5, "c", "m");
        writer.exportArc(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 2, 45, "", "");
        writer.exportArc(Vector2D(1, 2), Vector2D(3, 4), Vector2D(5, 6), 7, 8, "", "");
        writer.exportCircle(Vector3D(1, 2, 3), Vector3D(0, 1, 0), 1.0 / 3, "c", "");
        writer.closeDrawing();
    }
    EXPECT_EQ(body(file),
              "<drawing>\n"
              "<point x=\"1\" y=\"2\" z=\"0\" color=\"\" meta=\"m\"/>\n"
              "<point x=\"1\" y=\"2\" z=\"3\" color=\"\" meta=\"\"/>\n"
              "<line bx=\"1\" by=\"2\" bz=\"0\" ex=\"3\" ey=\"4\" ez=\"0\" color=\"#FF0000\"/>\n"
              "<line bx=\"0.1\" by=\"0\" bz=\"0\" ex=\"1\" ey=\"1\" ez=\"1\" meta=\"m\"/>\n"
              "<arc cx=\"0\" cy=\"0\" cz=\"0\" nx=\"0\" ny=\"0\" nz=\"1\" bx=\"1\" by=\"0\" bz=\"0\" "
              "radius=\"2\" sweep=\"720\" height=\"5\" color=\"c\" meta=\"m\"/>\n"
              "<arc cx=\"0\" cy=\"0\" cz=\"0\" nx=\"0\" ny=\"0\" nz=\"1\" bx=\"1\" by=\"0\" bz=\"0\" "
              "radius=\"2\" sweep=\"45\" height=\"0\"/>\n"
              "<arc cx=\"1\" cy=\"2\" cz=\"0\" nx=\"3\" ny=\"4\" nz=\"0\" bx=\"5\" by=\"6\" bz=\"0\" "
              "radius=\"7\" sweep=\"8\" height=\"0\"/>\n"
              "<circle cx=\"1\" cy=\"2\" cz=\"3\" nx=\"0\" ny=\"1\" nz=\"0\" radius=\"0.333333333\" "
              "color=\"c\"/>\n"
              "</drawing>\n");
    expectWellFormed(file);
}

TEST_F(IDocWriterFiles, ArcFromEndPointsRunsCounterclockwiseFromItsStart) {
    struct Case {
        bool counterclockwise;
        Vector2D start;
        Vector2D end;
        char const* arc;
    };
    Case const cases[] = {
        {true, {1, 0}, {0, 1}, "bx=\"1\" by=\"0\" bz=\"0\" radius=\"1\" sweep=\"90\""},
        {false, {1, 0}, {0, 1}, "bx=\"0\" by=\"1\" bz=\"0\" radius=\"1\" sweep=\"270\""},
        {true, {0, -2}, {0, 2}, "bx=\"0\" by=\"-1\" bz=\"0\" radius=\"2\" sweep=\"180\""},
        {true, {3, 0}, {3, 0}, "bx=\"1\" by=\"0\" bz=\"0\" radius=\"3\" sweep=\"0\""},
    };
    for (Case const& each : cases) {
        std::string const file = path(L"arc.xml");
        {
            IDocWriter writer(file.c_str());
            writer.openDrawing("");
            writer.exportArc(Vector2D(0, 0), each.start, each.end, each.counterclockwise, "", "");
            writer.closeDrawing();
        }
        EXPECT_EQ(body(file), std::string("<drawing>\n<arc cx=\"0\" cy=\"0\" cz=\"0\" nx=\"0\" ny=\"0\" nz=\"1\" ") +
                                  each.arc + " height=\"0\"/>\n</drawing>\n")
            << each.arc;
    }
}

TEST_F(IDocWriterFiles, SetsNestInTheDrawingAndBoundariesStandBetweenDrawings) {
    std::string const file = path(L"sets.xml");
    Boundary2D outline;
    outline.add(Boundary2D::Entity::getLine(Vector2D(0, 0), Vector2D(1, 0)));
    outline.add(Boundary2D::Entity::getArc(Vector2D(1, 0), Vector2D(0, 1), Vector2D(0, 0), false));
    outline.add(Boundary2D::Entity::getArc(Vector2D(0, 1), Vector2D(0.1, 0), Vector2D(0, 0.5), true));
    Boundary2D line;
    line.add(Boundary2D::Entity::getLine(Vector2D(0.5, 0), Vector2D(2, 1e-10)));
    {
        IDocWriter writer(file.c_str());
        writer.openDrawing("sets");
        writer.exportPoints(std::list<Vector2D>{}, "");
        writer.exportPoints(std::list<Vector2D>{{1, 2}, {0.1, 3}}, "2D");
        writer.exportPoints(std::list<Vector3D>{{1, 2, 3}}, "3D");
        writer.exportSegments({{Vector3D(0, 0, 0), Vector3D(1, 1, 1)}, {Vector3D(1, 1, 1), Vector3D(2, 0, 0)}}, "s");
        writer.closeDrawing();
        writer.exportBoundary(outline, "#00FF00", "outline");
        writer.exportBoundary(line, "#0000FF", "");
        writer.exportBoundary(Boundary2D(), "", "none");
        writer.exportBoundary(Boundary3D({{1, 2, 3}, {4, 5, 6}}), "#FFFFFF", "3D");
    }
    std::string const set = "<drawing color=\"#000000\" visible=\"yes\">";
    EXPECT_EQ(body(file),
              "<drawing>\n<description>sets</description>\n" + set + "<description></description></drawing>" + set +
                  "<description>2D</description><point x=\"1\" y=\"2\"/><point x=\"0.1\" y=\"3\"/>" + "</drawing>" +
                  set + "<description>3D</description><point x=\"1\" y=\"2\" z=\"3\"/></drawing>" + set +
                  "<description>s</description>"
                  "<line bx=\"0\" by=\"0\" bz=\"0\" ex=\"1\" ey=\"1\" ez=\"1\"/>\n"
                  "<line bx=\"1\" by=\"1\" bz=\"1\" ex=\"2\" ey=\"0\" ez=\"0\"/>\n"
                  "</drawing></drawing>\n"
                  "<boundary-2d color=\"#00FF00\" visible=\"yes\">\n<description>outline</description>\n"
                  "<point x=\"0\" y=\"0\"/>\n<point x=\"1\" y=\"0\"/>\n"
                  "<arc x=\"0\" y=\"1\" cx=\"0\" cy=\"0\" cw=\"no\"/>\n"
                  "<arc x=\"0.1\" y=\"0\" cx=\"0\" cy=\"0.5\" cw=\"yes\"/>\n</boundary-2d>\n"
                  "<boundary-2d color=\"#0000FF\" visible=\"yes\">\n<description></description>\n"
                  "<point x=\"0.5\" y=\"0\"/>\n<point x=\"2\" y=\"1e-10\"/>\n</boundary-2d>\n"
                  "<boundary-2d color=\"\" visible=\"yes\">\n<description>none</description>\n"
                  "</boundary-2d>\n"
                  "<boundary-3d color=\"#FFFFFF\" visible=\"yes\">\n<description>3D</description>\n"
                  "<point x=\"1\" y=\"2\" z=\"3\"/>\n<point x=\"4\" y=\"5\" z=\"6\"/>\n</boundary-3d>\n");
    expectWellFormed(file);
}

TEST_F(IDocWriterFiles, WrongNestingIsReportedAndTheDocumentStaysWhole) {
    std::string const file = path(L"nesting.xml");
    test::ExpectedChecks checks;
    {
        IDocWriter writer(file.c_str());
        writer.exportPoint(Vector3D(), "", "");
        writer.closeDrawing();
        writer.openDrawing("outer");
        writer.openDrawing("inner");
        writer.exportBoundary(Boundary2D(), "", "");
        writer.closeDrawing();
        EXPECT_FALSE(writer.getHasOpenDrawing());
    }
    struct Case {
        char const* check;
        unsigned count;
    };
    for (auto [check, count] : {Case{"hasOpenDrawing", 2}, Case{"!hasOpenDrawing", 2}}) {
        unsigned seen = 0;
        for (test::CheckReport const& report : checks.getReports()) {
            if (report.condition == check && report.sourcePath == source) ++seen;
        }
        EXPECT_EQ(seen, count) << check;
    }
    EXPECT_EQ(body(file),
              "<point x=\"0\" y=\"0\" z=\"0\" color=\"\" meta=\"\"/>\n"
              "<drawing>\n<description>outer</description>\n<drawing>\n<description>inner</description>\n"
              "<boundary-2d color=\"\" visible=\"yes\">\n<description></description>\n</boundary-2d>\n"
              "</drawing>\n</drawing>\n");
    expectWellFormed(file);
}

TEST_F(IDocWriterFiles, OpeningAgainEndsTheFirstDocument) {
    std::string const first = path(L"first.xml"), second = path(L"second.xml");
    IDocWriter writer(first.c_str());
    writer.openDrawing("");
    writer.exportP(1, 2, 3, "", "");
    {
        test::ExpectedChecks checks;
        writer.open(second);
        EXPECT_TRUE(checks.saw("false", source));
    }
    EXPECT_FALSE(writer.getHasOpenDrawing());
    EXPECT_EQ(body(first), "<drawing>\n<point x=\"1\" y=\"2\" z=\"3\" color=\"\" meta=\"\"/>\n</drawing>\n");
    expectWellFormed(first);
    writer.close();
    EXPECT_EQ(body(second), "");
    expectWellFormed(second);
}

TEST_F(IDocWriterFiles, WritingWithNoDocumentOpenIsReportedAndWritesNothing) {
    IDocWriter writer;
    IDocWriter nothing(static_cast<char const*>(nullptr));
    test::ExpectedChecks checks;
    writer.openDrawing("d");
    writer.exportPoint(Vector3D(), "", "");
    writer.exportArc(Vector2D(), Vector2D(1, 0), Vector2D(0, 1), true, "", "");
    writer.exportPoints(std::list<Vector2D>{{1, 2}}, "");
    writer.exportBoundary(Boundary2D(), "", "");
    writer.closeDrawing();
    writer.close();
    EXPECT_TRUE(checks.saw("isOpen()", source));
    EXPECT_EQ(checks.getReports().size(), 6u);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(nothing.isOpen());
}

TEST_F(IDocWriterFiles, OpensWidePathsAndKeepsTheNamespace) {
    std::wstring const file = folder.getPath(L"wide-\u00e9\u6f22.xml");
    {
        IDocWriter writer(file.c_str());
        writer.openDrawing("a < b");
        writer.exportP(0, 0, 0, "\"q\"", "&amp;");
        writer.closeDrawing();
    }
    EXPECT_EQ(body(Messages::getAsUTF8String(file)),
              "<drawing>\n<description>a &lt; b</description>\n"
              "<point x=\"0\" y=\"0\" z=\"0\" color=\"&quot;q&quot;\" meta=\"&amp;\"/>\n</drawing>\n");
    expectWellFormed(Messages::getAsUTF8String(file));
    EXPECT_EQ(IDocWriter::getNamespaceUri(), "http://velk.example/xml/2005/inspect/document");
    EXPECT_EQ(IDocWriter::convert3D(Vector2D(1, 2), 3), Vector3D(1, 2, 3));
}

TEST_F(IDocWriterFiles, FileThatCannotBeCreatedDropsItsWritesSilently) {
    std::string const file = path(L"no-such-folder/lost.xml");
    IDocWriter writer(file.c_str());
    EXPECT_TRUE(writer.isOpen());
    writer.openDrawing("d");
    writer.exportP(1, 2, 3, "", "");
    writer.close();
    EXPECT_FALSE(test::exists(file));
}

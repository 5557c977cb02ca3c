/*
 * Covers faces, the shapes that group them, display lists, composite models and the file import of
 * facet readers. Faces are held by counted references, so shapes can share them, and a shape's
 * traverse sends their facets to a stream between an open and a close. RecordingStream logs these
 * events as text, so the tests can compare whole sequences and refuse a chosen event. A small
 * factory records the display list ids it gets back, which shows who released what and when.
 */
#include <geometry/Face.h>
#include <geometry/FacetReaderFactory.h>
#include <geometry/ModelShape.h>
#include <geometry/Shape.h>
#include <geometry/visualization/DisplayList.h>
#include <geometry/visualization/Visualizeable.h>
#include <support/Checks.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace Velk;
using test::RecordingStream;

namespace {

Reference<Face> makeFace(std::uint64_t facets) {
    auto* const face = new Face;
    face->setFacets(test::makeStrip(facets));
    return Reference<Face>(face);
}

// The raw pointer is used only while the faces are added; the returned reference then keeps the
// shape alive. A count of 0 adds a face without facets.
Reference<Shape> makeSequential(std::initializer_list<std::uint64_t> faces) {
    auto* const shape = new SequentialShape;
    for (std::uint64_t n : faces)
        shape->addFace(makeFace(n));
    return Reference<Shape>(shape);
}

/// Issues ids from 1 and records what comes back.
class Factory : public DisplayListFactory {
public:
    bool releaseDisplayList(std::uint32_t list) override {
        released.push_back(list);
        return true;
    }
    // Reserves `count` consecutive ids and returns the first. Released ids are not issued again,
    // so each id in `released` names one generated list.
    std::uint32_t generateDisplayLists(std::uint32_t count) override {
        std::uint32_t const first = nextId;
        nextId += count;
        return first;
    }
    std::vector<std::uint32_t> released;
    std::uint32_t nextId = 1;
};

}  // namespace

TEST(Face, StartsWhiteAndCountsItsMemory) {
    Face face;
    EXPECT_EQ(face.getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(face.getMemoryUsage(), 152u);
    EXPECT_FALSE(face.hasNormals());
    face.setFacets(test::makeStrip(10));
    face.setIndices(std::vector<std::uint32_t>(10, 7));
    // The empty face counts 152 bytes, 10 facets add 72 each and 10 indices 4 each: 152 + 720 + 40
    // = 912.
    EXPECT_EQ(face.getMemoryUsage(), 912u);
    EXPECT_TRUE(face.hasIndices());
    EXPECT_EQ(face.getIndices().size(), 10u);
}

TEST(Face, BoxFollowsOnlySetFacetsAndUpdate) {
    Face face;
    // addFacet leaves the box as it was, so code that adds facets singly must call
    // updateBoundingBox before it reads the box. setFacets replaces both facets and box, and an
    // empty list empties the box.
    face.addFacet(test::makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_TRUE(face.getBoundingBox().isEmpty());
    face.updateBoundingBox();
    EXPECT_EQ(face.getBoundingBox(), BoundingBox3D({0, 0, 0}, {1, 1, 0}));
    face.setFacets({test::makeFacet({0, 0, 5}, {2, 0, 5}, {0, 3, 5})});
    EXPECT_EQ(face.getBoundingBox(), BoundingBox3D({0, 0, 5}, {2, 3, 5}));
    face.setFacets({});
    EXPECT_TRUE(face.getBoundingBox().isEmpty());
}

TEST(Face, ReportsIndicesThatDoNotMatchTheFacets) {
    Face face;
    face.setFacets(test::makeStrip(3));
    face.setIndices({1, 2});
    test::ExpectedChecks checks;
    // Two indices for three facets are reported when they are read. Having no indices at all is
    // allowed by the same condition.
    face.getIndices();
    EXPECT_TRUE(checks.saw("indices.empty() || (indices.size() == facets.size())", "geometry/geometry/Face"));
}

TEST(Face, ExportsItsFacetsAsOneBatch) {
    RecordingStream sink;
    // exportTo neither opens nor closes the stream; the caller does. An empty face succeeds
    // without sending a batch, so "open" is still the sole event.
    ASSERT_TRUE(sink.onOpen());
    Face empty;
    EXPECT_TRUE(empty.exportTo(&sink));
    EXPECT_EQ(sink.events.size(), 1u);
    Reference<Face> const face = makeFace(2000);
    EXPECT_TRUE(face->exportTo(&sink));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "facets 2000"}));

    test::ExpectedChecks checks;
    EXPECT_FALSE(face->exportTo(nullptr));
    EXPECT_TRUE(checks.saw("stream", "geometry/geometry/Face"));
}

TEST(DisplayList, HandsItsListBackToTheFactory) {
    Factory factory, other;
    DisplayList list;
    list.attachFactory(&factory);
    // Generating gives the list an id but does not make it valid; validate does that separately. A
    // second generateList keeps id 1 instead of taking a new one.
    list.generateList();
    EXPECT_EQ(list.getList(), 1u);
    EXPECT_FALSE(list.isValid());
    list.validate();
    EXPECT_TRUE(list.isValid());
    list.generateList();
    EXPECT_EQ(list.getList(), 1u);

    // A copy takes over the factory but not the id. With a shared id, both objects would hand the
    // same list back.
    DisplayList copy(list);
    EXPECT_EQ(copy.getList(), 0u);
    EXPECT_TRUE(copy.isFactoryAttached());
    copy.generateList();
    EXPECT_EQ(copy.getList(), 2u);
    copy = list;  // The copy's own list goes back first.
    EXPECT_EQ(factory.released, std::vector<std::uint32_t>{2});
    EXPECT_EQ(copy.getList(), 0u);

    // Changing the factory returns id 1 to the one that issued it and leaves the list at 0. The
    // new factory then issues its own id 1, which goes back to it on detach.
    list.attachFactory(&other);
    EXPECT_EQ(factory.released, (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(list.getList(), 0u);
    list.generateList();
    list.detachFactory();
    EXPECT_EQ(other.released, std::vector<std::uint32_t>{1});
    EXPECT_FALSE(list.isFactoryAttached());

    // Without a factory the id can be set by hand, and release just resets it to 0.
    list.setList(9);
    EXPECT_EQ(list.getList(), 9u);
    list.release();
    EXPECT_EQ(list.getList(), 0u);
}

TEST(DisplayList, ReportsMisuse) {
    test::ExpectedChecks checks;
    Factory factory;
    {
        DisplayList list;
        list.generateList();
        EXPECT_FALSE(list.isDisplayList());
        list.validate();
        list.attachFactory(&factory);
        list.setList(4);
        list.detachFactory();
        list.setList(5);
    }
    for (char const* text : {"displayListFactory", "list != 0", "!isFactoryAttached()", "list == 0"})
        EXPECT_TRUE(checks.saw(text, "geometry/geometry/visualization/DisplayList")) << text;
}

TEST(Visualizeable, DetachingTheContextForgetsTheListWithoutReleasingIt) {
    Factory factory;
    {
        Visualizeable object;
        object.displayList.attachFactory(&factory);
        object.displayList.generateList();
        // Detaching drops both the id and the factory, so the destructor has nothing to hand back.
        // The second object is destroyed without detaching, and its id 2 is released; id 1 went to
        // the first object.
        object.detachVisualizationContext();
        EXPECT_FALSE(object.displayList.isDisplayList());
        EXPECT_FALSE(object.displayList.isFactoryAttached());
    }
    EXPECT_TRUE(factory.released.empty());
    {
        Visualizeable object;
        object.displayList.attachFactory(&factory);
        object.displayList.generateList();
    }
    EXPECT_EQ(factory.released, std::vector<std::uint32_t>{2});
}

TEST(SequentialShape, WalksItsFacesThroughOneBuffer) {
    Reference<Shape> const shape = makeSequential({300, 500, 0, 200, 2000});
    EXPECT_EQ(shape->getNumberOfFaces(), 5u);
    // Each face counts 152 bytes, the empty one included, and each of the 3000 facets 72.
    EXPECT_EQ(shape->getMemoryUsage(), 5 * 152u + 72u * 3000);
    RecordingStream sink;
    ASSERT_TRUE(shape->traverse(&sink, nullptr));
    // 300 + 500 buffered; 200 does not fit the 110 left, so the 800 go first and the 200 are
    // buffered; 2,000 go on whole after them.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "facets 800", "facets 200", "facets 2000", "close"}));
    EXPECT_EQ(sink.facets.size(), 3000u);
    EXPECT_TRUE(sink.faults.empty());
}

TEST(SequentialShape, RefusalEndsTheWalkWithoutClosing) {
    Reference<Shape> const shape = makeSequential({300, 2000});
    // refuseAt is the index of the refused event, counted from 0: open, the 300 facets, the 2000
    // facets, close. A refused event is still recorded, so "close" shows up just for 3, where the
    // close itself is what fails.
    for (int refuseAt : {0, 1, 2, 3}) {
        RecordingStream sink;
        sink.refuseAt = refuseAt;
        EXPECT_FALSE(shape->traverse(&sink, nullptr)) << refuseAt;
        EXPECT_EQ(sink.count("close"), refuseAt == 3 ? 1u : 0u);
        EXPECT_TRUE(sink.faults.empty());
    }
    test::ExpectedChecks checks;
    EXPECT_FALSE(shape->traverse(nullptr, nullptr));
    EXPECT_TRUE(checks.saw("_stream", "geometry/geometry/Shape"));
}

TEST(SequentialShape, CopiesShareTheFaces) {
    SequentialShape shape;
    Reference<Face> const face = makeFace(3);
    shape.addFace(face);
    SequentialShape const copy(shape);
    EXPECT_EQ(copy.begin()->getPointer(), face.getPointer());
    // One reference is held by the local variable, one by the shape and one by its copy. Copying a
    // shape does not copy facets, so a change to a shared face is seen through both shapes.
    EXPECT_EQ(face.getNumberOfReferences(), 3u);
}

TEST(CompositeShape, GivesItsStreamNestedRuns) {
    auto* const composite = new CompositeShape;
    Reference<Shape> const shape(composite);
    // A composite without children has no faces. `composite` stays usable for adding children
    // because `shape` keeps the object alive.
    EXPECT_FALSE(shape->hasFaces());
    composite->addShape(makeSequential({}));
    composite->addShape(makeSequential({10, 20}));
    composite->addShape(makeSequential({5}));
    EXPECT_TRUE(shape->hasFaces());
    EXPECT_EQ(shape->getNumberOfFaces(), 3u);
    EXPECT_EQ(shape->getMemoryUsage(), 3 * 152u + 72u * 35);
    RecordingStream sink;
    // The sink sees the children's opens and closes; this sink does not mind a second open.
    ASSERT_TRUE(shape->traverse(&sink, nullptr));
    // The outer open and close enclose one open and close for each child, even the one without
    // faces. The second child's 10 and 20 facets share one batch of 30; batches are not joined
    // across children. A sink that allows just one open needs a filter in front.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "open", "close", "open", "facets 30", "close", "open",
                                                     "facets 5", "close", "close"}));
    composite->clear();
    EXPECT_EQ(shape->getNumberOfFaces(), 0u);
}

namespace {
// Returns its facet count as its memory use, so a sum over models is easy to trace, and a null
// reference for 0 facets. It also expects a null listener: the composite reports progress itself
// and does not pass its listener on.
class PieceModel : public ModelShape {
public:
    explicit PieceModel(std::uint64_t facets_) : facets(facets_) {}
    ModelShape* clone() const override { return new PieceModel(*this); }
    std::uint64_t getMemoryUsage() const override { return facets; }
    using ModelShape::triangulate;
    Reference<Shape> triangulate(double, double, ProgressListener* listener) const override {
        EXPECT_EQ(listener, nullptr);
        return facets == 0 ? Reference<Shape>() : makeSequential({facets});
    }
    std::uint64_t facets;
};

// refuseAt counts calls from 1. The default 0 refuses nothing, because the list holds at least one
// entry when it is compared.
class Listener : public ProgressListener {
public:
    bool onProgress(std::uint64_t done, std::uint64_t total) override {
        heard.emplace_back(done, total);
        return heard.size() != refuseAt;
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> heard;
    std::size_t refuseAt = 0;
};
}  // namespace

TEST(CompositeModelShape, TriangulatesItsModelsWithProgress) {
    using Heard = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    CompositeModelShape model;
    // Without models the result is a null reference, so callers must test it before use.
    EXPECT_FALSE(model.triangulate(0.1, 0.2, nullptr).isValid());
    model.addModel(Reference<ModelShape>(new PieceModel(4)));
    model.addModel(Reference<ModelShape>(new PieceModel(0)));
    model.addModel(Reference<ModelShape>(new PieceModel(6)));
    EXPECT_EQ(model.getMemoryUsage(), 10u);

    Listener agreeing;
    Reference<Shape> const all = model.triangulate(0.1, 0.2, &agreeing);
    // Progress comes before the first model, after each model and once more at the end, hence the
    // second {3, 3}. The model with 0 facets counts as a step, but its null result adds no face.
    EXPECT_EQ(agreeing.heard, (Heard{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 3}}));
    EXPECT_EQ(all->getNumberOfFaces(), 2u);

    Listener refusing;
    refusing.refuseAt = 2;
    Reference<Shape> const first = model.triangulate(0.1, 0.2, &refusing);
    // The refusal after the first model stops the work, yet the closing {3, 3} is still reported.
    // The shape built so far is returned, with its one face.
    EXPECT_EQ(refusing.heard, (Heard{{0, 3}, {1, 3}, {3, 3}}));
    EXPECT_EQ(first->getNumberOfFaces(), 1u);

    Listener refusingAtOnce;
    refusingAtOnce.refuseAt = 1;
    // Refusal at the very first call gives a valid shape without faces, unlike the null reference
    // for a composite without models.
    EXPECT_FALSE(model.triangulate(0.1, 0.2, &refusingAtOnce)->hasFaces());

    Reference<ModelShape> const copy(model.clone());
    EXPECT_EQ(copy->getMemoryUsage(), 10u);
}

namespace {
class ByteCounter : public FacetReaderFactory::FacetReader {
public:
    bool import(InputStream* input, ProgressListener*) override {
        char bytes[16];
        read = input->read(bytes, sizeof bytes);
        return true;
    }
    using FacetReader::import;
    std::uint64_t read = 0;
    bool called = false;
};
}  // namespace

TEST(FacetReader, ImportsAFileByPathThroughItsStreamImport) {
    ByteCounter reader;
    // An empty path is refused before any stream is read, whereas a missing file throws.
    EXPECT_FALSE(reader.import(std::wstring(), nullptr));
    EXPECT_EQ(reader.read, 0u);

    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"mesh \u00e9.bin");
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before the import opens it.
    std::ofstream(test::toFilesystemPath(path), std::ios::binary) << "12345";
    EXPECT_TRUE(reader.import(path, nullptr));
    EXPECT_EQ(reader.read, 5u);
    EXPECT_THROW(reader.import(folder.getPath(L"missing"), nullptr), IOException);

    FacetReaderFactory::FacetReader plain;
    RecordingStream sink;
    plain.setStream(&sink);
    plain.setTolerance(0.5);
    FacetReaderFactory::FacetReader const copy(plain);
    EXPECT_EQ(copy.getStream(), &sink);
    EXPECT_EQ(copy.getTolerance(), 0.5);
    // The base class import takes in no facets by itself and returns false even for a readable
    // file.
    EXPECT_FALSE(plain.import(path, nullptr));
}

#include <geometry/io/StanfordReader.h>
#include <platform/io/FileInputStream.h>
#include <platform/io/TextInputStream.h>
#include <platform/system/Debug.h>
#include <platform/system/Exception.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "detail/Bytes.h"
#include "detail/ReaderRun.h"
#include "detail/TextReading.h"

// The header becomes a list of element layouts; the body is read element by element, each record
// property by property in the declared order. Binary records without lists are taken from the
// buffer whole and decoded at fixed offsets. Vertices are stored as they come, so a face sees only
// the vertices above it and nothing is reserved from a declared count before its data is there.

namespace Velk {
namespace {

using detail::TextCursor;

enum class Type { INT8, UINT8, INT16, UINT16, INT32, UINT32, FLOAT32, FLOAT64, STRING };
enum Name { X, Y, Z, RED, GREEN, BLUE, CONFIDENCE, INTENSITY, NX, NY, NZ, VERTEX_INDICES, NAME_COUNT };
enum class Kind { VERTEX, FACE, OTHER };
enum class Format { ASCII, BINARY_LE, BINARY_BE };

/// Slots kept free after a face: room for a quad.
constexpr std::uint64_t ROOM_FOR_A_QUAD = detail::ReaderRun::BATCH_SIZE - 1;

struct TypeName {
    char const* text;
    Type type;
};
constexpr TypeName TYPE_NAMES[] = {{"int8", Type::INT8},     {"uint8", Type::UINT8},     {"uchar", Type::UINT8},
                                   {"int16", Type::INT16},   {"uint16", Type::UINT16},   {"int", Type::INT32},
                                   {"int32", Type::INT32},   {"uint", Type::UINT32},     {"uint32", Type::UINT32},
                                   {"float", Type::FLOAT32}, {"float32", Type::FLOAT32}, {"float64", Type::FLOAT64},
                                   {"string", Type::STRING}};

struct PropertyName {
    char const* text;
    Name name;
};
constexpr PropertyName PROPERTY_NAMES[] = {{"x", X},
                                           {"y", Y},
                                           {"z", Z},
                                           {"red", RED},
                                           {"r", RED},
                                           {"green", GREEN},
                                           {"g", GREEN},
                                           {"blue", BLUE},
                                           {"b", BLUE},
                                           {"confidence", CONFIDENCE},
                                           {"intensity", INTENSITY},
                                           {"nx", NX},
                                           {"ny", NY},
                                           {"nz", NZ},
                                           {"vertex_indices", VERTEX_INDICES}};

constexpr std::size_t getSize(Type type) noexcept {
    constexpr std::size_t SIZES[] = {1, 1, 2, 2, 4, 4, 4, 8, 0};
    return SIZES[static_cast<int>(type)];
}
bool isInteger(Type type) noexcept { return type < Type::FLOAT32; }
bool isPosition(Name name) noexcept { return name <= Z; }
bool isNormal(Name name) noexcept { return name >= NX && name <= NZ; }

struct Property {
    Name name;
    Type type;
    bool list = false;
    Type countType = Type::UINT8;
};

struct Element {
    Kind kind = Kind::OTHER;
    std::uint32_t count = 0;
    std::vector<Property> properties;
    std::array<bool, NAME_COUNT> declared{};

    bool has(Name name) const noexcept { return declared[name]; }
    /// Whether the corners come as a list named vertex_indices.
    bool hasCornerList() const noexcept {
        return std::any_of(properties.begin(), properties.end(),
                           [](Property const& p) { return p.name == VERTEX_INDICES && p.list; });
    }
    /// The bytes of a binary record without lists; 0 when a list or a string makes it vary.
    std::size_t getFixedSize() const noexcept {
        std::size_t size = 0;
        for (Property const& p : properties) {
            if (p.list || p.type == Type::STRING) return 0;
            size += getSize(p.type);
        }
        return size;
    }
};

struct Vertex {
    Vertex3D position;
    Vertex3D normal;
};

/// Vertices in blocks of 2,048, so that growing moves only block handles and a large element needs
/// no single contiguous array. Normals are kept only where facets take them, so that faces, which
/// look up three or four vertices each, read half the memory when they do not.
class VertexStore {
public:
    static constexpr std::size_t BLOCK_SIZE = 2048;

    explicit VertexStore(bool withNormals_) noexcept : withNormals(withNormals_) {}

    std::size_t size() const noexcept { return count; }
    Vertex3D const& position(std::size_t i) const noexcept { return positions[i / BLOCK_SIZE][i % BLOCK_SIZE]; }
    /// Only in a store kept with normals.
    Vertex3D const& normal(std::size_t i) const noexcept { return normals[i / BLOCK_SIZE][i % BLOCK_SIZE]; }
    void push_back(Vertex const& v) {
        if (count % BLOCK_SIZE == 0) addBlock();
        positions.back()[count % BLOCK_SIZE] = v.position;
        if (withNormals) normals.back()[count % BLOCK_SIZE] = v.normal;
        ++count;
    }

private:
    /// Apart from `push_back`, which then stays small enough to inline.
    void addBlock() {
        positions.push_back(std::make_unique<Vertex3D[]>(BLOCK_SIZE));
        if (withNormals) normals.push_back(std::make_unique<Vertex3D[]>(BLOCK_SIZE));
    }

    bool withNormals;
    std::vector<std::unique_ptr<Vertex3D[]>> positions;
    std::vector<std::unique_ptr<Vertex3D[]>> normals;
    std::size_t count = 0;
};

/// Malformed binary data, which has no lines.
[[noreturn]] void failBinary(std::string const& cause) { detail::failParse(0, cause); }
[[noreturn]] void failString() { failBinary("a value of type \"string\" in a binary body"); }
std::string describeCorners(std::uint32_t count) {
    return "a face of " + std::to_string(count) + " corners (3 or 4 are read)";
}

/// Faces decoded ahead of their facets, so that the checks, the vertex look-ups and the facets
/// of many faces each run as a loop of their own.
struct FaceRun {
    static constexpr std::uint32_t SIZE = 64;
    /// The corners of each face; a triangle's fourth is 0.
    std::uint32_t corners[SIZE][4]{};
    std::uint32_t counts[SIZE]{};
    /// The line of each face in an ASCII body, for the refusal of an index.
    std::uint32_t lines[SIZE]{};
    /// The cross products of their facets, made unit together.
    Vector3D crosses[2 * SIZE];
};

class Parser {
public:
    Parser(detail::ReaderRun& run_, TextInputStream& text_, bool recalculateNormals_)
        : run(run_), text(text_), recalculateNormals(recalculateNormals_) {}

    void readHeader();
    /// False when the stream refused.
    bool readBody();

private:
    [[noreturn]] void fail(std::string const& cause) const { detail::failParse(line, cause); }

    char const* nextLine() {
        ++line;
        return text.readLine().text;
    }
    /// The next line of an ASCII body that is neither empty nor a comment.
    TextCursor nextRecord() {
        for (;;) {
            char const* const record = nextLine();
            if (record[0] != '\0' && record[0] != '#') {
                TextCursor c(record);
                c.skipBlanks();
                return c;
            }
        }
    }

    void readFormat();
    void readElement(TextCursor& c);
    void readProperty(TextCursor& c);
    void closeElement();
    Type readType(TextCursor& c) const;

    bool readElementBody(Element const& element);
    /// The facets of the first `n` faces of the run, in order, each face refused when an index
    /// lies beyond the vertices read; a batch that may be full after the last is delivered.
    bool addFaces(std::uint32_t n);
    /// The facets of the first `n` faces of the run, whose indices are checked; false when the
    /// stream refused.
    bool placeFaces(std::uint32_t n);
    /// `faceLine`: the line of the face in an ASCII body.
    [[noreturn]] void failIndex(std::uint32_t index, std::uint32_t faceLine) const;
    /// Reads `records` faces in runs, `decode(corners)` taking one face's corners and returning
    /// their count. False when the stream refused.
    template <class Decode>
    bool readFaces(std::uint32_t records, Decode&& decode);

    // ASCII values.
    static float readNumber(TextCursor& c);
    /// `what` names the value for the cause of a refusal.
    std::uint32_t readAsciiUnsigned(TextCursor& c, char const* what) const;
    [[noreturn]] void failUnsigned(char const* src, char const* what) const;
    /// Passes over a list: its count, then the entries the line holds, at most that many.
    void skipAsciiList(TextCursor& c);
    void readAsciiVertex(Element const& element);
    /// The corners of the next face into `corners`; returns their count.
    std::uint32_t readAsciiFace(Element const& element, std::uint32_t* corners);
    void readAsciiCorners(TextCursor& c, std::uint32_t* corners, std::uint32_t& count) const;

    // Binary values.
    float getPlain(Type type, unsigned char const* p) const;
    float getScaled(Type type, unsigned char const* p) const;
    std::uint32_t getUnsigned(Type type, unsigned char const* p) const;
    std::uint32_t readBinaryCount(Type type) { return getUnsigned(type, text.take(getSize(type))); }
    void readBinaryVertex(Element const& element, std::size_t fixedSize);
    /// Vertex records of a fixed size whose positions are floats and whose normals no facet
    /// keeps, the common layout; false, with nothing read, for any other.
    bool readFloatVertices(Element const& element, std::size_t fixedSize);
    [[noreturn]] static void failCoordinate(float value);
    /// The corners of the next face into `corners`; returns their count.
    std::uint32_t readBinaryFace(Element const& element, std::uint32_t* corners);
    /// Faces whose records hold their corner list of integers and nothing else, the common layout.
    bool readCornerLists(Property const& list, std::uint32_t records);
    template <Type INDEX>
    bool readCornerListsOf(Type countType, std::uint32_t records);
    void skipBinaryRecord(Element const& element, std::size_t fixedSize);
    void skipBinaryList(Property const& p);

    detail::ReaderRun& run;
    TextInputStream& text;
    bool recalculateNormals;
    std::uint32_t line = 0;
    Format format = Format::ASCII;
    detail::ByteOrder order = detail::ByteOrder::LITTLE;
    std::vector<Element> elements;
    bool open = false;
    bool withNormals = false;
    /// Made once the header has told whether the facets keep the file's normals.
    VertexStore vertices{false};
    FaceRun faces;

    bool keepNormals() const noexcept { return withNormals && !recalculateNormals; }
};

// Header.

bool matchExact(TextCursor& c, std::string_view word) {
    char const* const p = c.get();
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (p[i] != word[i]) return false;
    }
    return TextCursor::isDelimiter(p[word.size()]);
}

void Parser::readFormat() {
    TextCursor c(nextLine());
    c.skipBlanks();
    if (!c.matchKeywordFolded("format")) fail(detail::expected("\"format\" on the second line", c.get()));
    if (c.matchKeywordFolded("ascii")) {
        format = Format::ASCII;
    } else if (c.matchKeywordFolded("binary_little_endian")) {
        format = Format::BINARY_LE;
    } else if (c.matchKeywordFolded("binary_big_endian")) {
        format = Format::BINARY_BE;
    } else {
        fail(detail::expected("\"ascii\", \"binary_little_endian\" or \"binary_big_endian\"", c.get()));
    }
    if (!matchExact(c, "1.0")) fail(detail::expected("version \"1.0\"", c.get()));
}

void Parser::readHeader() {
    TextCursor first(nextLine());
    first.skipBlanks();
    if (!first.matchKeywordFolded("ply")) fail(detail::expected("\"ply\"", first.get()));
    readFormat();
    for (;;) {
        TextCursor c(nextLine());
        c.skipBlanks();
        if (c.matchKeywordFolded("end_header")) {
            closeElement();
            order = format == Format::BINARY_BE ? detail::ByteOrder::BIG : detail::ByteOrder::LITTLE;
            return;
        }
        if (c.matchKeywordFolded("element")) {
            readElement(c);
        } else if (c.matchKeywordFolded("property")) {
            readProperty(c);
        }
        // Comments, object information and any other line are passed over.
    }
}

void Parser::readElement(TextCursor& c) {
    closeElement();
    Element element;
    if (c.matchKeywordFolded("vertex")) {
        element.kind = Kind::VERTEX;
    } else if (c.matchKeywordFolded("face")) {
        element.kind = Kind::FACE;
    } else {
        c.readToken();
    }
    element.count = readAsciiUnsigned(c, "an element count");
    elements.push_back(std::move(element));
    open = true;
}

Type Parser::readType(TextCursor& c) const {
    for (TypeName const& t : TYPE_NAMES) {
        if (c.matchKeywordFolded(t.text)) return t.type;
    }
    fail("unknown property type " + detail::quoteWord(c.get()));
}

void Parser::readProperty(TextCursor& c) {
    if (!open) fail("\"property\" before any \"element\"");
    Element& element = elements.back();
    Property property{X, Type::FLOAT32};
    if (c.matchKeywordFolded("list")) {
        property.list = true;
        char const* const countType = c.get();
        property.countType = readType(c);
        if (!isInteger(property.countType))
            fail("list count type " + detail::quoteWord(countType) + " is no integer type");
    }
    property.type = readType(c);
    std::string const name = detail::quoteWord(c.get());
    PropertyName const* const found =
        std::find_if(std::begin(PROPERTY_NAMES), std::end(PROPERTY_NAMES),
                     [&c](PropertyName const& n) { return c.matchKeywordFolded(n.text); });
    if (found == std::end(PROPERTY_NAMES)) fail("unknown property name " + name);
    if (element.has(found->name)) fail("property " + name + " declared twice in one element");
    // Of vertices and faces only the corners come as a list: a list where one value belongs
    // would be read as 0. Elements of other kinds are passed over, lists and all.
    bool const read = element.kind == Kind::VERTEX || element.kind == Kind::FACE;
    if (read && property.list && found->name != VERTEX_INDICES)
        fail("a list property " + name + " where one value belongs");
    property.name = found->name;
    element.declared[property.name] = true;
    element.properties.push_back(property);
}

void Parser::closeElement() {
    if (!open) return;
    open = false;
    Element const& element = elements.back();
    if (element.kind != Kind::VERTEX) return;
    auto const allOrNone = [&element](Name a, Name b, Name c) {
        return element.has(a) == element.has(b) && element.has(a) == element.has(c);
    };
    if (!element.has(X) || !allOrNone(X, Y, Z)) fail("a vertex element without all of x, y and z");
    if (!allOrNone(RED, GREEN, BLUE)) fail("a vertex element with only some of red, green and blue");
    if (!allOrNone(NX, NY, NZ)) fail("a vertex element with only some of nx, ny and nz");
    if (element.has(NX)) withNormals = true;
}

// Body.

bool Parser::readBody() {
    vertices = VertexStore(keepNormals());
    for (Element const& element : elements) {
        if (!readElementBody(element)) return false;
    }
    return true;
}

bool Parser::readElementBody(Element const& element) {
    std::size_t const fixedSize = element.getFixedSize();
    if (format != Format::ASCII && element.kind == Kind::FACE && !element.hasCornerList()) {
        failBinary("a binary face element without a vertex_indices list");
    }
    // Binary records without properties hold no bytes: however many are declared, nothing is read.
    if (format != Format::ASCII && element.properties.empty()) return true;
    if (format != Format::ASCII && element.kind == Kind::VERTEX && readFloatVertices(element, fixedSize)) return true;
    if (element.kind == Kind::FACE) {
        if (format == Format::ASCII) {
            return readFaces(element.count, [&](std::uint32_t* corners) { return readAsciiFace(element, corners); });
        }
        if (element.properties.size() == 1 && isInteger(element.properties.front().type))
            return readCornerLists(element.properties.front(), element.count);
        return readFaces(element.count, [&](std::uint32_t* corners) { return readBinaryFace(element, corners); });
    }
    for (std::uint32_t i = 0; i < element.count; ++i) {
        if (element.kind == Kind::VERTEX) {
            format == Format::ASCII ? readAsciiVertex(element) : readBinaryVertex(element, fixedSize);
        } else if (format == Format::ASCII) {
            nextRecord();
        } else {
            skipBinaryRecord(element, fixedSize);
        }
    }
    return true;
}

void Parser::failIndex(std::uint32_t index, std::uint32_t faceLine) const {
    std::string const cause = "vertex index " + std::to_string(index) + " outside the " +
                              std::to_string(vertices.size()) + " vertices read above it";
    format == Format::ASCII ? detail::failParse(faceLine, cause) : failBinary(cause);
}

template <class Decode>
bool Parser::readFaces(std::uint32_t records, Decode&& decode) {
    for (std::uint32_t done = 0; done < records;) {
        // A run ends at the first face after which the batch may be full, so that each batch leaves
        // after the same face, with the same bytes read, as when faces are taken one by one.
        std::uint64_t const untilFull = (ROOM_FOR_A_QUAD - 1 - run.getPending()) / 2 + 1;
        auto const n = static_cast<std::uint32_t>(std::min<std::uint64_t>({FaceRun::SIZE, records - done, untilFull}));
        std::uint32_t decoded = 0;
        try {
            for (; decoded < n; ++decoded) {
                std::uint32_t* const corners = faces.corners[decoded];
                corners[3] = 0;
                faces.counts[decoded] = decode(corners);
                faces.lines[decoded] = line;
            }
        } catch (...) {
            // The faces before the damage or the end of the data come first, and a bad index
            // among them is the earlier fault.
            if (!addFaces(decoded)) return false;
            throw;
        }
        if (!addFaces(n)) return false;
        done += n;
    }
    return true;
}

/// Of equal values the first stays, as `BoundingBox3D::add` keeps it.
Vertex3D getFirstMinimum(Vertex3D const& p, Vertex3D const& q) noexcept {
    return {q.x < p.x ? q.x : p.x, q.y < p.y ? q.y : p.y, q.z < p.z ? q.z : p.z};
}
Vertex3D getFirstMaximum(Vertex3D const& p, Vertex3D const& q) noexcept {
    return {q.x > p.x ? q.x : p.x, q.y > p.y ? q.y : p.y, q.z > p.z ? q.z : p.z};
}

bool Parser::placeFaces(std::uint32_t n) {
    Facet* const facets = &run.next();
    Vector3D* const crosses = faces.crosses;
    // The box in floats, which widen exactly, grown by each face's smallest and largest corner:
    // the same bounds, of the same corners, as a box grown corner by corner in doubles, with one
    // step a face on each bound.
    Vertex3D lowest = vertices.position(faces.corners[0][0]);
    Vertex3D highest = lowest;
    std::uint32_t m = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t const* const corners = faces.corners[i];
        Vertex3D const& a = vertices.position(corners[0]);
        Vertex3D const& b = vertices.position(corners[1]);
        Vertex3D const& c = vertices.position(corners[2]);
        Vertex3D smallest = getFirstMinimum(getFirstMinimum(a, b), c);
        Vertex3D largest = getFirstMaximum(getFirstMaximum(a, b), c);
        facets[m].a.vertex = a;
        facets[m].b.vertex = b;
        facets[m].c.vertex = c;
        Vector3D const pa = Stereolithography::getAsVector(a);
        Vector3D const pc = Stereolithography::getAsVector(c);
        crosses[m++] = Vector3D::cross(Stereolithography::getAsVector(b) - pa, pc - pa);
        if (faces.counts[i] == 4) {
            Vertex3D const& d = vertices.position(corners[3]);
            smallest = getFirstMinimum(smallest, d);
            largest = getFirstMaximum(largest, d);
            facets[m].a.vertex = a;
            facets[m].b.vertex = c;
            facets[m].c.vertex = d;
            crosses[m++] = Vector3D::cross(pc - pa, Stereolithography::getAsVector(d) - pa);
        }
        lowest = getFirstMinimum(lowest, smallest);
        highest = getFirstMaximum(highest, largest);
    }
    if (keepNormals()) {
        // Each corner keeps its vertex's normal, as the file gives it.
        m = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t const* const corners = faces.corners[i];
            auto const keep = [&](Facet& f, std::uint32_t na, std::uint32_t nb, std::uint32_t nc) {
                Stereolithography::setFacet(
                    f, Stereolithography::getAsVector(vertices.normal(na)), Stereolithography::getAsVector(f.a.vertex),
                    Stereolithography::getAsVector(vertices.normal(nb)), Stereolithography::getAsVector(f.b.vertex),
                    Stereolithography::getAsVector(vertices.normal(nc)), Stereolithography::getAsVector(f.c.vertex));
            };
            keep(facets[m++], corners[0], corners[1], corners[2]);
            if (faces.counts[i] == 4) keep(facets[m++], corners[0], corners[2], corners[3]);
        }
    } else {
        detail::normalizeAll(crosses, m);
        for (std::uint32_t k = 0; k < m; ++k) {
            Facet& f = facets[k];
            f.a.normal = f.b.normal = f.c.normal = Stereolithography::getAsVertex(crosses[k]);
        }
    }
    run.growBox(Stereolithography::getAsVector(lowest));
    run.growBox(Stereolithography::getAsVector(highest));
    return run.placeAll(m);
}

bool Parser::addFaces(std::uint32_t n) {
    std::uint32_t outside = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t const corner : faces.corners[i])
            outside |= static_cast<std::uint32_t>(corner >= vertices.size());
    }
    // The faces before the first bad index are placed, and that index refused, as face by face.
    std::uint32_t valid = n;
    if (outside != 0) {
        valid = 0;
        while (std::all_of(faces.corners[valid], faces.corners[valid] + 4,
                           [this](std::uint32_t corner) { return corner < vertices.size(); }))
            ++valid;
    }
    if (valid > 0 && !placeFaces(valid)) return false;
    if (valid < n) {
        std::uint32_t const* const corners = faces.corners[valid];
        failIndex(*std::find_if(corners, corners + 4, [this](std::uint32_t c) { return c >= vertices.size(); }),
                  faces.lines[valid]);
    }
    return run.getPending() < ROOM_FOR_A_QUAD || run.deliverWithProgress();
}

// ASCII body.

// The refusals stand apart, so that the readers of every value stay small enough to inline.
[[noreturn]] void failRange() { throw withTypeName(IOException(L"Value out of range.")); }
[[noreturn]] void failValue() { throw withTypeName(IOException(L"Invalid value.")); }

inline float Parser::readNumber(TextCursor& c) {
    detail::NumberParser::Result const r = c.readNumber();
    float const value = static_cast<float>(r.value);
    if (value == 0.0f && r.rangeError) failRange();
    if (!TextCursor::isDelimiter(c.peek())) failValue();
    c.skipBlanks();
    return value;
}

void Parser::failUnsigned(char const* src, char const* what) const {
    fail(TextCursor::isDigit(*src) ? std::string(what) + " beyond 32 bits: " + detail::quoteWord(src)
                                   : detail::expected(what, src));
}

/// A count or index: a run of decimal digits within 32 bits.
inline std::uint32_t Parser::readAsciiUnsigned(TextCursor& c, char const* what) const {
    char const* const src = c.get();
    // A check is a call into the platform library: it is made only where its condition fails.
    if (src == nullptr) {
        VELK_CHECK(src);
        failUnsigned("", what);
    }
    std::uint32_t value = 0;
    if (!TextCursor::isDigit(*src) || !c.readUnsigned(value)) failUnsigned(src, what);
    if (!TextCursor::isDigit(*src)) VELK_CHECK_TEXT(TextCursor::isDigit(*src), "isDigit(*src)");
    c.skipBlanks();
    return value;
}

void Parser::skipAsciiList(TextCursor& c) {
    // The entries end with the line: a count beyond them waits for none (a missing number reads
    // as 0), so a line costs no more than its characters whatever count it gives.
    for (std::uint32_t n = readAsciiUnsigned(c, "a list count"); n > 0; --n) {
        char const* const before = c.get();
        readNumber(c);
        if (c.get() == before) break;
    }
}

void Parser::readAsciiVertex(Element const& element) {
    TextCursor c = nextRecord();
    Vertex v{};
    float* const position = &v.position.x;
    float* const normal = &v.normal.x;
    for (Property const& p : element.properties) {
        if (p.list) {
            skipAsciiList(c);
            continue;
        }
        float const value = readNumber(c);
        if (isPosition(p.name)) {
            detail::checkPosition(value, line);
            position[p.name - X] = value;
        } else if (isNormal(p.name)) {
            normal[p.name - NX] = value;
        }
    }
    vertices.push_back(v);
}

void Parser::readAsciiCorners(TextCursor& c, std::uint32_t* corners, std::uint32_t& count) const {
    count = readAsciiUnsigned(c, "a corner count");
    if (count != 3 && count != 4) fail(describeCorners(count));
    for (std::uint32_t i = 0; i < count; ++i)
        corners[i] = readAsciiUnsigned(c, "a vertex index");
}

std::uint32_t Parser::readAsciiFace(Element const& element, std::uint32_t* corners) {
    TextCursor c = nextRecord();
    std::uint32_t count = 0;
    if (!element.hasCornerList()) {
        readAsciiCorners(c, corners, count);
    } else {
        for (Property const& p : element.properties) {
            if (p.name == VERTEX_INDICES && p.list) {
                readAsciiCorners(c, corners, count);
            } else if (p.list) {
                skipAsciiList(c);
            } else {
                readNumber(c);
            }
        }
    }
    return count;
}

// Binary body.

inline float Parser::getPlain(Type type, unsigned char const* p) const {
    switch (type) {
        case Type::INT8:
            return static_cast<float>(static_cast<std::int8_t>(p[0]));
        case Type::UINT8:
            return static_cast<float>(p[0]);
        case Type::INT16:
            return static_cast<float>(static_cast<std::int16_t>(detail::decode<std::uint16_t>(p, order)));
        case Type::UINT16:
            return static_cast<float>(detail::decode<std::uint16_t>(p, order));
        case Type::INT32:
            return static_cast<float>(static_cast<std::int32_t>(detail::decode<std::uint32_t>(p, order)));
        case Type::UINT32:
            return static_cast<float>(detail::decode<std::uint32_t>(p, order));
        case Type::FLOAT32:
            return detail::decode<float>(p, order);
        case Type::FLOAT64:
            return static_cast<float>(detail::decode<double>(p, order));
        default:
            failString();
    }
}

float Parser::getScaled(Type type, unsigned char const* p) const {
    switch (type) {
        case Type::INT8:
            return std::max(getPlain(type, p), -127.0f) / 127.0f;
        case Type::INT16:
            return std::max(getPlain(type, p), -32767.0f) / 32767.0f;
        case Type::INT32: {
            std::int32_t const v =
                std::max(static_cast<std::int32_t>(detail::decode<std::uint32_t>(p, order)), -2147483647);
            return static_cast<float>(v) * 0x1p-31f;
        }
        default:
            return getPlain(type, p);
    }
}

/// Out of the way of the values that pass.
[[noreturn]] void failNegative(std::int64_t value) {
    failBinary("a negative count or index: " + std::to_string(value));
}

inline std::uint32_t Parser::getUnsigned(Type type, unsigned char const* p) const {
    std::int64_t value = 0;
    switch (type) {
        case Type::INT8:
            value = static_cast<std::int8_t>(p[0]);  // NOLINT(bugprone-signed-char-misuse): int8 is signed
            break;
        case Type::UINT8:
            return p[0];
        case Type::INT16:
            value = static_cast<std::int16_t>(detail::decode<std::uint16_t>(p, order));
            break;
        case Type::UINT16:
            return detail::decode<std::uint16_t>(p, order);
        case Type::INT32:
            value = static_cast<std::int32_t>(detail::decode<std::uint32_t>(p, order));
            break;
        case Type::UINT32:
            return detail::decode<std::uint32_t>(p, order);
        default:
            failBinary("a count or index of a float or string type");
    }
    if (value < 0) failNegative(value);
    return static_cast<std::uint32_t>(value);
}

void Parser::skipBinaryList(Property const& p) {
    std::uint32_t const n = readBinaryCount(p.countType);
    if (p.type == Type::STRING) failString();
    for (std::uint32_t i = 0; i < n; ++i)
        text.take(getSize(p.type));
}

void Parser::readBinaryVertex(Element const& element, std::size_t fixedSize) {
    Vertex v{};
    float* const position = &v.position.x;
    float* const normal = &v.normal.x;
    unsigned char const* record = fixedSize != 0 ? text.take(fixedSize) : nullptr;
    for (Property const& p : element.properties) {
        if (p.list) {
            skipBinaryList(p);
            continue;
        }
        if (p.type == Type::STRING) failString();
        unsigned char const* const value = record != nullptr ? record : text.take(getSize(p.type));
        if (record != nullptr) record += getSize(p.type);
        if (isPosition(p.name)) {
            position[p.name - X] = getPlain(p.type, value);
            if (!detail::isFinitePosition(position[p.name - X])) failCoordinate(position[p.name - X]);
        } else if (isNormal(p.name)) {
            normal[p.name - NX] = getScaled(p.type, value);
        }
    }
    vertices.push_back(v);
}

void Parser::failCoordinate(float value) { failBinary("coordinate not finite as a float: " + detail::describe(value)); }

bool Parser::readFloatVertices(Element const& element, std::size_t fixedSize) {
    if (fixedSize == 0 || keepNormals()) return false;
    // Where x, y and z stand in a record, and the order in which they are declared.
    std::size_t offsets[3]{};
    Name declared[3]{};
    std::size_t found = 0;
    std::size_t offset = 0;
    for (Property const& p : element.properties) {
        if (isPosition(p.name)) {
            if (p.type != Type::FLOAT32) return false;
            offsets[p.name - X] = offset;
            declared[found++] = p.name;
        }
        offset += getSize(p.type);
    }
    for (std::uint32_t i = 0; i < element.count; ++i) {
        unsigned char const* const record = text.take(fixedSize);
        Vertex v{};
        v.position = {detail::decode<float>(record + offsets[0], order),
                      detail::decode<float>(record + offsets[1], order),
                      detail::decode<float>(record + offsets[2], order)};
        if (!detail::isFinitePosition(v.position)) {
            float const* const position = &v.position.x;
            for (Name const name : declared) {
                if (!detail::isFinitePosition(position[name - X])) failCoordinate(position[name - X]);
            }
        }
        vertices.push_back(v);
    }
    return true;
}

bool Parser::readCornerLists(Property const& list, std::uint32_t records) {
    // One loop for each index type, so that the decoding of an index is a few instructions.
    switch (list.type) {
        case Type::INT8:
            return readCornerListsOf<Type::INT8>(list.countType, records);
        case Type::UINT8:
            return readCornerListsOf<Type::UINT8>(list.countType, records);
        case Type::INT16:
            return readCornerListsOf<Type::INT16>(list.countType, records);
        case Type::UINT16:
            return readCornerListsOf<Type::UINT16>(list.countType, records);
        case Type::INT32:
            return readCornerListsOf<Type::INT32>(list.countType, records);
        default:
            return readCornerListsOf<Type::UINT32>(list.countType, records);
    }
}

template <Type INDEX>
bool Parser::readCornerListsOf(Type countType, std::uint32_t records) {
    std::size_t const countSize = getSize(countType);
    constexpr std::size_t INDEX_SIZE = getSize(INDEX);
    return readFaces(records, [&](std::uint32_t* corners) {
        std::uint32_t const count = getUnsigned(countType, text.take(countSize));
        if (count != 3 && count != 4) failBinary(describeCorners(count));
        unsigned char const* const indices = text.take(INDEX_SIZE * count);
        for (std::uint32_t k = 0; k < count; ++k)
            corners[k] = getUnsigned(INDEX, indices + INDEX_SIZE * k);
        return count;
    });
}

std::uint32_t Parser::readBinaryFace(Element const& element, std::uint32_t* corners) {
    std::uint32_t count = 0;
    for (Property const& p : element.properties) {
        if (p.name == VERTEX_INDICES && p.list) {
            count = readBinaryCount(p.countType);
            if (count != 3 && count != 4) failBinary(describeCorners(count));
            if (!isInteger(p.type)) failBinary("vertex indices of a float or string type");
            std::size_t const size = getSize(p.type);
            unsigned char const* const indices = text.take(size * count);
            for (std::uint32_t i = 0; i < count; ++i)
                corners[i] = getUnsigned(p.type, indices + size * i);
        } else if (p.list) {
            skipBinaryList(p);
        } else {
            if (p.type == Type::STRING) failString();
            text.take(getSize(p.type));
        }
    }
    return count;
}

void Parser::skipBinaryRecord(Element const& element, std::size_t fixedSize) {
    if (fixedSize != 0) {
        text.take(fixedSize);
        return;
    }
    for (Property const& p : element.properties) {
        if (p.list) {
            skipBinaryList(p);
        } else {
            if (p.type == Type::STRING) failString();
            text.take(getSize(p.type));
        }
    }
}

}  // namespace

bool StanfordReader::import(std::wstring const& path) {
    FileInputStream input(path, 80);
    return import(&input);
}

bool StanfordReader::import(InputStream* input) {
    numberOfFacets = 0;
    if (stream == nullptr) return false;
    if (!stream->onOpen()) return false;
    TextInputStream text(input);
    detail::ReaderRun run(*stream, boundingBox, numberOfFacets, detail::getProgress(text));
    if (!run.start()) return false;
    Parser parser(run, text, recalculateNormals);
    bool complete = false;
    bool const closed = run.runTextPattern(
        [&] {
            try {
                parser.readHeader();
                if (!parser.readBody()) return false;
                complete = true;
            } catch (EndOfStreamException const&) {
                // The file ended before its declared records: what came is delivered and closed,
                // and the import tells that it fell short.
            }
            return true;
        },
        true);
    return closed && complete;
}

bool StanfordReader::isValid(std::wstring const& path) const {
    try {
        FileInputStream file;
        if (!file.open(path, 80)) return false;
        TextInputStream text(&file);
        TextCursor c(text.readLine().text);
        c.skipBlanks();
        return c.matchKeywordFolded("ply");
    } catch (...) {
        return false;
    }
}

}  // namespace Velk

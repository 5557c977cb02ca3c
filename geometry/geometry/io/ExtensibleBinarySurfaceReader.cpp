// A block to be decoded is read whole (its bytes arrive in pieces, so a size that the file does not
// back demands no storage) and then taken apart with every part checked against the size; a block
// not wanted is skipped by its size. Any fault in the file is raised as XbsrfReaderError and ends
// the import with false.

#include <geometry/io/ExtensibleBinarySurfaceReader.h>
#include <platform/io/File.h>
#include <platform/io/FileInputStream.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "detail/Bytes.h"
#include "detail/FormatLimits.h"
#include "detail/ReaderRun.h"
#include "detail/XbsrfKeyText.h"

namespace {

/// Malformed xbsrf input, turned into a false result inside the reader.
class XbsrfReaderError : public std::runtime_error {
public:
    // A null message is replaced before it reaches std::runtime_error, whose constructor must not
    // be given a null pointer. `require` throws without a message, so its errors carry the default
    // text.
    explicit XbsrfReaderError(char const* message = nullptr)
        : std::runtime_error(message != nullptr ? message : "bad xbsrf file") {}
};

}  // namespace

namespace Velk {
namespace {

// Held as 64-bit values, so that counts widened from the file's 32-bit words are compared and
// multiplied in 64 bits.
constexpr std::uint64_t FIRST_TEXT_LIMIT = detail::XBSRF_FIRST_TEXT_LIMIT;
constexpr std::uint64_t TEXT_LIMIT = detail::XBSRF_TEXT_LIMIT;
constexpr std::uint64_t FACET_LIMIT = detail::XBSRF_FACET_LIMIT;
constexpr std::uint64_t COUNT_LIMIT = detail::XBSRF_COUNT_LIMIT;

// The one way a check fails in this reader: the exception leaves the block being decoded and
// `import` turns it into false. Code after a `require` may therefore rely on its condition.
void require(bool condition) {
    if (!condition) throw XbsrfReaderError();
}

/// Values taken in order from a block's payload, each checked against its size.
class Payload {
public:
    // Borrows the bytes and does not copy them. `Run` reads each block into the same buffer, so a
    // Payload, and any pointer got from `bytes`, is good only until the next `readPayload`.
    explicit Payload(std::vector<unsigned char> const& bytes_) : view(bytes_.data(), bytes_.size()) {}

    // Cannot wrap below zero, because `offset` moves on only after a check that the bytes are
    // there.
    std::uint64_t getRemaining() const noexcept { return view.getSize() - offset; }
    /// Requires `n` more bytes.
    void need(std::uint64_t n) const { require(n <= getRemaining()); }
    template <class T>
    T take() {
        // The offset advances only after a successful get. A value that would run past the end of
        // the payload raises the error and is never returned half filled.
        T value{};
        require(view.get(offset, value));
        offset += sizeof(T);
        return value;
    }
    std::uint32_t u32() { return take<std::uint32_t>(); }
    /// `n` doubles into `out`.
    void doubles(std::vector<double>& out, std::uint64_t n) {
        // The check comes before the resize, so a count that the payload cannot back fails here
        // and does not first demand storage for that many doubles.
        need(detail::getSpan(n, 8));
        out.resize(static_cast<std::size_t>(n));
        for (double& value : out)
            value = take<double>();
    }
    unsigned char const* bytes(std::uint64_t n) {
        // Checks the whole stretch once, so callers may index the returned pointer from 0 to n - 1
        // without further checks.
        need(n);
        unsigned char const* p = view.at(offset);
        offset += n;
        return p;
    }

private:
    detail::ByteView view;
    std::uint64_t offset = 0;
};

// Two null pointers do not count as the same object, so an unset stream never suppresses a call to
// another one.
bool isSame(void const* a, void const* b) { return a != nullptr && a == b; }

template <class A>
void const* getObject(A* stream) {
    // A dynamic_cast to void const* gives the address of the complete object. One object that
    // serves as several streams may have a different address for each base, so comparing the
    // stream pointers themselves would not show that they belong together.
    return stream != nullptr ? dynamic_cast<void const*>(stream) : nullptr;
}

// Bytes that fill a text up to a multiple of four: 5 gives 3 and 8 gives 0. The outer remainder
// turns the 4 that an exact multiple would yield into 0.
constexpr std::uint64_t getPadding(std::uint64_t n) { return (4 - n % 4) % 4; }

}  // namespace

/// One import: the input, the block being read and the reader it fills.
struct ExtensibleBinarySurfaceReader::Run {
    // Results go straight into the reader while blocks are decoded, so what was read before a
    // fault stays there after a failed import.
    ExtensibleBinarySurfaceReader& reader;
    detail::ByteSource source;
    std::vector<unsigned char> bytes;
    char tag[5] = {};
    // Payload size from the last lead. Each block has to take exactly this many bytes from the
    // source, or the next lead would be read from the wrong place.
    std::uint64_t size = 0;

    Run(ExtensibleBinarySurfaceReader& reader_, InputStream& input) : reader(reader_), source(input) {}

    // Compares just the four tag characters, so `name` must have at least four.
    bool is(char const* name) const { return std::memcmp(tag, name, 4) == 0; }

    /// The next lead; false at the end of the input before its first byte, also when the input
    /// tells its end by EndOfStreamException.
    bool readLead() {
        unsigned char lead[8];
        // No bytes at all is a regular end, while 1 to 7 bytes are a lead cut short and count as
        // malformed.
        std::uint64_t const got = source.readSome(lead, sizeof lead, true);
        if (got == 0) return false;
        require(got == sizeof lead);
        std::memcpy(tag, lead, 4);
        size = detail::getUInt32LE(lead + 4);
        return true;
    }
    // Takes the whole block from the source before any of it is decoded. Bytes that a decoder
    // leaves unread at the end of the payload therefore do not disturb the position of the next
    // block.
    Payload readPayload() {
        bytes.clear();
        source.readInto(bytes, size);
        return Payload(bytes);
    }
    void skip() { source.skip(size); }

    void readNamespace() {
        require(readLead() && is("TEXT"));
        // This block is taken from the source piece by piece: the length word, the text, then its
        // padding. The length is checked against its limit before the string is allocated, so
        // input of some other format is turned away cheaply.
        std::uint64_t const length = source.get<std::uint32_t>();
        require(length <= FIRST_TEXT_LIMIT);
        std::string text(static_cast<std::size_t>(length), '\0');
        source.read(text.data(), length);
        source.skip(getPadding(length));
        require(text == xbsrf::NAMESPACE_URI);
    }

    /// Reads blocks to the end; true when the file ended well.
    bool readBlocks() {
        // An "ENDM" block ends the import at once and whatever follows it in the input is not
        // read. Without one, the loop ends when the input does.
        while (readLead()) {
            if (is("ENDM")) {
                require(reader.facetStream == nullptr || reader.facetStream->onClose());
                return true;
            }
            readBlock();
        }
        if (reader.facetStream != nullptr && !reader.facetStream->onClose()) return false;
        // Wrong values were already refused in `readKey`, so only presence is left to check here:
        // a file that never stated its subformat or its version does not meet the expectation.
        // With no expectation set, the end of the input is enough.
        return reader.expectedSubformat == 0 || (reader.subformatSeen && reader.subformatVersionSeen);
    }

    // Chooses the decoder by tag. Every branch consumes the block or throws, and an unknown tag is
    // skipped by its size, which lets files carry blocks this reader does not know. Surface and
    // curve blocks that are not collected are skipped undecoded, so their content is not checked
    // either.
    void readBlock() {
        if (is("TEXT") || is("COMT")) return readText(is("TEXT"));
        if (is("COLR")) return readRecord(reader.currentColor);
        if (is("MATR")) return readRecord(reader.currentMaterial);
        if (is("GRUP")) return readGroup();
        if (is("FCID")) return readFaceId();
        if (is("TNEB") || is("TNEE")) return readEntity();
        if (is("FACT") || is("NFCT") || is("CFAC")) return readFacets();
        if (is("NSRF") || is("NSRP")) return reader.collectSurfaces ? readSurface() : skip();
        if (is("NCUR")) return reader.collectCurves ? readCurve() : skip();
        skip();
    }

    void readText(bool keyed) {
        Payload payload = readPayload();
        std::uint64_t const length = payload.u32();
        // The size must fit the text exactly: a text of 5 characters needs 4 + 5 + 3 = 12 bytes.
        // The values of the padding bytes are not looked at.
        require(length <= TEXT_LIMIT && 4 + length + getPadding(length) == size);
        auto const* p = payload.bytes(length);
        std::string text(p, p + length);
        if (keyed) {
            // The key is read before the string is moved, since `readKey` looks into it through a
            // string_view. A text that it refuses is not added to the list.
            readKey(text);
            reader.texts.push_back(std::move(text));
        } else {
            reader.comments.push_back(std::move(text));
        }
    }

    // Applies a text block that sets a value. The effect starts with the blocks after it and a
    // later text overrides an earlier one. A text that cannot be parsed ends the import, while a
    // parsed key that no branch handles changes nothing.
    void readKey(std::string_view text) {
        using detail::XbsrfKey;
        std::optional<detail::XbsrfKeyText> const set = detail::readXbsrfKeyText(text);
        require(set.has_value());
        if (set->key == XbsrfKey::SUBFORMAT) {
            reader.subformatSeen = true;
            reader.subformat = set->number;
            // An expected subformat of 0 means that any is accepted. The check precedes the call
            // to the output stream, so the stream is not told of a subformat that the caller
            // excluded.
            require(reader.expectedSubformat == 0 || reader.subformat == reader.expectedSubformat);
            require(reader.outputStream == nullptr ||
                    reader.outputStream->onSubformat(static_cast<xbsrf::Subformat>(reader.subformat)));
        } else if (set->key == XbsrfKey::SUBFORMAT_VERSION) {
            reader.subformatVersionSeen = true;
            reader.subformatVersion = set->number;
            if (reader.expectedSubformat != 0) {
                std::uint32_t const expected = reader.expectedSubformatVersion;
                // With an expected version of 3, an exact match accepts only 3, while a minimum
                // accepts 3, 4 and later ones.
                require(reader.exactVersion ? reader.subformatVersion == expected
                                            : reader.subformatVersion >= expected);
            }
            require(reader.outputStream == nullptr || reader.outputStream->onSubformatVersion(reader.subformatVersion));
        } else if (set->key == XbsrfKey::UNIT) {
            // A unit brings its own factor, which replaces the one in force and is not multiplied
            // with it. A "SCALE" text after it changes the factor and leaves the unit as it is.
            reader.unit = set->unit;
            reader.scale = set->scale;
        } else if (set->key == XbsrfKey::SCALE) {
            reader.scale = set->scale;
        } else if (set->key == XbsrfKey::CLOSED) {
            reader.closed = set->closed;
        }
    }

    template <class Record>
    void readRecord(Record& record) {
        // The record is filled byte for byte from the source, so the block size must equal the
        // size of the type: 16 for a colour, 68 for a material.
        require(size == sizeof(Record));
        source.read(&record, sizeof(Record));
    }

    std::uint32_t readWord() {
        // The word comes directly from the source, not through a Payload, so any size other than 4
        // would leave the position inside a block.
        require(size == 4);
        return source.get<std::uint32_t>();
    }

    void readGroup() {
        // The group is announced once to each distinct object. If one object is both facet and
        // surface stream, it gets a single `onGroup`, through the facet pointer. The curve stream
        // is compared with both of the others for the same reason.
        std::uint32_t const group = reader.currentGroup = readWord();
        void const* facets = getObject(reader.facetStream);
        void const* surfaces = getObject(reader.surfaceStream);
        void const* curves = getObject(reader.curveStream);
        if (reader.facetStream != nullptr) reader.facetStream->onGroup(group);
        if (reader.surfaceStream != nullptr && !isSame(surfaces, facets)) reader.surfaceStream->onGroup(group);
        if (reader.curveStream != nullptr && !isSame(curves, facets) && !isSame(curves, surfaces)) {
            reader.curveStream->onGroup(group);
        }
    }

    void readFaceId() {
        // Told once per distinct object, as with groups, but only to the facet and surface
        // streams.
        std::uint32_t const id = reader.currentFaceId = readWord();
        if (reader.facetStream != nullptr) reader.facetStream->onFaceId(id);
        if (reader.surfaceStream != nullptr &&
            !isSame(getObject(reader.surfaceStream), getObject(reader.facetStream))) {
            reader.surfaceStream->onFaceId(id);
        }
    }

    // "TNEB" opens an entity and carries its id, while "TNEE" closes it and must be empty. Only
    // the output stream hears of them, and the nesting is not tracked here.
    void readEntity() {
        if (is("TNEB")) {
            std::uint32_t const id = readWord();
            if (reader.outputStream != nullptr) reader.outputStream->onBeginEntity(id);
        } else {
            require(size == 0);
            if (reader.outputStream != nullptr) reader.outputStream->onEndEntity();
        }
    }

    void readFacets() {
        require(reader.facetStream != nullptr);
        if (!reader.collectFacets) return skip();
        if (is("CFAC")) return readCompactFacets();
        bool const plain = is("FACT");
        // A "FACT" record is three corners of 12 bytes. An "NFCT" record has 24 bytes per corner,
        // of which the first 12 are the position and the rest is passed over. Corner 1 thus starts
        // at byte 12 or at byte 24.
        std::uint64_t const width = plain ? 36 : 72;
        Payload payload = readPayload();
        std::uint64_t const n = payload.u32();
        require(plain || n <= FACET_LIMIT);
        // Checked before the vector is sized. The count must be backed by bytes that are really in
        // the payload, so n records can be taken below without running out.
        payload.need(detail::getSpan(n, width));
        std::vector<Facet> facets(static_cast<std::size_t>(n));
        for (Facet& facet : facets) {
            unsigned char const* record = payload.bytes(width);
            std::uint64_t const step = plain ? 12 : 24;
            auto const corner = [&](int i) {
                unsigned char const* p = record + step * i;
                return Vector3D(detail::getFloatLE(p) * reader.scale, detail::getFloatLE(p + 4) * reader.scale,
                                detail::getFloatLE(p + 8) * reader.scale);
            };
            Vector3D const a = corner(0), b = corner(1), c = corner(2);
            // Tested after scaling, so a product that is no longer finite is refused as well. One
            // bad corner ends the import before any facet of this block is delivered.
            require(detail::isFinitePosition(a) && detail::isFinitePosition(b) && detail::isFinitePosition(c));
            // The normal is computed from the scaled corners by the right-hand rule, also for
            // "NFCT" records. For corners (0,0,0), (1,0,0) and (0,1,0) it points along +z.
            Stereolithography::setFacet(facet, Vector3D::cross(b - a, c - a).getNormalized(), a, b, c);
        }
        // The block goes out as one batch. A block with n = 0 still makes a call, with a count of
        // zero.
        require(reader.facetStream->onFacets(facets.data(), n));
        reader.numberOfFacets += static_cast<unsigned int>(n);
    }

    void readCompactFacets() {
        require(size >= 8);
        Payload payload = readPayload();
        std::uint64_t const nv = payload.u32();
        std::uint64_t const nf = payload.u32();
        // A facet refers to three vertices at most, so more than 3 * nf of them could not all be
        // used. Empty blocks are refused here, unlike in `readFacets`.
        require(nv != 0 && nf != 0 && nf <= FACET_LIMIT && nv <= 3 * nf);
        // For a square of 4 vertices and 2 facets this asks for 12 * 4 + 6 * 2 = 60 bytes after
        // the two counts. One check covers both arrays.
        payload.need(12 * nv + 6 * nf);
        float const factor = static_cast<float>(reader.scale);
        std::vector<Vertex3D> vertices(static_cast<std::size_t>(nv));
        for (Vertex3D& v : vertices) {
            unsigned char const* p = payload.bytes(12);
            v = {detail::getFloatLE(p) * factor, detail::getFloatLE(p + 4) * factor,
                 detail::getFloatLE(p + 8) * factor};
            require(detail::isFinitePosition(v));
        }
        std::vector<Stereolithography::ReferenceFacet> facets(static_cast<std::size_t>(nf));
        for (Stereolithography::ReferenceFacet& f : facets) {
            unsigned char const* p = payload.bytes(6);
            f = {detail::getUInt16LE(p), detail::getUInt16LE(p + 2), detail::getUInt16LE(p + 4)};
            // Indices count from zero, so with 4 vertices the largest one allowed is 3. The stream
            // gets the indices as they are and can rely on each of them lying within the vertex
            // array.
            require(f.a < nv && f.b < nv && f.c < nv);
        }
        reader.numberOfFacets += static_cast<unsigned int>(nf);
        require(reader.facetStream->onFacets(vertices.data(), nv, facets.data(), nf));
    }

    // Applies the common limit to a count before it sizes anything. `nonZero` is set for counts
    // without which the shape has no points or, for a space curve, no knots.
    static std::uint32_t takeCount(Payload& payload, bool nonZero) {
        std::uint32_t const n = payload.u32();
        require(n <= COUNT_LIMIT && (!nonZero || n != 0));
        return n;
    }

    void readSurface() {
        bool const extended = is("NSRP");
        // The fixed part is four counts (16 bytes), four interval bounds (32) and the trimming
        // curve count (4), which makes 52. "NSRP" adds a flag word and a loop count, hence 60.
        require(size >= (extended ? 60u : 52u));
        Payload payload = readPayload();
        std::uint32_t const nu = takeCount(payload, true);
        std::uint32_t const nv = takeCount(payload, true);
        std::uint32_t const ku = takeCount(payload, false);
        std::uint32_t const kv = takeCount(payload, false);
        double const u0 = payload.take<double>(), u1 = payload.take<double>();
        double const v0 = payload.take<double>(), v1 = payload.take<double>();
        std::uint32_t const t = takeCount(payload, false);
        std::uint32_t flag = 0, l = 0;
        if (extended) {
            flag = payload.u32();
            l = takeCount(payload, false);
        }
        // Held by a unique_ptr while the rest is decoded, so a fault in a later part of the
        // payload deletes the unfinished surface.
        auto surface = std::make_unique<TrimmedNURBSSurface>();
        std::vector<double>& values = reader.scratch;
        // Four doubles per control point, taken as stored: the scale is not applied to surfaces.
        // `values` is the reader's scratch buffer and is refilled for every array below, so each
        // set call must be finished with it before the next `doubles`.
        payload.doubles(values, std::uint64_t(nu) * nv * 4);
        surface->setPackedRationalControlPoints(values.data(), nu, nv);
        // A knot count of zero is allowed and leaves the surface with the knots it was created
        // with.
        if (ku > 0) {
            payload.doubles(values, ku);
            surface->setUKnots(values.data(), ku);
        }
        if (kv > 0) {
            payload.doubles(values, kv);
            surface->setVKnots(values.data(), kv);
        }
        // The bounds may be stored in either order; 1 and 0 become the interval from 0 to 1.
        surface->setUInterval(std::min(u0, u1), std::max(u0, u1));
        surface->setVInterval(std::min(v0, v1), std::max(v0, v1));
        for (std::uint32_t i = 0; i < t; ++i) {
            payload.need(8);
            std::uint32_t const p = takeCount(payload, true);
            std::uint32_t const q = takeCount(payload, false);
            NURBSCurve2D curve;
            // Curves in the parameter plane have three doubles per control point, one fewer than
            // the surface's own points.
            payload.doubles(values, std::uint64_t(p) * 3);
            curve.setPackedRationalControlPoints(values.data(), p);
            if (q > 0) {
                payload.doubles(values, q);
                curve.setKnots(values.data(), q);
            }
            surface->getTrimmingCurves().push_back(std::move(curve));
        }
        if (extended) {
            for (std::uint32_t i = 0; i < l; ++i) {
                std::uint32_t const first = payload.u32();
                std::uint32_t const last = payload.u32();
                // A loop names its first and last trimming curve. With 5 curves, (0, 3) and (4, 4)
                // pass and (4, 5) does not. With no curves, any loop is refused.
                require(first <= last && last < t);
                surface->getLoops().emplace_back(first, last);
            }
            surface->setFlag((flag & 1) != 0);
        }
        // The list gets the pointer before the unique_ptr gives it up. If the list cannot grow,
        // the surface is still deleted, and if the stream throws, the reader already owns it.
        reader.surfaces.push_back(surface.get());
        TrimmedNURBSSurface const& kept = *surface.release();
        if (reader.surfaceStream != nullptr) reader.surfaceStream->onSurface(kept);
    }

    void readCurve() {
        require(size >= 12);
        Payload payload = readPayload();
        // The first word is passed over and has no effect on the curve.
        payload.u32();
        std::uint32_t const m = takeCount(payload, true);
        std::uint32_t const k = takeCount(payload, true);
        NURBSCurve curve;
        std::vector<double>& values = reader.scratch;
        payload.doubles(values, std::uint64_t(m) * 4);
        curve.setPackedRationalControlPoints(values.data(), m);
        payload.doubles(values, k);
        curve.setKnots(values.data(), k);
        // The stream is handed the stored copy, not the local one. Its address holds only until a
        // later curve makes the vector grow, so a stream that needs the curve for longer has to
        // copy it.
        reader.curves.push_back(curve);
        if (reader.curveStream != nullptr) reader.curveStream->onCurve(reader.curves.back());
    }
};

ExtensibleBinarySurfaceReader::ExtensibleBinarySurfaceReader(ExtensibleBinarySurfaceReader const& other)
    : facetStream(other.facetStream),
      surfaceStream(other.surfaceStream),
      curveStream(other.curveStream),
      outputStream(other.outputStream),
      writerName(other.writerName),
      generationTime(other.generationTime),
      closed(other.closed),
      unit(other.unit),
      autoScale(other.autoScale),
      defaultScale(other.defaultScale),
      scale(other.scale),
      startScale(other.startScale),
      numberOfFacets(other.numberOfFacets),
      size(other.size),
      subformat(other.subformat),
      subformatVersion(other.subformatVersion),
      expectedSubformat(other.expectedSubformat),
      expectedSubformatVersion(other.expectedSubformatVersion),
      exactVersion(other.exactVersion),
      subformatSeen(other.subformatSeen),
      subformatVersionSeen(other.subformatVersionSeen),
      texts(other.texts),
      comments(other.comments),
      currentGroup(other.currentGroup),
      currentFaceId(other.currentFaceId),
      currentColor(other.currentColor),
      currentMaterial(other.currentMaterial),
      classes(other.classes),
      collectFacets(other.collectFacets),
      collectSurfaces(other.collectSurfaces),
      collectCurves(other.collectCurves),
      curves(other.curves) {
    // Copying the vector would leave two readers deleting the same surfaces, so each surface is
    // cloned. Streams are not owned and are shared with the source. `scratch` is left out because
    // its content matters only within one block.
    copySurfaces(other.surfaces);
}

// The members first get their default values, so the assignment finds no surfaces to delete and
// simply takes those of `other`.
ExtensibleBinarySurfaceReader::ExtensibleBinarySurfaceReader(ExtensibleBinarySurfaceReader&& other) noexcept {
    *this = std::move(other);
}

ExtensibleBinarySurfaceReader& ExtensibleBinarySurfaceReader::operator=(ExtensibleBinarySurfaceReader const& other) {
    // The copy is complete before this object is touched. If copying throws, the reader keeps its
    // former state and surfaces.
    if (this != &other) *this = ExtensibleBinarySurfaceReader(other);
    return *this;
}

ExtensibleBinarySurfaceReader& ExtensibleBinarySurfaceReader::operator=(
    ExtensibleBinarySurfaceReader&& other) noexcept {
    if (this == &other) return *this;
    // The surfaces held so far are deleted first, since overwriting the vector would only drop the
    // pointers.
    release();
    facetStream = other.facetStream;
    surfaceStream = other.surfaceStream;
    curveStream = other.curveStream;
    outputStream = other.outputStream;
    writerName = std::move(other.writerName);
    generationTime = other.generationTime;
    closed = other.closed;
    unit = other.unit;
    autoScale = other.autoScale;
    defaultScale = other.defaultScale;
    scale = other.scale;
    startScale = other.startScale;
    numberOfFacets = other.numberOfFacets;
    size = other.size;
    subformat = other.subformat;
    subformatVersion = other.subformatVersion;
    expectedSubformat = other.expectedSubformat;
    expectedSubformatVersion = other.expectedSubformatVersion;
    exactVersion = other.exactVersion;
    subformatSeen = other.subformatSeen;
    subformatVersionSeen = other.subformatVersionSeen;
    texts = std::move(other.texts);
    comments = std::move(other.comments);
    currentGroup = other.currentGroup;
    currentFaceId = other.currentFaceId;
    currentColor = other.currentColor;
    currentMaterial = other.currentMaterial;
    classes = std::move(other.classes);
    collectFacets = other.collectFacets;
    collectSurfaces = other.collectSurfaces;
    collectCurves = other.collectCurves;
    surfaces = std::move(other.surfaces);
    // Guarantees that `other` no longer lists the surfaces, which its destructor would otherwise
    // delete a second time.
    other.surfaces.clear();
    curves = std::move(other.curves);
    scratch = std::move(other.scratch);
    return *this;
}

ExtensibleBinarySurfaceReader::~ExtensibleBinarySurfaceReader() { release(); }

void ExtensibleBinarySurfaceReader::release() noexcept {
    for (TrimmedNURBSSurface* surface : surfaces)
        delete surface;
    surfaces.clear();
}

void ExtensibleBinarySurfaceReader::copySurfaces(std::vector<TrimmedNURBSSurface*> const& from) {
    // With the room reserved, `push_back` does not need to allocate, and the unique_ptr lets go of
    // the copy only once the list holds it.
    surfaces.reserve(from.size());
    for (TrimmedNURBSSurface const* surface : from) {
        auto copy = std::make_unique<TrimmedNURBSSurface>(*surface);
        surfaces.push_back(copy.get());
        static_cast<void>(copy.release());
    }
}

// All four pointers then lead to one object, which `getObject` recognises, so groups and face ids
// arrive once. Setting a single stream later replaces only that one; the output stream still gets
// the subformat and entity calls. Null clears all four.
void ExtensibleBinarySurfaceReader::setOutputStream(ExtensibleBinarySurfaceStream* stream) noexcept {
    outputStream = stream;
    facetStream = stream;
    surfaceStream = stream;
    curveStream = stream;
}

void ExtensibleBinarySurfaceReader::expectExactSubformatVersion(xbsrf::Subformat value, unsigned int version) noexcept {
    // Passing SUBFORMAT_NONE switches both checks off, because the version is compared only while
    // a subformat is expected.
    expectedSubformat = value;
    expectedSubformatVersion = version;
    exactVersion = true;
}

void ExtensibleBinarySurfaceReader::expectMinimumSubformatVersion(xbsrf::Subformat value,
                                                                  unsigned int version) noexcept {
    expectedSubformat = value;
    expectedSubformatVersion = version;
    exactVersion = false;
}

bool ExtensibleBinarySurfaceReader::import(std::wstring const& path) {
    // The file is opened before the streams are looked at, so a path that cannot be opened raises
    // its exception even when no stream is set.
    FileInputStream input(path, 80);
    return import(&input);
}

bool ExtensibleBinarySurfaceReader::import(InputStream* input) {
    subformatSeen = false;
    subformatVersionSeen = false;
    if (facetStream == nullptr && surfaceStream == nullptr && curveStream == nullptr) return false;
    if (input == nullptr) return false;
    // Undoes the factor that a text of the previous file may have left. Without this, a file that
    // states no unit would be scaled like the one before it.
    scale = startScale;
    Run run(*this, *input);
    // Outside the try block on purpose of control flow: exceptions of `onOpen` reach the caller,
    // while those of any later stream call end as false.
    if (facetStream != nullptr && !facetStream->onOpen()) return false;
    try {
        run.readNamespace();
        return run.readBlocks();
    } catch (...) {
        return false;
    }
}

bool ExtensibleBinarySurfaceReader::isValid(std::wstring const& path) {
    File file;
    if (!file.open(path, 1, 0x18).isOk()) return false;
    unsigned char head[12];
    System::Result<unsigned> const read = file.read(head, sizeof head);
    if (!read.isOk() || read.getValue() != sizeof head || std::memcmp(head, "TEXT", 4) != 0) return false;
    // The 12 bytes are the tag, the block size and the length of the text, so the length is at
    // byte 8. It must match before the string is allocated, which keeps the second read small.
    std::uint32_t const length = detail::getUInt32LE(head + 8);
    if (length != xbsrf::NAMESPACE_URI.size()) return false;
    std::string text(length + getPadding(length), '\0');
    System::Result<unsigned> const rest = file.read(text.data(), static_cast<unsigned>(text.size()));
    // The padding must be present, so a file cut off inside it is not valid, but only the text
    // itself is compared.
    return rest.isOk() && rest.getValue() == text.size() && text.compare(0, length, xbsrf::NAMESPACE_URI) == 0;
}

}  // namespace Velk

// The registry of named CDG documents. Every record starts with a line end written through
// std::endl, so each record flushes the one before it: a document is on disk up to its last record
// but one at any moment. The many export forms build their points and forward to a few writers.

#include <geometry/CDGDocument.h>
#include <geometry/detail/CDGRecord.h>
#include <platform/io/TextFileStreams.h>
#include <platform/system/Debug.h>

#include <string>
#include <vector>

namespace Velk {
namespace {

using detail::CDGParams;
using detail::CDGRecord;
using Text = std::string const&;

// Builds one-line text records for points, lines, vectors, arcs and circles and appends them to
// named files that stay open between calls. An export call turns its arguments into Vector3D and
// CDGParams values, a record helper makes the line, and writeRecord gets the stream from createDoc
// and writes to it. The shared state is the registry inside the static creator: a stream, a node
// depth and an open flag for each name. Exporting to a closed document starts its file again, so
// closeDoc belongs after the last export. Nothing here locks the registry, so calls must not
// overlap between threads.
std::string const header = "CDG1";

// The match is case-sensitive and looks only at the end: "a" becomes "a.cdg", "a.cdg" stays, and
// "a.CDG" becomes "a.CDG.cdg".
std::string getPath(std::string const& name) {
    // The size test must come first. For a shorter name, size() - 4 would wrap round to a huge
    // position and compare would throw std::out_of_range.
    bool const hasSuffix = name.size() >= 4 && name.compare(name.size() - 4, 4, ".cdg") == 0;
    return hasSuffix ? name : name + ".cdg";
}

// Lifts a 2D value into the plane z = 0. It serves positions and directions alike, so a 2D vector
// also gets a zero z component.
Vector3D at0(Vector2D const& v) { return {v.getX(), v.getY(), 0.0}; }
// Together with two(), this lets the record helpers take a single CDGParams type, whether the
// caller gave one number or a pair.
CDGParams one(double value) { return CDGParams::getOne(value); }
CDGParams two(Vector2D const& values) { return CDGParams::getTwo(values.getX(), values.getY()); }

// The letter tells the forms apart: upper case for a record without caller params, lower case for
// the same shape with them. The same pairing holds for L and l, V and v, A and a, C and c.
std::string pointRecord(Vector3D const& p, Text color, Text label) {
    return CDGRecord('P').addPoint(p).addColor(color).addText(label).getText();
}
// Points, lines and vectors add the colour before the params, while arcs and circles add the
// params first. A reader of the format depends on this order, so the helpers cannot be made
// uniform without changing the files.
std::string pointRecord(Vector3D const& p, CDGParams const& params, Text color, Text label) {
    return CDGRecord('p').addPoint(p).addColor(color).addParams(params).addText(label).getText();
}
std::string lineRecord(Vector3D const& a, Vector3D const& b, Text color, Text label) {
    return CDGRecord('L').addPoint(a).addPoint(b).addColor(color).addText(label).getText();
}
// Both params are required here. Callers holding a single value pass it twice, so an "l" record
// has the same number of params fields whichever overload made it.
std::string lineRecord(Vector3D const& a, Vector3D const& b, CDGParams const& params1, CDGParams const& params2,
                       Text color, Text label) {
    // The two params follow the order of the points, params1 before params2, and both come after
    // the colour.
    return CDGRecord('l')
        .addPoint(a)
        .addPoint(b)
        .addColor(color)
        .addParams(params1)
        .addParams(params2)
        .addText(label)
        .getText();
}
// The second point field holds the components of v as given, not the end position p + v.
std::string vectorRecord(Vector3D const& p, Vector3D const& v, Text color, Text label) {
    return CDGRecord('V').addPoint(p).addPoint(v).addColor(color).addText(label).getText();
}
std::string vectorRecord(Vector3D const& p, Vector3D const& v, CDGParams const& params, Text color, Text label) {
    return CDGRecord('v').addPoint(p).addPoint(v).addColor(color).addParams(params).addText(label).getText();
}
// The shape values are part of the geometry, so they are present even in the upper-case form. Arcs
// pass one value here and helices pass two; nothing else separates the two kinds in the record.
std::string arcRecord(Vector3D const& p1, Vector3D const& p2, Vector3D const& p3, CDGParams const& shape, Text color,
                      Text label) {
    // The shape comes straight after the three points and before the colour, unlike the params of
    // points, lines and vectors.
    return CDGRecord('A')
        .addPoint(p1)
        .addPoint(p2)
        .addPoint(p3)
        .addParams(shape)
        .addColor(color)
        .addText(label)
        .getText();
}
std::string arcRecord(Vector3D const& p1, Vector3D const& p2, Vector3D const& p3, CDGParams const& shape,
                      CDGParams const& params1, CDGParams const& params2, Text color, Text label) {
    // Three params fields follow one another: the shape first, then params1 and params2. Swapping
    // the shape with either would still compile, since all three have the same type.
    return CDGRecord('a')
        .addPoint(p1)
        .addPoint(p2)
        .addPoint(p3)
        .addParams(shape)
        .addParams(params1)
        .addParams(params2)
        .addColor(color)
        .addText(label)
        .getText();
}
// The normal is added exactly as passed. Unlike exportNormal, nothing on this path scales it to
// unit length.
std::string circleRecord(Vector3D const& c, Vector3D const& n, double radius, Text color, Text label) {
    return CDGRecord('C').addPoint(c).addPoint(n).addFloat(radius).addColor(color).addText(label).getText();
}
std::string circleRecord(Vector3D const& c, Vector3D const& n, double radius, CDGParams const& params, Text color,
                         Text label) {
    // A circle has one params field, where lines and arcs have two, and it stands between the
    // radius and the colour.
    return CDGRecord('c')
        .addPoint(c)
        .addPoint(n)
        .addFloat(radius)
        .addParams(params)
        .addColor(color)
        .addText(label)
        .getText();
}

/// The lines of the file at `path`, without their line ends; none when it cannot be read.
std::vector<std::string> readLines(std::string const& path) {
    std::vector<std::string> lines;
    auto input = TextFileStreams::openForReading(path);
    // A stream that failed to open ends the loop at once, which gives the empty result. A last
    // line without a line end is still returned, and injectDoc relies on that when it reads a
    // document that is still open.
    for (std::string line; std::getline(*input, line);) {
        // A carriage return is left over when a file with CR LF ends is read without translation.
        // If it stayed, the first line would be "CDG1" plus that character and would not match the
        // header in injectDoc.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The moved-from string can be used again because std::getline clears it before filling
        // it.
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

// The constructor is private, so outside code cannot make a second registry. No file is touched
// here; each one appears when its name is first used.
CDGDocument::CDGDocument() = default;

// Unloading ends every document still open; a closed one receives nothing more.
CDGDocument::~CDGDocument() {
    // Nodes still open get no "O" record here; a caller who wants them balanced must call
    // popAllNodes beforehand.
    for (auto& [name, info] : registry) {
        if (!info.isOpen) continue;
        *info.stream << std::endl;
        // Closing also flushes what is still buffered, so the last record reaches the disk.
        info.stream->close();
        info.isOpen = false;
    }
}

// This is the single place where a document is opened, and the other operations reach their stream
// through it. The returned reference survives later insertions, because std::unordered_map keeps
// its elements in place when it rehashes.
CDGDocument::DocInfo& CDGDocument::createDoc(std::string const& name) {
    // The lookup inserts a closed entry with no stream when the name is new, so new and closed
    // documents take the same path below.
    DocInfo& info = registry[name];
    if (info.isOpen) return info;
    // The old stream is destroyed before the file is created again. A plain assignment would run
    // create first, while the old stream object still existed.
    info.stream.reset();
    info.stream = TextFileStreams::create(getPath(name));
    // The new file contains no nodes, so a depth left from an earlier opening would let popNode
    // write an "O" without a partner.
    info.depth = 0;
    // The flag means that the registry has started this document, not that the file could be
    // created. With a failed stream, later writes are ignored and the file is not tried again on
    // each record.
    info.isOpen = true;
    *info.stream << header;
    // The header has no line end yet; the first record or closeDoc supplies it.
    return info;
}

// The returned stream still stands at the end of the record, so text written to it joins the same
// line. The reference must not be kept past a close, because opening the document again destroys
// the stream it refers to.
std::ofstream& CDGDocument::writeRecord(std::string const& name, std::string const& record) {
    std::ofstream& stream = *creator.createDoc(name).stream;
    // The line end goes before the record, not after it. Two records after the header give "CDG1",
    // line end, first record, line end, second record, with the last line left unfinished.
    stream << std::endl << record;
    return stream;
}

// The label is part of the "U" record, and depth counts the nodes that popNode may still close.
std::ofstream& CDGDocument::pushNode(Text name, Text label) {
    std::ofstream& stream = writeRecord(name, CDGRecord('U').addText(label).getText());
    // The count is raised after the write because writeRecord may have to open the document, which
    // sets depth to 0. Raised earlier, it would be lost and the matching popNode would write
    // nothing.
    ++creator.registry[name].depth;
    return stream;
}

// Asking for the depth goes through createDoc, so popping on a closed document starts its file
// again even though no "O" is written.
void CDGDocument::popNode(Text name) {
    // An "O" without its "U" would close a node of the viewer's own.
    if (creator.createDoc(name).depth <= 0) return;
    // The record is the bare letter with no fields, so no CDGRecord is needed.
    writeRecord(name, "O");
    --creator.registry[name].depth;
}

// Each popNode lowers the depth by one, so the loop ends. At depth 2 it writes two "O" records; at
// depth 0 it writes none.
void CDGDocument::popAllNodes(Text name) {
    while (creator.createDoc(name).depth > 0) {
        popNode(name);
    }
}

// This puts the latest record on disk without ending its line, so more text can still be added to
// it afterwards.
void CDGDocument::flushDoc(Text name) { creator.createDoc(name).stream->flush(); }

void CDGDocument::closeDoc(Text name) {
    // A find is used rather than the index operator, so that looking does not itself add an entry.
    // An unknown name must stay distinguishable from a closed one.
    auto const found = creator.registry.find(name);
    // Opening a closed document again would empty its file.
    if (found != creator.registry.end() && !found->second.isOpen) return;
    // Only an open or unknown document gets this far. An open one is returned as it is, and an
    // unknown one is created with its header.
    DocInfo& info = creator.createDoc(name);
    *info.stream << std::endl;
    info.stream->flush();
    info.stream->close();
    // The entry stays in the registry with the flag cleared. That is how later calls recognise a
    // closed document, both here and when injectDoc asks whether its source is known.
    info.isOpen = false;
    // Nodes left open are forgotten, not closed: no "O" is written for them.
    info.depth = 0;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the public signature takes the source by value.
void CDGDocument::injectDoc(Text name, std::string source) {
    // Paths are compared rather than names, so "a" and "a.cdg" count as the same document when
    // deciding whether the source is the target.
    std::string const sourcePath = getPath(source);
    bool const intoItself = sourcePath == getPath(name);
    auto const found = creator.registry.find(name);
    // The state is copied into a bool before createDoc runs, because that call sets the open flag
    // and may insert an entry, which can invalidate the iterator.
    bool const targetOpen = found != creator.registry.end() && found->second.isOpen;
    // A closed file injected into itself is read before opening it again empties it.
    std::vector<std::string> lines;
    // A target that the registry has never seen also counts as not open, so a file left from an
    // earlier run is read here before createDoc starts it again.
    if (intoItself && !targetOpen) lines = readLines(sourcePath);
    // The reference stays good through the closeDoc calls below, since the stream is held by
    // pointer and a different document is being closed.
    std::ofstream& target = *creator.createDoc(name).stream;
    // This has to be read before any closeDoc call, which would add an unknown source to the
    // registry.
    bool const known = creator.registry.contains(source);
    if (intoItself) {
        // Into itself while open: read what is on disk so far, and keep the file open.
        if (targetOpen) {
            // Records still in the buffer would otherwise be absent from the lines read back. The
            // last one has no line end yet, but readLines returns it all the same.
            target.flush();
            lines = readLines(sourcePath);
        }
    } else {
        // Closing ends and flushes the last record of an open source. For a source that is already
        // closed the call returns at once and leaves its file alone.
        if (known) closeDoc(source);
        // The whole source is read before anything is written.
        lines = readLines(sourcePath);
        // A file that the registry never opened is read as it stands; only a missing one is started.
        if (lines.empty() && !known) {
            // For an unknown name closeDoc creates the file with only the header. Reading it again
            // then gives the single line "CDG1", so the check below holds and no record is copied.
            closeDoc(source);
            lines = readLines(sourcePath);
        }
    }
    // Calling front() on an empty vector is undefined, so an unreadable source is represented by
    // an empty string, which does not equal the header.
    std::string const str = lines.empty() ? std::string() : lines.front();
    VELK_CHECK(str.compare("CDG1") == 0);  // NOLINT(readability-string-compare): hosts know this text
    // The target's last line is still unfinished. Without this line end the first copied record
    // would be joined to it.
    target << std::endl;
    // Starting at 1 skips the source's header, so the target keeps a single one. Source lines
    // "CDG1", "P..." and "O" add only the last two. An empty vector ends the loop at once.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Lines are copied as raw text, so "U" and "O" records from the source do not change the
        // target's depth, and popAllNodes counts only nodes pushed through pushNode.
        target << lines[i] << std::endl;
    }
}

std::ofstream& CDGDocument::exportInformation(Text name, Text text) {
    return writeRecord(name, CDGRecord('I').addText(text).getText());
}

// Points.
std::ofstream& CDGDocument::exportPoint(Text name, Vector3D const& p, Text color, Text label) {
    return writeRecord(name, pointRecord(p, color, label));
}
// The pair becomes one params field with two values, while the double overload below gives a field
// with one value.
std::ofstream& CDGDocument::exportPoint(Text name, Vector3D const& p, Vector2D const& params, Text color, Text label) {
    return writeRecord(name, pointRecord(p, two(params), color, label));
}
std::ofstream& CDGDocument::exportPoint(Text name, Vector3D const& p, double param, Text color, Text label) {
    return writeRecord(name, pointRecord(p, one(param), color, label));
}
std::ofstream& CDGDocument::exportPoint(Text name, Vector2D const& p, Text color, Text label) {
    return exportPoint(name, at0(p), color, label);
}
std::ofstream& CDGDocument::exportPoint(Text name, Vector2D const& p, Vector2D const& params, Text color, Text label) {
    return exportPoint(name, at0(p), params, color, label);
}
std::ofstream& CDGDocument::exportPoint(Text name, Vector2D const& p, double param, Text color, Text label) {
    return exportPoint(name, at0(p), param, color, label);
}
// With two coordinates z is 0; a third number before the colour selects the x, y, z overload
// instead.
std::ofstream& CDGDocument::exportPoint(Text name, double x, double y, Text color, Text label) {
    return exportPoint(name, Vector3D(x, y, 0), color, label);
}
std::ofstream& CDGDocument::exportPoint(Text name, double x, double y, double z, Text color, Text label) {
    return exportPoint(name, Vector3D(x, y, z), color, label);
}
std::ofstream& CDGDocument::exportPoint(Text name, double x, double y, double z, double param, Text color, Text label) {
    return exportPoint(name, Vector3D(x, y, z), param, color, label);
}
// The two trailing numbers form one pair, the same as passing a Vector2D.
std::ofstream& CDGDocument::exportPoint(Text name, double x, double y, double z, double px, double py, Text color,
                                        Text label) {
    return exportPoint(name, Vector3D(x, y, z), Vector2D(px, py), color, label);
}

// Lines.
std::ofstream& CDGDocument::exportLine(Text name, Vector3D const& a, Vector3D const& b, Text color, Text label) {
    return writeRecord(name, lineRecord(a, b, color, label));
}
std::ofstream& CDGDocument::exportLine(Text name, Vector3D const& a, Vector3D const& b, Vector2D const& params,
                                       Text color, Text label) {
    // The same pair is passed for both fields, so the "l" record keeps its full layout.
    return writeRecord(name, lineRecord(a, b, two(params), two(params), color, label));
}
std::ofstream& CDGDocument::exportLine(Text name, Vector3D const& a, Vector3D const& b, Vector2D const& params1,
                                       Vector2D const& params2, Text color, Text label) {
    return writeRecord(name, lineRecord(a, b, two(params1), two(params2), color, label));
}
std::ofstream& CDGDocument::exportLine(Text name, Vector3D const& a, Vector3D const& b, double param, Text color,
                                       Text label) {
    return writeRecord(name, lineRecord(a, b, one(param), one(param), color, label));
}
// Two separate numbers fill one field each: 0.5 and 0.25 give a first field of 0.5 and a second of
// 0.25. The flat overload that ends in px and py treats its numbers differently.
std::ofstream& CDGDocument::exportLine(Text name, Vector3D const& a, Vector3D const& b, double param1, double param2,
                                       Text color, Text label) {
    return writeRecord(name, lineRecord(a, b, one(param1), one(param2), color, label));
}
// The 2D forms lift both ends and call the 3D overload with the same params, so the choice of
// record is made in one place.
std::ofstream& CDGDocument::exportLine(Text name, Vector2D const& a, Vector2D const& b, Text color, Text label) {
    return exportLine(name, at0(a), at0(b), color, label);
}
std::ofstream& CDGDocument::exportLine(Text name, Vector2D const& a, Vector2D const& b, Vector2D const& params,
                                       Text color, Text label) {
    return exportLine(name, at0(a), at0(b), params, color, label);
}
std::ofstream& CDGDocument::exportLine(Text name, Vector2D const& a, Vector2D const& b, Vector2D const& params1,
                                       Vector2D const& params2, Text color, Text label) {
    return exportLine(name, at0(a), at0(b), params1, params2, color, label);
}
std::ofstream& CDGDocument::exportLine(Text name, Vector2D const& a, Vector2D const& b, double param, Text color,
                                       Text label) {
    return exportLine(name, at0(a), at0(b), param, color, label);
}
std::ofstream& CDGDocument::exportLine(Text name, Vector2D const& a, Vector2D const& b, double param1, double param2,
                                       Text color, Text label) {
    return exportLine(name, at0(a), at0(b), param1, param2, color, label);
}
std::ofstream& CDGDocument::exportLine(Text name, double x1, double y1, double x2, double y2, Text color, Text label) {
    return exportLine(name, Vector3D(x1, y1, 0), Vector3D(x2, y2, 0), color, label);
}
std::ofstream& CDGDocument::exportLine(Text name, double x1, double y1, double z1, double x2, double y2, double z2,
                                       Text color, Text label) {
    return exportLine(name, Vector3D(x1, y1, z1), Vector3D(x2, y2, z2), color, label);
}
std::ofstream& CDGDocument::exportLine(Text name, double x1, double y1, double z1, double x2, double y2, double z2,
                                       double param, Text color, Text label) {
    return exportLine(name, Vector3D(x1, y1, z1), Vector3D(x2, y2, z2), param, color, label);
}
// Here px and py are one pair used for both fields: 0.5 and 0.25 give (0.5, 0.25) twice, not one
// number per field. For a number per field, pass the ends as vectors.
std::ofstream& CDGDocument::exportLine(Text name, double x1, double y1, double z1, double x2, double y2, double z2,
                                       double px, double py, Text color, Text label) {
    return exportLine(name, Vector3D(x1, y1, z1), Vector3D(x2, y2, z2), Vector2D(px, py), color, label);
}

// Vectors.
std::ofstream& CDGDocument::exportVector(Text name, Vector3D const& p, Vector3D const& v, Text color, Text label) {
    return writeRecord(name, vectorRecord(p, v, color, label));
}
std::ofstream& CDGDocument::exportVector(Text name, Vector3D const& p, Vector3D const& v, Vector2D const& params,
                                         Text color, Text label) {
    // A vector record has a single params field, so nothing is duplicated as it is for lines.
    return writeRecord(name, vectorRecord(p, v, two(params), color, label));
}
std::ofstream& CDGDocument::exportVector(Text name, Vector3D const& p, Vector3D const& v, double param, Text color,
                                         Text label) {
    return writeRecord(name, vectorRecord(p, v, one(param), color, label));
}
// Both the position and the direction are lifted to z = 0, so the vector stays in that plane.
std::ofstream& CDGDocument::exportVector(Text name, Vector2D const& p, Vector2D const& v, Text color, Text label) {
    return exportVector(name, at0(p), at0(v), color, label);
}
std::ofstream& CDGDocument::exportVector(Text name, Vector2D const& p, Vector2D const& v, Vector2D const& params,
                                         Text color, Text label) {
    return exportVector(name, at0(p), at0(v), params, color, label);
}
std::ofstream& CDGDocument::exportVector(Text name, Vector2D const& p, Vector2D const& v, double param, Text color,
                                         Text label) {
    return exportVector(name, at0(p), at0(v), param, color, label);
}
std::ofstream& CDGDocument::exportVector(Text name, double x, double y, double vx, double vy, Text color, Text label) {
    return exportVector(name, Vector3D(x, y, 0), Vector3D(vx, vy, 0), color, label);
}
std::ofstream& CDGDocument::exportVector(Text name, double x, double y, double z, double vx, double vy, double vz,
                                         Text color, Text label) {
    return exportVector(name, Vector3D(x, y, z), Vector3D(vx, vy, vz), color, label);
}
std::ofstream& CDGDocument::exportVector(Text name, double x, double y, double z, double vx, double vy, double vz,
                                         double param, Text color, Text label) {
    return exportVector(name, Vector3D(x, y, z), Vector3D(vx, vy, vz), param, color, label);
}
std::ofstream& CDGDocument::exportVector(Text name, double x, double y, double z, double vx, double vy, double vz,
                                         double px, double py, Text color, Text label) {
    return exportVector(name, Vector3D(x, y, z), Vector3D(vx, vy, vz), Vector2D(px, py), color, label);
}

// Normals.
std::ofstream& CDGDocument::exportNormal(Text name, Vector3D const& p, Vector3D const& n, Text color, Text label) {
    // The record is an ordinary "V", so a reader cannot tell a normal from a vector. A normal of
    // (0, 3, 4) is written as (0, 0.6, 0.8).
    return exportVector(name, p, n.getNormalized(), color, label);
}
std::ofstream& CDGDocument::exportNormal(Text name, Vector3D const& p, Vector3D const& n, Vector2D const& params,
                                         Text color, Text label) {
    return exportVector(name, p, n.getNormalized(), params, color, label);
}
std::ofstream& CDGDocument::exportNormal(Text name, Vector3D const& p, Vector3D const& n, double param, Text color,
                                         Text label) {
    return exportVector(name, p, n.getNormalized(), param, color, label);
}
// Scaling in 2D before the lift gives the same direction as scaling afterwards, because the added
// z is 0: (3, 4) becomes (0.6, 0.8, 0).
std::ofstream& CDGDocument::exportNormal(Text name, Vector2D const& p, Vector2D const& n, Text color, Text label) {
    return exportVector(name, p, n.getNormalized(), color, label);
}
std::ofstream& CDGDocument::exportNormal(Text name, Vector2D const& p, Vector2D const& n, Vector2D const& params,
                                         Text color, Text label) {
    return exportVector(name, p, n.getNormalized(), params, color, label);
}
std::ofstream& CDGDocument::exportNormal(Text name, Vector2D const& p, Vector2D const& n, double param, Text color,
                                         Text label) {
    return exportVector(name, p, n.getNormalized(), param, color, label);
}
// This forwards to exportNormal rather than exportVector, since the scaling to unit length happens
// there.
std::ofstream& CDGDocument::exportNormal(Text name, double x, double y, double nx, double ny, Text color, Text label) {
    return exportNormal(name, Vector2D(x, y), Vector2D(nx, ny), color, label);
}
std::ofstream& CDGDocument::exportNormal(Text name, double x, double y, double z, double nx, double ny, double nz,
                                         Text color, Text label) {
    return exportNormal(name, Vector3D(x, y, z), Vector3D(nx, ny, nz), color, label);
}

// Arcs and helices.
std::ofstream& CDGDocument::exportArc(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                      double value, Text color, Text label) {
    // The single shape value marks the record as an arc; exportHelix sends two through the same
    // helper.
    return writeRecord(name, arcRecord(p1, p2, p3, one(value), color, label));
}
std::ofstream& CDGDocument::exportArc(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                      double value, Vector2D const& params, Text color, Text label) {
    return writeRecord(name, arcRecord(p1, p2, p3, one(value), two(params), two(params), color, label));
}
std::ofstream& CDGDocument::exportArc(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                      double value, Vector2D const& params1, Vector2D const& params2, Text color,
                                      Text label) {
    return writeRecord(name, arcRecord(p1, p2, p3, one(value), two(params1), two(params2), color, label));
}
// The first number after the points is the shape value and the next is the param, which is written
// to both params fields.
std::ofstream& CDGDocument::exportArc(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                      double value, double param, Text color, Text label) {
    return writeRecord(name, arcRecord(p1, p2, p3, one(value), one(param), one(param), color, label));
}
// The three numbers are, in order, the shape value and one param for each field. With 2, 0.5 and
// 0.25 the shape is 2 and the fields hold 0.5 and 0.25.
std::ofstream& CDGDocument::exportArc(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                      double value, double param1, double param2, Text color, Text label) {
    return writeRecord(name, arcRecord(p1, p2, p3, one(value), one(param1), one(param2), color, label));
}
std::ofstream& CDGDocument::exportArc(Text name, double x1, double y1, double z1, double x2, double y2, double z2,
                                      double x3, double y3, double z3, double value, Text color, Text label) {
    return exportArc(name, Vector3D(x1, y1, z1), Vector3D(x2, y2, z2), Vector3D(x3, y3, z3), value, color, label);
}
std::ofstream& CDGDocument::exportArc(Text name, double x1, double y1, double z1, double x2, double y2, double z2,
                                      double x3, double y3, double z3, double value, double param, Text color,
                                      Text label) {
    return exportArc(name, Vector3D(x1, y1, z1), Vector3D(x2, y2, z2), Vector3D(x3, y3, z3), value, param, color,
                     label);
}
// As with the flat line form, px and py make one pair that goes into both params fields, unlike
// param1 and param2 in the overload that takes points.
std::ofstream& CDGDocument::exportArc(Text name, double x1, double y1, double z1, double x2, double y2, double z2,
                                      double x3, double y3, double z3, double value, double px, double py, Text color,
                                      Text label) {
    return exportArc(name, Vector3D(x1, y1, z1), Vector3D(x2, y2, z2), Vector3D(x3, y3, z3), value, Vector2D(px, py),
                     color, label);
}
std::ofstream& CDGDocument::exportHelix(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                        double value1, double value2, Text color, Text label) {
    // The upper-case "A" record is shared with arcs; the two shape values are what make it a
    // helix.
    return writeRecord(name, arcRecord(p1, p2, p3, CDGParams::getTwo(value1, value2), color, label));
}
std::ofstream& CDGDocument::exportHelix(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                        double value1, double value2, Vector2D const& params, Text color, Text label) {
    return writeRecord(
        name, arcRecord(p1, p2, p3, CDGParams::getTwo(value1, value2), two(params), two(params), color, label));
}
std::ofstream& CDGDocument::exportHelix(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                        double value1, double value2, Vector2D const& params1, Vector2D const& params2,
                                        Text color, Text label) {
    return writeRecord(
        name, arcRecord(p1, p2, p3, CDGParams::getTwo(value1, value2), two(params1), two(params2), color, label));
}
// Of the three numbers, the first two are always the shape, and the third is repeated in both
// params fields.
std::ofstream& CDGDocument::exportHelix(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                        double value1, double value2, double param, Text color, Text label) {
    return writeRecord(name,
                       arcRecord(p1, p2, p3, CDGParams::getTwo(value1, value2), one(param), one(param), color, label));
}
// With four numbers, the first two form the shape and the last two fill one params field each.
std::ofstream& CDGDocument::exportHelix(Text name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                        double value1, double value2, double param1, double param2, Text color,
                                        Text label) {
    return writeRecord(
        name, arcRecord(p1, p2, p3, CDGParams::getTwo(value1, value2), one(param1), one(param2), color, label));
}

// Circles.
std::ofstream& CDGDocument::exportCircle(Text name, Vector3D const& centre, Vector3D const& normal, double radius,
                                         Text color, Text label) {
    return writeRecord(name, circleRecord(centre, normal, radius, color, label));
}
std::ofstream& CDGDocument::exportCircle(Text name, Vector3D const& centre, Vector3D const& normal, double radius,
                                         Vector2D const& params, Text color, Text label) {
    // Circles take one params field, so the pair is written once.
    return writeRecord(name, circleRecord(centre, normal, radius, two(params), color, label));
}
std::ofstream& CDGDocument::exportCircle(Text name, Vector3D const& centre, Vector3D const& normal, double radius,
                                         double param, Text color, Text label) {
    return writeRecord(name, circleRecord(centre, normal, radius, one(param), color, label));
}
// The fixed forward axis serves as the normal, and the call continues through the 3D overload,
// giving a "C" record without params.
std::ofstream& CDGDocument::exportCircle(Text name, double x, double y, double radius, Text color, Text label) {
    return exportCircle(name, Vector3D(x, y, 0), Vector3D::getForward(), radius, color, label);
}

}  // namespace Velk

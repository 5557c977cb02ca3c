// The immediate mode of CDG documents: each call opens "immediate.cdg", appends one whole record with
// its line end and closes the file, so nothing is lost when the process stops between calls.

#include <geometry/CDGDocument.h>
#include <geometry/detail/CDGRecord.h>
#include <platform/io/StdioFile.h>

namespace Velk {
namespace {

using detail::CDGRecord;

// The path is relative, so the file lands in the current directory of the process. The truncating
// open and the appending opens share it and must name the same file.
char const* const immediatePath = "immediate.cdg";

/// Starts the file afresh; false when it cannot be created.
bool startImmediateFile() {
    StdioFile file;
    // Mode "w" empties an existing file, so records of an earlier run are gone once this succeeds.
    if (!file.open(immediatePath, "w")) return false;
    file.write("CDG1\n");
    return true;
}

}  // namespace

bool CDGDocument::m_imStarted = false;

// Calling this again after a success empties the file and starts over. A failed call leaves the
// flag as it was.
void CDGDocument::imStart() {
    if (startImmediateFile()) m_imStarted = true;
}

void CDGDocument::imWrite(std::string const& line) {
    // The first record starts the file by itself, so a caller need not call imStart. If that start
    // fails, the record is dropped and the next call tries again.
    if (!m_imStarted) imStart();
    if (!m_imStarted) return;
    StdioFile file;
    if (file.open(immediatePath, "a")) file.write(line);
}

void CDGDocument::imPoint(double x, double y, double z, char const* color, char const* label) {
    // Here imWrite adds no line end of its own, so the "\n" has to be the last text of the record.
    imWrite(CDGRecord('P').addPoint(Vector3D(x, y, z)).addColor(color).addText(label).addText("\n").getText());
}
void CDGDocument::imPoint(Vector3D const& p, char const* color, char const* label) {
    imPoint(p.getX(), p.getY(), p.getZ(), color, label);
}
void CDGDocument::imPoint(Vector2D const& p, char const* color, char const* label) {
    imPoint(p.getX(), p.getY(), 0.0, color, label);
}

void CDGDocument::imLine(double x1, double y1, double z1, double x2, double y2, double z2, char const* color,
                         char const* label) {
    imWrite(CDGRecord('L')
                .addPoint(Vector3D(x1, y1, z1))
                .addPoint(Vector3D(x2, y2, z2))
                .addColor(color)
                .addText(label)
                .addText("\n")
                .getText());
}
void CDGDocument::imLine(Vector3D const& a, Vector3D const& b, char const* color, char const* label) {
    imLine(a.getX(), a.getY(), a.getZ(), b.getX(), b.getY(), b.getZ(), color, label);
}
void CDGDocument::imLine(Vector2D const& a, Vector2D const& b, char const* color, char const* label) {
    imLine(a.getX(), a.getY(), 0.0, b.getX(), b.getY(), 0.0, color, label);
}

// The second triple is written as given and not added to the first: a start of (1, 0, 0) with (0,
// 2, 0) stores (0, 2, 0), not the end point (1, 2, 0).
void CDGDocument::imVector(double x, double y, double z, double vx, double vy, double vz, char const* color,
                           char const* label) {
    imWrite(CDGRecord('V')
                .addPoint(Vector3D(x, y, z))
                .addPoint(Vector3D(vx, vy, vz))
                .addColor(color)
                .addText(label)
                .addText("\n")
                .getText());
}
void CDGDocument::imVector(Vector3D const& p, Vector3D const& v, char const* color, char const* label) {
    imVector(p.getX(), p.getY(), p.getZ(), v.getX(), v.getY(), v.getZ(), color, label);
}
void CDGDocument::imVector(Vector2D const& p, Vector2D const& v, char const* color, char const* label) {
    imVector(p.getX(), p.getY(), 0.0, v.getX(), v.getY(), 0.0, color, label);
}

void CDGDocument::imPushNode(char const* label) { imWrite(CDGRecord('U').addText(label).addText("\n").getText()); }

// Nothing here counts open nodes, so pairing each pop with an earlier push is up to the caller.
void CDGDocument::imPopNode() { imWrite("O\n"); }

}  // namespace Velk

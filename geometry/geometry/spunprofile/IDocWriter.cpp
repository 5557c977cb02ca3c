// The instance writer of inspect documents. The element texts come from the format shared with the
// static creator; this class keeps the document and drawing state and reports misuse.

#include <geometry/detail/InspectFormat.h>
#include <geometry/spunprofile/IDocWriter.h>
#include <platform/io/TextFileStreams.h>
#include <platform/system/Debug.h>
#include <platform/text/Messages.h>

#include <cmath>

namespace Velk {
namespace {

using detail::InspectFormat;
using Text = std::string const&;

double const pi = 3.141592653589793;

double getAngle(Vector2D const& v) { return std::atan2(v.getY(), v.getX()); }

}  // namespace

IDocWriter::IDocWriter() = default;

IDocWriter::IDocWriter(char const* path) {
    if (path != nullptr) open(std::string(path));
}

IDocWriter::IDocWriter(wchar_t const* path) {
    if (path != nullptr) open(std::wstring(path));
}

IDocWriter::~IDocWriter() { close(); }

std::string IDocWriter::getNamespaceUri() { return InspectFormat::getNamespace(); }

void IDocWriter::open(std::string const& path) {
    VELK_CHECK_TEXT(stream == nullptr, "false");
    close();
    stream = TextFileStreams::create(path);
    *stream << InspectFormat::getDeclaration() << '\n' << InspectFormat::getDocumentStart(true) << '\n';
    stream->precision(9);
}

void IDocWriter::open(std::wstring const& path) { open(Messages::getAsUTF8String(path)); }

void IDocWriter::close() {
    if (stream == nullptr) return;
    for (; openDrawings > 0; --openDrawings) {
        *stream << "</drawing>\n";
    }
    hasOpenDrawing = false;
    *stream << "</document>";
    stream->close();
    stream.reset();
}

bool IDocWriter::isWritable() const {
    VELK_CHECK(isOpen());
    return isOpen();
}

void IDocWriter::openDrawing(Text description) {
    if (!isWritable()) return;
    *stream << "<drawing>\n";
    if (!description.empty()) *stream << InspectFormat::getDescription(description) << '\n';
    VELK_CHECK(!hasOpenDrawing);
    hasOpenDrawing = true;
    ++openDrawings;
}

void IDocWriter::closeDrawing() {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    // An end tag without its start would leave a document that no reader opens.
    if (openDrawings > 0) {
        *stream << "</drawing>\n";
        --openDrawings;
    }
    hasOpenDrawing = false;
}

void IDocWriter::exportPoint(Vector3D const& p, Text color, Text meta) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    *stream << InspectFormat::getPoint(p, color, meta, true) << '\n';
}

void IDocWriter::exportPoint(Vector2D const& p, Text color, Text meta) { exportPoint(convert3D(p, 0), color, meta); }

void IDocWriter::exportP(double x, double y, double z, Text color, Text meta) {
    exportPoint(Vector3D(x, y, z), color, meta);
}

void IDocWriter::exportLine(Vector3D const& begin, Vector3D const& end, Text color, Text meta) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    *stream << InspectFormat::getLine(begin, end, color, meta) << '\n';
}

void IDocWriter::exportLine(Vector2D const& begin, Vector2D const& end, Text color, Text meta) {
    exportLine(convert3D(begin, 0), convert3D(end, 0), color, meta);
}

void IDocWriter::exportLineP(double bx, double by, double bz, double ex, double ey, double ez, Text color, Text meta) {
    exportLine(Vector3D(bx, by, bz), Vector3D(ex, ey, ez), color, meta);
}

void IDocWriter::writeArc(Vector3D const& centre, Vector3D const& normal, Vector3D const& direction, double radius,
                          double sweep, double height, Text color, Text meta) {
    *stream << InspectFormat::getArc(centre, normal, direction, radius, sweep, height, color, meta) << '\n';
}

void IDocWriter::exportHelix(Vector3D const& centre, Vector3D const& normal, Vector3D const& direction, double radius,
                             double sweep, double height, Text color, Text meta) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    writeArc(centre, normal, direction, radius, sweep, height, color, meta);
}

void IDocWriter::exportArc(Vector3D const& centre, Vector3D const& normal, Vector3D const& direction, double radius,
                           double sweep, Text color, Text meta) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    writeArc(centre, normal, direction, radius, sweep, 0.0, color, meta);
}

void IDocWriter::exportArc(Vector2D const& a, Vector2D const& b, Vector2D const& c, double radius, double sweep,
                           Text color, Text meta) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    writeArc(convert3D(a, 0), convert3D(b, 0), convert3D(c, 0), radius, sweep, 0.0, color, meta);
}

void IDocWriter::exportArc(Vector2D const& centre, Vector2D const& direction, double radius, double sweep, Text color,
                           Text meta) {
    exportArc(convert3D(centre, 0), Vector3D::getForward(), convert3D(direction, 0), radius, sweep, color, meta);
}

void IDocWriter::exportArc(Vector2D const& centre, Vector2D const& start, Vector2D const& end, bool counterclockwise,
                           Text color, Text meta) {
    Vector2D const from = (counterclockwise ? start : end) - centre;
    Vector2D const to = (counterclockwise ? end : start) - centre;
    double sweep = getAngle(to) - getAngle(from);
    if (sweep < 0) sweep += 2 * pi;
    exportArc(centre, from.getNormalized(), from.getModulus(), sweep * 180 / pi, color, meta);
}

void IDocWriter::exportCircle(Vector3D const& centre, Vector3D const& normal, double radius, Text color, Text meta) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    *stream << InspectFormat::getCircle(centre, normal, radius, color, meta) << '\n';
}

void IDocWriter::exportPoints(std::list<Vector2D> const& points, Text description) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    *stream << InspectFormat::getSetStart(description);
    for (Vector2D const& p : points) {
        *stream << InspectFormat::getSetPoint(p);
    }
    *stream << "</drawing>";
}

void IDocWriter::exportPoints(std::list<Vector3D> const& points, Text description) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    *stream << InspectFormat::getSetStart(description);
    for (Vector3D const& p : points) {
        *stream << InspectFormat::getSetPoint(p);
    }
    *stream << "</drawing>";
}

void IDocWriter::exportSegments(std::list<std::pair<Vector3D, Vector3D>> const& segments, Text description) {
    if (!isWritable()) return;
    VELK_CHECK(hasOpenDrawing);
    *stream << InspectFormat::getSetStart(description);
    for (auto const& [begin, end] : segments) {
        *stream << InspectFormat::getLine(begin, end, "", "") << '\n';
    }
    *stream << "</drawing>";
}

void IDocWriter::exportBoundary(Boundary2D const& boundary, Text color, Text description) {
    if (!isWritable()) return;
    VELK_CHECK(!hasOpenDrawing);
    *stream << InspectFormat::getBoundaryStart("boundary-2d", color) << '\n';
    *stream << InspectFormat::getDescription(description) << '\n';
    if (boundary.hasEntities()) *stream << InspectFormat::getSetPoint(boundary.entities.front().start) << '\n';
    for (Boundary2D::Entity const& entity : boundary.entities) {
        *stream << (entity.isArc() ? InspectFormat::getBoundaryArc(entity.end, entity.center, entity.clockwise)
                                   : InspectFormat::getSetPoint(entity.end))
                << '\n';
    }
    *stream << "</boundary-2d>\n";
}

void IDocWriter::exportBoundary(Boundary3D const& boundary, Text color, Text description) {
    if (!isWritable()) return;
    VELK_CHECK(!hasOpenDrawing);
    *stream << InspectFormat::getBoundaryStart("boundary-3d", color) << '\n';
    *stream << InspectFormat::getDescription(description) << '\n';
    for (Vector3D const& p : boundary.points) {
        *stream << InspectFormat::getSetPoint(p) << '\n';
    }
    *stream << "</boundary-3d>\n";
}

}  // namespace Velk

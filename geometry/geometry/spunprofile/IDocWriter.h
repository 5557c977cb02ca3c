#pragma once
// One inspect document at a path its owner names: the caller opens the document, opens and closes
// drawings, writes elements into them and boundaries between them, and closes the document or lets
// the destructor do it.
//
// Drawing nesting is the caller's to keep: wrong nesting is reported by the debug checks and the
// elements are written regardless, but the document stays one that XML readers open. Writing with
// no document open is reported and writes nothing. A file that cannot be created drops its writes
// silently.

#include <geometry/Export.h>
#include <platform/math/Boundary2D.h>
#include <platform/math/Boundary3D.h>
#include <platform/math/Vector2D.h>
#include <platform/math/Vector3D.h>

#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <utility>

namespace Velk {

class VELK_GEOMETRY_EXPORT IDocWriter {
public:
    /// Nothing open.
    IDocWriter();
    /// Opens the document at the UTF-8 `path`; a null path opens nothing.
    explicit IDocWriter(char const* path);
    explicit IDocWriter(wchar_t const* path);
    IDocWriter(IDocWriter const&) = delete;
    IDocWriter& operator=(IDocWriter const&) = delete;
    /// As close().
    ~IDocWriter();

    /// Creates the document at `path` (UTF-8) and writes its start. A document already open is ended
    /// first, as close() ends it.
    void open(std::string const& path);
    void open(std::wstring const& path);
    /// Ends an open drawing and the document, and closes the file; nothing when no document is open.
    void close();
    /// Starts a drawing, with a description element when `description` is not empty.
    void openDrawing(std::string const& description);
    void closeDrawing();

    /// A document is open (also when its file could not be created).
    bool isOpen() const noexcept { return stream != nullptr; }
    bool getHasOpenDrawing() const noexcept { return hasOpenDrawing; }

    static std::string getNamespaceUri();
    /// (v.x, v.y, z).
    static Vector3D convert3D(Vector2D const& v, double z) noexcept { return {v.getX(), v.getY(), z}; }

    // Elements of an open drawing, one line each. Empty colour and meta texts are left out, except
    // by the points, which always write both.

    void exportPoint(Vector3D const& p, std::string const& color, std::string const& meta);
    void exportPoint(Vector2D const& p, std::string const& color, std::string const& meta);
    void exportP(double x, double y, double z, std::string const& color, std::string const& meta);
    void exportLine(Vector3D const& begin, Vector3D const& end, std::string const& color, std::string const& meta);
    void exportLine(Vector2D const& begin, Vector2D const& end, std::string const& color, std::string const& meta);
    void exportLineP(double bx, double by, double bz, double ex, double ey, double ez, std::string const& color,
                     std::string const& meta);
    /// A helix about `centre` and `normal`, starting in `direction` from the centre; `sweep` in
    /// degrees counterclockwise about the normal.
    void exportHelix(Vector3D const& centre, Vector3D const& normal, Vector3D const& direction, double radius,
                     double sweep, double height, std::string const& color, std::string const& meta);
    /// exportHelix with height 0.
    void exportArc(Vector3D const& centre, Vector3D const& normal, Vector3D const& direction, double radius,
                   double sweep, std::string const& color, std::string const& meta);
    /// The 3D arc with (a, 0), (b, 0) and (c, 0) as centre, normal and direction.
    void exportArc(Vector2D const& a, Vector2D const& b, Vector2D const& c, double radius, double sweep,
                   std::string const& color, std::string const& meta);
    /// An arc in the plane z = 0 about the normal (0, 0, 1).
    void exportArc(Vector2D const& centre, Vector2D const& direction, double radius, double sweep,
                   std::string const& color, std::string const& meta);
    /// The arc about `centre` from `start` to `end`, or from `end` to `start` when not
    /// `counterclockwise`; its radius is the distance of the point it starts from.
    void exportArc(Vector2D const& centre, Vector2D const& start, Vector2D const& end, bool counterclockwise,
                   std::string const& color, std::string const& meta);
    void exportCircle(Vector3D const& centre, Vector3D const& normal, double radius, std::string const& color,
                      std::string const& meta);

    // Point and segment sets: drawings nested in the open drawing, written without line ends.

    void exportPoints(std::list<Vector2D> const& points, std::string const& description);
    void exportPoints(std::list<Vector3D> const& points, std::string const& description);
    void exportSegments(std::list<std::pair<Vector3D, Vector3D>> const& segments, std::string const& description);

    // Boundaries, written between drawings.

    void exportBoundary(Boundary2D const& boundary, std::string const& color, std::string const& description);
    void exportBoundary(Boundary3D const& boundary, std::string const& color, std::string const& description);

private:
    /// Whether a document is open; reports the caller's error when not.
    bool isWritable() const;
    void writeArc(Vector3D const& centre, Vector3D const& normal, Vector3D const& direction, double radius,
                  double sweep, double height, std::string const& color, std::string const& meta);

    std::unique_ptr<std::ofstream> stream;
    bool hasOpenDrawing = false;
    /// Drawings started and not yet ended: what close() must end for the document to stay whole.
    int openDrawings = 0;
};

}  // namespace Velk

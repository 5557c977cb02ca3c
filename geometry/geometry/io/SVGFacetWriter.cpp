/*
 * Gathers geometry in memory during a run and writes text only when the run closes. Batches are
 * checked whole before they are kept, and the closing event takes the size and origin of the
 * drawing from the viewport set by then.
 */
#include <geometry/io/SVGFacetWriter.h>
#include <platform/io/TextOutputStream.h>
#include <platform/text/Variant.h>

#include <string>

#include "detail/FormatLimits.h"

namespace Velk {
namespace {

// A point that ends its row goes without the trailing blank.
std::string getPoint(Vector2D const& p, bool last) {
    return Variant::getSubstitution(last ? "%1,%2" : "%1,%2 ", p.getX(), p.getY());
}

}  // namespace

void SVGFacetWriter::addPolyline(std::vector<Vector3D>& points) {
    polylines.emplace_back(std::move(points));
    points.clear();
}

void SVGFacetWriter::addPolyline(std::vector<Vector3D> const& points) { polylines.push_back(points); }

Vector2D SVGFacetWriter::getWindowPosition(Vector3D const&) const { return {0, 0}; }

bool SVGFacetWriter::onOpen() {
    if (!output.open()) return false;
    numberOfFacets = 0;
    return true;
}

bool SVGFacetWriter::onFacets(Facet const* batch, std::uint64_t count) {
    // Checked before anything is inserted, so a refused batch leaves both the kept facets and
    // their count unchanged.
    if (!detail::isWritableBatch(batch, count)) return false;
    if (count == 0) return true;
    facets.insert(facets.end(), batch, batch + count);
    numberOfFacets += count;
    return true;
}

void SVGFacetWriter::outputPolyline(std::vector<Vector2D> const& points, wchar_t const* color) {
    if (points.size() < 3) return;
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    text.write(Variant::getSubstitution("<polyline fill=\"none\" stroke=\"%1\" points=\"", color));
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Rows start at points 0, 4, 8 and so on. Six points give rows of four and two: point 3
        // drops its blank because a line break follows, while point 5 keeps one before the closing
        // quote.
        if (i % 4 == 0) {
            text.writeNewLine();
            text.write("  ");
        }
        text.write(getPoint(points[i], i % 4 == 3));
    }
    text.writeLine("\"/>");
}

bool SVGFacetWriter::onClose() {
    bool ok = false;
    {
        TextOutputStream text(output.getStream());
        text.setEol(TextOutputStream::EOL_LF);
        Vector2D const size = viewport.getDimension();
        text.writeLine("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        text.writeLine("<svg xmlns=\"http://www.w3.org/2000/svg\"");
        text.writeLine("     xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
        // The view box repeats the width and height, so one drawing unit is one pixel, and its
        // origin is the viewport's beginning.
        text.writeLine(Variant::getSubstitution("     width=\"%1px\" height=\"%2px\" viewBox=\"%3 %4 %5 %6\"",
                                                size.getX(), size.getY(), viewport.getBegin().getX(),
                                                viewport.getBegin().getY(), size.getX(), size.getY()));
        text.writeLine("     version=\"1.1\"");
        text.writeLine("     baseProfile=\"full\">");
        text.writeNewLine();
        text.writeLine("<g stroke-width=\"1\">");
        text.writeNewLine();
        text.writeLine("</g>");
        text.writeLine("</svg>");
        ok = text.flush();
    }
    // Closing comes first in the expression, so the output is released even when the flush failed,
    // and either failure makes the answer false.
    return output.close() && ok;
}

}  // namespace Velk

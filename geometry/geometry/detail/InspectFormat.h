#pragma once
// The pieces of an inspect document, built as text once for the static creator and the instance
// writer. Caller texts are escaped where they would break the document; numbers are in the C
// locale's form. No piece carries its line end: the writers add it where the format has one.

#include <platform/math/Vector2D.h>
#include <platform/math/Vector3D.h>

#include <string>
#include <string_view>

namespace Velk::detail {

class InspectFormat {
public:
    /// The namespace URI of inspect documents.
    static char const* getNamespace() noexcept;
    /// `<?xml version="1.0" encoding="utf-8"?>`.
    static std::string getDeclaration();
    /// `<document xmlns="...">`, with version="1.0" when asked.
    static std::string getDocumentStart(bool withVersion);

    /// `value` fit for element content: "<" and a stray "&" become references, as does the ">" of
    /// "]]>"; an "&" that begins a predefined or numeric reference stays, so text that a caller has
    /// escaped already is written as it stands. Bytes that are no UTF-8, and characters that no XML
    /// document may hold, become U+FFFD.
    static std::string escapeText(std::string_view value);
    /// As escapeText, for a value between quotation marks, which become references too.
    static std::string escapeAttribute(std::string_view value);

    /// `<description>VALUE</description>`, the value escaped as element content.
    static std::string getDescription(std::string_view value);
    /// `<point x y z color [meta]/>`; meta also when empty if `alwaysMeta`.
    static std::string getPoint(Vector3D const& p, std::string_view color, std::string_view meta, bool alwaysMeta);
    /// `<line bx by bz ex ey ez [color] [meta]/>`.
    static std::string getLine(Vector3D const& begin, Vector3D const& end, std::string_view color,
                               std::string_view meta);
    /// `<arc cx cy cz nx ny nz bx by bz radius sweep height [color] [meta]/>`.
    static std::string getArc(Vector3D const& centre, Vector3D const& normal, Vector3D const& direction, double radius,
                              double sweep, double height, std::string_view color, std::string_view meta);
    /// `<circle cx cy cz nx ny nz radius [color] [meta]/>`.
    static std::string getCircle(Vector3D const& centre, Vector3D const& normal, double radius, std::string_view color,
                                 std::string_view meta);

    /// The start tag and description of a point or segment set drawing.
    static std::string getSetStart(std::string_view description);
    /// `<point x="%1" y="%2"/>` in the text form of Variant.
    static std::string getSetPoint(Vector2D const& p);
    /// `<point x="%1" y="%2" z="%3"/>` in the text form of Variant.
    static std::string getSetPoint(Vector3D const& p);
    /// `<arc x="%1" y="%2" cx="%3" cy="%4" cw="%5"/>` of a boundary's arc ending at `end`.
    static std::string getBoundaryArc(Vector2D const& end, Vector2D const& centre, bool clockwise);
    /// `<TAG color="COLOR" visible="yes">` of a boundary; `tag` is boundary-2d or boundary-3d.
    static std::string getBoundaryStart(char const* tag, std::string_view color);
};

}  // namespace Velk::detail

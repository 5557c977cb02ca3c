#pragma once
// Debug geometry for an outside viewer: named CDG documents of one-letter records, and an immediate
// mode that appends each record to "immediate.cdg" and closes the file again.
//
// Everything is static. A caller names the document on every call; the first call creates the file
// (the name, with ".cdg" added unless it ends so), and each call appends one record. Coordinates are
// stored as the exact bits of 32-bit floats, six bits to a character of `lut`. Nothing is reported:
// a file that cannot be created drops its records silently, so debug output never stops the host.

#include <geometry/Export.h>
#include <platform/math/Vector2D.h>
#include <platform/math/Vector3D.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>

namespace Velk {

class VELK_GEOMETRY_EXPORT CDGDocument {
public:
    CDGDocument(CDGDocument const&) = delete;
    CDGDocument& operator=(CDGDocument const&) = delete;

    // Document control. Each operation first opens the document when it is not open; opening a
    // closed document starts its file again.

    /// Writes "U" and `label`, opening a node; the document stream, for more text on the line.
    static std::ofstream& pushNode(std::string const& name, std::string const& label);
    /// Writes "O", closing the innermost node; writes nothing when no node is open.
    static void popNode(std::string const& name);
    /// Closes every open node.
    static void popAllNodes(std::string const& name);
    static void flushDoc(std::string const& name);
    /// Ends the last record and closes the file. A document already closed stays as it is; an
    /// unknown name gives a document holding only the header.
    static void closeDoc(std::string const& name);
    /// Appends the records of the document `source` to `name`. An open source is closed first, a
    /// closed one is read as it stands; a document injected into itself gets its records twice.
    static void injectDoc(std::string const& name, std::string source);
    /// Writes "I" and `text`.
    static std::ofstream& exportInformation(std::string const& name, std::string const& text);

    // Exports: each writes one record and returns the document stream. `color` is "#" and six
    // hexadecimal digits (red, green, blue); missing or other characters count as 0.

    static std::ofstream& exportPoint(std::string const& name, Vector3D const& p, std::string const& color,
                                      std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, Vector3D const& p, Vector2D const& params,
                                      std::string const& color, std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, Vector3D const& p, double param,
                                      std::string const& color, std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, Vector2D const& p, std::string const& color,
                                      std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, Vector2D const& p, Vector2D const& params,
                                      std::string const& color, std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, Vector2D const& p, double param,
                                      std::string const& color, std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, double x, double y, std::string const& color,
                                      std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, double x, double y, double z, std::string const& color,
                                      std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, double x, double y, double z, double param,
                                      std::string const& color, std::string const& label);
    static std::ofstream& exportPoint(std::string const& name, double x, double y, double z, double px, double py,
                                      std::string const& color, std::string const& label);

    /// A single params value or `Vector2D` is written as both params fields of the line.
    static std::ofstream& exportLine(std::string const& name, Vector3D const& a, Vector3D const& b,
                                     std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector3D const& a, Vector3D const& b,
                                     Vector2D const& params, std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector3D const& a, Vector3D const& b,
                                     Vector2D const& params1, Vector2D const& params2, std::string const& color,
                                     std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector3D const& a, Vector3D const& b, double param,
                                     std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector3D const& a, Vector3D const& b, double param1,
                                     double param2, std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector2D const& a, Vector2D const& b,
                                     std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector2D const& a, Vector2D const& b,
                                     Vector2D const& params, std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector2D const& a, Vector2D const& b,
                                     Vector2D const& params1, Vector2D const& params2, std::string const& color,
                                     std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector2D const& a, Vector2D const& b, double param,
                                     std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, Vector2D const& a, Vector2D const& b, double param1,
                                     double param2, std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, double x1, double y1, double x2, double y2,
                                     std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, double x1, double y1, double z1, double x2, double y2,
                                     double z2, std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, double x1, double y1, double z1, double x2, double y2,
                                     double z2, double param, std::string const& color, std::string const& label);
    static std::ofstream& exportLine(std::string const& name, double x1, double y1, double z1, double x2, double y2,
                                     double z2, double px, double py, std::string const& color,
                                     std::string const& label);

    static std::ofstream& exportVector(std::string const& name, Vector3D const& p, Vector3D const& v,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, Vector3D const& p, Vector3D const& v,
                                       Vector2D const& params, std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, Vector3D const& p, Vector3D const& v, double param,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, Vector2D const& p, Vector2D const& v,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, Vector2D const& p, Vector2D const& v,
                                       Vector2D const& params, std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, Vector2D const& p, Vector2D const& v, double param,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, double x, double y, double vx, double vy,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, double x, double y, double z, double vx, double vy,
                                       double vz, std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, double x, double y, double z, double vx, double vy,
                                       double vz, double param, std::string const& color, std::string const& label);
    static std::ofstream& exportVector(std::string const& name, double x, double y, double z, double vx, double vy,
                                       double vz, double px, double py, std::string const& color,
                                       std::string const& label);

    /// As exportVector with the normal `n` scaled to unit length (zero stays zero).
    static std::ofstream& exportNormal(std::string const& name, Vector3D const& p, Vector3D const& n,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportNormal(std::string const& name, Vector3D const& p, Vector3D const& n,
                                       Vector2D const& params, std::string const& color, std::string const& label);
    static std::ofstream& exportNormal(std::string const& name, Vector3D const& p, Vector3D const& n, double param,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportNormal(std::string const& name, Vector2D const& p, Vector2D const& n,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportNormal(std::string const& name, Vector2D const& p, Vector2D const& n,
                                       Vector2D const& params, std::string const& color, std::string const& label);
    static std::ofstream& exportNormal(std::string const& name, Vector2D const& p, Vector2D const& n, double param,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportNormal(std::string const& name, double x, double y, double nx, double ny,
                                       std::string const& color, std::string const& label);
    static std::ofstream& exportNormal(std::string const& name, double x, double y, double z, double nx, double ny,
                                       double nz, std::string const& color, std::string const& label);

    /// An arc through three points; `value` is its shape value.
    static std::ofstream& exportArc(std::string const& name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                    double value, std::string const& color, std::string const& label);
    static std::ofstream& exportArc(std::string const& name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                    double value, Vector2D const& params, std::string const& color,
                                    std::string const& label);
    static std::ofstream& exportArc(std::string const& name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                    double value, Vector2D const& params1, Vector2D const& params2,
                                    std::string const& color, std::string const& label);
    static std::ofstream& exportArc(std::string const& name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                    double value, double param, std::string const& color, std::string const& label);
    static std::ofstream& exportArc(std::string const& name, Vector3D const& p1, Vector3D const& p2, Vector3D const& p3,
                                    double value, double param1, double param2, std::string const& color,
                                    std::string const& label);
    static std::ofstream& exportArc(std::string const& name, double x1, double y1, double z1, double x2, double y2,
                                    double z2, double x3, double y3, double z3, double value, std::string const& color,
                                    std::string const& label);
    static std::ofstream& exportArc(std::string const& name, double x1, double y1, double z1, double x2, double y2,
                                    double z2, double x3, double y3, double z3, double value, double param,
                                    std::string const& color, std::string const& label);
    static std::ofstream& exportArc(std::string const& name, double x1, double y1, double z1, double x2, double y2,
                                    double z2, double x3, double y3, double z3, double value, double px, double py,
                                    std::string const& color, std::string const& label);

    /// A helix through three points; `value1` and `value2` are its shape values.
    static std::ofstream& exportHelix(std::string const& name, Vector3D const& p1, Vector3D const& p2,
                                      Vector3D const& p3, double value1, double value2, std::string const& color,
                                      std::string const& label);
    static std::ofstream& exportHelix(std::string const& name, Vector3D const& p1, Vector3D const& p2,
                                      Vector3D const& p3, double value1, double value2, Vector2D const& params,
                                      std::string const& color, std::string const& label);
    static std::ofstream& exportHelix(std::string const& name, Vector3D const& p1, Vector3D const& p2,
                                      Vector3D const& p3, double value1, double value2, Vector2D const& params1,
                                      Vector2D const& params2, std::string const& color, std::string const& label);
    static std::ofstream& exportHelix(std::string const& name, Vector3D const& p1, Vector3D const& p2,
                                      Vector3D const& p3, double value1, double value2, double param,
                                      std::string const& color, std::string const& label);
    static std::ofstream& exportHelix(std::string const& name, Vector3D const& p1, Vector3D const& p2,
                                      Vector3D const& p3, double value1, double value2, double param1, double param2,
                                      std::string const& color, std::string const& label);

    static std::ofstream& exportCircle(std::string const& name, Vector3D const& centre, Vector3D const& normal,
                                       double radius, std::string const& color, std::string const& label);
    static std::ofstream& exportCircle(std::string const& name, Vector3D const& centre, Vector3D const& normal,
                                       double radius, Vector2D const& params, std::string const& color,
                                       std::string const& label);
    static std::ofstream& exportCircle(std::string const& name, Vector3D const& centre, Vector3D const& normal,
                                       double radius, double param, std::string const& color, std::string const& label);
    /// A circle about (x, y, 0) in the plane z = 0.
    static std::ofstream& exportCircle(std::string const& name, double x, double y, double radius,
                                       std::string const& color, std::string const& label);

    // Immediate mode: every call opens "immediate.cdg" in the current folder, appends one record and
    // closes it, so the record is on disk when the call returns. The first call of a process starts
    // the file afresh. A null `color` or `label` counts as empty.

    /// Starts "immediate.cdg" again, holding only the header.
    static void imStart();
    static void imPoint(double x, double y, double z, char const* color, char const* label);
    static void imPoint(Vector3D const& p, char const* color, char const* label);
    static void imPoint(Vector2D const& p, char const* color, char const* label);
    static void imLine(double x1, double y1, double z1, double x2, double y2, double z2, char const* color,
                       char const* label);
    static void imLine(Vector3D const& a, Vector3D const& b, char const* color, char const* label);
    static void imLine(Vector2D const& a, Vector2D const& b, char const* color, char const* label);
    static void imVector(double x, double y, double z, double vx, double vy, double vz, char const* color,
                         char const* label);
    static void imVector(Vector3D const& p, Vector3D const& v, char const* color, char const* label);
    static void imVector(Vector2D const& p, Vector2D const& v, char const* color, char const* label);
    static void imPushNode(char const* label);
    static void imPopNode();

    /// The digits of every encoding: the Base64 alphabet in its standard order, then a NUL.
    static char lut[65];
    /// The value of each hexadecimal digit by its ASCII code; 0 for every other code.
    static int lutHex[128];
    /// Whether "immediate.cdg" has been started in this process.
    static bool m_imStarted;
    /// The registry of named documents, created when the library is loaded.
    static CDGDocument creator;

    // The named colours of CSS, "#" and six upper-case hexadecimal digits.
    static std::string const AliceBlue, AntiqueWhite, Aqua, Aquamarine, Azure, Beige, Bisque, Black, BlanchedAlmond,
        Blue, BlueViolet, Brown, BurlyWood, CadetBlue, Chartreuse, Chocolate, Coral, CornflowerBlue, Cornsilk, Crimson,
        Cyan, DarkBlue, DarkCyan, DarkGoldenRod, DarkGray, DarkGreen, DarkKhaki, DarkMagenta, DarkOliveGreen,
        DarkOrange, DarkOrchid, DarkRed, DarkSalmon, DarkSeaGreen, DarkSlateBlue, DarkSlateGray, DarkTurquoise,
        DarkViolet, DeepPink, DeepSkyBlue, DimGray, DodgerBlue, FireBrick, FloralWhite, ForestGreen, Fuchsia, Gainsboro,
        GhostWhite, Gold, GoldenRod, Gray, Green, GreenYellow, HoneyDew, HotPink, IndianRed, Indigo, Ivory, Khaki,
        Lavender, LavenderBlush, LawnGreen, LemonChiffon, LightBlue, LightCoral, LightCyan, LightGoldenRodYellow,
        LightGray, LightGreen, LightPink, LightSalmon, LightSeaGreen, LightSkyBlue, LightSlateGray, LightSteelBlue,
        LightYellow, Lime, LimeGreen, Linen, Magenta, Maroon, MediumAquaMarine, MediumBlue, MediumOrchid, MediumPurple,
        MediumSeaGreen, MediumSlateBlue, MediumSpringGreen, MediumTurquoise, MediumVioletRed, MidnightBlue, MintCream,
        MistyRose, Moccasin, NavajoWhite, Navy, OldLace, Olive, OliveDrab, Orange, OrangeRed, Orchid, PaleGoldenRod,
        PaleGreen, PaleTurquoise, PaleVioletRed, PapayaWhip, PeachPuff, Peru, Pink, Plum, PowderBlue, Purple,
        RebeccaPurple, Red, RosyBrown, RoyalBlue, SaddleBrown, Salmon, SandyBrown, SeaGreen, SeaShell, Sienna, Silver,
        SkyBlue, SlateBlue, SlateGray, Snow, SpringGreen, SteelBlue, Tan, Teal, Thistle, Tomato, Turquoise, Violet,
        Wheat, White, WhiteSmoke, Yellow, YellowGreen;

private:
    struct DocInfo {
        std::unique_ptr<std::ofstream> stream;
        std::int32_t depth = 0;
        bool isOpen = false;
    };

    CDGDocument();
    ~CDGDocument();

    /// The entry of `name`, open for records.
    DocInfo& createDoc(std::string const& name);
    /// Writes `record` on a line of its own and returns the stream.
    static std::ofstream& writeRecord(std::string const& name, std::string const& record);
    /// The whole immediate record `line`, with its line end, appended to the immediate file.
    static void imWrite(std::string const& line);

    std::unordered_map<std::string, DocInfo> registry;
};

}  // namespace Velk

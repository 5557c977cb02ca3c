// Text is escaped only where a reader would otherwise stop: "<" and a stray "&" everywhere, the
// quotation mark inside attributes, the ">" of "]]>" in content. Everything else is written byte for
// byte, so a caller who escapes for themselves gets the bytes they wrote.

#include <geometry/XmlNamespaces.h>
#include <geometry/detail/InspectFormat.h>
#include <platform/text/Format.h>
#include <platform/text/Variant.h>
#include <platform/text/detail/UTF8.h>

#include <cstdint>

namespace Velk::detail {
namespace {

// This is U+FFFD encoded in UTF-8. It is three bytes long, so each single bad byte that escape
// swaps for it makes the output longer than the input.
std::string const replacement = "\xEF\xBF\xBD";

// The gaps shut out control characters other than tab, line feed and carriage return, the
// surrogates 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF. Both decoded characters and the values of
// numeric references are held to this range.
bool isXMLCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// Whether `text`, which starts with "&", starts with a reference that every reader resolves: one of
/// the five predefined entities, or a character reference to a character XML allows.
bool beginsReference(std::string_view text) {
    // The nearest semicolon may belong to later prose. In "a & b; c" the body becomes " b", which
    // matches nothing below, so that ampersand counts as stray.
    std::size_t const end = text.find(';');
    if (end == std::string_view::npos) return false;
    std::string_view const body = text.substr(1, end - 1);
    if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos") return true;
    if (body.size() < 2 || body[0] != '#') return false;
    // XML knows only the lowercase x here; with "&#X41;" the X stays among the digits and the loop
    // rejects it.
    bool const hex = body[1] == 'x';
    std::string_view const digits = body.substr(hex ? 2 : 1);
    // Eight digits are the most that cannot overflow `value`: FFFFFFFF just fills 32 bits, and
    // 99999999 is far below that.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t value = 0;
    for (char const d : digits) {
        std::uint32_t digit = 0;
        if (d >= '0' && d <= '9') {
            digit = static_cast<std::uint32_t>(d - '0');
        } else if (hex && d >= 'a' && d <= 'f') {
            digit = static_cast<std::uint32_t>(d - 'a' + 10);
        } else if (hex && d >= 'A' && d <= 'F') {
            digit = static_cast<std::uint32_t>(d - 'A' + 10);
        } else {
            return false;
        }
        // For "&#x41;" this gives 4, then 4 * 16 + 1 = 65.
        value = value * (hex ? 16u : 10u) + digit;
    }
    // A well-formed reference such as "&#0;" still fails here, so its ampersand is escaped and the
    // reader sees plain text instead of a forbidden character.
    return isXMLCharacter(value);
}

// One pass over the input. The markup branches consume one byte and reach the increment at the
// bottom; the last branch advances by a whole character itself.
std::string escape(std::string_view text, bool inAttribute) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char const c = text[i];
        if (c == '<') {
            out += "&lt;";
        } else if (c == '&') {
            // Only the ampersand is written here. The rest of a kept reference, such as "lt;",
            // follows in later rounds as ordinary characters, none of which needs escaping.
            out += beginsReference(text.substr(i)) ? "&" : "&amp;";
        } else if (c == '"' && inAttribute) {
            out += "&quot;";
        } else if (c == '>' && !inAttribute && i >= 2 && text[i - 1] == ']' && text[i - 2] == ']') {
            // The test looks back at the input, not at `out`, so "]]>" becomes "]]&gt;" while a
            // lone ">" is left alone.
            out += "&gt;";
        } else {
            char32_t character = 0;
            std::size_t const length = detail::decodeUTF8(text.substr(i), character);
            // A length of 0 means nothing could be decoded: one byte is replaced and decoding
            // resumes at the next. A character that decodes but is not allowed is replaced once,
            // as a whole.
            if (length == 0 || !isXMLCharacter(character)) {
                out += replacement;
                i += length == 0 ? 1 : length;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            // `i` has already moved past the character; reaching the increment below would skip a
            // byte.
            continue;
        }
        ++i;
    }
    return out;
}

/// An element of one line, built attribute by attribute.
class Element {
public:
    // The tag is written unescaped, as are the attribute names in addRaw, so both must be valid
    // XML names.
    explicit Element(char const* tag) {
        text += '<';
        text += tag;
    }
    /// ` NAME="VALUE"` with the number as "%.9g" gives it.
    Element& addNumber(char const* name, double value) { return addRaw(name, Format::getGeneral(value, 9)); }
    Element& addNumbers(char const* x, char const* y, char const* z, Vector3D const& v) {
        return addNumber(x, v.getX()).addNumber(y, v.getY()).addNumber(z, v.getZ());
    }
    /// ` NAME="TEXT"`, or nothing for empty text unless `always`.
    Element& addText(char const* name, std::string_view value, bool always = false) {
        if (value.empty() && !always) return *this;
        return addRaw(name, InspectFormat::escapeAttribute(value));
    }
    // Returns a new string and leaves `text` open. The result therefore outlives the temporary
    // Element that the chained calls below are made on.
    std::string getEmpty() { return text + "/>"; }
    std::string getStart() { return text + ">"; }

private:
    // Expects a value that is already escaped: addText escapes first, and addNumber passes
    // formatted digits. The leading space separates the attribute from whatever precedes it.
    Element& addRaw(char const* name, std::string const& value) {
        text += ' ';
        text += name;
        text += "=\"";
        text += value;
        text += '"';
        return *this;
    }

    // The start tag so far, without its closing bracket, so that attributes can still be appended.
    std::string text;
};

}  // namespace

// Callers get a bare pointer, and getDocumentStart measures it up to the terminating null, so the
// constant must be null-terminated.
char const* InspectFormat::getNamespace() noexcept { return INSPECT_DOCUMENT_NAMESPACE.data(); }

std::string InspectFormat::getDeclaration() { return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"; }

// The element is left open; whoever writes the document has to add the closing tag.
std::string InspectFormat::getDocumentStart(bool withVersion) {
    Element start("document");
    start.addText("xmlns", getNamespace());
    if (withVersion) start.addText("version", "1.0");
    return start.getStart();
}

std::string InspectFormat::escapeText(std::string_view value) { return escape(value, false); }

std::string InspectFormat::escapeAttribute(std::string_view value) { return escape(value, true); }

std::string InspectFormat::getDescription(std::string_view value) {
    std::string text = "<description>";
    text += escapeText(value);
    text += "</description>";
    return text;
}

// An empty colour still yields color="" here, whereas lines, arcs and circles drop the attribute.
std::string InspectFormat::getPoint(Vector3D const& p, std::string_view color, std::string_view meta, bool alwaysMeta) {
    return Element("point")
        .addNumbers("x", "y", "z", p)
        .addText("color", color, true)
        .addText("meta", meta, alwaysMeta)
        .getEmpty();
}

std::string InspectFormat::getLine(Vector3D const& begin, Vector3D const& end, std::string_view color,
                                   std::string_view meta) {
    return Element("line")
        .addNumbers("bx", "by", "bz", begin)
        .addNumbers("ex", "ey", "ez", end)
        .addText("color", color)
        .addText("meta", meta)
        .getEmpty();
}

// The vectors, radius, sweep and height go out as passed, with no normalising or unit conversion,
// so the caller must supply them in the form the document expects.
std::string InspectFormat::getArc(Vector3D const& centre, Vector3D const& normal, Vector3D const& direction,
                                  double radius, double sweep, double height, std::string_view color,
                                  std::string_view meta) {
    return Element("arc")
        .addNumbers("cx", "cy", "cz", centre)
        .addNumbers("nx", "ny", "nz", normal)
        .addNumbers("bx", "by", "bz", direction)
        .addNumber("radius", radius)
        .addNumber("sweep", sweep)
        .addNumber("height", height)
        .addText("color", color)
        .addText("meta", meta)
        .getEmpty();
}

std::string InspectFormat::getCircle(Vector3D const& centre, Vector3D const& normal, double radius,
                                     std::string_view color, std::string_view meta) {
    return Element("circle")
        .addNumbers("cx", "cy", "cz", centre)
        .addNumbers("nx", "ny", "nz", normal)
        .addNumber("radius", radius)
        .addText("color", color)
        .addText("meta", meta)
        .getEmpty();
}

// Leaves the drawing element open after its description, for the points and the end tag to follow.
// Colour and visibility are fixed.
std::string InspectFormat::getSetStart(std::string_view description) {
    std::string text = "<drawing color=\"#000000\" visible=\"yes\">";
    text += getDescription(description);
    return text;
}

// Bypasses Element, so the nine-digit format of addNumber does not apply to set points.
std::string InspectFormat::getSetPoint(Vector2D const& p) {
    return Variant::getSubstitution("<point x=\"%1\" y=\"%2\"/>", p.getX(), p.getY());
}

std::string InspectFormat::getSetPoint(Vector3D const& p) {
    return Variant::getSubstitution("<point x=\"%1\" y=\"%2\" z=\"%3\"/>", p.getX(), p.getY(), p.getZ());
}

// The arc's start is not part of the element; a reader has to take it from what precedes it.
// Nothing needs escaping, since only numbers and yes or no are filled in.
std::string InspectFormat::getBoundaryArc(Vector2D const& end, Vector2D const& centre, bool clockwise) {
    return Variant::getSubstitution("<arc x=\"%1\" y=\"%2\" cx=\"%3\" cy=\"%4\" cw=\"%5\"/>", end.getX(), end.getY(),
                                    centre.getX(), centre.getY(), clockwise ? "yes" : "no");
}

// Only the start tag is produced, and the caller closes it with the same `tag`. The colour is
// written even when empty.
std::string InspectFormat::getBoundaryStart(char const* tag, std::string_view color) {
    return Element(tag).addText("color", color, true).addText("visible", "yes").getStart();
}

}  // namespace Velk::detail

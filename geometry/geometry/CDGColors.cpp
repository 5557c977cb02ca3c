// The named colours of CSS Color Module Level 4 (the "gray" spellings alone) and the digit tables of the
// encodings: constant data, with no start-up work beyond the strings.

#include <geometry/CDGDocument.h>

namespace Velk {

// The Base64 alphabet in order, so that a character's index is the six-bit value it stands for: 0
// is "A", 26 is "a", 52 is "0", 62 is "+" and 63 is "/". The three bytes of "Man" split into 19,
// 22, 5 and 46, which gives "TWFu". Reordering the characters would change the encoding. The 65th
// element is the string's terminator, so valid indices end at 63, and the padding sign "=" has no
// place in the table.
char CDGDocument::lut[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Rows of 32 codes: "0" to "9" at 48, "A" to "F" at 65, "a" to "f" at 97.
int CDGDocument::lutHex[128] = {
    0, 0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0,
    0, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Each colour is a "#" and six upper-case hexadecimal digits, two each for red, green and blue, so
// the digits begin at index 1. Read through `lutHex`, "F0" is 15 * 16 + 0 = 240, "F8" is 248 and
// "FF" is 255. The strings are built during dynamic initialisation, whose order across source
// files is not fixed, so a static initialiser elsewhere must not rely on them.
std::string const CDGDocument::AliceBlue = "#F0F8FF";
std::string const CDGDocument::AntiqueWhite = "#FAEBD7";
// The same value as `Cyan`, as CSS defines it, so a search from value to name finds two names for
// "#00FFFF".
std::string const CDGDocument::Aqua = "#00FFFF";
std::string const CDGDocument::Aquamarine = "#7FFFD4";
std::string const CDGDocument::Azure = "#F0FFFF";
std::string const CDGDocument::Beige = "#F5F5DC";
std::string const CDGDocument::Bisque = "#FFE4C4";
std::string const CDGDocument::Black = "#000000";
std::string const CDGDocument::BlanchedAlmond = "#FFEBCD";
std::string const CDGDocument::Blue = "#0000FF";
std::string const CDGDocument::BlueViolet = "#8A2BE2";
std::string const CDGDocument::Brown = "#A52A2A";
std::string const CDGDocument::BurlyWood = "#DEB887";
std::string const CDGDocument::CadetBlue = "#5F9EA0";
std::string const CDGDocument::Chartreuse = "#7FFF00";
std::string const CDGDocument::Chocolate = "#D2691E";
std::string const CDGDocument::Coral = "#FF7F50";
std::string const CDGDocument::CornflowerBlue = "#6495ED";
std::string const CDGDocument::Cornsilk = "#FFF8DC";
std::string const CDGDocument::Crimson = "#DC143C";
std::string const CDGDocument::Cyan = "#00FFFF";
// Slightly brighter than `Navy`: 8B is 139, against 128 for 80.
std::string const CDGDocument::DarkBlue = "#00008B";
std::string const CDGDocument::DarkCyan = "#008B8B";
std::string const CDGDocument::DarkGoldenRod = "#B8860B";
// Lighter than `Gray` in spite of its name, as in CSS: A9 is 169, while 80 is 128. Shades can't be
// ordered by their prefixes; the grey darker than `Gray` is `DimGray`, at 105.
std::string const CDGDocument::DarkGray = "#A9A9A9";
std::string const CDGDocument::DarkGreen = "#006400";
std::string const CDGDocument::DarkKhaki = "#BDB76B";
std::string const CDGDocument::DarkMagenta = "#8B008B";
std::string const CDGDocument::DarkOliveGreen = "#556B2F";
std::string const CDGDocument::DarkOrange = "#FF8C00";
std::string const CDGDocument::DarkOrchid = "#9932CC";
std::string const CDGDocument::DarkRed = "#8B0000";
std::string const CDGDocument::DarkSalmon = "#E9967A";
// Lighter than `SeaGreen` in all three channels: 143, 188, 143 against 46, 139, 87.
std::string const CDGDocument::DarkSeaGreen = "#8FBC8F";
std::string const CDGDocument::DarkSlateBlue = "#483D8B";
std::string const CDGDocument::DarkSlateGray = "#2F4F4F";
std::string const CDGDocument::DarkTurquoise = "#00CED1";
std::string const CDGDocument::DarkViolet = "#9400D3";
std::string const CDGDocument::DeepPink = "#FF1493";
std::string const CDGDocument::DeepSkyBlue = "#00BFFF";
std::string const CDGDocument::DimGray = "#696969";
std::string const CDGDocument::DodgerBlue = "#1E90FF";
std::string const CDGDocument::FireBrick = "#B22222";
std::string const CDGDocument::FloralWhite = "#FFFAF0";
std::string const CDGDocument::ForestGreen = "#228B22";
// The same value as `Magenta`; the two must stay equal to agree with CSS.
std::string const CDGDocument::Fuchsia = "#FF00FF";
std::string const CDGDocument::Gainsboro = "#DCDCDC";
std::string const CDGDocument::GhostWhite = "#F8F8FF";
std::string const CDGDocument::Gold = "#FFD700";
std::string const CDGDocument::GoldenRod = "#DAA520";
// The CSS value, 128 in each channel. The X11 colour of the same name is lighter, at 190, so
// tables from the two sources are not interchangeable.
std::string const CDGDocument::Gray = "#808080";
// Half intensity, 128 of 255, as in CSS. Full green, "#00FF00", is `Lime`, so code that wants the
// pure primary beside `Red` and `Blue` needs that name instead.
std::string const CDGDocument::Green = "#008000";
std::string const CDGDocument::GreenYellow = "#ADFF2F";
std::string const CDGDocument::HoneyDew = "#F0FFF0";
std::string const CDGDocument::HotPink = "#FF69B4";
std::string const CDGDocument::IndianRed = "#CD5C5C";
std::string const CDGDocument::Indigo = "#4B0082";
std::string const CDGDocument::Ivory = "#FFFFF0";
std::string const CDGDocument::Khaki = "#F0E68C";
std::string const CDGDocument::Lavender = "#E6E6FA";
std::string const CDGDocument::LavenderBlush = "#FFF0F5";
std::string const CDGDocument::LawnGreen = "#7CFC00";
std::string const CDGDocument::LemonChiffon = "#FFFACD";
std::string const CDGDocument::LightBlue = "#ADD8E6";
std::string const CDGDocument::LightCoral = "#F08080";
std::string const CDGDocument::LightCyan = "#E0FFFF";
std::string const CDGDocument::LightGoldenRodYellow = "#FAFAD2";
std::string const CDGDocument::LightGray = "#D3D3D3";
std::string const CDGDocument::LightGreen = "#90EE90";
// Darker than `Pink`, as in CSS: green and blue are 182 and 193 here, against 192 and 203 there,
// with red at 255 in both.
std::string const CDGDocument::LightPink = "#FFB6C1";
std::string const CDGDocument::LightSalmon = "#FFA07A";
std::string const CDGDocument::LightSeaGreen = "#20B2AA";
std::string const CDGDocument::LightSkyBlue = "#87CEFA";
std::string const CDGDocument::LightSlateGray = "#778899";
std::string const CDGDocument::LightSteelBlue = "#B0C4DE";
std::string const CDGDocument::LightYellow = "#FFFFE0";
std::string const CDGDocument::Lime = "#00FF00";
std::string const CDGDocument::LimeGreen = "#32CD32";
std::string const CDGDocument::Linen = "#FAF0E6";
std::string const CDGDocument::Magenta = "#FF00FF";
// Half-intensity red, the CSS value; X11 gives this name a different colour, as it does for
// `Purple`.
std::string const CDGDocument::Maroon = "#800000";
// Spelt with a capital "M" inside the word, unlike `Aquamarine`. CSS ignores the case of colour
// names, but C++ identifiers do not.
std::string const CDGDocument::MediumAquaMarine = "#66CDAA";
std::string const CDGDocument::MediumBlue = "#0000CD";
std::string const CDGDocument::MediumOrchid = "#BA55D3";
std::string const CDGDocument::MediumPurple = "#9370DB";
std::string const CDGDocument::MediumSeaGreen = "#3CB371";
std::string const CDGDocument::MediumSlateBlue = "#7B68EE";
std::string const CDGDocument::MediumSpringGreen = "#00FA9A";
std::string const CDGDocument::MediumTurquoise = "#48D1CC";
std::string const CDGDocument::MediumVioletRed = "#C71585";
std::string const CDGDocument::MidnightBlue = "#191970";
std::string const CDGDocument::MintCream = "#F5FFFA";
std::string const CDGDocument::MistyRose = "#FFE4E1";
std::string const CDGDocument::Moccasin = "#FFE4B5";
std::string const CDGDocument::NavajoWhite = "#FFDEAD";
std::string const CDGDocument::Navy = "#000080";
std::string const CDGDocument::OldLace = "#FDF5E6";
std::string const CDGDocument::Olive = "#808000";
std::string const CDGDocument::OliveDrab = "#6B8E23";
std::string const CDGDocument::Orange = "#FFA500";
std::string const CDGDocument::OrangeRed = "#FF4500";
std::string const CDGDocument::Orchid = "#DA70D6";
std::string const CDGDocument::PaleGoldenRod = "#EEE8AA";
std::string const CDGDocument::PaleGreen = "#98FB98";
std::string const CDGDocument::PaleTurquoise = "#AFEEEE";
std::string const CDGDocument::PaleVioletRed = "#DB7093";
std::string const CDGDocument::PapayaWhip = "#FFEFD5";
std::string const CDGDocument::PeachPuff = "#FFDAB9";
std::string const CDGDocument::Peru = "#CD853F";
std::string const CDGDocument::Pink = "#FFC0CB";
std::string const CDGDocument::Plum = "#DDA0DD";
std::string const CDGDocument::PowderBlue = "#B0E0E6";
std::string const CDGDocument::Purple = "#800080";
// Present in CSS Color Level 4 but not among the names of Level 3, so a reader that knows just the
// older list may not accept the name; the hexadecimal value works in both.
std::string const CDGDocument::RebeccaPurple = "#663399";
std::string const CDGDocument::Red = "#FF0000";
std::string const CDGDocument::RosyBrown = "#BC8F8F";
std::string const CDGDocument::RoyalBlue = "#4169E1";
std::string const CDGDocument::SaddleBrown = "#8B4513";
std::string const CDGDocument::Salmon = "#FA8072";
std::string const CDGDocument::SandyBrown = "#F4A460";
std::string const CDGDocument::SeaGreen = "#2E8B57";
std::string const CDGDocument::SeaShell = "#FFF5EE";
std::string const CDGDocument::Sienna = "#A0522D";
// Lies between `DarkGray` and `LightGray`: 192, against 169 and 211.
std::string const CDGDocument::Silver = "#C0C0C0";
std::string const CDGDocument::SkyBlue = "#87CEEB";
std::string const CDGDocument::SlateBlue = "#6A5ACD";
std::string const CDGDocument::SlateGray = "#708090";
std::string const CDGDocument::Snow = "#FFFAFA";
std::string const CDGDocument::SpringGreen = "#00FF7F";
std::string const CDGDocument::SteelBlue = "#4682B4";
std::string const CDGDocument::Tan = "#D2B48C";
std::string const CDGDocument::Teal = "#008080";
std::string const CDGDocument::Thistle = "#D8BFD8";
std::string const CDGDocument::Tomato = "#FF6347";
std::string const CDGDocument::Turquoise = "#40E0D0";
std::string const CDGDocument::Violet = "#EE82EE";
std::string const CDGDocument::Wheat = "#F5DEB3";
std::string const CDGDocument::White = "#FFFFFF";
std::string const CDGDocument::WhiteSmoke = "#F5F5F5";
std::string const CDGDocument::Yellow = "#FFFF00";
// Not interchangeable with `GreenYellow`: this one is 154, 205, 50, the other the brighter 173,
// 255, 47.
std::string const CDGDocument::YellowGreen = "#9ACD32";

}  // namespace Velk

#pragma once
// What the VRML and Open Inventor writers share: the fixed lines of the frame, the point lines of a
// batch and the face indices of a run, every facet with three points of its own.

#include <geometry/Facet.h>
#include <platform/io/TextOutputStream.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "TextLines.h"

namespace Velk::detail {

/// The fixed lines of a scene's frame; an empty one is a bare line end.
inline void writeLines(TextOutputStream& text, std::initializer_list<char const*> lines) {
    for (char const* line : lines) {
        if (line[0] == '\0') {
            text.writeNewLine();
        } else {
            text.writeLine(line);
        }
    }
}

inline void writePointLines(TextOutputStream& text, std::string_view indent, Facet const* facets, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        for (FacetVertex const* corner : {&facets[i].a, &facets[i].b, &facets[i].c}) {
            writeTripleLine(text, indent, corner->vertex, ",");
        }
    }
}

/// "3i, 3i+1, 3i+2, -1," for each facet i of the run.
inline void writeFaceIndexLines(TextOutputStream& text, std::string_view indent, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        writeUnsignedLine(text, indent, {3 * i, 3 * i + 1, 3 * i + 2}, {", ", ", ", ", -1,"});
    }
}

}  // namespace Velk::detail

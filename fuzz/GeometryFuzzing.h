#pragma once
// The frame of the geometry targets: facets and queries from the fuzzer's bytes. A run may end in
// one of the library's exceptions; any other exception stops the fuzzer.

#include "Values.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <geometry/Facet.h>
#include <geometry/Stereolithography.h>
#include <platform/system/Exception.h>

#include <vector>

namespace Velk::fuzz {

/// Up to `limit` facets, each of three corners from the values.
inline std::vector<Facet> makeFacets(Values& values, std::size_t limit) {
    std::vector<Facet> facets(values.count(limit));
    for (Facet& f : facets) {
        Vector3D const a = values.point3();
        Vector3D const b = values.point3();
        Stereolithography::setFacet(f, a, b, values.point3());
    }
    return facets;
}

[[noreturn]] inline void fail(std::string const& why) {
    std::fprintf(stderr, "fuzzing fault: %s\n", why.c_str());
    std::abort();
}

template <class Body>
void guarded(Body&& body) {
    try {
        body();
    } catch (Exception const&) {
    }
}

}  // namespace Velk::fuzz

#pragma once
// The namespaces the library writes and compares, all under one host.

#include <string_view>

namespace Velk {

/// The host of every namespace URI of the library.
inline constexpr std::string_view NAMESPACE_HOST = "http://velk.example";
/// Inspect documents.
inline constexpr std::string_view INSPECT_DOCUMENT_NAMESPACE = "http://velk.example/xml/2005/inspect/document";
/// The extensible binary surface format.
inline constexpr std::string_view SURFACE_FORMAT_NAMESPACE =
    "http://velk.example/namespace/format/extensible-binary-surface";

static_assert(INSPECT_DOCUMENT_NAMESPACE.substr(0, NAMESPACE_HOST.size()) == NAMESPACE_HOST);
static_assert(SURFACE_FORMAT_NAMESPACE.substr(0, NAMESPACE_HOST.size()) == NAMESPACE_HOST);

}  // namespace Velk

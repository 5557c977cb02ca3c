#pragma once
// The interface of an import plug-in: a factory of readers that push facets into a `FacetStream`.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/ModelShape.h>
#include <platform/io/InputStream.h>
#include <platform/system/ProgressListener.h>
#include <utility/Reference.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT FacetReaderFactory {
public:
    class FacetReader;

    virtual ~FacetReaderFactory();
    /// The number of formats the plug-in reads.
    virtual std::uint32_t getNumberOfFormats() const = 0;
    /// The name of format `format`.
    virtual std::wstring getFormatName(std::uint32_t format) const = 0;
    /// The file extensions of format `format`, separated by semicolons.
    virtual std::wstring getFormatExtensions(std::uint32_t format) const = 0;
    /// The reader of format `format`, owned by the factory; null for an unknown format.
    virtual FacetReader* getReader(std::uint32_t format) = 0;
};

/// A reader of a plug-in. The stream is not owned. Its destructor is not virtual: the plug-in's
/// layout has none.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor)
class VELK_GEOMETRY_EXPORT FacetReaderFactory::FacetReader {
public:
    FacetReader() noexcept = default;
    explicit FacetReader(FacetStream* stream_) noexcept : stream(stream_) {}
    FacetReader(FacetReader const&) noexcept = default;
    FacetReader& operator=(FacetReader const&) noexcept = default;

    FacetStream* getStream() const noexcept { return stream; }
    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    double getTolerance() const noexcept { return tolerance; }
    void setTolerance(double tolerance_) noexcept { tolerance = tolerance_; }

    /// 0 unless a reader says otherwise.
    virtual std::uint32_t getCapabilities();
    /// The file as a model; empty unless a reader says otherwise.
    virtual Reference<ModelShape> importModel(std::wstring const& path, ProgressListener* listener);
    /// Pushes the facets read from `input` to the stream; false unless a reader says otherwise.
    virtual bool import(InputStream* input, ProgressListener* listener);
    /// Opens the file for the duration of the call and reads it with `import(InputStream*, ...)`;
    /// false for a path that cannot be made local. A file that cannot be opened throws
    /// IOException.
    virtual bool import(std::wstring const& path, ProgressListener* listener);
    /// Not virtual: a reader is deleted as what it is, never through this class.
    ~FacetReader() = default;

private:
    FacetStream* stream = nullptr;
    double tolerance = 0;
};

}  // namespace Velk

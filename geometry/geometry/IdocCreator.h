#pragma once
// Debug geometry as inspect documents kept by name: ".idoc" files in the folder that the
// application-registry value "RUNTIME/debug-folder" names (its text ends with a separator).
//
// Every operation is static and names its document; the first use creates the file, which is
// written from scratch again when a closed document is used once more. Nothing is reported: a file
// that cannot be created drops its writes, so debug output never stops the host.

#include <geometry/Export.h>
#include <platform/math/Vector3D.h>

#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT IdocCreator {
public:
    /// An instance of its own holds an empty registry, which no operation uses.
    IdocCreator();
    /// A copy holds an empty registry too: a document's file belongs to one registry alone.
    IdocCreator(IdocCreator const& other);
    IdocCreator& operator=(IdocCreator const& other);
    /// Ends every open document.
    ~IdocCreator();

    /// Ends an open drawing and starts a new one, described by the description prefix and
    /// `description` when `description` is not empty.
    static void newDrawing(std::string const& name, std::string const& description);
    /// A line; nothing at all when a coordinate is NaN or infinite. Empty colour and meta texts are
    /// left out.
    static void exportLine(std::string const& name, Vector3D const& begin, Vector3D const& end,
                           std::string const& color, std::string const& meta);
    static void exportLine(std::string const& name, double bx, double by, double bz, double ex, double ey, double ez,
                           std::string const& color, std::string const& meta);
    /// A point; nothing at all when a coordinate is NaN or infinite. An empty meta text is left out.
    static void exportPoint(std::string const& name, Vector3D const& p, std::string const& color,
                            std::string const& meta);
    static void exportPoint(std::string const& name, double x, double y, double z, std::string const& color,
                            std::string const& meta);
    /// A point coloured by the grey level `grey`, 0 black to 1 white; levels beyond are clamped,
    /// NaN is black.
    static void exportPoint(std::string const& name, Vector3D const& p, double grey, std::string const& meta);

    /// Pushes the current prefix followed by `text`.
    static void pushToDescriptionBase(std::string const& name, std::string const& text);
    static void popFromDescriptionBase(std::string const& name);
    static void clearDescriptionBase(std::string const& name);
    /// Ends an open drawing and the document. A document already closed stays as it is; an unknown
    /// name gives an empty document.
    static void closeDoc(std::string const& name);

private:
    struct DocInfo {
        std::unique_ptr<std::ofstream> stream;
        bool inDrawing = false;
        bool isOpen = false;
        std::vector<std::string> descriptionBase;
    };

    /// The entry of `name`, open for elements.
    DocInfo& createDoc(std::string const& name);
    /// The entry of `name` inside a drawing, which is started with `description` when none is open.
    static DocInfo& getDrawing(std::string const& name, char const* description);
    static char const* getNamespace() noexcept;
    /// False for NaN and the infinities.
    static bool validNumber(double value) noexcept;
    /// Writes the ends of an open drawing and of the document, and closes the file.
    static void endDoc(DocInfo& info);
    /// The one instance whose registry the operations use, created when the library is loaded.
    static IdocCreator& getInternal() noexcept;

    std::unordered_map<std::string, DocInfo> registry;
};

}  // namespace Velk

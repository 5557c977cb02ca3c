// The static creator of inspect documents: a registry of named documents, each a file stream with
// its drawing state and its stack of description prefixes.

#include <geometry/IdocCreator.h>
#include <geometry/detail/InspectFormat.h>
#include <platform/io/TextFileStreams.h>
#include <platform/system/ApplicationRegistry.h>
#include <platform/text/Messages.h>
#include <platform/text/Variant.h>

#include <cmath>

namespace Velk {
namespace {

using detail::InspectFormat;
using Text = std::string const&;

char getHexDigit(int value) { return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10); }

}  // namespace

IdocCreator::IdocCreator() = default;

IdocCreator::IdocCreator(IdocCreator const&) {}

IdocCreator& IdocCreator::operator=(IdocCreator const&) { return *this; }

IdocCreator::~IdocCreator() {
    for (auto& [name, info] : registry) {
        if (info.isOpen) endDoc(info);
    }
}

char const* IdocCreator::getNamespace() noexcept { return InspectFormat::getNamespace(); }

bool IdocCreator::validNumber(double value) noexcept { return std::isfinite(value); }

IdocCreator::DocInfo& IdocCreator::createDoc(std::string const& name) {
    DocInfo& info = registry[name];
    if (info.isOpen) return info;
    std::string const folder =
        Messages::getAsString(ApplicationRegistry::getValue("RUNTIME/debug-folder").getAsWideMessage());
    info.stream.reset();
    info.stream = TextFileStreams::create(folder + name + ".idoc");
    *info.stream << InspectFormat::getDeclaration() << '\n' << InspectFormat::getDocumentStart(false) << '\n';
    info.isOpen = true;
    info.inDrawing = false;
    info.stream->precision(9);
    return info;
}

void IdocCreator::newDrawing(Text name, Text description) {
    DocInfo& info = getInternal().createDoc(name);
    std::ofstream& stream = *info.stream;
    if (info.inDrawing) stream << "</drawing>\n";
    stream << "<drawing>\n";
    if (!description.empty()) {
        std::string const prefix = info.descriptionBase.empty() ? std::string() : info.descriptionBase.back();
        stream << InspectFormat::getDescription(prefix + description) << '\n';
    }
    info.inDrawing = true;
}

IdocCreator::DocInfo& IdocCreator::getDrawing(Text name, char const* description) {
    DocInfo& info = getInternal().createDoc(name);
    if (!info.inDrawing) newDrawing(name, description);
    return info;
}

void IdocCreator::exportLine(Text name, Vector3D const& begin, Vector3D const& end, Text color, Text meta) {
    if (!validNumber(begin.getX()) || !validNumber(begin.getY()) || !validNumber(begin.getZ()) ||
        !validNumber(end.getX()) || !validNumber(end.getY()) || !validNumber(end.getZ())) {
        return;
    }
    *getDrawing(name, "Export line not in drawing").stream << InspectFormat::getLine(begin, end, color, meta) << '\n';
}

void IdocCreator::exportLine(Text name, double bx, double by, double bz, double ex, double ey, double ez, Text color,
                             Text meta) {
    exportLine(name, Vector3D(bx, by, bz), Vector3D(ex, ey, ez), color, meta);
}

void IdocCreator::exportPoint(Text name, Vector3D const& p, Text color, Text meta) {
    if (!validNumber(p.getX()) || !validNumber(p.getY()) || !validNumber(p.getZ())) return;
    *getDrawing(name, "Export point not in drawing").stream << InspectFormat::getPoint(p, color, meta, false) << '\n';
}

void IdocCreator::exportPoint(Text name, double x, double y, double z, Text color, Text meta) {
    exportPoint(name, Vector3D(x, y, z), color, meta);
}

void IdocCreator::exportPoint(Text name, Vector3D const& p, double grey, Text meta) {
    // Beyond 0 to 1 the digits would leave the hexadecimal range.
    double const level = std::isnan(grey) ? 0.0 : std::fmin(std::fmax(grey, 0.0), 1.0);
    int const n = static_cast<int>(level * 255);
    char const h = getHexDigit(n / 16);
    char const l = getHexDigit(n % 16);
    std::string const color = {'#', h, l, h, l, h, l};
    exportPoint(name, p, color, meta);
}

void IdocCreator::pushToDescriptionBase(Text name, Text text) {
    std::vector<std::string>& stack = getInternal().createDoc(name).descriptionBase;
    stack.push_back(stack.empty() ? text : stack.back() + text);
}

void IdocCreator::popFromDescriptionBase(Text name) {
    std::vector<std::string>& stack = getInternal().createDoc(name).descriptionBase;
    if (!stack.empty()) stack.pop_back();
}

void IdocCreator::clearDescriptionBase(Text name) { getInternal().createDoc(name).descriptionBase.clear(); }

void IdocCreator::closeDoc(Text name) {
    IdocCreator& internal = getInternal();
    auto const found = internal.registry.find(name);
    // Opening a closed document again would empty its file.
    if (found != internal.registry.end() && !found->second.isOpen) return;
    endDoc(internal.createDoc(name));
}

void IdocCreator::endDoc(DocInfo& info) {
    if (info.inDrawing) *info.stream << "</drawing>\n";
    *info.stream << "</document>\n";
    info.stream->flush();
    info.stream->close();
    info.isOpen = false;
    info.inDrawing = false;
}

}  // namespace Velk

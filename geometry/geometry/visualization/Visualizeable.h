#pragma once
// A base for objects drawn through a display list of the host's renderer.

#include <geometry/Export.h>
#include <geometry/visualization/DisplayList.h>

namespace Velk {

class VELK_GEOMETRY_EXPORT Visualizeable {
public:
    Visualizeable() noexcept = default;
    Visualizeable(Visualizeable const&) = default;
    Visualizeable& operator=(Visualizeable const&) = default;

    /// Forgets the display list and its factory without handing anything back, for when the drawing
    /// context is already gone.
    virtual void detachVisualizationContext();
    /// Hands the list back through a factory still attached.
    virtual ~Visualizeable();

    DisplayList displayList;
};

}  // namespace Velk

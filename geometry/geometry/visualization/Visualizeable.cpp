/*
 * Detaching drops the display list without calling its factory.
 */
#include <geometry/visualization/Visualizeable.h>

namespace Velk {

void Visualizeable::detachVisualizationContext() { displayList.forget(); }

Visualizeable::~Visualizeable() = default;

}  // namespace Velk

#include "presentation/widgets/covering_layer.h"

#include <QWidget>

namespace vellora {

namespace {

constexpr char coveringLayerProperty[] = "velloraCoveringLayer";

} // namespace

void markAsCoveringLayer(QWidget& layer)
{
    layer.setProperty(coveringLayerProperty, true);
}

bool hasVisibleCoveringLayer(const QWidget& window)
{
    // Layers are children of the window itself; looking no deeper keeps this cheap on every key.
    const auto children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        if (child->isVisible() && child->property(coveringLayerProperty).toBool())
            return true;
    }
    return false;
}

} // namespace vellora

#pragma once

#include "presentation/widgets/dismissible_window_layer.h"

#include <optional>

namespace vellora {

struct AppThemeData;

// A modal panel docked to the bottom of a window, over a layer that dims the rest of it. A press
// outside the panel, Escape, or a downward drag of the panel's own surface (its top edge, above
// the content) closes it; a shorter drag puts it back. It deletes itself once closed.
class DockedModalSheet : public DismissibleWindowLayer
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 640;
    static constexpr int cornerRadius = 28;
    // How far the panel must be dragged down before it closes on release.
    static constexpr int closeDragDistance = 80;

    ~DockedModalSheet() override;

    QWidget* panel() const { return m_panel; }

protected:
    // `window` is the top-level widget the layer covers; the panel gets `panelKey` as its
    // objectName.
    DockedModalSheet(QWidget& window, const QString& panelKey, const QString& accessibleName,
                     const AppThemeData& theme);

    // The panel's height when the layer is `layerHeight` tall.
    virtual int panelHeight(int layerHeight) const = 0;
    // Places the panel again (after its height rule changed).
    void placePanel();
    void placeContent() override { placePanel(); }
    // Raises and shows the layer; the subclass calls it once its content is built.
    void present();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool handlePanelMouse(QEvent* event);

    QWidget* m_panel;
    std::optional<qreal> m_dragStartY;
    int m_dragDistance = 0;
};

} // namespace vellora

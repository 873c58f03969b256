#pragma once

#include <QAbstractButton>

namespace vellora {

// A separator row of the task list that expands or collapses its group when tapped. It reads out
// as a button named by its text ("Executing (3)"), expanded or collapsed, and shows a light
// surface while hovered or pressed inside its rounded corners.
class ConversationSeparatorButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 8;

    bool isCollapsed() const { return m_collapsed; }

protected:
    explicit ConversationSeparatorButton(int height, QWidget* parent = nullptr);

    // Sets the read-out text and the collapsed state, repainting when either changed.
    void setSeparatorState(const QString& text, bool collapsed);
    // The hover and press surface in `color` (the row's text colour), under the row's content.
    void paintSurface(QPainter& painter, const QColor& color) const;
    // Right when collapsed, down when expanded.
    void paintChevron(QPainter& painter, const QRectF& box, const QColor& color) const;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_collapsed = false;
    bool m_hovered = false;
};

} // namespace vellora

#pragma once

#include <QColor>
#include <QWidget>

namespace vellora {

// The search icon at the start of a dense search field, centred in a square slot. It lets the
// pointer through to the field.
class SearchFieldIconSlot final : public QWidget
{
    Q_OBJECT

public:
    SearchFieldIconSlot(int slotSide, int iconSize, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_iconSize;
    QColor m_color;
};

} // namespace vellora

#pragma once

#include <QLayout>

#include <vector>

namespace vellora {

// Lays its items out left to right at their preferred sizes and starts a new row when the next
// one does not fit, so that chips and tags wrap instead of being squeezed. An item wider than
// the whole row gets the row's width. Its height follows its width.
class FlowLayout final : public QLayout
{
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Where each row stands across the width (left, centre or right) and where a shorter item
    // stands in its row (top or centre). Left and top at first.
    void setRowAlignment(Qt::Alignment alignment);
    void setHorizontalSpacing(int spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As wide as the widest item needs at the least.
    QSize minimumSize() const override;
    // All items in one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only when `apply`) and returns the height they take.
    int arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    Qt::Alignment m_rowAlignment = Qt::AlignLeft | Qt::AlignTop;
    int m_horizontalSpacing;
    int m_verticalSpacing;
};

} // namespace vellora

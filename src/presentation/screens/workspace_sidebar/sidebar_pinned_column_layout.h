#pragma once

#include <QLayout>
#include <QPointer>

#include <array>
#include <memory>

namespace vellora {

// The heights of the pinned header and of the body in a sidebar `height` tall whose header asks
// for `headerNatural` and whose footer (the "New task" row) takes `footer`. From 420 px on the
// header takes its natural height and the body the rest; below, the height left after the 1 px
// divider and the footer is split in two equal shares: the header may use up to one (it scrolls
// within it), the body gets exactly one.
struct SidebarPinnedColumnHeights
{
    int header = 0;
    int body = 0;

    bool operator==(const SidebarPinnedColumnHeights&) const = default;
};

SidebarPinnedColumnHeights sidebarPinnedColumnHeights(int height, int headerNatural, int footer);

// The pinned sidebar's column: the header area, the 1 px divider, the body and the footer,
// sized by sidebarPinnedColumnHeights. The header area (a scroll area) is placed; its contents
// are measured. Whatever the body leaves below the split stays empty above the footer, which
// always sits at the bottom.
class SidebarPinnedColumnLayout final : public QLayout
{
public:
    static constexpr int compactBelowHeight = 420;
    static constexpr int dividerHeight = 1;

    // `headerContent` is what the header area scrolls; the layout does not own it.
    SidebarPinnedColumnLayout(QWidget* headerArea, QWidget* headerContent, QWidget* divider,
                              QWidget* body, QLayout* footer, QWidget* parent);
    ~SidebarPinnedColumnLayout() override;

    // The header's height when nothing limits it, at the layout's width.
    int headerNaturalHeight(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

protected:
    // The header's contents may ask for another height at any time (a control shown or hidden).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Slot
    {
        headerSlot,
        dividerSlot,
        bodySlot,
        footerSlot,
    };

    QPointer<QWidget> m_headerContent;
    std::array<QLayoutItem*, 4> m_items{};
};

} // namespace vellora

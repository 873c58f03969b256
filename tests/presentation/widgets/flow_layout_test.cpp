/*
 * Checks that FlowLayout places widgets at their own size hint from left to right and starts a new
 * row when the next one would pass the available width. The tests cover how heightForWidth,
 * setGeometry and sizeHint agree, including gaps, contents margins, hidden widgets, widgets wider
 * than the row, and right and vertically centred row alignment.
 */
#include "presentation/widgets/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// A widget that wants exactly its size.
class Box final : public QWidget
{
public:
    // Keeps a fixed size, so the layout's result can be compared pixel by pixel with the size it
    // was asked for.
    Box(QSize size, QWidget* parent)
        : QWidget(parent)
        , m_size(size)
    {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

TEST(FlowLayoutTest, ItemsKeepTheirSizeAndWrapToNewRows)
{
    struct Case
    {
        const char* name;
        int width;
        std::vector<QPoint> positions;
        int height;
    };
    // Three boxes of 100, 60 and 80 by 30, 8 px apart in both directions.
    const Case cases[] = {
        {"one row", 300, {{0, 0}, {108, 0}, {176, 0}}, 30},
        {"exactly fits", 256, {{0, 0}, {108, 0}, {176, 0}}, 30},
        {"one pixel short", 255, {{0, 0}, {108, 0}, {0, 38}}, 68},
        {"one per row", 100, {{0, 0}, {0, 38}, {0, 76}}, 106},
    };
    // Each case builds a fresh host, layout and boxes, so no geometry carries over from the case
    // before.
    for (const Case& c : cases) {
        QWidget host;
        auto* layout = new FlowLayout(8, 8, &host);
        std::vector<Box*> boxes;
        // Row widths: 100 + 8 + 60 + 8 + 80 = 256, so at 256 all three fit and the boxes start at
        // 0, 108 and 176. At 255 the third wraps to y = 30 + 8 = 38, and the total height becomes
        // 38 + 30 = 68.
        for (const int width : {100, 60, 80}) {
            boxes.push_back(new Box(QSize(width, 30), &host));
            layout->addWidget(boxes.back());
        }
        // The height is asked for before any geometry is set, so heightForWidth must work out the
        // rows itself and not rely on an earlier setGeometry.
        EXPECT_EQ(layout->heightForWidth(c.width), c.height) << c.name;
        layout->setGeometry(QRect(0, 0, c.width, c.height));
        for (size_t index = 0; index < boxes.size(); ++index) {
            EXPECT_EQ(boxes[index]->pos(), c.positions[index]) << c.name << ", box " << index;
            // Wrapping moves a box but never stretches or shrinks it.
            EXPECT_EQ(boxes[index]->size(), boxes[index]->sizeHint()) << c.name;
        }
    }
}

TEST(FlowLayoutTest, ABoxWiderThanTheRowGetsTheRowAndHiddenBoxesTakeNoRoom)
{
    QWidget host;
    auto* layout = new FlowLayout(8, 8, &host);
    // With 4 px margins on each side, a host 208 wide leaves 200 for the row.
    layout->setContentsMargins(4, 4, 4, 4);
    auto* wide = new Box(QSize(300, 20), &host);
    auto* hidden = new Box(QSize(50, 20), &host);
    auto* small = new Box(QSize(50, 20), &host);
    hidden->hide();
    for (QWidget* box :
         {static_cast<QWidget*>(wide), static_cast<QWidget*>(hidden), static_cast<QWidget*>(small)})
        layout->addWidget(box);
    // The 300 px box is cut to the 200 px row at (4, 4). The hidden box takes no slot, so the
    // small box wraps straight below it at y = 4 + 20 + 8 = 32.
    layout->setGeometry(QRect(0, 0, 208, 200));
    EXPECT_EQ(wide->geometry(), QRect(4, 4, 200, 20));
    EXPECT_EQ(small->geometry(), QRect(4, 32, 50, 20));
    EXPECT_EQ(layout->heightForWidth(208), 4 + 20 + 8 + 20 + 4);
    // sizeHint lays out the visible boxes in one row at full size: 4 + 300 + 8 + 50 + 4 wide and
    // one 20 px row high, plus margins.
    EXPECT_EQ(layout->sizeHint(), QSize(4 + 300 + 8 + 50 + 4, 4 + 20 + 4));
}

} // namespace
} // namespace vellora

namespace vellora {
namespace {

TEST(FlowLayoutTest, RowsStandAtTheRightAndShorterItemsAreCentredInTheirRow)
{
    // Boxes of 100 x 30, 60 x 50 and 80 x 20 in a row 260 wide, 8 apart: the last one wraps.
    QWidget host;
    auto* layout = new FlowLayout(8, 8, &host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setRowAlignment(Qt::AlignRight | Qt::AlignVCenter);
    std::vector<Box*> boxes;
    for (const QSize size : {QSize(100, 30), QSize(60, 50), QSize(80, 20)}) {
        boxes.push_back(new Box(size, &host));
        layout->addWidget(boxes.back());
    }
    // At width 200, 100 + 8 + 60 = 168 fits, but adding 8 + 80 would make 256, so the third box
    // wraps. Right alignment shifts the first row by 200 - 168 = 32. That row is 50 high, the
    // tallest box, so the 30 px box sits at y = (50 - 30) / 2 = 10. The second row starts at 50 +
    // 8 = 58, and the 80 px box stands at 200 - 80 = 120.
    layout->setGeometry(QRect(0, 0, 200, layout->heightForWidth(200)));
    EXPECT_EQ(boxes[0]->geometry(), QRect(32, 10, 100, 30)) << "centred on the tallest";
    EXPECT_EQ(boxes[1]->geometry(), QRect(140, 0, 60, 50)) << "ends at the right edge";
    EXPECT_EQ(boxes[2]->geometry(), QRect(120, 58, 80, 20)) << "its own row, at the right";
    EXPECT_EQ(layout->heightForWidth(200), 78);
}

} // namespace
} // namespace vellora

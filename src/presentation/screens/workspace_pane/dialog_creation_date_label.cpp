/*
 * A translucent, one-line label widget showing a prompt's creation date. It is laid out with the
 * application font scaled by the text style, so its size matches what the timeline measures.
 * setText relays out only when the text, style or scale changed. labelSize adds the top padding to
 * the text height, and painting draws the text at that padding.
 */
#include "presentation/screens/workspace_pane/dialog_creation_date_label.h"

#include <QGuiApplication>
#include <QPainter>

namespace vellora {

namespace {

LaidOutText layOutDate(const QString& text, const AppTextStyle& style, qreal textScale)
{
    // The application font, as the timeline measures the footer.
    const QFont font = scaledTextFont(QGuiApplication::font(), style, textScale);
    return LaidOutText(text, font, scaledLineHeight(style, font, textScale),
                       TextLayoutLimits{1, false});
}

} // namespace

DialogCreationDateLabel::DialogCreationDateLabel(QWidget* parent)
    : QWidget(parent)
    , m_text(layOutDate(QString(), m_style, m_textScale))
{
    setObjectName(QStringLiteral("dialogCreationDateLabel"));
    setAttribute(Qt::WA_TranslucentBackground);
}

DialogCreationDateLabel::~DialogCreationDateLabel() = default;

void DialogCreationDateLabel::setText(const QString& text, const AppTextStyle& style,
                                      qreal textScale)
{
    // Unchanged input returns early, skipping the relayout, the accessibility name update and the
    // repaint.
    if (text == m_text.shownText() && style == m_style && textScale == m_textScale)
        return;
    m_style = style;
    m_textScale = textScale;
    m_text = layOutDate(text, style, textScale);
    // The accessible name follows the shown text, since the widget paints its text instead of
    // using a QLabel.
    setAccessibleName(text);
    update();
}

QSizeF DialogCreationDateLabel::labelSize() const
{
    return {m_text.width(), m_text.height() + topPadding};
}

void DialogCreationDateLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor::fromRgba(m_style.color));
    m_text.draw(painter, QPointF(0, topPadding));
}

} // namespace vellora

#include "moc_dialog_creation_date_label.cpp"

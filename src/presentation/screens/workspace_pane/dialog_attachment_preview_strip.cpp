/*
 * Draws a prompt's attachments as rounded tiles and turns hovers and clicks on them into signals.
 * DialogAttachmentPreviewStrip creates or deletes AttachmentPreviewThumbnail widgets to match the
 * count it shows, fills each one, shows a RevealTile standing for the rest, and places every tile
 * with wrapPlacement after each setContent and each resize. A thumbnail of an image file asks an
 * AttachmentThumbnailLoader for its picture and repaints when thumbnailReady names its key;
 * otherwise it paints the file's extension. Hovering a thumbnail animates its two
 * AttachmentPreviewActionButtons in or out, and their taps, the tile click and the reveal tile's
 * click all come out as the strip's signals.
 */
#include "presentation/screens/workspace_pane/dialog_attachment_preview_strip.h"

#include "presentation/screens/workspace_pane/attachment_thumbnail_loader.h"
#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/plain_text_tool_tip.h"
#include "presentation/widgets/text_measurement.h"
#include "presentation/widgets/wrap_measurement.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace vellora {

namespace {

constexpr qreal tileCornerRadius = 10;
// The metrics are cut to whole pixels so that widget sizes and moves stay in integers.
constexpr int tileSize = int(DialogTimelineLayoutMetrics::attachmentTileSize);
constexpr int stripMargin = int(DialogTimelineLayoutMetrics::attachmentStripMargin);

// The fill, the clip and the outline all use this one shape, so their corners match.
QPainterPath tileShape(const QRectF& tile)
{
    QPainterPath shape;
    shape.addRoundedRect(tile, tileCornerRadius, tileCornerRadius);
    return shape;
}

void paintOutline(QPainter& painter, const QRectF& tile, quint32 color)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(color), 1));
    // Insetting by half a pixel puts the 1 px stroke on whole pixels just inside the tile's edge,
    // not half outside it.
    painter.drawPath(tileShape(tile.adjusted(0.5, 0.5, -0.5, -0.5)));
}

void paintCentredLabel(QPainter& painter, const QRectF& box, const QString& label,
                       const AppTextStyle& style, qreal textScale, quint32 color)
{
    painter.setFont(scaledTextFont(painter.font(), style, textScale));
    painter.setPen(QColor::fromRgba(color));
    painter.drawText(box, Qt::AlignCenter, label);
}

AppTextStyle boldStyle(AppTextStyle style, qreal letterSpacing = 0)
{
    style.weight = 700;
    // Only a positive spacing overrides the style's own, so the default of 0 keeps the spacing the
    // style already has.
    if (letterSpacing > 0)
        style.letterSpacing = letterSpacing;
    return style;
}

} // namespace

QString attachmentExtensionLabel(const QString& fileName)
{
    // Examples: "report.pdf" gives "PDF" and "a.tar.gz" gives "GZ". "README" (no dot), ".bashrc"
    // (dot at 0) and "notes." (dot last) all give "FILE".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0 || dot == fileName.size() - 1)
        return QStringLiteral("FILE");
    return fileName.mid(dot + 1).toUpper();
}

AttachmentDescriptor attachmentDescriptorOf(const Attachment& attachment)
{
    return {attachment.originalFilename, attachment.storagePath, attachment.mimeType};
}

AttachmentPreviewActionButton::AttachmentPreviewActionButton(Clock& clock, QString iconName,
                                                             bool neutral, QWidget* parent)
    : QWidget(parent)
    , m_iconName(std::move(iconName))
    , m_neutral(neutral)
    , m_animation(new ClockAnimation(clock, animationMs, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    // The widget always keeps the shown size, and the circle is painted smaller inside it, so
    // presses land on the full square at any stage.
    resize(shownDiameter, shownDiameter);
    connect(m_animation, &ClockAnimation::frame, this, qOverload<>(&QWidget::update));
}

void AttachmentPreviewActionButton::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    update();
}

void AttachmentPreviewActionButton::setShown(bool shown)
{
    // Repeating the current state neither restarts the animation nor moves the start values.
    if (shown == m_shown)
        return;
    // A change midway turns back from where the button is.
    m_sizeFrom = sizeShare();
    m_opacityFrom = opacityShare();
    m_shown = shown;
    m_animation->start();
    update();
}

qreal AttachmentPreviewActionButton::sizeShare() const
{
    const qreal target = m_shown ? 1 : 0;
    // Interpolates from the start value towards 0 or 1. Example: hiding from fully shown with
    // progress at 0.5 gives 0.5, and diameter() then gives 18 + 8 × 0.5 = 22.
    return m_sizeFrom + (target - m_sizeFrom) * m_animation->progress();
}

qreal AttachmentPreviewActionButton::opacityShare() const
{
    const qreal target = m_shown ? 1 : 0;
    // The same interpolation as sizeShare but on linearProgress, so opacity fades evenly while
    // size follows progress().
    return m_opacityFrom + (target - m_opacityFrom) * m_animation->linearProgress();
}

qreal AttachmentPreviewActionButton::diameter() const
{
    return hiddenDiameter + (shownDiameter - hiddenDiameter) * sizeShare();
}

qreal AttachmentPreviewActionButton::opacity() const
{
    return opacityShare();
}

void AttachmentPreviewActionButton::paintEvent(QPaintEvent*)
{
    const qreal opacity = opacityShare();
    // At rest while hidden the share is 0, so nothing is painted at all.
    if (opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    const AppGradientGlowTokens glow =
        m_neutral ? appNeutralGradientGlow(m_theme) : appAccentGradientGlow(m_theme);
    const qreal size = diameter();
    const QPointF centre = QRectF(rect()).center();
    // The glow: a soft halo the circle sits on, a little lower, as its shadow.
    QRadialGradient halo(centre + QPointF(0, 1), size / 2);
    QColor haloColor = QColor::fromRgba(glow.glow);
    // The halo holds its colour out to 70% of the radius and then fades to transparent at the
    // edge.
    halo.setColorAt(0.7, haloColor);
    haloColor.setAlpha(0);
    halo.setColorAt(1, haloColor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(centre + QPointF(0, 1), size / 2, size / 2);
    // The circle is 2 px smaller in radius than the halo, which leaves a ring of glow; at 26 px
    // the circle is 22 px across.
    const qreal radius = size / 2 - 2;
    const QRectF circle(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    QLinearGradient fill(circle.topLeft(), circle.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(glow.start));
    fill.setColorAt(1, QColor::fromRgba(glow.end));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    // The icon stays 14 px whatever the circle's size.
    const QRectF icon(centre - QPointF(iconSize / 2.0, iconSize / 2.0), QSizeF(iconSize, iconSize));
    app_icon::paint(painter, icon, m_iconName, Qt::white);
}

void AttachmentPreviewActionButton::mousePressEvent(QMouseEvent* event)
{
    // Accepting the left press is what makes its release come to this button; other buttons'
    // presses pass on to the tile below.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void AttachmentPreviewActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the button, so dragging off it before letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

AttachmentPreviewThumbnail::AttachmentPreviewThumbnail(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_removeButton(new AttachmentPreviewActionButton(clock, QStringLiteral("close"), true, this))
    , m_downloadButton(
          new AttachmentPreviewActionButton(clock, QStringLiteral("download"), false, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // WA_Hover makes Qt deliver the HoverEnter and HoverLeave events that event() turns into
    // showing and hiding the buttons.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(tileSize + overhangRight, overhangTop + tileSize + overhangBottom);
    // The remove button's top-right corner is the tile's, moved by the overhang; the download
    // button's bottom edge lies the overhang below the tile, centred under it.
    constexpr int button = AttachmentPreviewActionButton::shownDiameter;
    // With a 54 px tile the widget is 62 by 76, so the remove button sits at (36, 0) and the
    // download button at (14, 50).
    m_removeButton->move(width() - button, 0);
    m_downloadButton->move((tileSize - button) / 2, height() - button);
    connect(m_removeButton, &AttachmentPreviewActionButton::tapped, this,
            [this] { emit removeRequested(m_attachment); });
    connect(m_downloadButton, &AttachmentPreviewActionButton::tapped, this,
            [this] { emit downloadRequested(m_attachment); });
}

QRect AttachmentPreviewThumbnail::tileRect() const
{
    // The tile sits at the left edge, overhangTop down; the space to its right and below belongs
    // to the buttons.
    return {0, overhangTop, tileSize, tileSize};
}

void AttachmentPreviewThumbnail::setContent(const Attachment& attachment, const AppThemeData& theme,
                                            AttachmentThumbnailLoader* thumbnails)
{
    const AttachmentDescriptor descriptor = attachmentDescriptorOf(attachment);
    const QString key = AttachmentThumbnailLoader::keyOf(descriptor);
    // When the key and the loader are unchanged, only the theme and the texts are refreshed; the
    // loaded image is kept and no new request is made.
    const bool sameFile = key == m_key && thumbnails == m_thumbnails;
    m_attachment = attachment;
    m_theme = theme;
    m_removeButton->setTheme(theme);
    m_downloadButton->setTheme(theme);
    const QString& name = attachment.originalFilename;
    setToolTip(plainTextToolTip(QStringLiteral("Open ") + name));
    setAccessibleName(QStringLiteral("Open ") + name);
    m_removeButton->setToolTip(plainTextToolTip(QStringLiteral("Remove ") + name));
    m_removeButton->setAccessibleName(QStringLiteral("Remove ") + name);
    m_downloadButton->setToolTip(plainTextToolTip(QStringLiteral("Download ") + name));
    m_downloadButton->setAccessibleName(QStringLiteral("Download ") + name);
    update();
    if (sameFile)
        return;

    m_key = key;
    m_thumbnails = thumbnails;
    // A new file clears the old image and drops the old ready connection before anything else, so
    // a late thumbnailReady for the previous file cannot repaint this tile.
    m_image = QImage();
    disconnect(m_readyConnection);
    const AttachmentOpenStrategy strategy = AttachmentOpenResolver::resolve(descriptor);
    m_isImage = strategy.previewType == AttachmentPreviewType::image;
    // Non-image files, or a missing loader, keep the extension tile and set up no connection.
    if (!m_isImage || !thumbnails)
        return;
    m_readyConnection = connect(thumbnails, &AttachmentThumbnailLoader::thumbnailReady, this,
                                [this](const QString& ready) {
                                    // The loader signals for every key, so only this tile's key is
                                    // taken.
                                    if (ready == m_key)
                                        takeThumbnail();
                                });
    thumbnails->request(descriptor);
    // Takes at once any image the loader can already give, without waiting for thumbnailReady.
    takeThumbnail();
}

void AttachmentPreviewThumbnail::takeThumbnail()
{
    // m_thumbnails is a QPointer, so a destroyed loader reads as null and the current picture
    // stays.
    if (!m_thumbnails)
        return;
    const std::optional<QImage> image =
        m_thumbnails->thumbnail(attachmentDescriptorOf(m_attachment));
    // When no image is available yet, the null image makes paintEvent draw the extension tile.
    m_image = image.value_or(QImage());
    update();
}

bool AttachmentPreviewThumbnail::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        setHovered(true);
        break;
    case QEvent::HoverLeave:
        setHovered(false);
        break;
    default:
        break;
    }
    // Hover events still go on to QWidget::event, so Qt's own hover handling is untouched.
    return QWidget::event(event);
}

void AttachmentPreviewThumbnail::setHovered(bool hovered)
{
    // Over the neighbours, the buttons of the hovered tile stay on top.
    if (hovered)
        raise();
    // Both buttons follow the hover together, and each animates from wherever it is at that
    // moment.
    m_removeButton->setShown(hovered);
    m_downloadButton->setShown(hovered);
}

void AttachmentPreviewThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeTokens& tokens = appThemeTokens(m_theme);
    const QRectF tile(tileRect());
    const QPainterPath shape = tileShape(tile);
    painter.fillPath(shape, QColor::fromRgba(tokens.attachmentThumbnailBackground));
    // The clip is saved and restored so that the outline drawn afterwards is not cut by it.
    painter.save();
    painter.setClipPath(shape);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled into the tile rectangle, and the clip path rounds its corners.
        painter.drawImage(tile, m_image);
    } else {
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(tokens.filePreviewGradientStart));
        gradient.setColorAt(1, QColor::fromRgba(tokens.filePreviewGradientEnd));
        painter.fillRect(tile, gradient);
        // The extension label uses a fixed text scale of 1.0, while the reveal tile follows the
        // strip's scale.
        paintCentredLabel(painter, tile, attachmentExtensionLabel(m_attachment.originalFilename),
                          boldStyle(m_theme.textTheme.labelSmall, 0.4), 1.0,
                          tokens.filePreviewLabelColor);
    }
    painter.restore();
    paintOutline(painter, tile, tokens.attachmentTileBorder);
}

void AttachmentPreviewThumbnail::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on the tile itself counts; presses in the overhang beside the buttons do
    // not.
    m_pressed =
        event->button() == Qt::LeftButton && tileRect().contains(event->position().toPoint());
}

void AttachmentPreviewThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared on every release, so an open needs both the press and the release on the
    // tile.
    const bool pressed = std::exchange(m_pressed, false);
    if (pressed && event->button() == Qt::LeftButton &&
        tileRect().contains(event->position().toPoint())) {
        emit openRequested(m_attachment);
    }
}

// The last tile of a collapsed strip: "+" and the number of attachments it hides.
class DialogAttachmentPreviewStrip::RevealTile final : public QWidget
{
public:
    explicit RevealTile(DialogAttachmentPreviewStrip& strip)
        : QWidget(&strip)
        , m_strip(strip)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(tileSize, tileSize);
        // The tile starts hidden; the strip's setContent shows it only while attachments are
        // hidden.
        hide();
    }

    void setContent(int hidden, const AppThemeData& theme, qreal textScale)
    {
        // For example, 3 hidden attachments give "+3".
        m_label = QStringLiteral("+") + QString::number(hidden);
        m_theme = theme;
        m_textScale = textScale;
        setAccessibleName(QStringLiteral("Show %1 more attachments").arg(hidden));
        update();
    }
    const QString& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppThemeTokens& tokens = appThemeTokens(m_theme);
        const QRectF tile(rect());
        painter.fillPath(tileShape(tile),
                         QColor::fromRgba(tokens.attachmentOverflowTileBackground));
        paintOutline(painter, tile, tokens.attachmentTileBorder);
        paintCentredLabel(painter, tile, m_label, boldStyle(m_theme.textTheme.labelMedium),
                          m_textScale, m_theme.colorScheme.onSurface);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = event->button() == Qt::LeftButton;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool pressed = std::exchange(m_pressed, false);
        // A tap needs a left press followed by a release inside the tile.
        if (pressed && rect().contains(event->position().toPoint()))
            emit m_strip.showAllRequested();
    }

private:
    DialogAttachmentPreviewStrip& m_strip;
    QString m_label;
    AppThemeData m_theme;
    qreal m_textScale = 1.0;
    bool m_pressed = false;
};

DialogAttachmentPreviewStrip::DialogAttachmentPreviewStrip(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_revealTile(new RevealTile(*this))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QMargins DialogAttachmentPreviewStrip::overhang()
{
    // The action buttons stand out of the tiles by more than the 8 px around the wrap.
    return {0, AttachmentPreviewThumbnail::overhangTop - stripMargin,
            AttachmentPreviewThumbnail::overhangRight,
            AttachmentPreviewThumbnail::overhangBottom - stripMargin};
}

void DialogAttachmentPreviewStrip::setContent(std::vector<Attachment> attachments, bool showAll,
                                              const AppThemeData& theme, qreal textScale,
                                              AttachmentThumbnailLoader* thumbnails)
{
    m_attachments = std::move(attachments);
    m_showAll = showAll;
    const size_t count = m_attachments.size();
    // Example: 7 attachments collapsed give 4 thumbnails and a visible "+3" tile. With 3
    // attachments all 3 are shown, and the reveal tile gets "+0" but stays hidden.
    const size_t shown = showAll ? count : std::min<size_t>(count, visibleWhenCollapsed);
    // Existing thumbnails are reused in order, so a thumbnail that keeps its file also keeps its
    // loaded picture through its own sameFile check.
    while (m_thumbnails.size() < shown) {
        auto* thumbnail = new AttachmentPreviewThumbnail(m_clock, this);
        connect(thumbnail, &AttachmentPreviewThumbnail::openRequested, this,
                &DialogAttachmentPreviewStrip::openRequested);
        connect(thumbnail, &AttachmentPreviewThumbnail::removeRequested, this,
                &DialogAttachmentPreviewStrip::removeRequested);
        connect(thumbnail, &AttachmentPreviewThumbnail::downloadRequested, this,
                &DialogAttachmentPreviewStrip::downloadRequested);
        m_thumbnails.push_back(thumbnail);
    }
    while (m_thumbnails.size() > shown) {
        // Deleting a widget removes it from the strip and breaks its connections.
        delete m_thumbnails.back();
        m_thumbnails.pop_back();
    }
    for (size_t i = 0; i < shown; ++i) {
        m_thumbnails[i]->setContent(m_attachments[i], theme, thumbnails);
        // Children created after the strip is already visible stay hidden until show() is called
        // on them.
        m_thumbnails[i]->show();
    }
    m_revealTile->setContent(int(count - shown), theme, textScale);
    m_revealTile->setVisible(shown < count);
    layOutTiles();
}

std::vector<AttachmentPreviewThumbnail*> DialogAttachmentPreviewStrip::thumbnails() const
{
    return m_thumbnails;
}

QWidget* DialogAttachmentPreviewStrip::revealTile() const
{
    // isVisibleTo is used rather than isVisible, so the answer holds before the strip itself is
    // shown.
    return m_revealTile->isVisibleTo(this) ? m_revealTile : nullptr;
}

QString DialogAttachmentPreviewStrip::revealLabel() const
{
    return revealTile() ? m_revealTile->label() : QString();
}

void DialogAttachmentPreviewStrip::layOutTiles()
{
    const QMargins room = overhang();
    // The reveal tile, when visible, is placed last, after the thumbnails.
    const int tiles = int(m_thumbnails.size()) + (m_revealTile->isVisibleTo(this) ? 1 : 0);
    const QList<QSizeF> sizes(tiles, QSizeF(tileSize, tileSize));
    // The wrap gets the strip's width less the left and right overhang.
    const qreal width = this->width() - room.left() - room.right();
    const WrapPlacement placement = wrapPlacement(sizes, width);
    // Example: with a top overhang of 3 and a margin of 8, a tile in the first row starts 11 px
    // down.
    const QPoint origin(room.left(), room.top() + stripMargin);
    for (int i = 0; i < tiles; ++i) {
        const QPoint tile = origin + placement.positions[i].toPoint();
        if (size_t(i) < m_thumbnails.size()) {
            // A thumbnail widget is moved up by overhangTop so its tile lands on the placed point
            // and its buttons fill the overhang; in the example above the widget's top is at 0.
            m_thumbnails[size_t(i)]->move(tile -
                                          QPoint(0, AttachmentPreviewThumbnail::overhangTop));
        } else {
            m_revealTile->move(tile);
        }
    }
}

void DialogAttachmentPreviewStrip::resizeEvent(QResizeEvent*)
{
    // The wrap depends on the width, so every resize places the tiles again.
    layOutTiles();
}

void DialogAttachmentPreviewStrip::mousePressEvent(QMouseEvent* event)
{
    // Presses between the tiles stop here, not on the card below.
    event->accept();
}

void DialogAttachmentPreviewStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases are taken as well, matching the presses taken above.
    event->accept();
}

} // namespace vellora

#include "moc_dialog_attachment_preview_strip.cpp"

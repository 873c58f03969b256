#pragma once

#include "domain/models/rows/attachment.h"
#include "infrastructure/media/attachment_open_service.h"
#include "presentation/theme/app_theme_data.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vellora {

class AttachmentThumbnailLoader;
class Clock;
class ClockAnimation;

// The label of a file tile: the file name's extension in capitals, "FILE" when the name has no
// dot, starts with its only dot or ends with a dot.
QString attachmentExtensionLabel(const QString& fileName);

AttachmentDescriptor attachmentDescriptorOf(const Attachment& attachment);

// A small round button laid over a corner of a tile or badge: the icon in white on the theme's
// neutral or accent gradient, with its glow. It shows at full size only while shown; hidden it
// shrinks to a smaller transparent circle (eased out in size, linear in opacity, over
// `animationMs`) and still takes presses.
class AttachmentPreviewActionButton final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int shownDiameter = 26;
    static constexpr int hiddenDiameter = 18;
    static constexpr int iconSize = 14;
    static constexpr int animationMs = 140;

    AttachmentPreviewActionButton(Clock& clock, QString iconName, bool neutral,
                                  QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // What is painted now: the circle's diameter and its opacity.
    qreal diameter() const;
    qreal opacity() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // How far towards shown (0 hidden, 1 shown) the size and the opacity are.
    qreal sizeShare() const;
    qreal opacityShare() const;

    QString m_iconName;
    bool m_neutral;
    bool m_shown = false;
    qreal m_sizeFrom = 0;
    qreal m_opacityFrom = 0;
    ClockAnimation* m_animation;
    AppThemeData m_theme;
};

// One attachment of the strip: its picture, or a tile with its extension, 54 px square. A
// click opens it; while the pointer is over it a remove button shows over its top-right
// corner and a download button below its middle. The widget reaches beyond the tile by those
// buttons' overhang.
class AttachmentPreviewThumbnail final : public QWidget
{
    Q_OBJECT

public:
    // How far the remove button stands out above and right of the tile.
    static constexpr int overhangTop = 11;
    static constexpr int overhangRight = 8;
    static constexpr int overhangBottom = 11;

    explicit AttachmentPreviewThumbnail(Clock& clock, QWidget* parent = nullptr);

    void setContent(const Attachment& attachment, const AppThemeData& theme,
                    AttachmentThumbnailLoader* thumbnails);
    const Attachment& attachment() const { return m_attachment; }
    // The tile, in this widget's coordinates.
    QRect tileRect() const;
    // Whether the tile shows the decoded picture rather than the extension.
    bool showsImage() const { return !m_image.isNull(); }
    AttachmentPreviewActionButton* removeButton() const { return m_removeButton; }
    AttachmentPreviewActionButton* downloadButton() const { return m_downloadButton; }

signals:
    void openRequested(const Attachment& attachment);
    void removeRequested(const Attachment& attachment);
    void downloadRequested(const Attachment& attachment);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void takeThumbnail();
    void setHovered(bool hovered);

    Attachment m_attachment;
    AppThemeData m_theme;
    QPointer<AttachmentThumbnailLoader> m_thumbnails;
    QMetaObject::Connection m_readyConnection;
    QString m_key;
    bool m_isImage = false;
    QImage m_image;
    bool m_pressed = false;
    AttachmentPreviewActionButton* m_removeButton;
    AttachmentPreviewActionButton* m_downloadButton;
};

// A prompt's attachments on its card: a wrap of tiles 6 px apart, every attachment when
// `showAll`, else the first four and a "+N" tile that reveals the rest. It takes every press
// on it, so a press on the strip never reaches the card. Its tiles start `overhang()` inside it,
// where their buttons stand out.
class DialogAttachmentPreviewStrip final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int visibleWhenCollapsed = 4;

    explicit DialogAttachmentPreviewStrip(Clock& clock, QWidget* parent = nullptr);

    // The room the strip takes around its tiles' wrap.
    static QMargins overhang();

    void setContent(std::vector<Attachment> attachments, bool showAll, const AppThemeData& theme,
                    qreal textScale, AttachmentThumbnailLoader* thumbnails);
    // The shown thumbnails in order.
    std::vector<AttachmentPreviewThumbnail*> thumbnails() const;
    // The tile that reveals the hidden attachments, while there are any.
    QWidget* revealTile() const;
    QString revealLabel() const;

signals:
    void openRequested(const Attachment& attachment);
    void removeRequested(const Attachment& attachment);
    void downloadRequested(const Attachment& attachment);
    void showAllRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class RevealTile;
    void layOutTiles();

    Clock& m_clock;
    std::vector<Attachment> m_attachments;
    bool m_showAll = false;
    std::vector<AttachmentPreviewThumbnail*> m_thumbnails;
    RevealTile* m_revealTile;
};

} // namespace vellora

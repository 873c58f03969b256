#pragma once

#include "domain/models/rows/snippet.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

class QPushButton;
class QScrollArea;
class QToolButton;

namespace vellora {

class AttachmentPreviewActionButton;
class Clock;
class MetaBadge;
class PaintedText;
class Panel;

// The numbers a library card is laid out by: the list measures a card with them before it
// exists, and the card places its pieces with the same numbers, so both agree to the pixel.
namespace snippet_card_metrics {

inline constexpr qreal padding = 10;
// Room at the start of the title row for the delete button over the corner.
inline constexpr qreal deleteButtonGap = 22;
inline constexpr qreal deleteButtonInset = 8;
inline constexpr qreal titleRowHeight = 32;
inline constexpr qreal previewGap = 6;
inline constexpr qreal bottomRowGap = 8;
inline constexpr qreal bottomRowHeight = 32;

// The style of the content preview.
AppTextStyle previewStyle(const AppThemeData& theme);
// The height of a card `width` wide showing `preview` (the wrapped content preview).
qreal cardHeight(const AppThemeData& theme, const QString& preview, qreal width);

} // namespace snippet_card_metrics

// The look of the library's tonal buttons: the secondary container with its text colour.
QString snippetTonalButtonStyle(const AppThemeData& theme);

// One snippet of the library: its title with an edit button, the preview of its content,
// badges of its use and whether new tasks include it, and the two insert buttons. While the
// pointer is over it, a delete button shows over its top-left corner. It only emits requests
// carrying the snippet's id.
class SnippetLibraryCard final : public QWidget
{
    Q_OBJECT

public:
    SnippetLibraryCard(Clock& clock, QWidget* parent = nullptr);
    ~SnippetLibraryCard() override;

    // Shows `snippet`, whose content preview is `preview` (snippetCardPreview of its content).
    void bind(const Snippet& snippet, const QString& preview, const AppThemeData& theme);
    const QString& snippetId() const { return m_snippetId; }
    bool isHovered() const { return m_hovered; }

    AttachmentPreviewActionButton* deleteButton() const { return m_delete; }

signals:
    void editRequested(const QString& snippetId);
    void deleteRequested(const QString& snippetId);
    void insertRequested(const QString& snippetId);
    void insertAndCloseRequested(const QString& snippetId);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);
    void placePieces();
    void applyTheme(const AppThemeData& theme);

    QString m_snippetId;
    std::optional<AppThemeData> m_theme;
    bool m_hovered = false;
    Panel* m_panel;
    PaintedText* m_title;
    QToolButton* m_edit;
    PaintedText* m_preview;
    QScrollArea* m_badgeStrip;
    MetaBadge* m_usage;
    MetaBadge* m_included;
    QPushButton* m_insert;
    QPushButton* m_insertAndClose;
    AttachmentPreviewActionButton* m_delete;
};

} // namespace vellora

/*
 * Lays out and drives one snippet card. The snippet_card_metrics numbers serve both cardHeight,
 * which the list uses to size a card before it exists, and placePieces, which positions the pieces
 * by hand in the same vertical order: padding, title row, gap, wrapped preview, gap, bottom row,
 * padding. bind copies a snippet into the pieces and restyles only when the theme changed.
 * Resizing re-places everything, hover events show or hide the delete button, and each button
 * emits a request carrying the bound id.
 */
#include "presentation/screens/workspace_pane/snippet_library_card.h"

#include "presentation/screens/workspace_pane/dialog_attachment_preview_strip.h"
#include "presentation/screens/workspace_pane/snippet_library_model.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/painted_text.h"
#include "presentation/widgets/panel.h"
#include "presentation/widgets/plain_text_tool_tip.h"
#include "presentation/widgets/text_measurement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace vellora {

namespace snippet_card_metrics {

// Small body text in the hint colour. cardHeight measures with this style and the card draws with
// it, so the measured and drawn heights agree.
AppTextStyle previewStyle(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.bodySmall;
    style.color = theme.hintColor;
    return style;
}

// The preview is measured wrapped, with no line limit and no ellipsis, at the card width minus
// both paddings. For example, a card 300 wide wraps at 280; a preview of three 16-pixel lines
// gives 10 + 32 + 6 + 48 + 8 + 32 + 10 = 146.
qreal cardHeight(const AppThemeData& theme, const QString& preview, qreal width)
{
    const qreal previewHeight = text_measurement::height(
        previewStyle(theme), preview, 1.0,
        {.maxLines = std::nullopt, .ellipsis = false, .maxWidth = width - 2 * padding});
    return padding + titleRowHeight + previewGap + previewHeight + bottomRowGap + bottomRowHeight +
           padding;
}

} // namespace snippet_card_metrics

QString snippetTonalButtonStyle(const AppThemeData& theme)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    // Colours are written as HexArgb so their alpha survives in the stylesheet. On hover the
    // background is the container colour darkened with factor 108.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                          "border-radius: 16px; padding: 0 14px; }"
                          "QPushButton:hover { background: %3; }")
        .arg(QColor::fromRgba(scheme.secondaryContainer).name(QColor::HexArgb),
             QColor::fromRgba(scheme.onSecondaryContainer).name(QColor::HexArgb),
             QColor::fromRgba(scheme.secondaryContainer).darker(108).name(QColor::HexArgb));
}

namespace {

namespace metrics = snippet_card_metrics;

constexpr int editIconSize = 18;
constexpr int buttonGap = 8;
constexpr int badgeGap = 6;

QPushButton* tonalButton(const QString& key, const QString& label, QWidget* parent)
{
    // A lone "&" would mark a mnemonic.
    auto* button =
        new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    button->setObjectName(key);
    button->setAccessibleName(label);
    // Not auto-default, so Enter in a dialog holding the card does not press these buttons.
    button->setAutoDefault(false);
    // The button height equals the bottom row height that cardHeight counts.
    button->setFixedHeight(int(metrics::bottomRowHeight));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The title, edit button, preview, badge strip and insert buttons are children of the panel. The
// delete button is a child of the card itself, so it can sit over the panel's corner. The badges
// get their parent when they join the badge row.
SnippetLibraryCard::SnippetLibraryCard(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_panel(new Panel(nullptr, {}, this))
    , m_title(new PaintedText(m_panel))
    , m_edit(new QToolButton(m_panel))
    , m_preview(new PaintedText(m_panel))
    , m_badgeStrip(new QScrollArea(m_panel))
    , m_usage(new MetaBadge)
    , m_included(new MetaBadge)
    , m_insert(
          tonalButton(QStringLiteral("snippetInsertButton"), QStringLiteral("Insert"), m_panel))
    , m_insertAndClose(tonalButton(QStringLiteral("snippetInsertAndCloseButton"),
                                   QStringLiteral("Insert & close"), m_panel))
    , m_delete(new AttachmentPreviewActionButton(clock, QStringLiteral("remove"), true, this))
{
    // Without this attribute the widget receives no hover events, and the delete button would
    // never show.
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("snippetLibraryCard"));
    m_title->setObjectName(QStringLiteral("snippetCardTitle"));
    m_title->setLimits(1, true);
    m_preview->setObjectName(QStringLiteral("snippetCardPreview"));

    m_edit->setObjectName(QStringLiteral("snippetEditButton"));
    m_edit->setAutoRaise(true);
    m_edit->setIconSize(QSize(editIconSize, editIconSize));
    m_edit->setFixedSize(int(metrics::titleRowHeight), int(metrics::titleRowHeight));
    m_edit->setToolTip(QStringLiteral("Edit snippet"));
    m_edit->setAccessibleName(QStringLiteral("Edit snippet"));

    // The badges scroll sideways when they do not fit beside the buttons.
    auto* badges = new QWidget;
    auto* badgeRow = new QHBoxLayout(badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(badgeGap);
    badgeRow->addWidget(m_usage, 0, Qt::AlignVCenter);
    badgeRow->addWidget(m_included, 0, Qt::AlignVCenter);
    // The stretch keeps the badges packed at the left of the strip.
    badgeRow->addStretch();
    m_usage->setObjectName(QStringLiteral("snippetUsageBadge"));
    m_included->setObjectName(QStringLiteral("snippetIncludedBadge"));
    m_badgeStrip->setWidget(badges);
    m_badgeStrip->setWidgetResizable(true);
    m_badgeStrip->setFrameShape(QFrame::NoFrame);
    m_badgeStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_badgeStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A transparent strip and viewport let the card's panel show behind the badges.
    m_badgeStrip->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    m_delete->setObjectName(QStringLiteral("snippetDeleteButton"));
    // Raised so the delete button stays above the panel it overlaps.
    m_delete->raise();

    // Each lambda reads m_snippetId when clicked, so a card rebound to another snippet emits the
    // new id.
    connect(m_edit, &QToolButton::clicked, this, [this] { emit editRequested(m_snippetId); });
    connect(m_insert, &QPushButton::clicked, this, [this] { emit insertRequested(m_snippetId); });
    connect(m_insertAndClose, &QPushButton::clicked, this,
            [this] { emit insertAndCloseRequested(m_snippetId); });
    connect(m_delete, &AttachmentPreviewActionButton::tapped, this,
            [this] { emit deleteRequested(m_snippetId); });
}

SnippetLibraryCard::~SnippetLibraryCard() = default;

void SnippetLibraryCard::bind(const Snippet& snippet, const QString& preview,
                              const AppThemeData& theme)
{
    m_snippetId = snippet.id;
    // The theme is applied only on the first bind or when it differs, so rebinding under the same
    // theme does not rebuild icons and stylesheets.
    if (!m_theme || !(*m_theme == theme))
        applyTheme(theme);
    m_title->setText(snippet.title);
    m_preview->setText(preview);
    // The usage badge shows the count as "N uses". The included badge uses the primary container
    // colours and is hidden for snippets new tasks do not include.
    m_usage->setLook(MetaBadge::Look::of(theme, snippetUsageLabel(snippet.usageCount)));
    m_included->setLook(MetaBadge::Look::of(theme, QStringLiteral("Included in new tasks"), 1.0,
                                            true, theme.colorScheme.primaryContainer,
                                            theme.colorScheme.onPrimaryContainer));
    m_included->setVisible(snippet.includeInNewPrompts);
    // The snippet's title goes into the delete tooltip and accessible name. The tooltip is passed
    // through plainTextToolTip.
    const QString deleteLabel = QStringLiteral("Delete ") + snippet.title;
    m_delete->setToolTip(plainTextToolTip(deleteLabel));
    m_delete->setAccessibleName(deleteLabel);
    // New text can change the title and preview heights, so the pieces are placed again.
    placePieces();
}

void SnippetLibraryCard::applyTheme(const AppThemeData& theme)
{
    // The theme is kept so the next bind can compare against it.
    m_theme = theme;
    m_panel->setTheme(theme);
    AppTextStyle title = theme.textTheme.titleSmall;
    title.weight = 700;
    title.color = theme.colorScheme.onSurface;
    m_title->setTextStyle(title);
    m_preview->setTextStyle(metrics::previewStyle(theme));
    m_edit->setIcon(app_icon::icon(u"edit", QColor::fromRgba(theme.colorScheme.onSurfaceVariant),
                                   editIconSize));
    const QString buttons = snippetTonalButtonStyle(theme);
    m_insert->setStyleSheet(buttons);
    m_insertAndClose->setStyleSheet(buttons);
    m_delete->setTheme(theme);
}

bool SnippetLibraryCard::event(QEvent* event)
{
    switch (event->type()) {
    // HoverMove also marks the card hovered, so the pointer moving on the card shows the button
    // even without a fresh HoverEnter; setHovered drops repeats.
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHovered(true);
        break;
    case QEvent::HoverLeave:
        setHovered(false);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void SnippetLibraryCard::setHovered(bool hovered)
{
    // Repeated moves while hovered do not call setShown again.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_delete->setShown(hovered);
}

void SnippetLibraryCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each resize re-places the pieces, because they are positioned by hand rather than by a
    // layout.
    placePieces();
}

void SnippetLibraryCard::placePieces()
{
    const qreal padding = metrics::padding;
    // The inner width is the card width minus both paddings; the preview wraps at this width, as
    // in cardHeight.
    const int inner = int(width() - 2 * padding);
    m_panel->setGeometry(rect());

    const int rowTop = int(padding);
    const int row = int(metrics::titleRowHeight);
    // The title starts past the padding plus the delete gap, 10 + 22 = 32, leaving room for the
    // delete button at inset 8.
    const int titleLeft = int(padding + metrics::deleteButtonGap);
    // The edit button is a square of the row height at the right edge: a card 300 wide places it
    // at 300 - 10 - 32 = 258.
    const int editLeft = int(width() - padding) - row;
    const int titleHeight = m_title->heightForWidth(std::max(0, editLeft - titleLeft));
    // The title is centred vertically in the row: a title 20 high sits at 10 + (32 - 20) / 2 = 16.
    // Its width is clamped at zero on very narrow cards.
    m_title->setGeometry(titleLeft, rowTop + (row - titleHeight) / 2,
                         std::max(0, editLeft - titleLeft), titleHeight);
    m_edit->setGeometry(editLeft, rowTop, row, row);

    // The preview starts below the title row and its gap: 10 + 32 + 6 = 48.
    const int previewTop = rowTop + row + int(metrics::previewGap);
    const int previewHeight = m_preview->heightForWidth(inner);
    m_preview->setGeometry(int(padding), previewTop, inner, previewHeight);

    // The bottom row stands at the card's foot, as the measured height places it.
    const int bottomTop = int(height() - padding - metrics::bottomRowHeight);
    const int bottom = int(metrics::bottomRowHeight);
    const int closeWidth = m_insertAndClose->sizeHint().width();
    const int insertWidth = m_insert->sizeHint().width();
    const int right = int(width() - padding);
    // "Insert & close" is rightmost, with "Insert" to its left and 8 pixels between them; both
    // take their hinted widths.
    m_insertAndClose->setGeometry(right - closeWidth, bottomTop, closeWidth, bottom);
    m_insert->setGeometry(right - closeWidth - buttonGap - insertWidth, bottomTop, insertWidth,
                          bottom);
    // The badge strip fills what remains to the left of the buttons. For example, right 290,
    // widths 110 and 70 leave 290 - 110 - 70 - 16 = 94, so the strip is 84 wide. On cards too
    // narrow for any strip, the width is clamped at zero.
    const int stripRight = right - closeWidth - insertWidth - 2 * buttonGap;
    m_badgeStrip->setGeometry(int(padding), bottomTop, std::max(0, stripRight - int(padding)),
                              bottom);

    constexpr int button = AttachmentPreviewActionButton::shownDiameter;
    // The delete button sits at a fixed inset from the card's top-left corner, at its shown
    // diameter.
    m_delete->setGeometry(int(metrics::deleteButtonInset), int(metrics::deleteButtonInset), button,
                          button);
}

} // namespace vellora

/*
 * Draws one prompt card and turns the user's presses into requests that carry the prompt's id.
 * setInputs is the entry point: it stores the inputs, refreshes each child widget in showPieces
 * and showFooter, places them from DialogCardLayout in layOutPieces, then moves the animated
 * surface look towards the new state. The glow lives in a separate DialogCardShadow widget
 * parented to the shadow layer or the card's parent, not to the card. syncShadow re-places or
 * hides it on every look frame, resize, move, show and parent change. An event filter on the text
 * preview and the tag badges tells clicks from text selection and shows each tag's remove button
 * on hover.
 */
#include "presentation/screens/workspace_pane/dialog_card.h"

#include "core/dialog_status.h"
#include "core/utils/dialog_prompt_text_projection.h"
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_pane/dialog_attachment_preview_strip.h"
#include "presentation/screens/workspace_pane/dialog_creation_date_label.h"
#include "presentation/screens/workspace_pane/dialog_reorder_menu_button.h"
#include "presentation/screens/workspace_pane/dialog_status_badge.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/dialog_prompt_preview.h"
#include "presentation/widgets/dismissible_selection_area.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/painted_item_accessible.h"
#include "presentation/widgets/plain_text_tool_tip.h"
#include "presentation/widgets/prompt_copy_split_button.h"

#include <QAccessible>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace vellora {

namespace {

constexpr int expandIconSize = 16;
constexpr int deleteIconSize = 16;

// A box on whole pixels: its edges rounded, so that boxes that touch keep touching.
QRect snapped(const QRectF& box)
{
    // Rounding both edges rather than the origin and size keeps shared edges shared: boxes
    // spanning 10.4–20.6 and 20.6–30.2 become 10–21 and 21–30.
    const QPoint topLeft(qRound(box.left()), qRound(box.top()));
    const QPoint bottomRight(qRound(box.right()), qRound(box.bottom()));
    return {topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())};
}

// The room every glow a card can show takes around it in `theme`.
QMargins glowMargins(const AppThemeData& theme)
{
    // Margins are taken over the selected, hover and drop shadows together, so the glow widget's
    // box stays the same whatever look the card is in or animating between.
    std::vector<AppShadow> shadows = appPrimarySelectedShadows(theme);
    for (const auto& more : {appPrimaryHoverShadows(theme), appPrimaryDropShadows(theme)})
        shadows.insert(shadows.end(), more.begin(), more.end());
    return appSoftShadowPixelMargins(shadows);
}

quint32 iconColor(const AppThemeData& theme)
{
    return appOnSurfaceVariantColor(theme);
}

// The header's action buttons, left to right: version history, delete, reorder.
constexpr int historySlot = 0;
constexpr int deleteSlot = 1;
constexpr int reorderSlot = 2;
constexpr int headerActionIconSize = 16;

// Slots sit side by side at the left of the header's action area; if headerButtonSize were 28,
// slot 2 would start 56 px right of headerActions' top-left corner.
QRectF headerActionSlot(const DialogCardLayout& layout, int slot)
{
    const qreal size = DialogCardLayout::headerButtonSize;
    return {layout.headerActions.topLeft() + QPointF(slot * size, 0), QSizeF(size, size)};
}

} // namespace

// The glow of a card: a sibling below every card, around the card's box, so that it takes no
// room in the timeline and never covers a neighbour.
class DialogCardShadow final : public QWidget
{
public:
    // Keeps a reference to the card and reads its size and shown look at paint time, so the card
    // must outlive its shadow; the card's destructor deletes it.
    DialogCardShadow(const DialogCard& card, QWidget* parent)
        : QWidget(parent)
        , m_card(card)
    {
        // The glow lies over neighbouring space, so presses must pass through it to whatever is
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // Grows the card's box, given in the host's coordinates, by the glow margins; the margins are
    // kept so paintEvent can find the card inside this larger widget.
    void place(const QRect& cardGeometry, const QMargins& margins)
    {
        m_margins = margins;
        setGeometry(cardGeometry.marginsAdded(margins));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The card's box inside the shadow widget, offset by the left and top margins.
        const QRectF card(QPointF(m_margins.left(), m_margins.top()), QSizeF(m_card.size()));
        m_card.shownLook().paintShadows(painter, card);
    }

private:
    const DialogCard& m_card;
    QMargins m_margins;
};

DialogCard::DialogCard(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_statusBadge(new DialogStatusBadge(clock, this))
    , m_expandButton(new QToolButton(this))
    , m_spinner(new CircularProgressIndicator(clock, DialogCardLayout::spinnerSize,
                                              DialogCardLayout::spinnerStrokeWidth, this))
    , m_versionBadge(new MetaBadge(this))
    , m_preview(new DialogPromptPreview)
    , m_selectionArea(new DismissibleSelectionArea(m_preview, this))
    , m_creationDate(new DialogCreationDateLabel(this))
    , m_copyButton(new PromptCopySplitButton(PromptCopySplitButton::Form::labelled, this))
    , m_deleteButton(new QToolButton(this))
    , m_historyButton(new QToolButton(this))
    , m_reorderButton(new DialogReorderMenuButton(this))
    , m_attachmentStrip(new DialogAttachmentPreviewStrip(clock, this))
    , m_look(clock, lookDurationMs, *this, [this] {
        update();
        syncShadow();
    })
{
    installPaintedItemAccessible<DialogCard, QAccessible::ListItem>();

    // Only the rounded surface is painted, so the corners outside it must stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_expandButton->setAutoRaise(true);
    m_expandButton->setIconSize(QSize(expandIconSize, expandIconSize));
    m_expandButton->setFocusPolicy(Qt::NoFocus);
    m_spinner->hide();
    m_creationDate->hide();
    m_deleteButton->setAutoRaise(true);
    m_deleteButton->setIconSize(QSize(deleteIconSize, deleteIconSize));
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->setToolTip(QStringLiteral("Delete prompt"));
    m_deleteButton->setAccessibleName(QStringLiteral("Delete prompt"));
    // The card watches the preview's mouse events so a click on the text can open or reveal the
    // prompt while dragging still selects text.
    m_preview->installEventFilter(this);
    const QString historyTip = QStringLiteral("Version history");
    m_historyButton->setAutoRaise(true);
    m_historyButton->setFocusPolicy(Qt::NoFocus);
    m_historyButton->setIconSize(QSize(headerActionIconSize, headerActionIconSize));
    m_historyButton->setToolTip(historyTip);
    m_historyButton->setAccessibleName(historyTip);

    connect(m_statusBadge, &DialogStatusBadge::advanceRequested, this, [this] {
        // The next status is worked out from the status stored in the current inputs at the moment
        // of the press.
        emit advanceStatusRequested(dialogId(), DialogStatus::next(m_inputs.item.dialog.status));
    });
    connect(m_statusBadge, &DialogStatusBadge::menuRequested, this,
            [this](const QPoint& globalPosition) {
                emit statusMenuRequested(dialogId(), globalPosition, m_inputs.item.dialog.status);
            });
    connect(m_expandButton, &QToolButton::clicked, this,
            [this] { emit togglePromptExpandedRequested(dialogId()); });
    connect(m_copyButton, &PromptCopySplitButton::copyRequested, this,
            [this] { emit copyRequested(dialogId()); });
    connect(m_copyButton, &PromptCopySplitButton::copyToTargetRequested, this,
            [this](PromptTarget target) { emit copyToTargetRequested(dialogId(), target); });
    connect(m_deleteButton, &QToolButton::clicked, this, &DialogCard::confirmDelete);
    connect(m_historyButton, &QToolButton::clicked, this,
            [this] { emit versionHistoryRequested(dialogId()); });
    connect(m_reorderButton, &DialogReorderMenuButton::moveUpRequested, this,
            [this] { emit moveUpRequested(dialogId()); });
    connect(m_reorderButton, &DialogReorderMenuButton::moveDownRequested, this,
            [this] { emit moveDownRequested(dialogId()); });
    connect(m_attachmentStrip, &DialogAttachmentPreviewStrip::openRequested, this,
            &DialogCard::openAttachmentRequested);
    connect(m_attachmentStrip, &DialogAttachmentPreviewStrip::removeRequested, this,
            &DialogCard::removeAttachmentRequested);
    connect(m_attachmentStrip, &DialogAttachmentPreviewStrip::downloadRequested, this,
            &DialogCard::downloadAttachmentRequested);
    connect(m_attachmentStrip, &DialogAttachmentPreviewStrip::showAllRequested, this,
            [this] { emit showAllAttachmentsRequested(dialogId()); });
}

DialogCard::~DialogCard()
{
    // The shadow is parented to the host, not to the card, so Qt would not delete it with the
    // card; if the host already destroyed it, the QPointer is null and the delete does nothing.
    delete m_shadow.data();
}

int dialogCardFooterAttachmentCount(const DialogCardInputs& inputs)
{
    // Once the watched list has been read its size wins; before that the count stored with the
    // item is used.
    return inputs.attachmentsWatched ? int(inputs.attachments.size()) : inputs.attachmentCount;
}

DialogCardLayoutInputs DialogCard::layoutInputs(const DialogCardInputs& inputs, bool expanded)
{
    const Dialog& dialog = inputs.item.dialog;
    // Builds the layout inputs from the same projections the pieces show, so the measured extent
    // matches what is laid out.
    return {dialog.status,
            QStringLiteral("v") + QString::number(dialog.currentVersionNumber),
            inputs.isImportingAttachments,
            dialogPromptProjection(inputs.item, expanded).text,
            inputs.attachmentCount,
            inputs.showAllAttachments,
            dialogCardFooterTexts(inputs.item, dialogCardFooterAttachmentCount(inputs),
                                  inputs.showCreationDate, inputs.nowMs)};
}

qreal DialogCard::extentFor(const DialogCardInputs& inputs, qreal width)
{
    // Expansion is recomputed from the inputs rather than read from a card, so the timeline can
    // measure a prompt without a card bound to it.
    const bool expanded =
        dialogHasEffectivelyExpandedPrompt(inputs.isPromptExpanded, inputs.item, inputs.highlights);
    return DialogCardLayout::of(inputs.metrics, layoutInputs(inputs, expanded), width).height;
}

int DialogCard::heightForWidth(int width) const
{
    return qRound(extentFor(m_inputs, width));
}

QSize DialogCard::sizeHint() const
{
    // Before the card has a width, 480 is used so the height is still measured.
    const int width = this->width() > 0 ? this->width() : 480;
    return {width, heightForWidth(width)};
}

QString DialogCard::title() const
{
    // The trimmed body's first line, trimmed again; a body with no newline is its own title, an
    // empty body gives an empty title.
    const QString body = dialogBodyText(m_inputs.item).trimmed();
    return body.section(u'\n', 0, 0).trimmed();
}

void DialogCard::setInputs(const DialogCardInputs& inputs)
{
    // Equal inputs change nothing, so redrawing and re-laying out are skipped.
    if (m_hasInputs && inputs == m_inputs)
        return;
    // The card is rebound on its first inputs or when it is recycled for a prompt with another id.
    const bool rebound = !m_hasInputs || inputs.item.dialog.id != dialogId();
    const bool themeChanged = !m_hasInputs || inputs.theme != m_inputs.theme;
    // Taken before m_inputs is overwritten, because title() reads the current inputs.
    const QString previousTitle = title();
    m_inputs = inputs;
    m_hasInputs = true;
    // Set before showPieces and layOutPieces, which both read m_expanded.
    m_expanded = dialogHasEffectivelyExpandedPrompt(m_inputs.isPromptExpanded, m_inputs.item,
                                                    m_inputs.highlights);
    if (rebound) {
        setObjectName(QStringLiteral("dialogCardSurface-") + dialogId());
        // A press begun on the previous prompt must not activate the new one on release.
        m_textPressPosition.reset();
        m_surfacePressed = false;
        // A target chosen now would copy another prompt than the one the menu was opened for.
        m_copyButton->dismissTargetMenu();
        m_reorderButton->dismissMenu();
        m_reorderButton->setObjectName(QStringLiteral("dialogReorderMenuButton-") + dialogId());
    }
    // Pieces get their content before layOutPieces places them.
    showPieces(themeChanged);
    layOutPieces();
    // A recycled card or a new theme shows its look at once; a change of state animates.
    updateLook(!rebound && !themeChanged);
    // Screen readers hear a name change only when the first line actually changed.
    if (QAccessible::isActive() && title() != previousTitle) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void DialogCard::showPieces(bool themeChanged)
{
    const AppThemeData& theme = m_inputs.theme;
    const DialogTimelineLayoutMetrics& metrics = m_inputs.metrics;
    const Dialog& dialog = m_inputs.item.dialog;

    m_statusBadge->setStatus(
        dialog.status,
        StatusColorResolver(m_inputs.statusColors).resolveBadge(theme, dialog.status), theme,
        metrics.textScale);

    const QString tooltip =
        m_expanded ? QStringLiteral("Collapse prompt") : QStringLiteral("Expand prompt");
    // The tooltip records which icon is shown, so the icon is rebuilt only when the theme changed
    // or the expanded state flipped.
    if (themeChanged || m_expandButton->toolTip() != tooltip) {
        m_expandButton->setIcon(app_icon::icon(m_expanded ? u"unfold_less" : u"unfold_more",
                                               QColor::fromRgba(iconColor(theme)), expandIconSize));
        m_expandButton->setToolTip(tooltip);
        m_expandButton->setAccessibleName(tooltip);
    }
    if (themeChanged) {
        m_deleteButton->setIcon(
            app_icon::icon(u"delete_outline", QColor::fromRgba(iconColor(theme)), deleteIconSize));
    }

    if (themeChanged) {
        m_historyButton->setIcon(
            app_icon::icon(u"history", QColor::fromRgba(iconColor(theme)), headerActionIconSize));
        m_reorderButton->setTheme(theme);
    }
    m_reorderButton->setCanMove(m_inputs.canMoveUp, m_inputs.canMoveDown);

    m_spinner->setObjectName(QStringLiteral("dialogAttachmentLoadingSpinner-") + dialog.id);
    m_spinner->setColor(QColor::fromRgba(theme.colorScheme.primary));
    // The spinner shows only while attachments are being imported.
    m_spinner->setVisible(m_inputs.isImportingAttachments);

    m_versionBadge->setLook(MetaBadge::Look::of(
        theme, QStringLiteral("v") + QString::number(dialog.currentVersionNumber),
        metrics.textScale));

    m_preview->setContent(dialogPromptProjection(m_inputs.item, m_expanded),
                          metrics.promptTextStyle, metrics.textScale, m_inputs.highlights);
    showFooter();
    m_attachmentStrip->setContent(m_inputs.attachments, m_inputs.showAllAttachments, theme,
                                  metrics.textScale, m_inputs.thumbnails);
    // The strip shows only when there are read attachments and a non-zero count to lay them out
    // for.
    m_attachmentStrip->setVisible(!m_inputs.attachments.empty() && m_inputs.attachmentCount > 0);

    if (themeChanged)
        m_copyButton->setTheme(theme);
    m_copyButton->setLabelStyle(metrics.copyButtonTextStyle, metrics.textScale);
    // The stored target is normalized before the button copies to it.
    m_copyButton->setPromptTarget(normalizedTarget(m_inputs.promptTarget));
    m_copyButton->setTargetMenuKey(QStringLiteral("dialogCopyTargetMenuButton-") + dialog.id);
}

void DialogCard::showFooter()
{
    const DialogCardFooterTexts texts =
        dialogCardFooterTexts(m_inputs.item, dialogCardFooterAttachmentCount(m_inputs),
                              m_inputs.showCreationDate, m_inputs.nowMs);
    // Badge order is the tags, then the attachment count if any, then the age; with 2 tags and
    // attachments that is 4 badges.
    QStringList labels = texts.tags;
    if (texts.attachments)
        labels.append(*texts.attachments);
    labels.append(texts.age);

    // Badges are only ever added, never deleted; going from 4 labels to 2 leaves badges 2 and 3
    // hidden for later reuse.
    while (m_footerBadges.size() < size_t(labels.size())) {
        auto* badge = new MetaBadge(this);
        // Kept below the creation-date label so that label is never covered by a badge.
        badge->stackUnder(m_creationDate);
        // Its hover shows the tag's remove button while it shows a tag.
        badge->installEventFilter(this);
        m_footerBadges.push_back(badge);
    }
    for (size_t i = 0; i < m_footerBadges.size(); ++i) {
        MetaBadge* badge = m_footerBadges[i];
        const bool shown = i < size_t(labels.size());
        if (shown) {
            badge->setLook(MetaBadge::Look::of(m_inputs.theme, labels[qsizetype(i)],
                                               m_inputs.metrics.textScale));
        }
        badge->setVisible(shown);
    }

    if (texts.creationDate) {
        m_creationDate->setText(*texts.creationDate, m_inputs.metrics.creationDateTextStyle,
                                m_inputs.metrics.textScale);
    }
    // The creation date is a separate label, shown only when the footer texts include it.
    m_creationDate->setVisible(texts.creationDate.has_value());
    showTagRemoveButtons(texts.tags);
}

void DialogCard::showTagRemoveButtons(const QStringList& tags)
{
    while (m_tagRemoveButtons.size() < size_t(tags.size())) {
        auto* button =
            new AttachmentPreviewActionButton(m_clock, QStringLiteral("close"), true, this);
        const qsizetype index = qsizetype(m_tagRemoveButtons.size());
        // The captured index is looked up in the current tag names at press time, so a recycled
        // card removes the tag now shown there; an index past the current tags does nothing.
        connect(button, &AttachmentPreviewActionButton::tapped, this, [this, index] {
            const QStringList& names = m_inputs.item.tagNames;
            if (index < names.size())
                emit removeTagRequested(dialogId(), names[index]);
        });
        // Moving onto the button leaves the badge; the button keeps itself shown.
        button->installEventFilter(this);
        m_tagRemoveButtons.push_back(button);
    }
    for (size_t i = 0; i < m_tagRemoveButtons.size(); ++i) {
        AttachmentPreviewActionButton* button = m_tagRemoveButtons[i];
        const bool shown = i < size_t(tags.size());
        if (shown) {
            const QString action = QStringLiteral("Remove ") + tags[qsizetype(i)];
            button->setToolTip(plainTextToolTip(action));
            button->setAccessibleName(action);
            button->setTheme(m_inputs.theme);
            // Raised so the button, which stands out of its badge, is drawn over neighbouring
            // badges.
            button->raise();
        }
        button->setVisible(shown);
    }
    // A hovered index beyond the remaining tags would point at a hidden button, so hovering is
    // cleared.
    if (m_hoveredTag >= tags.size())
        setHoveredTag(-1);
}

void DialogCard::setHoveredTag(qsizetype index)
{
    m_hoveredTag = index;
    // Only the button at `index` is shown; -1 hides every one.
    for (size_t i = 0; i < m_tagRemoveButtons.size(); ++i)
        m_tagRemoveButtons[i]->setShown(qsizetype(i) == index);
}

void DialogCard::layOutPieces()
{
    // Without inputs there is nothing to measure, so resizes before the first setInputs are
    // ignored.
    if (!m_hasInputs)
        return;
    m_layout = DialogCardLayout::of(m_inputs.metrics, layoutInputs(m_inputs, m_expanded), width());
    m_statusBadge->setGeometry(m_statusBadge->geometryForBadgeAt(m_layout.statusBadge.topLeft()));
    m_expandButton->setGeometry(snapped(m_layout.expandButton));
    m_spinner->setGeometry(snapped(m_layout.spinner));
    m_versionBadge->setGeometry(snapped(m_layout.versionBadge));
    m_historyButton->setGeometry(snapped(headerActionSlot(m_layout, historySlot)));
    m_deleteButton->setGeometry(snapped(headerActionSlot(m_layout, deleteSlot)));
    m_reorderButton->setGeometry(snapped(headerActionSlot(m_layout, reorderSlot)));
    const QRect text = snapped(m_layout.text);
    m_selectionArea->setGeometry(text);
    // The area's layout gives its text the same box once it runs; set now, the text is laid
    // out at its width before the card is first shown.
    m_preview->setGeometry(QRect(QPoint(0, 0), text.size()));
    // In the room measured for it; the remove buttons may stand out of it a little.
    m_attachmentStrip->setGeometry(
        snapped(m_layout.attachmentSection).marginsAdded(DialogAttachmentPreviewStrip::overhang()));

    // The creation time, when shown, is the last piece of the footer.
    const bool dated = m_inputs.showCreationDate;
    // When the date is shown, the layout's last footer box belongs to the creation-date label, not
    // to a badge.
    const qsizetype badgeCount = m_layout.footerBadges.size() - (dated ? 1 : 0);
    for (qsizetype i = 0; i < badgeCount; ++i)
        m_footerBadges[size_t(i)]->setGeometry(snapped(m_layout.footerBadges[i]));
    if (dated)
        m_creationDate->setGeometry(snapped(m_layout.footerBadges.last()));
    // A tag's remove button stands out over its badge's top-right corner, above and right.
    const QPoint tagRemoveOverhang(8, -11);
    const qsizetype tagCount = m_inputs.item.tagNames.size();
    // Bounded by the tags, the measured boxes and the buttons made so far, whichever is fewest.
    for (qsizetype i = 0; i < std::min(tagCount, m_layout.footerBadges.size()) &&
                          size_t(i) < m_tagRemoveButtons.size();
         ++i) {
        AttachmentPreviewActionButton* button = m_tagRemoveButtons[size_t(i)];
        const QPoint corner = snapped(m_layout.footerBadges[i]).topRight() + tagRemoveOverhang;
        button->move(corner.x() - button->width() + 1, corner.y());
    }
    m_copyButton->setGeometry(snapped(m_layout.copyButton));
}

DialogCardSurfaceLook DialogCard::shownLook() const
{
    return m_look.shown();
}

void DialogCard::updateLook(bool animate)
{
    const DialogCardSurfaceLook target = DialogCardSurfaceLook::of(
        m_inputs.theme, m_inputs.isActive, m_hovered, m_inputs.isAttachmentDropTarget);
    m_look.moveTo(target, animate);
}

void DialogCard::setShadowLayer(QWidget* layer)
{
    m_shadowLayer = layer;
    syncShadow();
}

void DialogCard::syncShadow()
{
    QWidget* host = m_shadowLayer ? m_shadowLayer.data() : parentWidget();
    // A card keeps its glow while it animates from or towards a look with shadows, so a fading
    // glow is painted to its end.
    const bool glows = !m_look.from().shadows.empty() || !m_look.target().shadows.empty();
    // With no host, a hidden card or no shadow at either end of the animation, the glow widget is
    // hidden but kept.
    if (!host || !isVisible() || !glows) {
        if (m_shadow)
            m_shadow->hide();
        return;
    }
    // A changed host means the old widget sits under the wrong parent, so it is replaced.
    if (!m_shadow || m_shadow->parentWidget() != host) {
        delete m_shadow.data();
        m_shadow = new DialogCardShadow(*this, host);
        // Lowered below its siblings, so the glow lies under every card in the host and never
        // covers one.
        m_shadow->lower();
    }
    // The card's top-left is mapped into the host's coordinates, so the glow stays aligned whether
    // the host is the parent or a farther ancestor.
    m_shadow->place(QRect(mapTo(host, QPoint(0, 0)), size()), glowMargins(m_inputs.theme));
    m_shadow->show();
    m_shadow->update();
}

bool DialogCard::event(QEvent* event)
{
    // The default host is the parent, so a new parent can mean a new host for the glow.
    if (event->type() == QEvent::ParentChange)
        syncShadow();
    return QWidget::event(event);
}

void DialogCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    shownLook().paintSurface(painter, QRectF(rect()));
}

void DialogCard::resizeEvent(QResizeEvent*)
{
    layOutPieces();
    syncShadow();
}

void DialogCard::moveEvent(QMoveEvent*)
{
    // The glow is a sibling, so it does not move with the card on its own and must follow each
    // move.
    syncShadow();
}

void DialogCard::showEvent(QShowEvent*)
{
    syncShadow();
}

void DialogCard::hideEvent(QHideEvent*)
{
    if (m_shadow)
        m_shadow->hide();
}

void DialogCard::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void DialogCard::leaveEvent(QEvent*)
{
    setHovered(false);
}

void DialogCard::setHovered(bool hovered)
{
    // Repeated enter or leave events leave the look as it is.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // Before the first inputs there is no theme to build a look from.
    if (m_hasInputs)
        updateLook(true);
}

bool DialogCard::isOnSurface(const QPointF& position) const
{
    // Presses in the transparent corners outside the rounded surface do not count as on the card.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), DialogTimelineLayoutMetrics::cardCornerRadius,
                         DialogTimelineLayoutMetrics::cardCornerRadius);
    return shape.contains(position);
}

void DialogCard::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses travel on to the parent, so only left presses on the surface are taken by
    // the card.
    m_surfacePressed = event->button() == Qt::LeftButton && isOnSurface(event->position());
    if (!m_surfacePressed)
        event->ignore();
}

void DialogCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared on every release, so the next release without its own press does nothing.
    const bool pressed = std::exchange(m_surfacePressed, false);
    // A click needs both its press and its release on the surface with the left button.
    if (pressed && event->button() == Qt::LeftButton && isOnSurface(event->position()))
        activate();
}

void DialogCard::confirmDelete()
{
    // The answer may come after the card was recycled for another prompt.
    const QString id = dialogId();
    showDeleteConfirmationDialog(window(), DeleteConfirmationDialog::promptTitle,
                                 promptDeleteConfirmationMessage(), m_inputs.theme,
                                 [card = QPointer<DialogCard>(this), id](bool confirmed) {
                                     if (confirmed && card)
                                         emit card->deleteRequested(id);
                                 });
}

void DialogCard::activate()
{
    // The open prompt is shown in the composer; any other prompt is opened for editing.
    if (m_inputs.isActive)
        emit revealComposerRequested(dialogId());
    else
        emit openForEditingRequested(dialogId());
}

bool DialogCard::eventFilter(QObject* watched, QEvent* event)
{
    // Badges and remove buttons share this filter, so each hover is matched to its tag index.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool entered = event->type() == QEvent::Enter;
        const qsizetype tagCount = m_inputs.item.tagNames.size();
        for (qsizetype i = 0; i < tagCount; ++i) {
            const size_t at = size_t(i);
            const bool isTag =
                (at < m_footerBadges.size() && watched == m_footerBadges[at]) ||
                (at < m_tagRemoveButtons.size() && watched == m_tagRemoveButtons[at]);
            // An enter always selects its tag; a leave clears only when that tag is the hovered
            // one, so leaving another tag's piece does not hide the current button.
            if (isTag && (entered || m_hoveredTag == i))
                setHoveredTag(entered ? i : -1);
        }
    }
    // Watches the text's presses without taking them, so the text can still be selected.
    if (watched == m_preview) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Recorded only when the left button alone is held, so multi-button presses never
            // count as clicks.
            if (mouse->buttons() == Qt::LeftButton)
                m_textPressPosition = mouse->globalPosition();
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release still holding another button ends nothing yet.
            if (mouse->buttons() != Qt::NoButton)
                break;
            const std::optional<QPointF> pressed = std::exchange(m_textPressPosition, std::nullopt);
            // Example: a press at (100, 100) and a release at (103, 102) are about 3.6 px apart,
            // within clickSlop 4, so a click; a release at (105, 100) is 5 px away and counts as a
            // selection.
            if (pressed && QLineF(*pressed, mouse->globalPosition()).length() <= clickSlop)
                onTextReleased(mouse->globalPosition().toPoint());
            break;
        }
        default:
            break;
        }
    }
    // The event is passed on, never consumed, so the preview still selects text.
    return QWidget::eventFilter(watched, event);
}

void DialogCard::onTextReleased(const QPoint& globalPosition)
{
    // A click on the text of a prompt not in the composer opens it, as a click on the surface
    // does.
    if (!m_inputs.isActive) {
        emit openForEditingRequested(dialogId());
        return;
    }
    // For the open prompt, the click's spot in the text becomes an offset into the body where
    // possible; otherwise the composer is just revealed.
    if (const std::optional<qsizetype> offset =
            m_preview->sourceTextOffsetForGlobalOffset(globalPosition)) {
        emit revealComposerAtRequested(dialogId(), *offset);
    } else {
        emit revealComposerRequested(dialogId());
    }
}

PaintedItemAccessibility DialogCard::accessibility()
{
    // A list item named by the prompt's first line, selected while the prompt is open in the
    // composer; pressing it does what a click on the card does.
    return {.name = title(), .selected = m_inputs.isActive, .press = [this] {
                activate();
            }};
}

} // namespace vellora

#include "moc_dialog_card.cpp"

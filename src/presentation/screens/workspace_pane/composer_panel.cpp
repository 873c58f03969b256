/*
 * Builds the composer's widget tree and passes its buttons and editor on as the panel's signals.
 * The tree is a rounded surface holding a toolbar that is also the drag handle, and a scrolling
 * body with the editor and a wrapping status row. setInputs is the single entry point: it
 * reapplies the theme only when that changed, then counts, labels and the size mode. applySizeMode
 * picks one of three layouts (minimized, sized or expanded, natural) and queues a zero-delay
 * measurement. cacheMeasurements then stores the laid-out chrome and status-row heights in
 * m_measurements and reruns the sizing that depends on them. A toolbar drag starts a
 * ComposerResizeSession from those heights and comes out only as resizeRequested results.
 */
#include "presentation/screens/workspace_pane/composer_panel.h"

#include "presentation/screens/workspace_pane/composer_resize_handle.h"

#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/floating_count_badge.h"
#include "presentation/widgets/flow_layout.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/prompt_copy_split_button.h"
#include "presentation/widgets/text_measurement.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

// Shared by every outlined button's icon area and by each app_icon::icon call, so the rendered
// pixmap matches the space the button gives it.
constexpr int composerIconSize = 16;
constexpr int toolbarSpacing = 6;
constexpr int statusSpacing = 6;

// Colour of the tags, attach, expand and minimize icons; the snippets icon takes its own token
// instead.
QColor iconColorOf(const AppThemeData& theme)
{
    return QColor::fromRgba(appOnSurfaceVariantColor(theme));
}

// HexArgb yields "#AARRGGBB" for stylesheets; the default name() format would drop the alpha
// channel.
QString cssColor(quint32 argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

// An icon-only button named by its key, so stylesheets and lookups can find it; auto-default is
// off so that focusing it never makes it the default button of an enclosing dialog.
QPushButton* outlinedIconButton(const QString& key, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(key);
    button->setIconSize(QSize(composerIconSize, composerIconSize));
    button->setAutoDefault(false);
    return button;
}

// The buttons this is used on show only an icon or a terse label, so the tooltip text doubles as
// the name read by assistive tools.
void setToolTipAndName(QWidget* widget, const QString& text)
{
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}

// A ceiling that forgives float noise: 140.0000004 gives 140 rather than 141, while 140.4 still
// gives 141.
int roundedUp(qreal value)
{
    return int(std::ceil(value - 1e-6));
}

} // namespace

// The rounded frame of the composer: transparent, its outline in the primary colour while files
// are dragged over the composer, fading in and out.
class ComposerPanelSurface final : public QWidget
{
public:
    // Each animation frame only repaints; paintEvent reads the animation's progress itself, so no
    // colour is stored per frame.
    ComposerPanelSurface(Clock& clock, QWidget* parent)
        : QWidget(parent)
        , m_animation(clock, ComposerPanel::outlineAnimationMs, this)
    {
        setObjectName(QStringLiteral("composerDropSurface"));
        QObject::connect(&m_animation, &ClockAnimation::frame, this, [this] { update(); });
    }

    // Hiding targets the primary colour at zero alpha rather than transparent black, so the fade
    // changes only opacity, not hue. An unchanged target returns early, so repeated inputs with
    // the same hover state do not restart the fade. The fade starts from the colour shown now, so
    // a reversal mid-fade carries on from there. While hidden the animation is finished at once,
    // so showing the panel later does not replay it.
    void setOutline(bool shown, quint32 primary)
    {
        const quint32 target = shown ? primary : argb::withAlpha(primary, 0);
        if (target == m_to)
            return;
        m_from = shownOutline();
        m_to = target;
        if (isVisible())
            m_animation.start();
        else
            m_animation.finish();
        update();
    }

    // The outline colour for this moment, blended from m_from toward m_to by the animation's
    // progress.
    quint32 shownOutline() const { return argb::lerp(m_from, m_to, m_animation.progress()); }

protected:
    // Fully transparent is the resting state and paints nothing. The 1.5 px pen is centred on the
    // path, so the rectangle is inset by half of it (0.75) to keep the stroke inside the widget
    // instead of clipped at its edges.
    void paintEvent(QPaintEvent*) override
    {
        const quint32 outline = shownOutline();
        if (argb::alpha(outline) == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(outline), 1.5));
        painter.setBrush(Qt::NoBrush);
        const qreal r = ComposerPanel::cornerRadius;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), r, r);
    }

private:
    ClockAnimation m_animation;
    // Both ends start at 0 (zero alpha), so no outline shows until setOutline asks for one.
    quint32 m_from = 0;
    quint32 m_to = 0;
};

// The body (editor, status row and the gaps before them) in a view that scrolls it when the pane
// leaves less room than its natural height; its preferred height is set by the panel.
class ComposerPanelBody final : public QScrollArea
{
public:
    // Widget-resizable content follows the viewport's width, and with the horizontal bar off the
    // text and badges wrap instead of scrolling sideways. The area, its viewport and the
    // stylesheet are all transparent so the surface beneath shows through.
    explicit ComposerPanelBody(QWidget* parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("composerBody"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea#composerBody { background: transparent; }"));
    }

    // Only a real change calls updateGeometry, which makes the enclosing layout ask sizeHint
    // again; equal heights cost no relayout.
    void setPreferredHeight(int height)
    {
        if (height == m_preferredHeight)
            return;
        m_preferredHeight = height;
        updateGeometry();
    }

    // The hint's height is whatever the panel last set, not the content's. The zero minimum lets
    // the layout squeeze the body below its content, which the scroll area then scrolls.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), m_preferredHeight}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    int m_preferredHeight = 0;
};

ComposerPanel::ComposerPanel(ComposerTextController& controller, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(panelKey);
    auto* outer = new QVBoxLayout(this);
    // No top margin: the toolbar sits flush with the panel's top edge.
    outer->setContentsMargins(outsidePadding, 0, outsidePadding, outsidePadding);
    outer->setSpacing(0);

    m_surface = new ComposerPanelSurface(clock, this);
    outer->addWidget(m_surface);
    auto* column = new QVBoxLayout(m_surface);
    column->setContentsMargins(insidePadding, insidePadding, insidePadding, insidePadding);
    column->setSpacing(0);

    // The toolbar: three equal thirds.
    m_toolbar = new ComposerResizeHandle(m_surface);
    auto* thirds = new QHBoxLayout(m_toolbar);
    thirds->setContentsMargins(0, 0, 0, 0);
    thirds->setSpacing(0);
    // Each third is a holder with stretch 1, so the three columns share the toolbar's width
    // equally whatever their contents. AlignTop keeps buttons at the top when the toolbar is
    // taller than they are. The holders get their parent when added to the toolbar's layout.
    const auto third = [thirds](Qt::Alignment alignment) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(toolbarSpacing);
        row->setAlignment(alignment | Qt::AlignTop);
        thirds->addWidget(holder, 1);
        return row;
    };
    QHBoxLayout* left = third(Qt::AlignLeft);
    QHBoxLayout* centre = third(Qt::AlignHCenter);
    QHBoxLayout* right = third(Qt::AlignRight);

    m_tagsButton = outlinedIconButton(QStringLiteral("composerTagsButton"), m_toolbar);
    setToolTipAndName(m_tagsButton, QStringLiteral("Tags"));
    left->addWidget(m_tagsButton);
    // The compact form keeps the split button small enough to share the left third with the tags
    // button.
    m_copy = new PromptCopySplitButton(PromptCopySplitButton::Form::compact, m_toolbar);
    m_copy->setTargetMenuKey(copyMenuKey);
    left->addWidget(m_copy);

    m_snippetsButton = outlinedIconButton(QStringLiteral("composerSnippetsButton"), m_toolbar);
    setToolTipAndName(m_snippetsButton, QStringLiteral("Snippets"));
    centre->addWidget(m_snippetsButton);

    m_expandButton = outlinedIconButton(QStringLiteral("composerExpandButton"), m_toolbar);
    m_minimizeButton = outlinedIconButton(QStringLiteral("composerMinimizeButton"), m_toolbar);
    right->addWidget(m_expandButton);
    right->addWidget(m_minimizeButton);
    column->addWidget(m_toolbar);

    // The body: 8 px, the editor, 10 px, the status row.
    m_body = new ComposerPanelBody(m_surface);
    // The content gets its parent from setWidget below; the scroll area then owns it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("composerBodyContent"));
    auto* bodyColumn = new QVBoxLayout(content);
    // editorGap becomes the top margin and statusRowGap the spacing between editor and status row.
    // These are the same two gaps that updateNaturalEditorHeight adds into the body's preferred
    // height. The editor's stretch of 1 gives it any spare height in a fixed or expanded body.
    bodyColumn->setContentsMargins(0, int(ComposerPanelMeasurements::editorGap), 0, 0);
    bodyColumn->setSpacing(int(ComposerPanelMeasurements::statusRowGap));
    m_editor = new ComposerTextEditor(controller, content);
    m_editor->setObjectName(QStringLiteral("composerTextEditor"));
    bodyColumn->addWidget(m_editor, 1);

    m_statusRow = new QWidget(content);
    m_statusRow->setObjectName(QStringLiteral("composerStatusRow"));
    auto* statusColumns = new QHBoxLayout(m_statusRow);
    statusColumns->setContentsMargins(0, 0, 0, 0);
    statusColumns->setSpacing(statusSpacing);
    auto* badges = new QWidget(m_statusRow);
    // The flow layout moves badges onto further rows when the body is narrow. This is why the
    // status row's height is later asked for at a given width.
    auto* wrap = new FlowLayout(statusSpacing, statusSpacing, badges);
    wrap->setContentsMargins(0, 0, 0, 0);
    m_saveBadge = new MetaBadge(badges);
    m_saveBadge->setObjectName(QStringLiteral("composerAutosaveStatusBadge"));
    m_updatedBadge = new MetaBadge(badges);
    m_updatedBadge->setObjectName(QStringLiteral("composerUpdatedBadge"));
    m_versionBadge = new MetaBadge(badges);
    m_versionBadge->setObjectName(QStringLiteral("composerVersionBadge"));
    m_saveVersionButton = new QPushButton(QStringLiteral("v+"), badges);
    m_saveVersionButton->setObjectName(QStringLiteral("composerSaveVersionButton"));
    m_saveVersionButton->setAutoDefault(false);
    setToolTipAndName(m_saveVersionButton, QStringLiteral("Save version"));
    for (QWidget* piece :
         {static_cast<QWidget*>(m_saveBadge), static_cast<QWidget*>(m_updatedBadge),
          static_cast<QWidget*>(m_versionBadge), static_cast<QWidget*>(m_saveVersionButton)})
        wrap->addWidget(piece);
    // The badges take the row's stretch, keeping the spinner and attach button at the right edge.
    statusColumns->addWidget(badges, 1, Qt::AlignTop);
    m_attachSpinner = new CircularProgressIndicator(clock, 14, 2, m_statusRow);
    m_attachSpinner->setObjectName(attachSpinnerKey);
    // Hidden until setInputs reports that attachments are being imported.
    m_attachSpinner->hide();
    statusColumns->addWidget(m_attachSpinner, 0, Qt::AlignTop);
    m_attachButton = outlinedIconButton(QStringLiteral("composerAttachButton"), m_statusRow);
    setToolTipAndName(m_attachButton, QStringLiteral("Attach"));
    statusColumns->addWidget(m_attachButton, 0, Qt::AlignTop);
    bodyColumn->addWidget(m_statusRow);
    m_body->setWidget(content);
    // The body shows the surface beneath it (the scroll area fills its widget by default).
    content->setAutoFillBackground(false);
    column->addWidget(m_body, 1);

    // The count badge sits in the surface so the corner above the button is not cut off.
    m_tagCount = new FloatingCountBadge(m_tagsButton, m_surface);
    m_tagCount->setObjectName(QStringLiteral("composerTagCountBadge"));
    // Placed in the surface like the tag count, and anchored to the attach button.
    m_attachCount = new FloatingCountBadge(m_attachButton, m_surface);
    m_attachCount->setObjectName(QStringLiteral("composerAttachCountBadge"));

    // Only the tags button is handled here; the other buttons and editor signals are connected
    // signal-to-signal straight through to the panel's own signals.
    connect(m_tagsButton, &QPushButton::clicked, this, &ComposerPanel::showTagEditor);
    connect(m_copy, &PromptCopySplitButton::copyRequested, this, &ComposerPanel::copyRequested);
    connect(m_copy, &PromptCopySplitButton::copyToTargetRequested, this,
            &ComposerPanel::copyToTargetRequested);
    connect(m_snippetsButton, &QPushButton::clicked, this, &ComposerPanel::showSnippetsRequested);
    connect(m_expandButton, &QPushButton::clicked, this, &ComposerPanel::toggleExpandedRequested);
    connect(m_minimizeButton, &QPushButton::clicked, this,
            &ComposerPanel::toggleMinimizedRequested);
    connect(m_saveVersionButton, &QPushButton::clicked, this, &ComposerPanel::saveVersionRequested);
    connect(m_attachButton, &QPushButton::clicked, this, &ComposerPanel::attachRequested);
    connect(m_editor, &ComposerTextEditor::undoRequested, this, &ComposerPanel::undoRequested);
    connect(m_editor, &ComposerTextEditor::redoRequested, this, &ComposerPanel::redoRequested);
    connect(m_editor, &ComposerTextEditor::textEdited, this, &ComposerPanel::quickSearchTextEdited);
    // Every change to the document, typed or set from the controller, can change how many lines
    // the natural editor needs.
    connect(m_editor->document(), &QTextDocument::contentsChanged, this,
            &ComposerPanel::updateNaturalEditorHeight);
    connect(m_toolbar, &ComposerResizeHandle::tapped, this, &ComposerPanel::onToolbarTapped);
    connect(m_toolbar, &ComposerResizeHandle::dragStarted, this, &ComposerPanel::onResizeStarted);
    connect(m_toolbar, &ComposerResizeHandle::dragMoved, this, &ComposerPanel::onResizeMoved);
    connect(m_toolbar, &ComposerResizeHandle::dragEnded, this, &ComposerPanel::onResizeEnded);
    // Resizes of the body, the status row and the editor reach eventFilter. A new width re-wraps
    // text and badges, and in a fixed body the status row's cap must follow the body's height.
    for (QWidget* watched :
         {static_cast<QWidget*>(m_body), m_statusRow, static_cast<QWidget*>(m_editor)})
        watched->installEventFilter(this);

    // Runs with default inputs so the buttons have icons and labels before the first setInputs.
    // m_hasTheme is still false here, so that first call always applies the theme.
    applyLabels();
    applySizeMode();
}

ComposerPanel::~ComposerPanel() = default;

void ComposerPanel::setTagSaving(ComposerTagSaving saving)
{
    // Kept for the tag editor that showTagEditor creates next.
    m_tagSaving = std::move(saving);
}

void ComposerPanel::setInputs(const ComposerPanelInputs& inputs)
{
    // Equal inputs are skipped only once a theme has been applied, so the very first call does all
    // the work even if it matches the defaults.
    if (inputs == m_inputs && m_hasTheme)
        return;
    // The theme is compared on its own, so icons and stylesheets are rebuilt only when it differs.
    // Everything after runs for any other changed input.
    const bool themeChanged = !m_hasTheme || inputs.theme != m_inputs.theme;
    m_inputs = inputs;
    m_hasTheme = true;
    if (themeChanged)
        applyTheme();
    m_copy->setPromptTarget(inputs.promptTarget);
    m_editor->setHintText(inputs.hintText);
    m_editor->setHighlights(inputs.highlights);
    m_tagCount->setCount(int(inputs.tagNames.size()));
    m_attachCount->setCount(inputs.attachmentCount);
    m_attachSpinner->setVisible(inputs.isImportingAttachments);
    m_surface->setOutline(inputs.isDropTargetHovered, inputs.theme.colorScheme.primary);
    applyLabels();
    applySizeMode();
}

// Icons are pixmaps drawn in theme colours, so a theme change must rebuild them. The expand and
// minimize icons depend on state as well, so applyLabels builds those.
void ComposerPanel::applyTheme()
{
    const AppThemeData& theme = m_inputs.theme;
    const QColor icon = iconColorOf(theme);
    m_tagsButton->setIcon(app_icon::icon(u"sell", icon, composerIconSize));
    m_copy->setTheme(theme);
    m_editor->setTextStyle(theme);
    m_tagCount->setTheme(theme);
    m_attachButton->setIcon(app_icon::icon(u"attach_file", icon, composerIconSize));
    m_attachCount->setTheme(theme);
    m_attachSpinner->setColor(QColor::fromRgba(theme.colorScheme.primary));

    const AppThemeTokens& tokens = appThemeTokens(theme);
    m_snippetsButton->setIcon(app_icon::icon(
        u"menu_book", QColor::fromRgba(tokens.snippetButtonForeground), composerIconSize));
    // Every rule is scoped by object name so nothing cascades to child widgets. The focus and
    // pressed states share the active border colour; pressed also changes the background.
    const QString name = QStringLiteral("QPushButton#composerSnippetsButton");
    m_snippetsButton->setStyleSheet(
        name + u" { background: " + cssColor(tokens.snippetButtonBackground) +
        u"; border: 1px solid " + cssColor(tokens.snippetButtonBorder) + u"; color: " +
        cssColor(tokens.snippetButtonForeground) + u"; }\n" + name + u":hover { background: " +
        cssColor(tokens.snippetButtonHoverBackground) + u"; }\n" + name +
        u":focus { border-color: " + cssColor(tokens.snippetButtonActiveBorder) + u"; }\n" + name +
        u":pressed { background: " + cssColor(tokens.snippetButtonPressedBackground) +
        u"; border-color: " + cssColor(tokens.snippetButtonActiveBorder) + u"; }\n");
}

quint32 ComposerPanel::savedColor(const AppThemeData& theme)
{
    // One of two fixed colours, chosen by whether the theme is dark.
    return theme.isDark() ? 0xFF9DB8FF : 0xFF2855C5;
}

// Each toggle shows the action it would take: expanded shows the collapse icon and "Collapse
// input", minimized shows the restore icon and "Restore input".
void ComposerPanel::applyLabels()
{
    const ComposerPanelInputs& in = m_inputs;
    const AppThemeData& theme = in.theme;
    const bool expanded = in.isExpanded;
    m_expandButton->setIcon(app_icon::icon(expanded ? u"close_fullscreen" : u"open_in_full",
                                           iconColorOf(theme), composerIconSize));
    setToolTipAndName(m_expandButton,
                      expanded ? QStringLiteral("Collapse input") : QStringLiteral("Expand input"));
    const bool minimized = in.isInputMinimized;
    m_minimizeButton->setIcon(app_icon::icon(minimized ? u"crop_16_9" : u"minimize",
                                             iconColorOf(theme), composerIconSize));
    setToolTipAndName(m_minimizeButton, minimized ? QStringLiteral("Restore input")
                                                  : QStringLiteral("Minimize input"));

    const bool failed = in.saveState == ComposerSaveState::failed;
    const bool pending = in.saveState == ComposerSaveState::pending;
    // Failed wins over pending; any other save state shows savedLabel in savedColor.
    const quint32 saveColor = failed    ? theme.colorScheme.error
                              : pending ? theme.hintColor
                                        : savedColor(theme);
    const QString& saveLabel = failed ? notSavedLabel : pending ? savingLabel : savedLabel;
    m_saveBadge->setLook(
        MetaBadge::Look::of(theme, saveLabel, 1.0, false, std::nullopt, saveColor));
    m_updatedBadge->setLook(MetaBadge::Look::of(theme, in.updatedLabel));
    m_versionBadge->setLook(MetaBadge::Look::of(theme, in.versionLabel));
}

void ComposerPanel::applySizeMode()
{
    const ComposerPanelInputs& in = m_inputs;
    // A negative height counts as 0, so the panel's maximum height can never be negative.
    const qreal available = std::max(in.availableHeight, 0.0);
    setMaximumHeight(roundedUp(available));
    // Expanding lets the layout hand an expanded panel all spare room; Maximum keeps the other
    // modes from growing past their hint.
    setSizePolicy(QSizePolicy::Preferred,
                  in.isExpanded ? QSizePolicy::Expanding : QSizePolicy::Maximum);
    m_body->setVisible(!in.isInputMinimized);
    // Minimized, only the toolbar remains, so no editor or body sizing applies. Measurement still
    // runs, so the cached chrome follows the new layout.
    if (in.isInputMinimized) {
        updateGeometry();
        scheduleMeasurement();
        return;
    }
    // The dragged height is capped to the room left beside the chrome, once the chrome is known.
    // For example, an override of 500 with 600 available and 150 chrome gives 450.
    const std::optional<qreal> sized =
        in.isExpanded ? std::nullopt
                      : m_measurements.effectiveResizedBodyHeight(in.bodyHeightOverride, available);
    if (in.isExpanded || sized) {
        // The editor fills what the body leaves; the status row keeps 18 px less than the body
        // and is cut off, not scrolled, when even that does not fit.
        m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_editor->setMinimumHeight(1);
        m_editor->setMaximumHeight(QWIDGETSIZE_MAX);
        if (sized) {
            m_body->setFixedHeight(roundedUp(*sized));
        } else {
            m_body->setMinimumHeight(0);
            m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        // Expanded, the panel asks for all the room the pane offers.
        const qreal room = std::max(available - m_measurements.chromeHeight(), 0.0);
        // Sized, the hint is the fixed height; expanded, it is the available height minus the
        // chrome, or 0 when the chrome fills it all.
        m_body->setPreferredHeight(roundedUp(sized ? *sized : room));
        m_body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_statusRow->setMinimumHeight(1);
        // Uses the body's current height; the body's Resize in eventFilter recomputes this cap
        // once the layout applies the new height. A 300 px body caps the row at 282.
        m_statusRow->setMaximumHeight(
            std::max(0, roundedUp(qreal(m_body->height()) - statusRowRoom)));
    } else {
        // Natural mode: limits are released and the body scrolls. Its preferred height comes from
        // updateNaturalEditorHeight, and the Maximum policy keeps it from growing past that.
        m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_body->setMinimumHeight(0);
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        m_statusRow->setMinimumHeight(0);
        m_statusRow->setMaximumHeight(QWIDGETSIZE_MAX);
        updateNaturalEditorHeight();
    }
    // The measurement runs after the event loop has laid out the new sizes, not against the old
    // ones.
    updateGeometry();
    scheduleMeasurement();
}

void ComposerPanel::updateNaturalEditorHeight()
{
    const ComposerPanelInputs& in = m_inputs;
    // A hidden composer (the pane under notepad mode) is measured when it is shown again.
    m_naturalHeightStale = !isVisible();
    // Only the natural mode sizes the editor from its text; a sized body or an expanded or
    // minimized panel takes its heights elsewhere.
    if (m_naturalHeightStale || in.isExpanded || in.isInputMinimized ||
        m_measurements.effectiveResizedBodyHeight(in.bodyHeightOverride,
                                                  std::max(in.availableHeight, 0.0)))
        return;
    // At least eight lines, growing with the text, between 140 px and the default height.
    const QFont font = m_editor->font();
    const qreal lineHeight = QFontMetricsF(font).lineSpacing();
    const qreal margins = 2 * m_editor->document()->documentMargin();
    // Before the first measurement m_editorChrome is 0, so twice the frame width stands in as the
    // smallest chrome.
    const int editorChrome = std::max(m_editorChrome, 2 * m_editor->frameWidth());
    const qreal wrapWidth = std::max<qreal>(m_editor->viewport()->width() - margins, 1);
    // Counting stops one line past what the default height could show. For example, 420 px at 20
    // px per line counts at most 22 lines; more could not raise the clamped height anyway.
    const int largestLines = roundedUp(in.defaultBodyHeight / std::max<qreal>(lineHeight, 1)) + 1;
    // Counted on the first lines only: a key in a long prompt costs what it costs in a short one.
    const int lines = std::max(
        naturalMinLines, text_measurement::wrappedLineCount(*m_editor->document(), font, lineHeight,
                                                            wrapWidth, largestLines));
    // With 8 lines of 20 px, a margin total of 8 and 4 px chrome, this wants 172, then clamped
    // between 140 and the default body height (never below 140).
    const qreal wanted = lines * lineHeight + margins + editorChrome;
    const qreal editorHeight = std::clamp(wanted, naturalMinEditorHeight,
                                          std::max(in.defaultBodyHeight, naturalMinEditorHeight));
    m_editor->setFixedHeight(roundedUp(editorHeight));
    // The status row wraps at the width the body gives it.
    const int rowWidth = m_body->viewport()->width();
    // The wrapping flow layout's height depends on width. Before the body has a width, the row's
    // plain size hint serves instead.
    const int statusHeight = rowWidth > 0 && m_statusRow->layout()->hasHeightForWidth()
                                 ? m_statusRow->layout()->heightForWidth(rowWidth)
                                 : m_statusRow->sizeHint().height();
    m_body->setPreferredHeight(int(ComposerPanelMeasurements::editorGap) + m_editor->height() +
                               int(ComposerPanelMeasurements::statusRowGap) + statusHeight);
}

ComposerPanelHeights ComposerPanel::laidOutHeights() const
{
    // A hidden or zero-height widget yields no value. A minimized panel thus reports no body, and
    // its whole height then counts as chrome.
    const auto heightOf = [](const QWidget* widget) -> std::optional<qreal> {
        if (!widget->isVisible() || widget->height() <= 0)
            return std::nullopt;
        return qreal(widget->height());
    };
    return {.panel = heightOf(this), .body = heightOf(m_body), .statusRow = heightOf(m_statusRow)};
}

void ComposerPanel::scheduleMeasurement()
{
    // Coalesces the many Resize and Show events of one layout pass into a single call queued with
    // zero delay.
    if (m_measurementScheduled)
        return;
    m_measurementScheduled = true;
    QTimer::singleShot(0, this, &ComposerPanel::cacheMeasurements);
}

void ComposerPanel::cacheMeasurements()
{
    // Cleared first so that work done below may queue another pass.
    m_measurementScheduled = false;
    // Hidden widgets report no heights, so nothing worth caching could be read.
    if (!isVisible())
        return;
    // The editor's frame and padding around its text, as the style laid them out.
    if (m_editor->isVisible()) {
        const int chrome = m_editor->height() - m_editor->viewport()->height();
        // std::exchange stores the new chrome and returns the old one; only a changed chrome
        // redoes the natural height.
        if (chrome != std::exchange(m_editorChrome, chrome))
            updateNaturalEditorHeight();
    }
    const qreal chromeBefore = m_measurements.chromeHeight();
    m_measurements.cache(laidOutHeights());
    // A stored body height, and the expanded body, are fitted to the room once the chrome is
    // known.
    if (m_measurements.chromeHeight() != chromeBefore &&
        (m_inputs.bodyHeightOverride || m_inputs.isExpanded))
        applySizeMode();
    else
        updateNaturalEditorHeight();
}

bool ComposerPanel::event(QEvent* event)
{
    // Before the first frame shows it: text typed while the panel was hidden may change its height.
    if (event->type() == QEvent::Show && m_naturalHeightStale)
        updateNaturalEditorHeight();
    // Both events can change the laid-out heights that cacheMeasurements reads.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        scheduleMeasurement();
    return QWidget::event(event);
}

bool ComposerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // A scroll bar policy of always-off marks the sized or expanded body. There the status
        // row's cap follows the body's actual height, e.g. a body resized to 260 caps it at 242.
        if (watched == m_body && !m_inputs.isInputMinimized &&
            m_body->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            m_statusRow->setMaximumHeight(
                std::max(0, roundedUp(qreal(m_body->height()) - statusRowRoom)));
        // A new width wraps the text and the status row anew: measured (with the natural
        // height) once the layout settled.
        scheduleMeasurement();
    }
    // Events pass through unconsumed; the filter only observes.
    return QWidget::eventFilter(watched, event);
}

void ComposerPanel::onToolbarTapped()
{
    // Expanded → normal → minimized → restored.
    if (!m_inputs.isInputMinimized && m_inputs.isExpanded)
        emit toggleExpandedRequested();
    else
        emit toggleMinimizedRequested();
}

void ComposerPanel::onResizeStarted(qreal globalY)
{
    // With the panel not laid out, startResize gives no session. The start position is cleared
    // too, so moves are ignored until the next drag starts.
    m_resizeSession = m_measurements.startResize(laidOutHeights(), m_inputs.availableHeight);
    m_resizeStartGlobalY = m_resizeSession ? std::optional<qreal>(globalY) : std::nullopt;
}

void ComposerPanel::onResizeMoved(qreal globalY)
{
    if (!m_resizeSession || !m_resizeStartGlobalY)
        return;
    // The delta is the current position minus the start. Dragging upward gives a negative delta,
    // which the session subtracts, so the panel grows.
    emit resizeRequested(m_resizeSession->resultForDragDelta(globalY - *m_resizeStartGlobalY));
}

void ComposerPanel::onResizeEnded()
{
    // Both are cleared so a move arriving after the drag emits nothing.
    m_resizeSession.reset();
    m_resizeStartGlobalY.reset();
}

void ComposerPanel::showTagEditor()
{
    // The QPointer is null once the dialog has been deleted on close, so a later click builds a
    // new one with the tags of that moment.
    if (m_tagEditor) {
        m_tagEditor->raise();
        m_tagEditor->activateWindow();
        return;
    }
    m_tagEditor = new ComposerTagEditorDialog(m_inputs.tagNames, m_tagSaving, this);
    m_tagEditor->setAttribute(Qt::WA_DeleteOnClose);
    m_tagEditor->open();
}

} // namespace vellora

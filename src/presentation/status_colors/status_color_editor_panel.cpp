/*
 * Builds the status colour editor: a wrapping row of one checkable chip per status, then a row
 * holding the colour picker and the inspector. The panel only re-emits what its children report
 * (chip clicks, picker moves and releases, reset requests) and redraws what it is handed in
 * showStatus; it keeps no selection of its own. An event filter on the picker row switches that
 * row between side by side and stacked whenever the row is resized.
 */
#include "presentation/status_colors/status_color_editor_panel.h"

#include "core/dialog_status.h"
#include "presentation/status_colors/status_color_chip.h"
#include "presentation/status_colors/status_color_inspector.h"
#include "presentation/status_colors/status_color_picker.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_text.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace vellora {

namespace {

// Width of the picker row, in pixels, from which picker and inspector sit side by side; narrower
// rows stack them.
constexpr int sideBySideWidth = 760;

} // namespace

StatusColorEditorPanel::StatusColorEditorPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The content is kept inside the card shadow margins, with 18 px of padding on each side.
    layout->setContentsMargins(statusColorCardShadowMargins.toMargins() + QMargins(18, 18, 18, 18));
    layout->setSpacing(16);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeWrappingLabel(QStringLiteral("Editor"), this);
    m_title->setObjectName(QStringLiteral("status-editor-title"));
    m_hint = makeWrappingLabel(
        QStringLiteral("Select a status, then tune its color with the picker."), this);
    m_hint->setObjectName(QStringLiteral("status-editor-hint"));
    texts->addWidget(m_title);
    texts->addWidget(m_hint);
    layout->addLayout(texts);

    auto* chips = new FlowLayout(8, 8);
    for (const QString& status : DialogStatus::all()) {
        auto* chip = new StatusColorChip(status, true, this);
        chip->setObjectName(QStringLiteral("status-color-chip-") + status);
        // A click also toggles the checkable chip itself; showStatus later sets every chip's
        // checked state again from the selected status.
        connect(chip, &QAbstractButton::clicked, this,
                [this, status] { emit statusChosen(status); });
        m_chips.append(chip);
        chips->addWidget(chip);
    }
    layout->addLayout(chips);

    m_pickerRow = new QWidget(this);
    // The filter receives the row's resize events, so updatePickerDirection runs whenever the
    // row's width changes.
    m_pickerRow->installEventFilter(this);
    m_pickerRowLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_pickerRow);
    m_pickerRowLayout->setContentsMargins(0, 0, 0, 0);
    m_pickerRowLayout->setSpacing(18);
    m_picker = new StatusColorPicker(m_pickerRow);
    m_picker->setObjectName(QStringLiteral("status-color-picker"));
    connect(m_picker, &StatusColorPicker::colorChanged, this,
            &StatusColorEditorPanel::colorPreviewed);
    connect(m_picker, &StatusColorPicker::changeEnded, this,
            &StatusColorEditorPanel::colorChangeEnded);
    m_pickerRowLayout->addWidget(m_picker, 0, Qt::AlignLeft | Qt::AlignTop);
    m_inspector = new StatusColorInspector(m_pickerRow);
    connect(m_inspector, &StatusColorInspector::resetRequested, this,
            &StatusColorEditorPanel::resetStatusRequested);
    m_pickerRowLayout->addWidget(m_inspector, 1);
    layout->addWidget(m_pickerRow);
}

void StatusColorEditorPanel::setTheme(const AppThemeData& theme)
{
    // The current accent is passed back in, so a theme change keeps the colour that showStatus
    // last set.
    m_panel = StatusColorEditorPanelPainter::fromTheme(theme, m_panel.accent);
    styleLabel(m_title, themedFont(font(), theme.textTheme.titleMedium, 800),
               theme.colorScheme.onSurface);
    styleLabel(m_hint, themedFont(font(), theme.textTheme.bodySmall), theme.hintColor);
    for (StatusColorChip* chip : std::as_const(m_chips))
        chip->setTheme(theme);
    m_inspector->setTheme(theme);
    update();
}

void StatusColorEditorPanel::showStatus(const QString& selectedStatus,
                                        const StatusColorResolver& resolver)
{
    const StatusColorPalette& palette = resolver.palette();
    for (StatusColorChip* chip : std::as_const(m_chips)) {
        chip->setLook(resolver.resolve(chip->status()), palette.usesDefaultColor(chip->status()));
        // Only the chip whose status equals selectedStatus ends up checked; if none matches, all
        // of them are unchecked.
        chip->setChecked(chip->status() == selectedStatus);
    }
    const quint32 accent = palette.accentHexOf(selectedStatus);
    // The picker follows the stored colour, so an achromatic colour shows hue 0.
    float hue = 0, saturation = 0, value = 0;
    // QColor reports hue -1 for an achromatic colour, which the next line maps to 0; any other hue
    // lies in 0..1 and is scaled to degrees, e.g. 0.5 gives 180.
    QColor::fromRgba(accent).getHsvF(&hue, &saturation, &value);
    m_picker->setColor(hue < 0 ? 0.0 : hue * 360.0, saturation, value);
    m_inspector->showStatus(selectedStatus, resolver);
    // Repaints only when the accent differs, since the panel painter draws with it.
    if (m_panel.accent != accent) {
        m_panel.accent = accent;
        update();
    }
}

void StatusColorEditorPanel::updatePickerDirection()
{
    // For example, a row 760 px wide is laid out side by side and one 759 px wide is stacked.
    const auto direction =
        m_pickerRow->width() >= sideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction == m_pickerRowLayout->direction())
        return;
    m_pickerRowLayout->setDirection(direction);
    // activate() lays out the children again at once instead of waiting for the next layout pass.
    m_pickerRowLayout->activate();
}

bool StatusColorEditorPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pickerRow && event->type() == QEvent::Resize)
        updatePickerDirection();
    // The event is never consumed, so the row still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void StatusColorEditorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_panel.paint(painter, QRectF(rect()));
}

} // namespace vellora

#include "moc_status_color_editor_panel.cpp"

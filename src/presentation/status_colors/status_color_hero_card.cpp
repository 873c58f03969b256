/*
 * Builds the summary card: a header with the title texts beside a button that asks for the whole
 * palette to be reset, and below it a wrapping row of one non-selectable preview chip per status.
 * setTheme restyles the texts, the chips and the card painter; showPalette copies each resolved
 * colour and default flag from a resolver into the chips and enables the reset button only while
 * the palette is not the default one. The card's only output is the resetAllRequested signal.
 */
#include "presentation/status_colors/status_color_hero_card.h"

#include "core/dialog_status.h"
#include "presentation/status_colors/status_color_chip.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_text.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vellora {

StatusColorHeroCard::StatusColorHeroCard(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The badge inset serves as padding on all four sides, added inside the card shadow margins.
    constexpr int inset = int(StatusColorHeroCardPainter::badgeInset);
    layout->setContentsMargins(statusColorCardShadowMargins.toMargins() +
                               QMargins(inset, inset, inset, inset));
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    // Leaves an empty strip the width of the badge plus 12 px before the texts, where the layout
    // places nothing.
    header->addSpacing(int(StatusColorHeroCardPainter::badgeSize) + 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeWrappingLabel(QStringLiteral("Status palette"), this);
    m_title->setObjectName(QStringLiteral("status-palette-title"));
    m_subtitle = makeWrappingLabel(QStringLiteral("Customize each workflow state color"), this);
    m_subtitle->setObjectName(QStringLiteral("status-palette-subtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    m_resetAll = new QPushButton(QStringLiteral("\u21BA  Reset all"), this);
    m_resetAll->setObjectName(QStringLiteral("status-color-reset-all"));
    m_resetAll->setAccessibleName(QStringLiteral("Reset all"));
    m_resetAll->setProperty("appButton", QStringLiteral("filled"));
    connect(m_resetAll, &QPushButton::clicked, this, &StatusColorHeroCard::resetAllRequested);
    header->addWidget(m_resetAll, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* chips = new FlowLayout(8, 8);
    for (const QString& status : DialogStatus::all()) {
        auto* chip = new StatusColorChip(status, false, this);
        chip->setObjectName(QStringLiteral("status-color-preview-") + status);
        m_chips.append(chip);
        chips->addWidget(chip);
    }
    layout->addLayout(chips);
}

void StatusColorHeroCard::setTheme(const AppThemeData& theme)
{
    m_card = StatusColorHeroCardPainter::fromTheme(theme);
    styleLabel(m_title, themedFont(font(), theme.textTheme.titleMedium, 800),
               theme.colorScheme.onSurface);
    styleLabel(m_subtitle, themedFont(font(), theme.textTheme.bodySmall), theme.hintColor);
    for (StatusColorChip* chip : std::as_const(m_chips))
        chip->setTheme(theme);
    update();
}

void StatusColorHeroCard::showPalette(const StatusColorResolver& resolver)
{
    m_resetAll->setEnabled(!resolver.palette().isDefault());
    // The chips are not checkable, so only their colour and default flag change here; showPalette
    // calls no update of its own, as each chip repaints itself from setLook.
    for (StatusColorChip* chip : std::as_const(m_chips))
        chip->setLook(resolver.resolve(chip->status()),
                      resolver.palette().usesDefaultColor(chip->status()));
}

void StatusColorHeroCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_card.paint(painter, QRectF(rect()));
}

} // namespace vellora

#include "moc_status_color_hero_card.cpp"

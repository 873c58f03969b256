/*
 * Builds the inspector of one status: a title and description beside a Default button, and a
 * painted preview below them. showStatus fills all of these from a resolver, and setTheme restyles
 * the texts and the preview's tag look. Both methods read the preview's painter value, change only
 * their own fields of it and store it back, so each keeps what the other last set.
 */
#include "presentation/status_colors/status_color_inspector.h"

#include "core/dialog_status.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_text.h"
#include "presentation/theme/app_theme_data.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vellora {

StatusColorInspector::StatusColorInspector(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("status-color-inspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeWrappingLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("status-inspector-title"));
    m_description = makeWrappingLabel(QString(), this);
    m_description->setObjectName(QStringLiteral("status-inspector-description"));
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    header->addLayout(texts, 1);
    m_reset = new QPushButton(QStringLiteral("\u21B6  Default"), this);
    m_reset->setObjectName(QStringLiteral("status-color-reset-status"));
    m_reset->setAccessibleName(QStringLiteral("Default"));
    m_reset->setProperty("appButton", QStringLiteral("text"));
    connect(m_reset, &QPushButton::clicked, this, &StatusColorInspector::resetRequested);
    header->addWidget(m_reset, 0, Qt::AlignTop);
    layout->addLayout(header);

    // The preview draws with a painter value held by the widget; changes reach it only through
    // setPainter.
    m_preview = new ValuePaintedWidget<StatusColorPreviewPainter>(this);
    m_preview->setObjectName(QStringLiteral("status-color-preview-panel"));
    // The minimum height keeps the preview visible in a short layout, where the stretch below gets
    // no room.
    m_preview->setMinimumHeight(StatusColorPreviewPainter::minimumHeight);
    layout->addWidget(m_preview);
    // The stretch keeps the header and the preview at the top when the inspector is taller than
    // they need.
    layout->addStretch(1);
}

// A status that matches none of the comparisons falls through to the generic sentence.
QString StatusColorInspector::descriptionOf(const QString& status)
{
    if (status == DialogStatus::draft)
        return QStringLiteral("Use a quiet color for tasks that are still being shaped.");
    if (status == DialogStatus::open)
        return QStringLiteral("Best for ready-to-start work that still needs attention.");
    if (status == DialogStatus::executing)
        return QStringLiteral("Usually used for tasks that are actively in flight.");
    if (status == DialogStatus::done)
        return QStringLiteral("Choose whatever color feels complete in your workflow.");
    if (status == DialogStatus::rejected)
        return QStringLiteral(
            "Helpful for decisions, cancellations, or intentionally closed work.");
    return QStringLiteral("Customize how this status appears across the workspace.");
}

void StatusColorInspector::setTheme(const AppThemeData& theme)
{
    styleLabel(m_title, themedFont(font(), theme.textTheme.titleLarge, 800),
               theme.colorScheme.onSurface);
    styleLabel(m_description, themedFont(font(), theme.textTheme.bodySmall), theme.hintColor);
    StatusColorPreviewPainter preview = m_preview->painter();
    preview.look = StatusColorTagLook::fromTheme(theme, font());
    m_preview->setPainter(std::move(preview));
}

void StatusColorInspector::showStatus(const QString& status, const StatusColorResolver& resolver)
{
    StatusColorPreviewPainter preview = m_preview->painter();
    preview.label = DialogStatus::displayLabel(status);
    preview.visual = resolver.resolve(status);
    preview.isDefault = resolver.palette().usesDefaultColor(status);
    m_title->setText(preview.label);
    m_description->setText(descriptionOf(status));
    // The Default button shows only while the status has a custom colour.
    m_reset->setVisible(!preview.isDefault);
    m_preview->setPainter(std::move(preview));
}

} // namespace vellora

#include "moc_status_color_inspector.cpp"

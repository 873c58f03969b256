#pragma once

#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;

namespace vellora {

class Clock;
class OverflowAwareHighlightedText;

// The selected task's header: back (narrow layout only), its title, rename and the filled
// "New prompt" button. A double click anywhere on the title asks for a rename as the button does.
class WorkspacePaneHeader final : public QWidget
{
    Q_OBJECT

public:
    explicit WorkspacePaneHeader(Clock& clock, QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void showTask(const QString& title, const QList<TextMatchHighlight>& titleHighlights,
                  bool showsBackButton);

signals:
    void backRequested();
    void renameRequested();
    void newPromptRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_backButton = nullptr;
    OverflowAwareHighlightedText* m_title = nullptr;
    QToolButton* m_renameButton = nullptr;
    QToolButton* m_newPromptButton = nullptr;
};

} // namespace vellora

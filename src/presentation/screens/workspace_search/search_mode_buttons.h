#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace vellora {

class SearchToolbarButton;

// What a search's trailing buttons show: whether there is a query to clear and which modes are on.
struct SearchModeButtonsState
{
    bool hasQuery = false;
    bool isCaseSensitive = false;
    bool isWholeWord = false;
    bool isRegexMode = false;

    bool operator==(const SearchModeButtonsState&) const = default;
};

// The clear button and the three mode toggles ("Cc", "W", ".*") at the end of a search field,
// left to right. Clear is enabled with a query; whole-word is enabled only outside
// regular-expression mode, since a pattern says itself where words end; a mode that is on is
// drawn selected. The group asks, its owner decides: the presses come out as signals.
class SearchModeButtons final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString clearToolTip = QStringLiteral("Clear search query");
    static inline const QString caseSensitiveToolTip = QStringLiteral("Case sensitive search");
    static inline const QString wholeWordToolTip = QStringLiteral("Whole word search");
    static inline const QString regexToolTip = QStringLiteral("Regular expression search");

    enum class Toggles
    {
        shown,
        // Only the clear button: the modes live elsewhere (an options menu).
        omitted,
    };

    SearchModeButtons(bool dense, int clearIconSize, Toggles toggles, QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void showState(const SearchModeButtonsState& state);

    SearchToolbarButton* clearButton() const { return m_clearButton; }
    // None with the toggles omitted.
    SearchToolbarButton* caseSensitiveButton() const { return m_caseButton; }
    SearchToolbarButton* wholeWordButton() const { return m_wholeWordButton; }
    SearchToolbarButton* regexButton() const { return m_regexButton; }

signals:
    void clearRequested();
    void caseSensitiveToggleRequested();
    void wholeWordToggleRequested();
    void regexToggleRequested();

private:
    SearchToolbarButton* m_clearButton = nullptr;
    SearchToolbarButton* m_caseButton = nullptr;
    SearchToolbarButton* m_wholeWordButton = nullptr;
    SearchToolbarButton* m_regexButton = nullptr;
};

} // namespace vellora

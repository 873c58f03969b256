/*
 * Builds a row of search toolbar buttons: clear always, then case-sensitive, whole-word and regex
 * unless the toggles are omitted. Each button's click is forwarded as a signal for the owner to
 * act on. showState sets each button's enabled, selected and active state from a state struct and
 * skips any toggle that was not built. setTheme passes a theme to every SearchToolbarButton child.
 */
#include "presentation/screens/workspace_search/search_mode_buttons.h"

#include "presentation/screens/workspace_search/search_toolbar_button.h"

#include <QHBoxLayout>

namespace vellora {

SearchModeButtons::SearchModeButtons(bool dense, int clearIconSize, Toggles toggles,
                                     QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Zero margins and spacing keep the buttons flush against each other and against the field's
    // edge.
    layout->setSpacing(0);
    const auto addButton = [&](SearchToolbarButton::Content content, const QString& text,
                               const QString& toolTip, int iconSize,
                               void (SearchModeButtons::*requested)()) {
        // The button is created without a parent; addWidget reparents it to this group, which then
        // owns it.
        auto* button = new SearchToolbarButton(content, text, toolTip, iconSize);
        button->setDense(dense);
        layout->addWidget(button);
        // QAbstractButton::clicked carries a bool, which the parameterless request signals simply
        // ignore.
        connect(button, &QAbstractButton::clicked, this, requested);
        return button;
    };
    m_clearButton = addButton(SearchToolbarButton::Content::icon, QStringLiteral("close"),
                              clearToolTip, clearIconSize, &SearchModeButtons::clearRequested);
    // With the toggles omitted, the three toggle pointers stay null and their getters return null.
    if (toggles == Toggles::omitted)
        return;
    // The label buttons pass 0 as the icon size.
    m_caseButton =
        addButton(SearchToolbarButton::Content::label, QStringLiteral("Cc"), caseSensitiveToolTip,
                  0, &SearchModeButtons::caseSensitiveToggleRequested);
    m_wholeWordButton =
        addButton(SearchToolbarButton::Content::label, QStringLiteral("W"), wholeWordToolTip, 0,
                  &SearchModeButtons::wholeWordToggleRequested);
    m_regexButton = addButton(SearchToolbarButton::Content::label, QStringLiteral(".*"),
                              regexToolTip, 0, &SearchModeButtons::regexToggleRequested);
}

void SearchModeButtons::setTheme(const AppThemeData& theme)
{
    // findChildren searches recursively, so every SearchToolbarButton under this widget is themed,
    // wherever it sits.
    for (auto* button : findChildren<SearchToolbarButton*>())
        button->setTheme(theme);
}

void SearchModeButtons::showState(const SearchModeButtonsState& state)
{
    const auto show = [](SearchToolbarButton* button, bool on, bool enabled) {
        // Skipping null pointers lets the same code serve a group whose toggles were omitted.
        if (!button)
            return;
        button->setEnabled(enabled);
        button->setSelected(on);
        button->setActive(on);
    };
    // Clear is never drawn selected; it is only enabled or disabled according to whether there is
    // a query.
    show(m_clearButton, false, state.hasQuery);
    show(m_caseButton, state.isCaseSensitive, true);
    // Whole word stays disabled in regex mode, but it still shows as selected if its flag is on.
    show(m_wholeWordButton, state.isWholeWord, !state.isRegexMode);
    show(m_regexButton, state.isRegexMode, true);
}

} // namespace vellora

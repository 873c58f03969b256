/*
 * Turns a built theme into what Qt widgets read: a QPalette for the roles the style paints with,
 * and one style sheet string with rules for each component kind. Both read their colours through
 * `AppChromeColors::fromTheme`, which groups them by role and state. The helpers format colours as
 * CSS, lengths as whole pixels, borders, font declarations and dynamic-property selectors.
 * `buttonRules` and `checkedButtonRules` emit the per-state rule sets that every button kind
 * shares. `applyAppTheme` sets palette, base font and sheet in that order, and compares each with
 * what the application already has before setting it.
 */
#include "presentation/theme/app_theme_style.h"

#include "presentation/theme/app_chrome_colors.h"
#include "presentation/theme/app_shapes.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/argb_color.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

namespace vellora {
namespace {

// Colours are packed as 0xAARRGGBB, which is the layout `QColor::fromRgba` reads.
QColor paletteColor(quint32 color)
{
    return QColor::fromRgba(color);
}

QString cssColor(quint32 color)
{
    // An opaque colour becomes #rrggbb: masking drops the alpha byte and the field is zero-padded
    // to six hex digits, so 0xFF0A1B2C gives "#0a1b2c". Any other alpha is written as rgba() with
    // each channel as its 0–255 byte, so 0x80FF0000 gives "rgba(255, 0, 0, 128)".
    if (argb::alpha(color) == 0xFF)
        return QStringLiteral("#%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(argb::red(color))
        .arg(argb::green(color))
        .arg(argb::blue(color))
        .arg(argb::alpha(color));
}

// Style sheet lengths are written as whole pixel counts, rounded with `argb::roundHalfAway`.
QString px(double value)
{
    return QString::number(argb::roundHalfAway(value)) + u"px";
}

QString border(quint32 color)
{
    // A colour value of zero means "no border" rather than a transparent line of the usual width.
    if (!color)
        return QStringLiteral("none");
    return px(appBorderSide(color).width) + u" solid " + cssColor(color);
}

// A `weight` of 0 keeps the style's own weight; chips pass 600 and segments pass 700 to override
// it.
QString font(const AppTextStyle& style, int weight = 0)
{
    return u"font-size: " + px(style.size) + u"; font-weight: " +
           QString::number(weight ? weight : style.weight) + u";";
}

// Builds an attribute selector such as `[kind="chip"]`. A widget matches it only if its dynamic
// property of that name holds exactly that string.
QString selectorOf(const char* property, const char* value)
{
    return u"[" + QLatin1StringView(property) + u"=\"" + QLatin1StringView(value) + u"\"]";
}

// The rules of one kind of push button: at rest, hovered, pressed (or checked, for chips and
// segments, through `checked`) and disabled.
void buttonRules(QString& sheet, const QString& selector, const AppControlColors& colors,
                 const QString& shape)
{
    // Only this at-rest rule carries the shape (radius, padding, size, font). The state rules
    // below change colours only, so every state keeps the same geometry.
    sheet += selector + u" { background: " + cssColor(colors.background) + u"; color: " +
             cssColor(colors.foreground) + u"; border: " + border(colors.border) + u"; " + shape +
             u" }\n";
    // Hovering also switches the border to the active border colour.
    sheet += selector + u":hover { background: " + cssColor(colors.hoverBackground) +
             u"; border-color: " + cssColor(colors.activeBorder) + u"; }\n";
    sheet += selector + u":pressed { background: " + cssColor(colors.pressedBackground) + u"; }\n";
    // This rule comes last, so where it has the same selector weight as `:hover` or `:pressed` its
    // colours win.
    sheet += selector + u":disabled { background: " + cssColor(colors.disabledBackground) +
             u"; color: " + cssColor(colors.disabledForeground) + u"; border-color: " +
             cssColor(colors.disabledBorder) + u"; }\n";
}

// The checked state gets a second colour set. `:checked:hover` and `:checked:pressed` carry two
// pseudo-states, so they outweigh the plain `:hover` and `:pressed` rules and a checked button
// keeps its own hover and press colours.
void checkedButtonRules(QString& sheet, const QString& selector, const AppControlColors& colors)
{
    sheet += selector + u":checked { background: " + cssColor(colors.background) + u"; color: " +
             cssColor(colors.foreground) + u"; border-color: " + cssColor(colors.border) + u"; }\n";
    sheet +=
        selector + u":checked:hover { background: " + cssColor(colors.hoverBackground) + u"; }\n";
    sheet += selector + u":checked:pressed { background: " + cssColor(colors.pressedBackground) +
             u"; }\n";
}

} // namespace

QPalette appPalette(const AppThemeData& theme)
{
    // Chrome colours give the text, window, link and tooltip roles; the rest come straight from
    // the colour scheme.
    const AppChromeColors c = AppChromeColors::fromTheme(theme);
    const MaterialColorScheme& scheme = theme.colorScheme;
    QPalette palette;
    // Sets every colour group at once (active, inactive and disabled). The disabled overrides
    // further down must therefore come after these calls, or this would overwrite them.
    const auto set = [&palette](QPalette::ColorRole role, quint32 color) {
        palette.setColor(QPalette::All, role, paletteColor(color));
    };
    set(QPalette::Window, c.window);
    set(QPalette::WindowText, c.text);
    set(QPalette::Base, scheme.surface);
    set(QPalette::AlternateBase, scheme.surfaceContainerLow);
    set(QPalette::Text, c.text);
    set(QPalette::Button, scheme.surface);
    set(QPalette::ButtonText, c.text);
    set(QPalette::BrightText, scheme.onPrimary);
    set(QPalette::PlaceholderText, c.placeholderText);
    // The accent, as styles and custom-painted indicators expect of the highlight; selected
    // text in fields and selected rows take their own softer colours from the style sheet.
    set(QPalette::Highlight, scheme.primary);
    set(QPalette::HighlightedText, scheme.onPrimary);
    set(QPalette::Link, c.link);
    set(QPalette::LinkVisited, c.link);
    set(QPalette::ToolTipBase, c.tooltipBackground);
    set(QPalette::ToolTipText, c.tooltipText);
    set(QPalette::Light, scheme.surface);
    set(QPalette::Midlight, scheme.surfaceContainerLow);
    set(QPalette::Mid, scheme.outline);
    set(QPalette::Dark, scheme.outlineVariant);
    set(QPalette::Shadow, scheme.shadow);

    // Disabled content: the on-surface colour faded onto the surface, opaque so that styles which
    // blend it again do not fade it twice.
    const quint32 opaqueSurface = argb::withAlpha(scheme.surface, 0xFF);
    // The on-surface text at `appDisabledContentOpacity` is composited over a surface forced fully
    // opaque. The result is an opaque colour, which no later blend can fade a second time.
    const QColor disabledText = paletteColor(argb::compositeOver(
        argb::withAlphaFraction(c.text, appDisabledContentOpacity), opaqueSurface));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // A disabled highlight uses the container surface instead of the accent colour.
    palette.setColor(QPalette::Disabled, QPalette::Highlight,
                     paletteColor(scheme.surfaceContainer));
    return palette;
}

QString appStyleSheet(const AppThemeData& theme)
{
    const AppChromeColors c = AppChromeColors::fromTheme(theme);
    const AppTextTheme& type = theme.textTheme;
    // Each button kind is `QPushButton` plus an attribute selector. That makes it more specific
    // than the bare `QPushButton` rules, so the kind's colours override the outlined defaults.
    const QString filled =
        u"QPushButton" + selectorOf(AppStyleClass::buttonProperty, AppStyleClass::filledButton);
    const QString text =
        u"QPushButton" + selectorOf(AppStyleClass::buttonProperty, AppStyleClass::textButton);
    const QString chip =
        u"QPushButton" + selectorOf(AppStyleClass::buttonProperty, AppStyleClass::chip);
    const QString segment =
        u"QPushButton" + selectorOf(AppStyleClass::buttonProperty, AppStyleClass::segment);
    const auto surface = [](const char* kind) {
        return selectorOf(AppStyleClass::surfaceProperty, kind);
    };

    QString sheet;
    // Only a starting capacity, to limit reallocation while appending; the string still grows if
    // the sheet is longer.
    sheet.reserve(8192);

    // Buttons. A push button without a kind is an outlined button; a tool button an icon button.
    const QString buttonShape =
        u"border-radius: 10px; padding: 8px 12px; min-height: 16px; " + font(type.labelLarge);
    // The bare selector matches every push button, so the outlined look is the default for any
    // button without a kind.
    buttonRules(sheet, QStringLiteral("QPushButton"), c.outlinedButton, buttonShape);
    buttonRules(sheet, filled, c.filledButton, buttonShape);
    // Text buttons use slightly tighter padding than outlined and filled buttons.
    buttonRules(sheet, text, c.textButton,
                u"border-radius: 10px; padding: 7px 10px; min-height: 16px; " +
                    font(type.labelLarge));
    // Equal minimum and maximum sizes fix every tool button at 32×32 pixels, and
    // `qproperty-iconSize` sets its icon property to 18×18 from the sheet.
    buttonRules(sheet, QStringLiteral("QToolButton"), c.iconButton,
                QStringLiteral("border-radius: 10px; padding: 0px; min-width: 32px; "
                               "max-width: 32px; min-height: 32px; max-height: 32px; "
                               "qproperty-iconSize: 18px 18px;"));
    buttonRules(sheet, chip, c.chip,
                u"border-radius: 9px; padding: 4px 10px; min-height: 16px; " +
                    font(type.labelSmall, 600));
    // Chips need the checked rules after their base rules; the checked colours come from a
    // separate selected-chip set.
    checkedButtonRules(sheet, chip, c.selectedChip);
    buttonRules(sheet, segment, c.segment,
                u"border-radius: 10px; padding: 6px 12px; min-height: 16px; " +
                    font(type.labelLarge, 700));
    // Segments work the same way, with a bolder 700 weight.
    checkedButtonRules(sheet, segment, c.selectedSegment);

    // Text fields.
    const QString fields = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox");
    // One rule covers all four field types. `font()` ends with a semicolon, so the selection
    // properties can follow it directly. Selected text inside fields uses these colours rather
    // than the palette's Highlight.
    sheet += fields + u" { background: " + cssColor(c.textField.background) + u"; color: " +
             cssColor(c.textField.foreground) + u"; border: " + border(c.textField.border) +
             u"; border-radius: 14px; padding: 9px 11px; " + font(type.bodyMedium) +
             u" selection-background-color: " + cssColor(c.textSelection) + u"; selection-color: " +
             cssColor(c.textSelectionForeground) + u"; }\n";
    // Focus changes only the border colour, keeping the background and the shape.
    sheet += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, "
                            "QAbstractSpinBox:focus { border-color: ") +
             cssColor(c.textField.activeBorder) + u"; }\n";
    // Disabled fields take their own background, text and border colours from the text-field set.
    sheet += QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, "
                            "QAbstractSpinBox:disabled { background: ") +
             cssColor(c.textField.disabledBackground) + u"; color: " +
             cssColor(c.textField.disabledForeground) + u"; border-color: " +
             cssColor(c.textField.disabledBorder) + u"; }\n";

    // Surfaces.
    sheet += u"QFrame" + surface(AppStyleClass::card) + u" { background: " + cssColor(c.panel) +
             u"; border: " + border(c.panelBorder) + u"; border-radius: 14px; }\n";
    // Top bars and every `QToolBar` are transparent and borderless, so whatever is painted behind
    // them shows through.
    sheet += u"QWidget" + surface(AppStyleClass::topBar) + u", QToolBar { background: " +
             u"transparent; border: none; color: " + cssColor(c.text) + u"; }\n";
    // Only the top two corners are rounded.
    sheet += u"QWidget" + surface(AppStyleClass::bottomSheet) + u" { background: " +
             cssColor(c.sheetBackground) +
             u"; border: none; border-top-left-radius: 20px; border-top-right-radius: 20px; }\n";
    // The snack bar sets its own text colour and font, which its child labels can inherit.
    sheet += u"QWidget" + surface(AppStyleClass::snackBar) + u" { background: " +
             cssColor(c.snackBarBackground) + u"; color: " + cssColor(c.snackBarText) + u"; " +
             font(type.bodyMedium) + u" }\n";
    // Dialogs get their own background, border and an 18px radius.
    sheet += u"QDialog { background: " + cssColor(c.dialogBackground) + u"; border: " +
             border(c.dialogBorder) + u"; border-radius: 18px; }\n";

    // Pop-up menus and tooltips.
    sheet += u"QMenu { background: " + cssColor(c.menuBackground) + u"; color: " +
             cssColor(c.menuText) + u"; border: " + border(c.menuBorder) +
             u"; border-radius: 14px; padding: 6px; " + font(type.bodyMedium) + u" }\n";
    // Menu items are transparent at rest; `:selected` is the item under the mouse or keyboard
    // focus.
    sheet += u"QMenu::item { padding: 6px 12px; border-radius: 8px; background: transparent; }\n";
    sheet += u"QMenu::item:selected { background: " + cssColor(c.menuItemHovered) + u"; }\n";
    // Disabled menu items reuse the outlined button's disabled text colour.
    sheet += u"QMenu::item:disabled { color: " + cssColor(c.outlinedButton.disabledForeground) +
             u"; }\n";
    sheet += u"QMenu::separator { height: 1px; margin: 4px 6px; background: " +
             cssColor(c.divider) + u"; }\n";
    sheet += u"QToolTip { background: " + cssColor(c.tooltipBackground) + u"; color: " +
             cssColor(c.tooltipText) + u"; border: none; border-radius: 8px; padding: 4px 8px; " +
             font(type.bodySmall) + u" }\n";

    // Dividers and list rows.
    sheet += u"QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { background: " +
             cssColor(c.divider) + u"; border: none; min-height: 1px; max-height: 1px; }\n";
    // `frameShape` 4 is `QFrame::HLine` and 5 is `QFrame::VLine`. The rule above fixes both at 1px
    // high, so this later, more specific rule undoes the height for vertical lines: 16777215 is
    // Qt's largest widget size. It then makes them 1px wide instead.
    sheet += u"QFrame[frameShape=\"5\"] { min-height: 0px; max-height: 16777215px; "
             u"min-width: 1px; max-width: 1px; }\n";
    // Item views draw their own rows, so the text colour is set on the items as well as on the
    // palette.
    sheet += u"QAbstractItemView::item { padding: 4px 10px; color: " + cssColor(c.text) + u"; }\n";
    sheet += u"QAbstractItemView::item:hover { background: " + cssColor(c.itemHovered) + u"; }\n";
    // A selected row keeps the normal text colour on a soft selection background, instead of the
    // palette's highlighted-text pair.
    sheet += u"QAbstractItemView::item:selected { background: " + cssColor(c.itemSelected) +
             u"; color: " + cssColor(c.text) + u"; }\n";

    // Scroll bars: thin handles that do not compete with the content.
    sheet += QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; "
                            "margin: 0px; }\n"
                            "QScrollBar:horizontal { background: transparent; height: 10px; "
                            "margin: 0px; }\n");
    // The 2px margin keeps the handle off the edges of the 10px track, and the 24px minimums keep
    // it large enough to grab on long content.
    sheet += u"QScrollBar::handle { background: " + cssColor(c.scrollHandle) +
             u"; border-radius: 4px; margin: 2px; min-height: 24px; min-width: 24px; }\n";
    // The handle colour changes on hover only; there is no pressed rule.
    sheet +=
        u"QScrollBar::handle:hover { background: " + cssColor(c.scrollHandleHovered) + u"; }\n";
    // Zero-sized add/sub lines remove the arrow buttons, and no page background leaves the track
    // transparent.
    sheet +=
        QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n");

    // The type scale, for labels that ask for one of its styles, and the secondary text colour.
    const std::pair<const char*, const AppTextStyle*> styles[] = {
        {"displayLarge", &type.displayLarge},     {"displayMedium", &type.displayMedium},
        {"displaySmall", &type.displaySmall},     {"headlineLarge", &type.headlineLarge},
        {"headlineMedium", &type.headlineMedium}, {"headlineSmall", &type.headlineSmall},
        {"titleLarge", &type.titleLarge},         {"titleMedium", &type.titleMedium},
        {"titleSmall", &type.titleSmall},         {"bodyLarge", &type.bodyLarge},
        {"bodyMedium", &type.bodyMedium},         {"bodySmall", &type.bodySmall},
        {"labelLarge", &type.labelLarge},         {"labelMedium", &type.labelMedium},
        {"labelSmall", &type.labelSmall},
    };
    // Each label whose text-style property holds one of these names gets that style's size and
    // weight. The names must match the strings the widgets set.
    for (const auto& [name, style] : styles)
        sheet += u"QLabel" + selectorOf(AppStyleClass::textStyleProperty, name) + u" { " +
                 font(*style) + u" }\n";
    // The secondary role changes only the colour, so it combines with any text-style property.
    sheet += u"QLabel" + selectorOf(AppStyleClass::textRoleProperty, AppStyleClass::secondaryText) +
             u" { color: " + cssColor(c.secondaryText) + u"; }\n";
    // This selector has no widget type, so any widget with the error role gets the error colour.
    sheet += selectorOf(AppStyleClass::textRoleProperty, AppStyleClass::errorContent) +
             u" { color: " + cssColor(c.error) + u"; }\n";
    return sheet;
}

void applyAppTheme(QApplication& application, const AppThemeData& theme)
{
    const QPalette palette = appPalette(theme);
    // Setting a palette re-polishes widgets, so an equal palette is left alone.
    if (application.palette() != palette) {
        QApplication::setPalette(palette);
        // Tooltips keep a palette of their own, which the application palette does not replace.
        QToolTip::setPalette(palette);
    }
    // Starts from the current application font, so its family and other attributes are kept and
    // only the pixel size changes. If the current font is sized in points, `pixelSize()` is -1, so
    // the comparison fails and the pixel size is set.
    QFont base = QApplication::font();
    const int bodySize = argb::roundHalfAway(theme.textTheme.bodyMedium.size);
    if (base.pixelSize() != bodySize) {
        base.setPixelSize(bodySize);
        QApplication::setFont(base);
    }
    // The sheet is always rebuilt, but it is only applied when its text differs from the current
    // sheet, because setting it re-polishes every widget.
    const QString sheet = appStyleSheet(theme);
    if (application.styleSheet() != sheet)
        application.setStyleSheet(sheet);
}

} // namespace vellora

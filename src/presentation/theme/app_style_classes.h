#pragma once

#include <QVariant>
#include <QWidget>

namespace vellora {

// How a widget asks the generated style sheet for one of the component styles. A view sets the
// kind once; the colours then follow the active theme (and its animation) with nothing more to
// do. Plain widgets need none of this: push buttons are outlined buttons, tool buttons icon
// buttons, line and text edits text fields, menus and tooltips pop-up menus and tooltips.
namespace AppStyleClass {

inline constexpr char buttonProperty[] = "appButton";
inline constexpr char filledButton[] = "filled";
inline constexpr char textButton[] = "text";
// A checkable push button drawn as a chip or as one segment of a segmented button.
inline constexpr char chip[] = "chip";
inline constexpr char segment[] = "segment";

inline constexpr char surfaceProperty[] = "appSurface";
// A card on the page: softened over a wallpaper, outlined, rounded.
inline constexpr char card[] = "card";
inline constexpr char bottomSheet[] = "bottomSheet";
inline constexpr char snackBar[] = "snackBar";
inline constexpr char topBar[] = "topBar";

// A label in one style of the type scale ("titleLarge", "bodySmall", "labelMedium", ...).
inline constexpr char textStyleProperty[] = "appTextStyle";
// A label in the secondary text colour (hints, captions).
inline constexpr char textRoleProperty[] = "appTextRole";
inline constexpr char secondaryText[] = "secondary";
// Any widget whose text or painted content is in the error colour; a painted one reads it as
// its palette's window text.
inline constexpr char errorContent[] = "error";

} // namespace AppStyleClass

inline void setAppStyleClass(QWidget* widget, const char* property, const char* value)
{
    widget->setProperty(property, QString::fromLatin1(value));
}

} // namespace vellora

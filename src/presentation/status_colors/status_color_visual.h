#pragma once

#include <QString>

namespace vellora {

struct AppThemeData;

// The colours derived from a status's accent for general use.
struct StatusColorVisual
{
    quint32 accent = 0;
    // The accent brought to a lightness of 0.24 to 0.4 with raised saturation: text and icons on
    // the soft fill.
    quint32 foreground = 0;
    // A very light tint of the accent for chip and card fills.
    quint32 softBackground = 0;
    // The accent at alpha 0.18 over opaque 0xFFE5E7EB.
    quint32 border = 0;
    // The accent at alpha 0.18, for glows and shadows.
    quint32 glow = 0;

    static StatusColorVisual fromAccentHex(quint32 accent);
    bool operator==(const StatusColorVisual&) const = default;
};

// The colours of a status badge in the current theme. Light themes keep the fixed status
// colours; dark themes follow the user's palette.
struct StatusBadgeVisual
{
    quint32 background = 0;
    quint32 foreground = 0;
    quint32 border = 0;

    static StatusBadgeVisual fromAccentHex(quint32 accent, const QString& status,
                                           const AppThemeData& theme);
    bool operator==(const StatusBadgeVisual&) const = default;
};

} // namespace vellora

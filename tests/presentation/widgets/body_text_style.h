#pragma once

#include "presentation/theme/app_typography.h"

namespace vellora::test {

// 14 px black text on 21 px lines: whole-pixel lines, so measured heights are exact numbers.
inline AppTextStyle bodyTextStyle()
{
    AppTextStyle style;
    style.size = 14;
    style.height = 1.5;
    style.color = 0xFF000000;
    return style;
}

} // namespace vellora::test

#pragma once

#include <QPushButton>

namespace vellora {

// One segment of a segmented control: a checkable push button that its owner keeps checked
// while it is the current choice. Choosing reacts to `clicked` only, so that the owner decides
// what is checked; assistive technology, which toggles a checkable button instead of clicking
// it, gets press and toggle actions that click it as a pointer or the keyboard would.
class SegmentButton final : public QPushButton
{
    Q_OBJECT

public:
    explicit SegmentButton(const QString& text, QWidget* parent = nullptr);
};

} // namespace vellora

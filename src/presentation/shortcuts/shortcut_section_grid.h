#pragma once

#include <QList>
#include <QtGlobal>

namespace vellora {

// How many columns the shortcut guide's sections get in a grid `gridWidth` wide: one for a
// single section, three from 980 px with four sections or more, two from 700 px, else one.
int shortcutSectionColumnCount(qreal gridWidth, int sectionCount);

// The space between two columns: wider when there are three.
qreal shortcutSectionColumnGap(int columnCount);

// The column (0-based) of each section, given each section's number of items: every section
// goes to the lightest column so far, the leftmost on a tie, which then weighs the section's
// items plus one for its heading. So long sections do not pile up in one column.
QList<int> distributeSectionsIntoColumns(const QList<int>& itemCounts, int columnCount);

} // namespace vellora

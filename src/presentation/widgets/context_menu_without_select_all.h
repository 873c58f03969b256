#pragma once

#include <memory>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTextEdit;

namespace vellora {

// The text fields of the small dialogs (tag editors, renaming, notes, a new project) keep the
// toolkit's own context menu — cut, copy, paste and the rest, as the selection allows — but
// without Select All.
std::unique_ptr<QMenu> buildContextMenuWithoutSelectAll(QLineEdit& field);
std::unique_ptr<QMenu> buildContextMenuWithoutSelectAll(QTextEdit& field);
std::unique_ptr<QMenu> buildContextMenuWithoutSelectAll(QPlainTextEdit& field);

// Makes the field open that menu where the user asks for a context menu.
void installContextMenuWithoutSelectAll(QLineEdit& field);
void installContextMenuWithoutSelectAll(QTextEdit& field);
void installContextMenuWithoutSelectAll(QPlainTextEdit& field);

} // namespace vellora

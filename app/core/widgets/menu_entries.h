#pragma once

class QAction;
class QMenu;
class QString;

// Adds "Delete" to `menu` as its last entry, its icon and text in red, so that the operator
// tells it from the others at a glance. The action is named `objectName` and carries "delete"
// as its data; choosing it (click, Enter or trigger()) emits triggered() and closes the menu.
QAction* addDeleteEntry(QMenu* menu, const QString& objectName);

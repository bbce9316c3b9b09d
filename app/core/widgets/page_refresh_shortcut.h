#pragma once

#include <functional>

class QShortcut;
class QWidget;

// F5 on a page of the shell: it reloads while the page is shown in the active window, wherever
// the focus stands there (the side bar or the app bar included), not only inside the page. A
// hidden page does not answer, so the pages kept alive by the shell never compete for the key.
QShortcut* addPageRefreshShortcut(QWidget* page, std::function<void()> refresh);

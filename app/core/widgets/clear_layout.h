#pragma once

class QLayout;

// Takes every item out of `layout`; widgets are hidden at once and deleted later, so a rebuilt
// list never shows its old cards for a frame (and a widget whose signal asked for the rebuild
// is not deleted under its own feet).
void clearLayout(QLayout* layout);

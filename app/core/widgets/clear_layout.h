#pragma once

class QLayout;

// How clearLayout lets the widgets it takes out go.
enum class Retire {
    // Hidden at once, deleted later: a widget whose signal asked for the rebuild is not deleted
    // under its own feet.
    later,
    // Deleted at once: for widgets that never ask for the rebuild (the printer's status chips),
    // so that no old one stays behind, hidden, beside the new ones of the same name.
    now,
};

// Takes every item out of `layout`; a rebuilt list never shows its old cards for a frame.
void clearLayout(QLayout* layout, Retire retire = Retire::later);

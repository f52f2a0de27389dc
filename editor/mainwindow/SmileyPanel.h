// The smiley panel on the left of the main window ("SmailViewer"): the main
// smileys from Program/Proimg_default.mlt in the program's HTML viewer. A
// click on a smiley asks for its code to be inserted; the pointer over one
// shows its code as the panel's hint and says so.
#pragma once

#include "widgets/HtmlViewer.h"

class SmileyPanel : public HtmlViewer {
    Q_OBJECT

public:
    // With its caption "Смайлы" ("SmailLabel") above it in parent, which
    // loads the panel anew when clicked.
    explicit SmileyPanel(QWidget* parent);

    // (Re)loads the panel's document; a missing or unreadable file is
    // reported in an error box and the panel keeps what it showed.
    void load();

signals:
    void smileyChosen(const QString& code);
    // The pointer is over the smiley with this code.
    void codeShown(const QString& code);
};

#include "mainwindow/SmileyPanel.h"

#include "mainwindow/Hints.h"
#include "platform/FileError.h"
#include "platform/ProgramFolder.h"
#include "widgets/ClickableLabel.h"
#include "widgets/ErrorBox.h"

SmileyPanel::SmileyPanel(QWidget* parent) : HtmlViewer(parent) {
    setObjectName("SmailViewer");
    setGeometry(2, 85, 233, 425);
    setAccessibleName(u"Смайлы"_qs);
    setKeyboardItems(ViewerItemKind::Links);
    setFocusPolicy(Qt::StrongFocus);
    auto* caption = new ClickableLabel(u"Смайлы"_qs, parent);
    caption->setObjectName("SmailLabel");
    caption->move(92, 68);
    SetHint(caption, u"Основные смайлы"_qs);
    connect(caption, &ClickableLabel::clicked, this, &SmileyPanel::load);
    // The caption comes before the panel, for the keyboard and screen readers.
    caption->stackUnder(this);
    setTabOrder(caption, this);
    // White on a light desktop as ever; the desktop's own base on a dark one.
    Settings look;
    look.followPalette = true;
    applySettings(look);
    // The viewer's own defaults are the panel's: a thin border, white,
    // "Times New Roman" and "Courier New", text that can be selected. The
    // click is left unhandled: the viewer still follows anchors and local
    // pages itself.
    connect(this, &HtmlViewer::hotSpotClick, this,
            [this](const QString& code) { emit smileyChosen(code); });
    connect(this, &HtmlViewer::imageOver, this, [this] {
        const QString code = titleUnderPointer();
        SetHint(this, code);
        emit codeShown(code);
    });
    // The frame moved by the keyboard shows the code as the pointer does.
    connect(this, &HtmlViewer::currentItemChanged, this, [this](int index) {
        if (!hasFocus())
            return;
        const QString code = items().value(index).title;
        SetHint(this, code);
        emit codeShown(code);
    });
}

void SmileyPanel::load() {
    try {
        loadFromFile(programfolder::File("Program/Proimg_default.mlt"));
    } catch (const FileError& error) {
        ShowErrorBox(window(), error);
    }
}

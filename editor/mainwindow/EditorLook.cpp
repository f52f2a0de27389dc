/*
 * Carries the font and colours between the settings, the choosers and the editor. apply takes them
 * in, the two choosers change them and fillExitSettings hands them back. Colours are held as
 * numbers that applyColours turns into palette entries, while font size and style are read back
 * from the editor itself.
 */
#include "mainwindow/EditorLook.h"

#include "widgets/Desktop.h"
#include "widgets/MemoEdit.h"
#include "widgets/TagHighlighter.h"

#include <QApplication>

EditorLook::EditorLook(MemoEdit* editor, QWidget* dialogWindow)
    : editor_(editor), dialogWindow_(dialogWindow), fontDialogFont_("Tahoma") {
    fontDialogFont_.setPointSize(10);
    editor_->setFont(fontDialogFont_);
}

void EditorLook::apply(const CreationSettings& s, TagHighlighter* highlighter) {
    highlighter_ = highlighter;
    charSet_ = s.charSet;
    fontColour_ = s.fontColour;
    editorColour_ = s.editorColour;
    QFont font = editor_->font();
    // A size of 0 or less keeps the editor's present size, as a point size must be above 0.
    if (s.fontSize > 0)
        font.setPointSize(s.fontSize);
    editor_->setFont(font);
    applyColours();
}

void EditorLook::fillExitSettings(ExitSettings& s) const {
    s.charSet = charSet_;
    s.fontColour = fontColour_;
    s.fontSize = editor_->font().pointSize();
    s.fontStyle = FontStyleBits(editor_->font());
    s.editorColour = editorColour_;
}

void EditorLook::chooseFont() {
    const std::optional<QFont> chosen = TheDesktop().chooseFont(dialogWindow_, fontDialogFont_);
    if (!chosen)
        return;
    fontDialogFont_ = *chosen;
    editor_->setFont(*chosen);
}

void EditorLook::chooseColour() {
    const std::optional<QColor> chosen =
        TheDesktop().chooseColour(dialogWindow_, colourDialogColour_);
    if (!chosen)
        return;
    // The choice becomes the background; the text colour changes only through apply.
    colourDialogColour_ = *chosen;
    editorColour_ = NumberFromColour(*chosen);
    applyColours();
}

void EditorLook::applyColours() {
    // Numbers are resolved against the application's palette, since the editor's own already holds
    // colours set here earlier.
    const QPalette system = QApplication::palette();
    QPalette p = editor_->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, ColourFromNumber(fontColour_, system));
        p.setColor(group, QPalette::Base, ColourFromNumber(editorColour_, system));
    }
    editor_->setPalette(p);
    // The selection colours follow the new palette.
    editor_->setHideSelection(editor_->hideSelection());
    // There is no highlighter until apply has been called.
    if (highlighter_ != nullptr)
        highlighter_->setBackground(p.color(QPalette::Active, QPalette::Base));
}

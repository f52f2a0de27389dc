// The editor control's look as the settings file keeps it and the Шрифт and
// Цвет commands change it: the font size and style, the text and background
// colours (as Windows colour numbers) and the character set, which is only
// kept for the file's sake. The font and colour choosers start from what
// they chose last, never from the editor's current look.
#pragma once

#include "mainwindow/MainSettings.h"

#include <QColor>
#include <QFont>

class MemoEdit;
class QWidget;
class TagHighlighter;

class EditorLook {
public:
    // Gives editor its first font, Tahoma 10. dialogWindow: the window the
    // choosers belong to.
    EditorLook(MemoEdit* editor, QWidget* dialogWindow);

    // The look read from the settings file at start. highlighter: the tag
    // colouring, whose colours follow the editor's background.
    void apply(const CreationSettings& settings, TagHighlighter* highlighter);
    // The look's keys of the settings written at exit.
    void fillExitSettings(ExitSettings& settings) const;

    void chooseFont();
    void chooseColour();

private:
    void applyColours();

    MemoEdit* editor_;
    QWidget* dialogWindow_;
    TagHighlighter* highlighter_ = nullptr;
    int charSet_ = 204;
    int fontColour_ = 0;
    int editorColour_ = 0;
    QFont fontDialogFont_;
    QColor colourDialogColour_ = Qt::black;
};

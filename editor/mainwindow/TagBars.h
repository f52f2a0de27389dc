// The two tag tool bars over the editor, in the frame "CoolBar1": the font
// and size boxes, the tag buttons, the colour button and the word-wrap
// switch, laid out as the window's fixed layout has them. What a control
// asks for goes out as a signal; the main window wraps its selection.
#pragma once

#include "mainwindow/TagCommands.h"

#include <QFrame>
#include <QMap>

class MainActions;
class QComboBox;
class QToolButton;

class TagBars : public QFrame {
    Q_OBJECT

public:
    explicit TagBars(QWidget* parent);

    QComboBox* fontBox() const { return fontBox_; }
    QComboBox* sizeBox() const { return sizeBox_; }
    QToolButton* wordWrapButton() const { return wordWrapButton_; }
    QToolButton* button(TagButton which) const { return tagButtons_.value(which); }
    // The buttons' keys as window actions: the key does what the button
    // does; no menu shows it, the button's hint does.
    void bindKeys(MainActions& actions);

signals:
    // A tag button or box: wrap the selection in these.
    void wrapRequested(const QString& opening, const QString& closing);
    void paletteRequested();
    void wordWrapClicked();

protected:
    // A dark palette gets light glyphs.
    void changeEvent(QEvent* event) override;

private:
    void addTagButton(QWidget* bar, TagButton which);

    QComboBox* fontBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QToolButton* wordWrapButton_ = nullptr;
    QMap<TagButton, QToolButton*> tagButtons_;
};

/*
 * Builds the two rows of controls over the editor and turns what the writer does with them into
 * signals. The constructor lays out both rows from left to right; addTagButton() makes a tag
 * button from its entry in the TagCommands table and keeps it in tagButtons_. No text is changed
 * here: a tag click goes out as wrapRequested() with an opening and a closing text. bindKeys()
 * looks the buttons up in that map, so it needs the finished bars.
 */
#include "mainwindow/TagBars.h"

#include "mainwindow/BarLayout.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainActions.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

#include <tuple>

TagBars::TagBars(QWidget* parent) : QFrame(parent) {
    setObjectName("CoolBar1");
    setGeometry(241, 61, 549, 61);
    setFrameShape(QFrame::StyledPanel);

    QWidget* upper = MakeBar("ToolBar1", this, QRect(8, 4, 532, kBarButtonSize));
    fontBox_ = new QComboBox(upper);
    fontBox_->setObjectName("ComboBox1");
    fontBox_->setFixedWidth(136);
    sizeBox_ = new QComboBox(upper);
    sizeBox_->setObjectName("ComboBox2");
    sizeBox_->setFixedWidth(82);
    for (auto [box, items, placeholder, hint] :
         {std::tuple{fontBox_, FontNames(), u"Шрифт"_qs, u"Шрифт|Шрифт"_qs},
          std::tuple{sizeBox_, FontSizes(), u"Размер"_qs, u"Размер"_qs}}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        // addItems() makes the first item current, and dropping it clears the edit line. The
        // placeholder therefore has to be written after this, or it would be lost.
        box->setCurrentIndex(-1);
        box->setEditText(placeholder);
        box->setMaxVisibleItems(21);
        SetHint(box, hint);
        // Named by its caption, also once it shows a chosen item.
        box->setAccessibleName(placeholder);
        box->lineEdit()->setAccessibleName(placeholder);
    }
    // activated comes from the writer's choice only, also when the same item is chosen again, so
    // setting the box from code wraps nothing. Choosing Arial sends "[font=Arial]" and "[/font]".
    connect(fontBox_, &QComboBox::activated, this,
            [this] { emit wrapRequested(FontOpening(fontBox_->currentText()), "[/font]"); });
    connect(sizeBox_, &QComboBox::activated, this,
            [this] { emit wrapRequested(SizeOpening(sizeBox_->currentText()), "[/size]"); });
    AddToBar(upper, fontBox_);
    AddGap(upper, 8);
    AddToBar(upper, sizeBox_);
    for (TagButton which :
         {TagButton::Indent, TagButton::NumberedList, TagButton::BulletedList, TagButton::ListItem})
        addTagButton(upper, which);
    AddGap(upper, 175);
    wordWrapButton_ = MakeBarButton("SpeedButton1", "wordwrap.png", upper);
    wordWrapButton_->setCheckable(true);
    SetHint(wordWrapButton_, u"Перенос по словам"_qs);
    // clicked, unlike toggled, is not sent by setChecked(), so the switch can be set from code
    // without asking for a change of wrapping.
    connect(wordWrapButton_, &QToolButton::clicked, this, &TagBars::wordWrapClicked);
    AddToBar(upper, wordWrapButton_);
    EndBar(upper);

    QWidget* lower = MakeBar("ToolBar2", this, QRect(8, 32, 532, kBarButtonSize));
    for (TagButton which :
         {TagButton::Bold, TagButton::Italic, TagButton::Underline, TagButton::Strike})
        addTagButton(lower, which);
    AddGap(lower, 8);
    // The colour has no fixed tag to write, so this button has no TagCommand and button() cannot
    // find it.
    QToolButton* colour = MakeBarButton("ToolButton12", "fontcolor.png", lower);
    SetHint(colour, u"Цвет шрифта"_qs);
    connect(colour, &QToolButton::clicked, this, &TagBars::paletteRequested);
    AddToBar(lower, colour);
    AddGap(lower, 8);
    for (TagButton which : {TagButton::Link, TagButton::Email, TagButton::Image})
        addTagButton(lower, which);
    AddGap(lower, 8);
    for (TagButton which : {TagButton::Quote, TagButton::Code, TagButton::CodeBox,
                            TagButton::Hidden, TagButton::Offtopic})
        addTagButton(lower, which);
    AddGap(lower, 104);
    for (TagButton which : {TagButton::AlignLeft, TagButton::AlignCenter, TagButton::AlignRight})
        addTagButton(lower, which);
    EndBar(lower);
}

void TagBars::addTagButton(QWidget* bar, TagButton which) {
    const TagCommand& command = FindTagCommand(which);
    QToolButton* button = MakeBarButton(command.objectName, command.icon, bar);
    SetHint(button, command.hint);
    // The command is captured by reference. That holds because the table is a static that is never
    // changed after it is built.
    connect(button, &QToolButton::clicked, this,
            [this, &command] { emit wrapRequested(command.opening, command.closing); });
    tagButtons_.insert(which, button);
    AddToBar(bar, button);
}

void TagBars::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        RefreshBarIcons(this);
}

void TagBars::bindKeys(MainActions& actions) {
    for (const TagCommand& command : TagCommands()) {
        if (command.shortcut.isEmpty())
            continue;
        QToolButton* tagButton = button(command.button);
        QAction* key =
            actions.add(command.objectName + "Key", command.hint, command.hint, command.shortcut);
        // The key clicks the button instead of sending the signal itself, so both take one path
        // and a disabled button ignores its key too. A command with a shortcut must have its
        // button on one of the bars, as the pointer is used unchecked.
        connect(key, &QAction::triggered, tagButton, &QToolButton::click);
        ShowShortcutInHint(tagButton, command.shortcut);
    }
}

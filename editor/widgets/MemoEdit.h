// The editor control: a plain-text edit with the few operations the
// commands rely on, named as the commands speak of them.
#pragma once

#include <QPlainTextEdit>

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MemoEdit(QWidget* parent = nullptr);

    // The selected text, empty when nothing is selected; line breaks as '\n'.
    QString SelText() const;
    // Replaces the selection (or inserts at the caret) as one undo step; the
    // caret ends after the new text and nothing stays selected.
    void SetSelText(const QString& text);

    // Word wrap on: vertical scroll bar only. Off: both scroll bars.
    void SetWordWrap(bool wrap);
    bool WordWrap() const;

    // While on, the selection is not shown when the editor has no focus.
    void SetHideSelection(bool hide);
    bool HideSelection() const { return hideSelection_; }

    // The text with its hard line breaks as '\n'.
    QString Text() const;
    void SetText(const QString& text);

signals:
    void mouseMoved();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ApplySelectionPalette();

    bool hideSelection_ = true;
};

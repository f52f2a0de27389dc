// The list of tags offered when "[" is typed in the editor: the converter's
// tags with their hints, narrowed as the name is typed; Enter or Tab puts
// the tag with its closing tag round the caret (or round the text the "["
// replaced); "[/" offers the closing tag of the innermost tag still open.
// Esc, a click elsewhere or a character no tag has dismisses it. It never
// takes the focus from the editor: the keys it uses it takes from there.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QTreeWidget;

class TagCompleter : public QObject {
    Q_OBJECT

public:
    explicit TagCompleter(QPlainTextEdit* editor);
    ~TagCompleter() override;

    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    // The hint shown beside a tag (the tag buttons' own, where one writes it).
    void setHints(std::function<QString(const QString& opening)> hintFor) {
        hintFor_ = std::move(hintFor);
    }

    // The list, for tests and screen readers ("TagCompletion").
    QTreeWidget* list() const { return list_; }
    bool listShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textTyped(int position, int removed, int added);
    void update();
    void accept();
    void dismiss(bool restoreSelection);
    QString textBefore(int position) const;

    QPlainTextEdit* editor_;
    QTreeWidget* list_;
    std::function<QString(const QString&)> hintFor_;
    bool enabled_ = true;
    bool inserting_ = false;
    int bracket_ = -1;  // where the "[" stands while the list is open
    QString replacedSelection_;
    QString pendingSelection_;
};

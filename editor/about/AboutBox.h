// The About box: the program's name and version and links to the author's
// site, the author's mail and the forum, each handed to the desktop. Created
// once and shown modally; closing it only hides it.
#pragma once

#include <QDialog>
#include <QPoint>

#include <optional>

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void openAddress(const char* address);

    // Where the box was when it was last hidden; none before the first show.
    std::optional<QPoint> lastPosition_;
};

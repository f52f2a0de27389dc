// The About box: the program's name and version and links to the author's
// site, the author's mail and the forum, each handed to the desktop. Created
// once and shown modally; closing it only hides it.
#pragma once

#include "About/DesktopOpener.h"

#include <QDialog>
#include <QPoint>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class ClickableLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr, DesktopOpener opener = OpenWithDesktop);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ProgramIconClick();
    void URLLabelClick();
    void MailLabel1Click();
    void MailLabel2Click();
    void ForumLabelClick();
    void SiteImageClick();
    void OKButtonClick();

    void Open(const char* address);

    DesktopOpener opener_;
    QFrame* Panel1_;
    ClickableLabel* ProgramIcon_;
    QLabel* ProductName_;
    ClickableLabel* ForumLabel_;
    QLabel* Version_;
    QLabel* Comments_;
    ClickableLabel* SiteImage_;
    QLabel* Author_;
    QLabel* Nickname_;
    QLabel* Label1_;
    ClickableLabel* URLLabel_;
    QLabel* Label2_;
    ClickableLabel* MailLabel1_;
    ClickableLabel* MailLabel2_;
    QPushButton* OKButton_;

    // Where the box was when it was last hidden; none before the first show.
    std::optional<QPoint> lastPosition_;
};

/*
 * Builds a fixed-size modal dialog whose pictures and link labels each pass one address to an
 * injected opener, while the OK button ends the dialog. The constructor lays everything out by
 * pixel coordinates and wires the clicks last. The show and hide events share lastPosition_, so
 * the box first appears centred and later returns to where it was hidden. Child widgets belong to
 * their Qt parents and need no deletion here.
 */
#include "About/About.h"

#include "platform/Addresses.h"
#include "widgets/ClickableLabel.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <type_traits>

namespace {

constexpr QSize kClientSize(298, 247);

// For a mailto address the URL's path is the bare mailbox, so the label shows it without the
// scheme.
QString MailAddress(const char* mailto) {
    return QUrl(QString::fromLatin1(mailto)).path();
}

// The size is taken once, from the text and font in force at that moment. The font must therefore
// be set before adjustSize(), and a later change of either would need another call.
template <typename Label>
Label* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new Label(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_same_v<Label, ClickableLabel>) {
        // The box's own type, underlined as a link, so the long names fit.
        QFont link = parent->font();
        link.setUnderline(true);
        label->setFont(link);
    }
    label->adjustSize();
    label->move(x, y);
    return label;
}

// The pixmap is stretched to fill the geometry without keeping its proportions, so the rectangle
// should have the picture's own shape.
ClickableLabel* MakePicture(QWidget* parent, const char* name, const QString& resource,
                            const QRect& geometry, const QString& hint) {
    auto* picture = new ClickableLabel(QString(), parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setPixmap(QPixmap(resource));
    picture->setScaledContents(true);
    picture->setGeometry(geometry);
    picture->setToolTip(hint);
    return picture;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent, DesktopOpener opener)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      opener_(std::move(opener)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral(u"О программе"));
    setModal(true);
    setFixedSize(kClientSize);
    // The box's small dialog type; the link labels bring their own.
    QFont small = font();
    small.setPixelSize(11);
    // Set before any child exists: the labels inherit this font through the panel and MakeLabel
    // measures them with it, so setting it later would leave their sizes wrong.
    setFont(small);

    Panel1_ = new QFrame(this);
    Panel1_->setObjectName(QStringLiteral("Panel1"));
    Panel1_->setFrameStyle(QFrame::Box | QFrame::Sunken);  // raised inside, lowered outside
    Panel1_->setGeometry(8, 8, 281, 190);

    ProgramIcon_ = MakePicture(Panel1_, "ProgramIcon", QStringLiteral(":/icons/about_program.png"),
                               QRect(8, 8, 51, 51),
                               QStringLiteral(u"Перейти на домашнюю страницу автора программы"));

    ProductName_ =
        MakeLabel<QLabel>(Panel1_, "ProductName", QStringLiteral(u"Quillmark для"), 68, 8);
    // Starts 5 pixels past the measured caption. QRect::right() is x + width - 1, so a caption 80
    // wide at 68 ends at 147 and the link starts at 152.
    ForumLabel_ = MakeLabel<ClickableLabel>(Panel1_, "ForumLabel",
                                            QString::fromLatin1(addresses::kForumHostCaption),
                                            ProductName_->geometry().right() + 5, 8);
    // Both on one base line whatever the two fonts.
    ForumLabel_->move(ForumLabel_->x(),
                      ProductName_->y() + ProductName_->height() - ForumLabel_->height());
    Version_ = MakeLabel<QLabel>(Panel1_, "Version", QStringLiteral(u"Версия 2.1"), 68, 26);

    Comments_ =
        new QLabel(QStringLiteral(u"Программа для написания сообщений с использованием bbcode и "
                                  u"предосмотром во встроенном браузере."),
                   Panel1_);
    Comments_->setObjectName(QStringLiteral("Comments"));
    Comments_->setWordWrap(true);
    Comments_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Wrapped text gets a fixed box: it ends at x 208, 20 short of the site picture at 228, and at
    // y 109, just above the author line at 112. Longer text would be cut off.
    Comments_->setGeometry(68, 44, 140, 65);

    const QString siteHost = QUrl(QString::fromLatin1(addresses::kForumSiteFrontPage)).host();
    SiteImage_ =
        MakePicture(Panel1_, "SiteImage", QStringLiteral(":/icons/about_site.png"),
                    QRect(228, 58, 35, 35), QStringLiteral(u"Перейти на сайт %1").arg(siteHost));

    Author_ =
        MakeLabel<QLabel>(Panel1_, "Author", QStringLiteral(u"Автор: команда Quillmark"), 8, 112);
    Nickname_ =
        MakeLabel<QLabel>(Panel1_, "Nickname", QStringLiteral(u"Ник на форуме: quillmark"), 8, 126);

    Label1_ = MakeLabel<QLabel>(Panel1_, "Label1", QStringLiteral(u"Сайт :"), 8, 144);
    URLLabel_ = MakeLabel<ClickableLabel>(
        Panel1_, "URLLabel", QString::fromLatin1(addresses::kAuthorHostCaption), 60, 144);
    Label2_ = MakeLabel<QLabel>(Panel1_, "Label2", QStringLiteral("E-mail :"), 8, 158);
    MailLabel1_ = MakeLabel<ClickableLabel>(Panel1_, "MailLabel1",
                                            MailAddress(addresses::kAuthorMail), 60, 158);
    MailLabel2_ = MakeLabel<ClickableLabel>(Panel1_, "MailLabel2",
                                            MailAddress(addresses::kSecondMail), 60, 172);

    OKButton_ = new QPushButton(QStringLiteral("OK"), this);
    OKButton_->setObjectName(QStringLiteral("OKButton"));
    // (298 - 75) / 2 gives 111 in whole pixels; the top at 210 lies 12 below the panel, which ends
    // at 198.
    OKButton_->setGeometry((kClientSize.width() - 75) / 2, 210, 75, 25);
    OKButton_->setDefault(true);

    connect(ProgramIcon_, &ClickableLabel::clicked, this, &TAboutBox::ProgramIconClick);
    connect(URLLabel_, &ClickableLabel::clicked, this, &TAboutBox::URLLabelClick);
    connect(MailLabel1_, &ClickableLabel::clicked, this, &TAboutBox::MailLabel1Click);
    connect(MailLabel2_, &ClickableLabel::clicked, this, &TAboutBox::MailLabel2Click);
    connect(ForumLabel_, &ClickableLabel::clicked, this, &TAboutBox::ForumLabelClick);
    connect(SiteImage_, &ClickableLabel::clicked, this, &TAboutBox::SiteImageClick);
    connect(OKButton_, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

// Only a show asked for by the program places the box. A spontaneous one comes from the window
// system, such as a restore after minimising, and must not move it.
void TAboutBox::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        QPoint place;
        if (lastPosition_) {
            place = *lastPosition_;
        } else {
            QRect frame(QPoint(), frameGeometry().size());
            const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
            frame.moveCenter(owner != nullptr ? owner->frameGeometry().center()
                                              : screen()->availableGeometry().center());
            place = frame.topLeft();
        }
        move(place);  // also keeps QDialog from centring the box again
    }
    QDialog::showEvent(event);
}

// pos() and move() both count from the corner of the window frame, so the box does not creep by
// the height of its title bar from one show to the next.
void TAboutBox::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        lastPosition_ = pos();
    QDialog::hideEvent(event);
}

// The opener must hold a callable: calling an empty std::function throws std::bad_function_call.
void TAboutBox::Open(const char* address) {
    // What the desktop makes of the address is its own affair; the box stays.
    opener_(QUrl(QString::fromLatin1(address)));
}

void TAboutBox::ProgramIconClick() {
    Open(addresses::kAuthorHomePage);
}
void TAboutBox::URLLabelClick() {
    Open(addresses::kAuthorHomePage);
}
void TAboutBox::MailLabel1Click() {
    Open(addresses::kAuthorMail);
}
void TAboutBox::MailLabel2Click() {
    Open(addresses::kSecondMail);
}
void TAboutBox::ForumLabelClick() {
    Open(addresses::kForumHomePage);
}
void TAboutBox::SiteImageClick() {
    Open(addresses::kForumSiteFrontPage);
}
// Accepting hides the dialog, which also runs hideEvent and so saves the position.
void TAboutBox::OKButtonClick() {
    accept();
}

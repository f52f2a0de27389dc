/*
 * Shows a modal about box of fixed size, laid out by pixel positions, whose pictures and
 * underlined labels open web or mail addresses. The constructor builds the children through two
 * helpers and then ties each clickable one to openAddress, which hands the address to the desktop.
 * showEvent and hideEvent share lastPosition_: the first showing is centred on the owner, and
 * later ones return to where the box was last hidden.
 */
#include "about/AboutBox.h"

#include "platform/Addresses.h"
#include "quillmark_version.h"
#include "widgets/ClickableLabel.h"
#include "widgets/Desktop.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <type_traits>

namespace {

constexpr QSize kClientSize(298, 247);

// A mailto address has no host part, so QUrl::path() yields what follows the scheme: the bare mail
// address for the label.
QString MailAddress(const char* mailto) {
    return QUrl(QString::fromLatin1(mailto)).path();
}

// The label type decides the look at compile time: a ClickableLabel is underlined, a plain QLabel
// keeps the font it inherits.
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
    // Must follow setFont, because the size is measured from the font. No layout manages these
    // labels, so nothing else would size them.
    label->adjustSize();
    label->move(x, y);
    return label;
}

ClickableLabel* MakePicture(QWidget* parent, const char* name, const QString& resource,
                            const QRect& geometry, const QString& hint) {
    auto* picture = new ClickableLabel(QString(), parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setPixmap(QPixmap(resource));
    // Stretches the picture to the given rectangle without keeping its proportions, so geometry
    // should match the picture's shape.
    picture->setScaledContents(true);
    picture->setGeometry(geometry);
    picture->setToolTip(hint);
    return picture;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(u"О программе"_qs);
    setModal(true);
    setFixedSize(kClientSize);
    // The box's small dialog type; the link labels bring their own.
    QFont small = font();
    small.setPixelSize(11);
    // Set before any child exists: MakeLabel copies the panel's font for links and measures each
    // label just once, so a later change would leave sizes that no longer fit.
    setFont(small);

    // The panel belongs to the box, and the labels and pictures to the panel, so Qt deletes them
    // all with the box.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);  // raised inside, lowered outside
    panel->setGeometry(8, 8, 281, 190);

    auto* programIcon =
        MakePicture(panel, "ProgramIcon", QStringLiteral(":/icons/about_program.png"),
                    QRect(8, 8, 51, 51), u"Перейти на домашнюю страницу автора программы"_qs);

    auto* productName = MakeLabel<QLabel>(panel, "ProductName", u"Quillmark для"_qs, 68, 8);
    // Placed by the measured width of the text before it. QRect::right() is the last pixel inside,
    // so a product name 80 wide at x 68 ends at 147, this label starts at 152, and 4 pixels stay
    // free.
    auto* forumLabel = MakeLabel<ClickableLabel>(panel, "ForumLabel",
                                                 QString::fromLatin1(addresses::kForumHostCaption),
                                                 productName->geometry().right() + 5, 8);
    // Both on one base line whatever the two fonts.
    forumLabel->move(forumLabel->x(),
                     productName->y() + productName->height() - forumLabel->height());
    // The version macro must expand to a string literal, since it is joined to the text at compile
    // time.
    MakeLabel<QLabel>(panel, "Version", QStringLiteral(u"Версия " QUILLMARK_VERSION_SHORT), 68, 26);

    auto* comments = new QLabel(
        u"Программа для написания сообщений с использованием bbcode и "
        u"предосмотром во встроенном браузере."_qs,
        panel);
    comments->setObjectName(QStringLiteral("Comments"));
    comments->setWordWrap(true);
    comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    comments->setGeometry(68, 44, 140, 65);

    // The host in the hint comes from the same constant the click opens, so the two cannot drift
    // apart.
    const QString siteHost = QUrl(QString::fromLatin1(addresses::kForumSiteFrontPage)).host();
    auto* siteImage = MakePicture(panel, "SiteImage", QStringLiteral(":/icons/about_site.png"),
                                  QRect(228, 58, 35, 35), u"Перейти на сайт %1"_qs.arg(siteHost));

    MakeLabel<QLabel>(panel, "Author", u"Автор: команда Quillmark"_qs, 8, 112);
    MakeLabel<QLabel>(panel, "Nickname", u"Ник на форуме: quillmark"_qs, 8, 126);

    MakeLabel<QLabel>(panel, "Label1", u"Сайт :"_qs, 8, 144);
    auto* siteLabel = MakeLabel<ClickableLabel>(
        panel, "URLLabel", QString::fromLatin1(addresses::kAuthorHostCaption), 60, 144);
    MakeLabel<QLabel>(panel, "Label2", QStringLiteral("E-mail :"), 8, 158);
    auto* mailLabel = MakeLabel<ClickableLabel>(panel, "MailLabel1",
                                                MailAddress(addresses::kAuthorMail), 60, 158);
    auto* secondMailLabel = MakeLabel<ClickableLabel>(panel, "MailLabel2",
                                                      MailAddress(addresses::kSecondMail), 60, 172);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    // Centred by whole-number division: (298 - 75) / 2 = 111, which leaves 112 pixels on the
    // right.
    okButton->setGeometry((kClientSize.width() - 75) / 2, 210, 75, 25);
    okButton->setDefault(true);

    // The inner lambda keeps the pointer and not the text, so each address passed in must outlive
    // the box.
    const auto opens = [this](ClickableLabel* link, const char* address) {
        connect(link, &ClickableLabel::clicked, this, [this, address] { openAddress(address); });
    };
    opens(programIcon, addresses::kAuthorHomePage);
    opens(siteLabel, addresses::kAuthorHomePage);
    opens(mailLabel, addresses::kAuthorMail);
    opens(secondMailLabel, addresses::kSecondMail);
    opens(forumLabel, addresses::kForumHomePage);
    opens(siteImage, addresses::kForumSiteFrontPage);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, as when a minimised window is restored; the
    // box must not be moved then.
    if (!event->spontaneous()) {
        QPoint place;
        if (lastPosition_) {
            place = *lastPosition_;
        } else {
            // A rectangle of the box's size is centred and only its corner is used: 301 by 281
            // around (500, 400) gives (350, 260).
            QRect frame(QPoint(), frameGeometry().size());
            // The parent may be a widget inside a window, so its top-level window is taken.
            // Without a parent the screen's available area serves instead.
            const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
            frame.moveCenter(owner != nullptr ? owner->frameGeometry().center()
                                              : screen()->availableGeometry().center());
            place = frame.topLeft();
        }
        move(place);  // also keeps QDialog from centring the box again
    }
    QDialog::showEvent(event);
}

void AboutBox::hideEvent(QHideEvent* event) {
    // pos() counts the window frame just as move() does, so the box does not creep by the frame's
    // width from one showing to the next.
    if (!event->spontaneous())
        lastPosition_ = pos();
    QDialog::hideEvent(event);
}

void AboutBox::openAddress(const char* address) {
    // What the desktop makes of the address is its own affair; the box stays.
    TheDesktop().openAddress(QUrl(QString::fromLatin1(address)));
}

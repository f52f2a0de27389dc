#include "mainwindow/SideBySide.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Between the splitter and the window's right edge, as on the left of the
// smiley panel.
constexpr int kRightMargin = 6;
// The divider is kept as the editor's share of the width in thousandths,
// so that it holds at any size of the window.
constexpr int kWhole = 1000;

}  // namespace

SideBySide::SideBySide(QMainWindow* window, QWidget* editor, QList<QWidget*> top,
                       QList<QWidget*> bottom, QList<QWidget*> tall)
    : QObject(window),
      window_(window),
      central_(window->centralWidget()),
      editor_(editor),
      top_(std::move(top)),
      bottom_(std::move(bottom)),
      tall_(std::move(tall)) {
    splitter_ = new QSplitter(Qt::Horizontal, central_);
    splitter_->setObjectName(QStringLiteral("SideBySideSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->hide();
    column_ = new QWidget(splitter_);
    column_->setObjectName(QStringLiteral("EditorColumn"));
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    splitter_->addWidget(column_);
    beside_ = new QWidget(splitter_);
    beside_->setObjectName(QStringLiteral("BesideEditor"));
    auto* beside = new QVBoxLayout(beside_);
    beside->setContentsMargins(0, 0, 0, 0);
    splitter_->addWidget(beside_);
    connect(splitter_, &QSplitter::splitterMoved, this, &SideBySide::dividerMoved);
    central_->installEventFilter(this);
    window_->installEventFilter(this);
}

void SideBySide::setOn(bool on) {
    if (on == on_)
        return;
    emit aboutToToggle(on);
    const bool visible = window_->isVisible();
    // Moving the editor and hiding the window pass the focus on; the writer
    // keeps typing where they were.
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused->window() != window_)
        focused = nullptr;
    if (on) {
        // Before the first show the central widget has not been laid out.
        if (QLayout* layout = window_->layout())
            layout->activate();
        // The client area's place, put back as it is: a move would place
        // the frame of a window shown before and the client of one made
        // anew (switching the buttons makes it anew), which crept the
        // window by its title bar under a window manager.
        classic_.position = window_->geometry().topLeft();
        classic_.size = window_->size();
        classic_.minimum = window_->minimumSize();
        classic_.maximum = window_->maximumSize();
        classic_.editor = editor_->geometry();
        classic_.top.clear();
        for (QWidget* w : top_)
            classic_.top << w->geometry();
        classic_.bottom.clear();
        for (QWidget* w : bottom_)
            classic_.bottom << w->geometry();
        classic_.tall.clear();
        for (QWidget* w : tall_)
            classic_.tall << w->geometry();
        classic_.centralHeight = central_->height();
        // Where the editor stands among its siblings and in the focus chain.
        classic_.nextSibling = nullptr;
        const QObjectList& siblings = central_->children();
        for (qsizetype i = siblings.indexOf(editor_) + 1; i < siblings.size(); ++i)
            if (siblings[i]->isWidgetType()) {
                classic_.nextSibling = static_cast<QWidget*>(siblings[i]);
                break;
            }
        classic_.focusBefore = editor_->previousInFocusChain();
        on_ = true;
        setResizable(true);
        column_->layout()->addWidget(editor_);
        splitter_->setStretchFactor(0, 1);
        splitter_->setStretchFactor(1, 1);
        fitOntoScreen(size_.isValid() && !size_.isEmpty()
                          ? size_
                          : FirstSize(classic_.size, classic_.editor.width()));
        if (QLayout* layout = window_->layout()) {
            layout->invalidate();
            layout->activate();
        }
        layOut();
        const int width = splitter_->width() - splitter_->handleWidth();
        const int editorWidth =
            divider_ > 0 ? width * std::min(divider_, kWhole) / kWhole : width / 2;
        splitter_->setSizes({editorWidth, width - editorWidth});
        splitter_->show();
        editor_->show();
        beside_->show();
    } else {
        size_ = window_->isMaximized() || window_->isFullScreen() ? window_->normalGeometry().size()
                                                                  : window_->size();
        divider_ = divider();
        on_ = false;
        if (window_->isMaximized() || window_->isFullScreen())
            window_->showNormal();
        column_->layout()->removeWidget(editor_);
        editor_->setParent(central_);
        if (classic_.nextSibling != nullptr)
            editor_->stackUnder(classic_.nextSibling);
        if (classic_.focusBefore != nullptr)
            QWidget::setTabOrder(classic_.focusBefore, editor_);
        editor_->setGeometry(classic_.editor);
        editor_->show();
        splitter_->hide();
        for (int i = 0; i < top_.size(); ++i)
            top_[i]->setGeometry(classic_.top[i]);
        for (int i = 0; i < bottom_.size(); ++i)
            bottom_[i]->setGeometry(classic_.bottom[i]);
        for (int i = 0; i < tall_.size(); ++i)
            tall_[i]->setGeometry(classic_.tall[i]);
        setResizable(false);
        window_->setGeometry(QRect(classic_.position, window_->size()));
    }
    if (visible)
        window_->show();
    // Never into a control now hidden (the pane switched off): then the text.
    QWidget* keep = focused != nullptr && !focused->isVisibleTo(window_) ? editor_ : focused;
    if (keep != nullptr) {
        keep->setFocus(Qt::OtherFocusReason);
        // The window came back as a new native window, which the window
        // manager activates while Qt still counts the old one as active:
        // the application is then left without a focused control.
        if (visible)
            window_->activateWindow();
        refocus_ = keep;
        QTimer::singleShot(0, window_, [this] { giveFocusBack(); });
    }
    emit toggled(on);
}

QSize SideBySide::FirstSize(QSize classic, int editorWidth) {
    return {classic.width() + editorWidth, classic.height()};
}

void SideBySide::setResizable(bool on) {
    // Changing the window's buttons hides it; setOn shows it again.
    window_->setWindowFlag(Qt::WindowMaximizeButtonHint, on);
    if (on) {
        window_->setMinimumSize(
            QSize(classic_.size.width(), classic_.size.height() + lowered_ - kSpareHeight));
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        window_->setMinimumSize(classic_.minimum);
        window_->setMaximumSize(classic_.maximum);
        window_->resize(classic_.size);
    }
}

void SideBySide::fitClassicOntoScreen() {
    const QScreen* screen = window_->screen();
    if (on_ || screen == nullptr || window_->windowState() != Qt::WindowNoState)
        return;
    const QRect available = screen->availableGeometry();
    const int margins = window_->frameGeometry().height() - window_->height();
    if (margins < 0)
        return;  // a frame the window manager is still making
    const int classicHeight = window_->height() + lowered_;
    const int lower =
        std::clamp(classicHeight + margins - available.height(), 0, int(kSpareHeight));
    if (lower != lowered_) {
        const int by = lower - lowered_;
        for (QWidget* w : bottom_)
            w->move(w->x(), w->y() - by);
        for (QWidget* w : tall_)
            w->resize(w->width(), w->height() - by);
        editor_->resize(editor_->width(), editor_->height() - by);
        lowered_ = lower;
        window_->setFixedSize(window_->width(), classicHeight - lower);
    }
    const QRect frame = window_->frameGeometry();
    const QRect fitted = FittedFrame(frame, frame.size(), frame.size(), available);
    if (fitted.topLeft() != frame.topLeft())
        window_->move(window_->pos() + (fitted.topLeft() - frame.topLeft()));
}

QRect SideBySide::FittedFrame(QRect frame, QSize wanted, QSize smallest, QRect available) {
    frame.setSize(wanted.boundedTo(available.size()).expandedTo(smallest));
    // Wholly on the area where it fits; else at its left or top edge.
    frame.moveLeft(
        std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width())));
    frame.moveTop(
        std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height())));
    return frame;
}

void SideBySide::fitOntoScreen(QSize wanted) {
    const QScreen* screen = window_->screen();
    if (screen == nullptr) {
        window_->resize(wanted.expandedTo(window_->minimumSize()));
        return;
    }
    // The frame's own margins around the client area (none known before
    // the window is first shown).
    const QRect frame = window_->frameGeometry();
    const QSize margins = frame.size() - window_->size();
    const QRect fitted = FittedFrame(frame, wanted + margins, window_->minimumSize() + margins,
                                     screen->availableGeometry());
    window_->resize(fitted.size() - margins);
    window_->move(fitted.topLeft());
}

int SideBySide::divider() const {
    if (!on_)
        return divider_;
    const QList<int> sizes = splitter_->sizes();
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
    return total > 0 ? int(qint64(sizes[0]) * kWhole / total) : divider_;
}

QSize SideBySide::size() const {
    if (!on_)
        return size_;
    return window_->isMaximized() || window_->isFullScreen() ? window_->normalGeometry().size()
                                                             : window_->size();
}

void SideBySide::layOut() {
    const int grown = central_->height() - classic_.centralHeight;
    const int wider = central_->width();
    for (int i = 0; i < top_.size(); ++i) {
        QRect r = classic_.top[i];
        r.setWidth(wider - r.left());
        top_[i]->setGeometry(r);
    }
    for (int i = 0; i < bottom_.size(); ++i)
        bottom_[i]->setGeometry(classic_.bottom[i].translated(0, grown));
    for (int i = 0; i < tall_.size(); ++i) {
        QRect r = classic_.tall[i];
        r.setBottom(r.bottom() + grown);
        tall_[i]->setGeometry(r);
    }
    QRect area = classic_.editor;
    area.setRight(wider - 1 - kRightMargin);
    area.setBottom(classic_.editor.bottom() + grown);
    splitter_->setGeometry(area);
}

void SideBySide::giveFocusBack() {
    if (refocus_ == nullptr || QGuiApplication::focusWindow() != window_->windowHandle())
        return;  // once the window manager has made it the active window
    if (QApplication::focusWidget() == nullptr) {
        QApplication::setActiveWindow(window_);
        refocus_->setFocus(Qt::OtherFocusReason);
    }
    refocus_ = nullptr;
}

bool SideBySide::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowActivate && refocus_ != nullptr)
        QTimer::singleShot(0, window_, [this] { giveFocusBack(); });
    if (on_ && watched == central_ && event->type() == QEvent::Resize)
        layOut();
    // Shown with its frame (placed before that at start, or from the tray):
    // a window that does not fit its screen now is fitted.
    if (on_ && watched == window_ && event->type() == QEvent::Show &&
        window_->windowState() == Qt::WindowNoState && window_->screen() != nullptr &&
        !window_->screen()->availableGeometry().contains(window_->frameGeometry()))
        fitOntoScreen(window_->size());
    // The classic window is fitted when shown, and again as the window
    // manager frames it: only then is the frame's height known, which may be
    // after the window is made active. Done once it fits in its frame.
    if (!on_ && watched == window_ && window_->screen() != nullptr) {
        const QRect available = window_->screen()->availableGeometry();
        if (event->type() == QEvent::Show)
            classicFitDue_ = !available.contains(window_->frameGeometry());
        if (classicFitDue_ && !available.contains(window_->frameGeometry()) &&
            (event->type() == QEvent::Show || event->type() == QEvent::Move ||
             event->type() == QEvent::Resize || event->type() == QEvent::WindowActivate))
            fitClassicOntoScreen();
        if (classicFitDue_ && window_->frameGeometry().height() > window_->height() &&
            available.contains(window_->frameGeometry()))
            classicFitDue_ = false;
    }
    return QObject::eventFilter(watched, event);
}

#include "preview/PreviewPane.h"

#include "preview/LocalFileGuard.h"
#include "preview/PageFile.h"
#include "preview/PreviewDocument.h"
#include "preview/PreviewPage.h"
#include "preview/PreviewToText.h"
#include "preview/PreviewWebPage.h"

#include "platform/Cp1251.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"
#include "platform/WholeFile.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <new>

namespace {

const QString kKeepPlace = QStringLiteral("keep-place");
const QString kLineBlocks = QStringLiteral("line-blocks");
// Where in the view the context menu opens from the keyboard.
constexpr int kKeyMenuAt = 8;

QString JsonArgument(const QJsonArray& values) {
    const QString json = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    return json.mid(1, json.size() - 2);
}

}  // namespace

PreviewPane::PreviewPane(QWidget* parent, PageFile* file)
    : QFrame(parent), file_(file != nullptr ? file : new PageFile({}, this)) {
    setObjectName(QStringLiteral("HTMLpreviewFrame"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    const int border = frameWidth();
    layout->setContentsMargins(border, border, border, border);
    connect(&schedule_, &RefreshSchedule::refresh, this, &PreviewPane::refreshPage);
    // A write the file made later from this pane's lines reports here.
    connect(file_, &PageFile::pendingWritten, this, [this](const QString& message) {
        if (file_->lastWrittenBy(this) || !message.isEmpty())
            emit refreshError(message);
    });
}

PreviewPane::~PreviewPane() {
    // The page file is never left behind what was shown: its lines go with
    // this pane.
    writePendingPage();
    file_->dropPending(this);
}

void PreviewPane::setEditor(MemoEdit* editor) {
    if (editor_ != nullptr)
        disconnect(editor_, nullptr, this, nullptr);
    editor_ = editor;
    if (editor_ != nullptr)
        connect(editor_, &MemoEdit::textEdited, this, &PreviewPane::editorTextChanged);
    if (toText_ != nullptr)
        toText_->setEditor(editor_);
}

QByteArray PreviewPane::editorBytes() const {
    return textfile::ToConverterBytes(editor_ != nullptr ? editor_->text() : QString());
}

bool PreviewPane::pageFileBehind() const {
    return file_->behind();
}

void PreviewPane::setRefreshing(bool on) {
    schedule_.setRunning(on);
}

void PreviewPane::editorTextChanged() {
    schedule_.textChanged();
    file_->postpone();  // written once the typing pauses for longer
}

void PreviewPane::refreshNow() {
    // Asked for by the writer: the page written and loaded whole.
    wholeWanted_ = true;
    schedule_.refreshNow();
}

void PreviewPane::showPage() {
    if (const std::optional<QString> error = writePage()) {
        emit refreshError(*error);
        ShowErrorBox(commandWindow_ != nullptr ? commandWindow_ : window(), *error);
        return;
    }
    loadPreviewPage();
}

std::optional<QString> PreviewPane::writePage() {
    try {
        return file_->write(editorBytes(), this, shown_);
    } catch (const std::bad_alloc&) {
        shown_ = {};
        return u"Недостаточно памяти, чтобы построить просмотр. Текст не изменён."_qs;
    }
}

void PreviewPane::writePendingPage() {
    file_->writePending();
}

void PreviewPane::refreshPage() {
    if (view_ == nullptr || editor_ == nullptr) {
        schedule_.loadFinished();
        return;
    }
    if (!pageOnView_ || rendererGone_ || wholeWanted_) {
        wholeWanted_ = false;
        refreshWhole();
        return;
    }
    std::optional<LineUpdate> update;
    const int shownLines = int(shown_.html.size());
    try {
        update = PlanLineUpdate(shown_, editorBytes());
    } catch (const std::bad_alloc&) {
        update.reset();
    }
    if (!update) {
        refreshWhole();
        return;
    }
    if (update->oldCount == 0 && update->newHtml.isEmpty()) {
        schedule_.loadFinished();  // nothing the page shows has changed
        emit linesRefreshed();
        return;
    }
    // Only the changed lines' part of the shown page is replaced, from the
    // application's side of the engine: the page's own scripts stay off.
    const QString call =
        QStringLiteral("replace(%1, %2, %3, %5, %4)")
            .arg(update->first)
            .arg(update->oldCount)
            .arg(shownLines)
            .arg(update->toEnd ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(update->newHtml))
                                       .toJson(QJsonDocument::Compact)));
    page_->runJavaScript(PageLinesCall(call), QWebEngineScript::ApplicationWorld,
                         [this](const QVariant& done) {
                             if (!done.toBool()) {
                                 refreshWhole();  // the page's structure did not allow it
                                 return;
                             }
                             file_->writeLater(shown_, this);
                             schedule_.loadFinished();
                             applyFollow();
                             emit linesRefreshed();
                         });
}

void PreviewPane::refreshWhole() {
    if (const std::optional<QString> error = writePage()) {
        emit refreshError(*error);
        schedule_.loadFinished();
        return;
    }
    emit refreshError(QString());
    // The page on view takes the new lines in place of its own where they
    // parse there as in a page of their own: a load would show the new
    // page from its top while it comes in, and the reader loses the place.
    qsizetype bytes = 0;
    for (const QByteArray& line : shown_.html)
        bytes += line.size();
    if (pageOnView_ && !rendererGone_ && bytes <= kMostBytesReplacedInPlace &&
        ParsesInCell(shown_)) {
        replaceAllLines();
        return;
    }
    // Loaded as the preview command's page is, not reloaded: a reload would
    // fetch the style sheet and every smiley picture again. The engine keeps
    // the old page painted until the new one is ready; a dropped file on
    // view is replaced by the page.
    loadKeepingPlace();
}

void PreviewPane::replaceAllLines() {
    QJsonArray html;
    for (const QByteArray& line : shown_.html)
        html.append(cp1251::Decode(line));
    const QString call =
        QStringLiteral("window[Symbol.for('quillmark.lines')].replaceAll(%3, %1, %2)")
            .arg(kLinesPerBlock)
            .arg(kMostLinesInBlocks)
            .arg(QString::fromUtf8(QJsonDocument(html).toJson(QJsonDocument::Compact)));
    html = {};
    page_->runJavaScript(PreviewWebFile(QStringLiteral("page-lines.js")) + call,
                         QWebEngineScript::ApplicationWorld, [this](const QVariant& done) {
                             if (!done.toBool()) {
                                 loadKeepingPlace();
                                 return;
                             }
                             schedule_.loadFinished();
                             applyFollow();
                             emit documentLoaded(true);
                         });
}

bool PreviewPane::loadPreviewPage() {
    if (view_ == nullptr)
        createView();
    // The page's lines go into blocks of their own as soon as it is parsed.
    replaceScript(
        kLineBlocks,
        PageLinesCall(QStringLiteral("group(%1, %2)").arg(kLinesPerBlock).arg(kMostLinesInBlocks)));
    const QString pagePath = file_->path();
    const QString address = PreviewPageAddress();
    if (pagePath == address) {
        try {
            previewdoc::CheckReadable(pagePath);
        } catch (const FileError& error) {
            showLoadError(error.message());
            return false;
        }
        pageOnView_ = file_->lastWrittenBy(this);
        fileGuard_->setDocumentFolders({});
        page_->load(QUrl::fromLocalFile(pagePath));
        return true;
    }
    // The page was written to the user's own folder; its style sheet and
    // smiley pictures stay in the program folder, where the page is shown as
    // if it lay. Its bytes are shown as written.
    QByteArray bytes;
    try {
        bytes = wholefile::Read(pagePath);
    } catch (const FileError& error) {
        showLoadError(error.message());
        return false;
    }
    showDocument(bytes, address, pagePath);
    // Refreshed by lines only when the page on view is the one this pane
    // wrote last.
    pageOnView_ = file_->lastWrittenBy(this);
    return true;
}

void PreviewPane::reportRendererEnd(int status) {
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // The view stays blank until it loads again; the next preview or refresh
    // does, and the engine starts a new renderer for it. The dead renderer
    // answers no question about the reader's place.
    rendererGone_ = true;
    showLoadError(
        u"Просмотр страницы прервался: процесс отображения завершился аварийно. "
        u"Нажмите «Просмотр» (F5) ещё раз, чтобы показать страницу заново."_qs);
}

void PreviewPane::loadKeepingPlace() {
    if (rendererGone_) {
        // Nothing on view to keep a place in: a plain load brings a new
        // renderer and the page.
        rendererGone_ = false;
        if (!loadPreviewPage())
            schedule_.loadFinished();
        return;
    }
    // The place is read and set from the application's side of the engine,
    // as the viewer's look is: the page's own scripts stay off. The view's
    // own scroll position lags behind the wheel, so the page is asked. Only
    // the height is kept: the new page starts at its left edge.
    page_->runJavaScript(PreviewWebFile(QStringLiteral("read-place.js")),
                         QWebEngineScript::ApplicationWorld, [this](const QVariant& answer) {
                             const QVariantList place = answer.toList();
                             const double y = place.value(0).toDouble();
                             // A reader at the end of the page follows the text as it grows there.
                             if (place.value(1).toBool() && y > 0)
                                 placeScript_ = PreviewWebFile(QStringLiteral("follow-end.js"));
                             else if (y != 0)
                                 placeScript_ =
                                     PreviewWebFile(QStringLiteral("restore-place.js")).arg(y);
                             else
                                 placeScript_.clear();  // at the top a new page starts there anyway
                             // Set as soon as the document is parsed, before it is first drawn.
                             replaceScript(kKeepPlace, placeScript_);
                             if (!loadPreviewPage()) {
                                 placeScript_.clear();
                                 replaceScript(kKeepPlace, QString());
                                 schedule_.loadFinished();
                             }
                         });
}

void PreviewPane::replaceScript(const QString& name, const QString& source) {
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QWebEngineScript& old : scripts.find(name))
        scripts.remove(old);
    if (source.isEmpty())
        return;
    scripts.insert(
        ApplicationScript(name, QWebEngineScript::DocumentReady, source, /*inSubFrames=*/false));
}

void PreviewPane::setFollowCaret(bool on) {
    followCaret_ = on;
    if (!on)
        follow_.reset();
    applyMark();
}

void PreviewPane::caretLineChanged(int line, double heightFraction) {
    caretLine_ = line;
    const bool held = heldLine_ == line;
    heldLine_.reset();
    if (!followCaret_)
        return;
    // Put there from this page, the line is where the writer looked.
    if (!held)
        follow_ = std::pair{line, heightFraction};
    applyFollow();
}

void PreviewPane::applyFollow() {
    // A hidden pane shows the line when it next loads.
    if (view_ == nullptr || !pageOnView_ || schedule_.loadInFlight() || !isVisible())
        return;
    if (followCaret_)
        applyMark();
    if (!follow_)
        return;
    const auto [line, fraction] = *follow_;
    page_->runJavaScript(
        PageLinesCall(
            QStringLiteral("show(%1, %2, %3)").arg(line).arg(fraction).arg(shown_.html.size())),
        QWebEngineScript::ApplicationWorld, [this, line](const QVariant& there) {
            // A line the page does not hold yet is shown again once a
            // refresh brings it.
            if (!there.toBool())
                return;
            if (follow_ && follow_->first == line)
                follow_.reset();
            emit caretLineShown(line);
        });
}

void PreviewPane::applyMark() {
    if (view_ == nullptr || !pageOnView_ || schedule_.loadInFlight() || !isVisible())
        return;
    // Off, the band goes; on, it is on the caret's line.
    int line = -1;
    if (followCaret_)
        line = caretLine_.value_or(editor_ != nullptr ? editor_->textCursor().blockNumber() : 0);
    page_->runJavaScript(
        PageLinesCall(QStringLiteral("mark(%1, %2)").arg(line).arg(shown_.html.size())),
        QWebEngineScript::ApplicationWorld, [this](const QVariant& marked) {
            emit caretLineMarked(marked.isValid() ? marked.toInt() : -1);
        });
}

void PreviewPane::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // The preview window shows once its page is in: the band goes on now.
    if (followCaret_)
        applyMark();
}

void PreviewPane::focusViewUnderPointer(QPoint pointer) {
    userFocus_ = false;
    // Only a pointer that moves: a view appearing or growing under a
    // pointer at rest (the pane switched on with F6) is told of a move too,
    // and the writer's keys must stay in the text.
    const bool moved = pointer != pointer_.value_or(QCursor::pos());
    pointer_ = pointer;
    if (!moved || view_->hasFocus() || textKeepsFocus_)
        return;
    window()->activateWindow();
    userFocus_ = true;
    view_->setFocus(Qt::MouseFocusReason);
}

void PreviewPane::createView() {
    // A profile of its own that keeps nothing on disk: the preview has no
    // cookies, cache or history worth keeping.
    auto* profile = new QWebEngineProfile(this);
    fileGuard_ = new LocalFileGuard(profile);
    profile->setUrlRequestInterceptor(fileGuard_);
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("HTMLpreview"));
    view_->setAccessibleName(u"Предварительный просмотр"_qs);
    page_ = new PreviewWebPage(profile, view_);
    view_->setPage(page_);
    // Its own menu: "Найти в тексте", "Перейти к тексту", "Копировать".
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A load takes no keyboard from the text: the writer types on while the
    // page beside it comes in. The pointer moving over the view gives it
    // the focus (focusViewUnderPointer).
    page_->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    layout()->addWidget(view_);

    // The way back to the text; a screen reader is told of it, and the
    // pointer resting on the page (eventFilter).
    toText_ = new PreviewToText(
        page_, [this] { return pageOnView_ ? int(shown_.html.size()) : 0; }, this);
    toText_->setEditor(editor_);
    view_->setAccessibleDescription(PreviewToText::toolTip());
    connect(toText_, &PreviewToText::caretPlacing, this, [this](int line) {
        heldLine_ = line;
        follow_.reset();
    });
    connect(toText_, &PreviewToText::caretPlaced, this, [this](int line) {
        // The pointer still over the view takes the keyboard from the text
        // only once it has left and come back.
        textKeepsFocus_ = true;
        emit caretPlacedFromPreview(line);
    });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        QMenu* menu = toText_->makeMenu(view_, at);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view_->mapToGlobal(at));
    });

    // The viewer's own look over whatever the page asks for. It runs in the
    // application's world, where the page's own scripts (which stay off)
    // cannot reach it.
    QString look = PreviewWebFile(QStringLiteral("viewer-look.css"));
    if (!textSelectable_)
        look += QStringLiteral("body { -webkit-user-select: none; user-select: none; }\n");
    page_->scripts().insert(ApplicationScript(
        QStringLiteral("viewer-look"), QWebEngineScript::DocumentReady,
        PreviewWebFile(QStringLiteral("viewer-look.js"))
            .replace(QStringLiteral("VIEWER_LOOK"), JsonArgument(QJsonArray{look})),
        /*inSubFrames=*/true));

    // The view takes drops and mouse moves in a child widget of its own.
    view_->installEventFilter(this);
    for (QObject* child : view_->children())
        watchViewChild(child);

    connect(page_, &QWebEnginePage::loadFinished, this, &PreviewPane::loaded);
    // Where the focus was before it came into the view, to give it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now != nullptr && view_ != nullptr && (now == view_ || view_->isAncestorOf(now)) &&
            old != nullptr && old != view_ && !view_->isAncestorOf(old))
            lastFocus_ = old;
    });
    // The engine ends a navigation it was refused as a failed load: that is
    // no load of the program's, which may be on its way meanwhile.
    connect(page_, &PreviewWebPage::mainFrameLoadRefused, this, [this] { refusedLoads_ += 1; });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                reportRendererEnd(status);
            });
}

void PreviewPane::loaded(bool ok) {
    if (!ok && refusedLoads_ > 0) {
        refusedLoads_ -= 1;
        return;
    }
    page_->history()->clear();  // the preview has no way back
    if (!placeScript_.isEmpty()) {
        // Once more now that the pictures are in and the page has its height.
        if (ok)
            page_->runJavaScript(placeScript_, QWebEngineScript::ApplicationWorld);
        placeScript_.clear();
        replaceScript(kKeepPlace, QString());
    }
    schedule_.loadFinished();
    if (ok)
        applyFollow();
    emit documentLoaded(ok);
}

void PreviewPane::watchViewChild(QObject* child) {
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool PreviewPane::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == view_)
                watchViewChild(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            // The view would open a dropped file itself, as a page of its own
            // type; the pane decides what a drop shows.
            return handleDragEvent(event);
        case QEvent::MouseMove:
            focusViewUnderPointer(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched != view_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                pressedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            break;
        case QEvent::MouseButtonRelease:
            // A click, not the end of a drag that selects.
            if (auto* mouse = static_cast<QMouseEvent*>(event);
                watched != view_ && mouse->button() == Qt::LeftButton && pressedAt_) {
                const QPoint at = mouse->position().toPoint();
                if ((at - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
                    toText_->clicked(mouse->position(), mouse->modifiers());
                pressedAt_.reset();
            }
            break;
        case QEvent::KeyPress:
            // "Перейти к тексту": Enter, or Ctrl+Enter for the place of the
            // link that has the keyboard. A dropped document keeps its keys.
            if (auto* key = static_cast<QKeyEvent*>(event);
                watched != view_ && pageOnView_ &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier)) == 0) {
                toText_->goToText(key->modifiers());
                return true;
            }
            // The context menu from the keyboard, where the engine opens none.
            if (auto* key = static_cast<QKeyEvent*>(event);
                watched != view_ &&
                (key->key() == Qt::Key_Menu ||
                 (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))) {
                emit view_->customContextMenuRequested(QPoint(kKeyMenuAt, kKeyMenuAt));
                return true;
            }
            break;
        case QEvent::ToolTip:
            // What a click does, where the page has no tip of its own (the
            // engine gives the view a link's title as its tip).
            if (watched != view_ && pageOnView_ && view_->toolTip().isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                   PreviewToText::toolTip(), view_);
                return true;
            }
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            pointer_.reset();  // where it comes back is no move of the pointer
            textKeepsFocus_ = false;
            break;
        case QEvent::FocusIn:
            // The engine gives its view the focus back by itself when the
            // view is shown again (the pane switched on with F6): the
            // keyboard stays where the writer was. A click, the pointer,
            // Tab or a key still move it into the view.
            if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason &&
                reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason &&
                reason != Qt::PopupFocusReason && !userFocus_ && lastFocus_ != nullptr &&
                lastFocus_->isVisible() && lastFocus_->window() == window()) {
                QPointer<QWidget> back = lastFocus_;
                QTimer::singleShot(0, this, [back] {
                    if (back != nullptr)
                        back->setFocus(Qt::OtherFocusReason);
                });
            }
            break;
        default:
            break;
    }
    return QFrame::eventFilter(watched, event);
}

void PreviewPane::dragEnterEvent(QDragEnterEvent* event) {
    handleDragEvent(event);
}

void PreviewPane::dragMoveEvent(QDragMoveEvent* event) {
    handleDragEvent(event);
}

void PreviewPane::dropEvent(QDropEvent* event) {
    handleDragEvent(event);
}

bool PreviewPane::handleDragEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (previewdoc::FirstDroppedFile(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = previewdoc::FirstDroppedFile(drop->mimeData());
            if (path.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            loadDroppedFile(path);
            return true;
        }
        case QEvent::DragLeave:
            return true;
        default:
            return false;
    }
}

void PreviewPane::loadDroppedFile(const QString& path) {
    if (view_ == nullptr)
        createView();
    QByteArray bytes;
    try {
        bytes = wholefile::Read(path);
    } catch (const FileError& error) {
        showLoadError(error.message());
        return;
    }
    writePendingPage();
    pageOnView_ = false;
    replaceScript(kLineBlocks, QString());  // a dropped document is shown as it is
    showDocument(bytes, path, path);
}

void PreviewPane::showDocument(const QByteArray& bytes, const QString& asIfAt,
                               const QString& file) {
    fileGuard_->setDocumentFolders({QFileInfo(asIfAt).absolutePath()});
    if (previewdoc::FitsAsContent(bytes))
        page_->setContent(bytes, QString::fromLatin1(previewdoc::kDroppedMimeType),
                          previewdoc::BaseUrl(asIfAt));
    else
        loadLargeDocument(bytes, asIfAt, file);
}

void PreviewPane::loadLargeDocument(const QByteArray& bytes, const QString& asIfAt,
                                    const QString& file) {
    auto copyDir = std::make_unique<QTemporaryDir>();
    const QString copyPath = copyDir->filePath(QStringLiteral("dropped.html"));
    QFile copy(copyPath);
    if (!copyDir->isValid() || !copy.open(QIODevice::WriteOnly) ||
        copy.write(previewdoc::AsCopyFrom(bytes, previewdoc::BaseUrl(asIfAt))) < bytes.size()) {
        // Shown as the web engine takes the file by itself.
        fileGuard_->setDocumentFolders(
            {QFileInfo(asIfAt).absolutePath(), QFileInfo(file).absolutePath()});
        page_->load(QUrl::fromLocalFile(file));
        return;
    }
    copy.close();
    fileGuard_->setDocumentFolders({QFileInfo(asIfAt).absolutePath(), copyDir->path()});
    page_->load(QUrl::fromLocalFile(copyPath));
    largeCopy_ = std::move(copyDir);
}

void PreviewPane::showLoadError(const QString& message) {
    // Reported once the window is up and the drop is over, not from inside
    // the show or the drag.
    QTimer::singleShot(0, this, [this, message] { ShowErrorBox(window(), message); });
}

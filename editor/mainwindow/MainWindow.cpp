// The main window's construction, layout, start-up and exit, and the few
// commands that are its own (the rest are its document session's, its
// editor look's and the browser command's).
#include "mainwindow/MainWindow.h"

#include "document/DocumentSession.h"
#include "document/FileDrops.h"
#include "help/HelpCommand.h"
#include "mainwindow/BarLayout.h"
#include "mainwindow/BrowserCommand.h"
#include "mainwindow/EditorLook.h"
#include "mainwindow/Hints.h"
#include "mainwindow/InsertionRule.h"
#include "mainwindow/MainActions.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/SideBySide.h"
#include "mainwindow/SmileyPanel.h"
#include "mainwindow/TagBars.h"
#include "mainwindow/TagCommands.h"
#include "mainwindow/WriterTools.h"
#include "markupcheck/MarkupCheck.h"
#include "platform/FileError.h"
#include "platform/OnScreen.h"
#include "platform/Settings.h"
#include "platform/UserFiles.h"
#include "platform/WindowStateSetting.h"
#include "spell/SpellChecking.h"
#include "tray/TrayIcon.h"
#include "widgets/AccessibleControls.h"
#include "widgets/ClickableLabel.h"
#include "widgets/ErrorBox.h"
#include "widgets/MemoEdit.h"
#include "widgets/TagHighlighter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolButton>

namespace {

// The client area: the fixed outer size 802 x 606 less the frame and title.
constexpr int kClientWidth = 794;
constexpr int kClientHeight = 572;
constexpr int kStatusBarHeight = 19;
}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      settings_(std::make_unique<Settings>(userfiles::Path(userfiles::UserFile::Settings))) {
    setObjectName("Form1");
    setWindowTitle("Quillmark");
    setWindowIcon(QIcon(":/icons/quillmark.png"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setBackgroundRole(QPalette::Button);

    auto* central = new QWidget(this);
    central->setObjectName("ClientArea");
    central->setMouseTracking(true);
    central->installEventFilter(this);
    setCentralWidget(central);

    buildActions();

    auto* coolBar2 = new QFrame(central);
    coolBar2->setObjectName("CoolBar2");
    coolBar2->setGeometry(0, 0, kClientWidth, 61);
    coolBar2->setFrameShape(QFrame::StyledPanel);
    mainMenu_ = actions_->makeMainMenu(this);
    editorMenu_ = actions_->makeEditorMenu(this);
    auto* menuBand = MakeBar("MenulBar", coolBar2, QRect(2, 2, kClientWidth - 4, 27));
    AddToBar(menuBand, mainMenu_);
    EndBar(menuBand);
    actions_->makeSpeedBar(coolBar2, QRect(2, 31, kClientWidth - 4, kBarButtonSize + 2),
                           [this] { StartBrowser(*settings_); });

    tagBars_ = new TagBars(central);
    connect(tagBars_, &TagBars::wrapRequested, this, &MainWindow::wrapSelection);
    connect(tagBars_, &TagBars::paletteRequested, this, &MainWindow::paletteRequested);
    connect(tagBars_, &TagBars::wordWrapClicked, this, &MainWindow::applyWordWrap);
    tagBars_->bindKeys(*actions_);
    smileyPanel_ = new SmileyPanel(central);
    connect(smileyPanel_, &SmileyPanel::smileyChosen, this,
            [this](const QString& code) { wrapSelection(" " + code + " ", QString()); });
    connect(smileyPanel_, &SmileyPanel::codeShown, this,
            [this](const QString& code) { statusBar()->showMessage(code); });
    connect(smileyPanel_, &HtmlViewer::leaveRequested, this, [this] { memo_->setFocus(); });

    memo_ = new MemoEdit(central);
    memo_->setObjectName("Memo");
    memo_->setAccessibleName(u"Текст сообщения"_qs);
    memo_->setGeometry(240, 125, 548, 385);
    look_ = std::make_unique<EditorLook>(memo_, this);
    memo_->setWordWrap(true);
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        spelling_->addMenuItems(editorMenu_, at);
        markupCheck_->addMenuItems(editorMenu_, at);
        editorMenu_->popup(memo_->viewport()->mapToGlobal(at));
    });
    SpellChecking::Places spellingPlaces;
    spellingPlaces.personalWords =
        QFileInfo(settings_->fileName()).dir().filePath("UserDictionary.txt");
    spelling_ = new SpellChecking(memo_, spellingPlaces, ReadSpellChecking(*settings_), this);
    spelling_->bindToggle(actions_->get(Command::Spelling));
    connect(memo_, &MemoEdit::mouseMoved, this, [this] { memo_->setFocus(); });
    // The selection stays in sight while the font box, the size box or the
    // palette has the focus: that is the text they will wrap.
    memo_->setHideSelection(false);

    const auto link = [central](const QString& caption, const char* name, QPoint at,
                                const QString& hint) {
        auto* label = new ClickableLabel(caption, central);
        label->setObjectName(name);
        label->move(at);
        // Sized now, as a first show would: a start beside the preview takes
        // the controls' places before the window is shown.
        label->adjustSize();
        SetHint(label, hint);
        return label;
    };
    auto* allSmiles = link(u"Показать все смайлы"_qs, "AllSmailesLabel", QPoint(52, 516),
                           u"Показать все смайлы форума"_qs);
    connect(allSmiles, &ClickableLabel::clicked, this, &MainWindow::allSmileysRequested);
    auto* bbHelp = link(u"BB коды форума"_qs, "BBcodeHelpLabel", QPoint(68, 532),
                        u"Информация по BB-кодам форума"_qs);
    connect(bbHelp, &ClickableLabel::clicked, this, &MainWindow::bbcodeHelpRequested);

    previewButton_ = new QPushButton(u"   Просмотр   "_qs, central);
    previewButton_->setObjectName("PreviewBtn");
    previewButton_->setGeometry(468, 520, 75, 25);
    previewButton_->setAccessibleName(u"Просмотр"_qs);
    // Enter presses it once Tab has brought the keyboard there, as Space
    // does; outside a dialog a button takes only Space unless told.
    previewButton_->setAutoDefault(true);
    SetHint(previewButton_, u"Просмотреть результаты"_qs);
    ShowShortcutInHint(previewButton_, actions_->get(Command::Preview)->shortcut());

    sideBySide_ = new SideBySide(this, memo_, {coolBar2}, {allSmiles, bbHelp, previewButton_},
                                 {smileyPanel_});
    connect(actions_->get(Command::SideBySide), &QAction::toggled, sideBySide_, &SideBySide::setOn);
    connect(sideBySide_, &SideBySide::toggled, this, &MainWindow::sideBySideToggled);

    auto* status = new QStatusBar(this);
    status->setObjectName("StatusBar");
    status->setFixedHeight(kStatusBarHeight);
    status->setSizeGripEnabled(false);
    setStatusBar(status);
    tools_ = new WriterTools(memo_, *actions_, status, this);
    // An open find bar goes along with the editor, under it.
    connect(sideBySide_, &SideBySide::aboutToToggle, tools_, &WriterTools::editorMoving);
    connect(sideBySide_, &SideBySide::toggled, tools_, &WriterTools::editorMoved);
    markupCheck_ = new MarkupCheck(memo_, mainMenu_, status, this);

    trayIcon_ = CreateProgramTrayIcon(this, [this] { emit aboutRequested(); });

    // Main-menu keys work whichever control of this window has the focus:
    // the controls with key bindings of their own ask this window first.
    for (QWidget* control : std::initializer_list<QWidget*>{
             memo_, tagBars_->fontBox(), tagBars_->fontBox()->lineEdit(), tagBars_->sizeBox(),
             tagBars_->sizeBox()->lineEdit(), smileyPanel_})
        control->installEventFilter(this);
    document_ = new DocumentSession(memo_, this, this);
    connect(document_, &DocumentSession::titleChanged, this, &QWidget::setWindowTitle);
    connect(document_, &DocumentSession::statusMessage, status, [status](const QString& message) {
        status->showMessage(message);
        Announce(status, message);
    });
    tools_->attachRecentFiles(mainMenu_->findChild<QMenu*>("N_recent"), ReadRecentFiles(*settings_),
                              document_);
    new FileDrops(this, memo_->viewport(), document_);

    applyCreationSettings();
    restoreLastSession();
    // The keyboard starts in the text, not on the first bar button.
    memo_->setFocus(Qt::OtherFocusReason);
    // From now on every change of the text is due for its recovery copy, so
    // that a crash or a kill loses at most a moment of typing.
    connect(memo_, &MemoEdit::textEdited, document_, &DocumentSession::textEdited);
    // Every command, switch and move may change what the settings keep.
    for (QAction* action : findChildren<QAction*>()) {
        connect(action, &QAction::triggered, this, &MainWindow::settingsChanged);
        connect(action, &QAction::toggled, this, &MainWindow::settingsChanged);
    }
    connect(tagBars_, &TagBars::wordWrapClicked, this, &MainWindow::settingsChanged);
    connect(sideBySide_, &SideBySide::dividerMoved, this, &MainWindow::settingsChanged);
    document_->setFinishEdits([this] { tools_->finishReplacing(); });
}

MainWindow::~MainWindow() {
    // The editor and its colouring outlive this body (children go in
    // ~QWidget), and the editor losing the focus then still asks for the
    // lines in view: the hook must not reach this window any more.
    highlighter_->setLinesInView({});
    disconnect(memo_, nullptr, highlighter_, nullptr);
    setAcceptDrops(false);
    keepSettings();
    // The rest of the writes would fail alike; the program still ends.
    if (const auto error = settings_->saveAtExit())
        ShowErrorBox(nullptr, *error);
    settings_.reset();
    // The tray component goes with the controls: it takes its icon away and
    // shows the application again.
    delete trayIcon_;
    trayIcon_ = nullptr;
}

void MainWindow::buildActions() {
    actions_ = std::make_unique<MainActions>(this);
    const auto on = [this](Command command, auto slot) {
        connect(actions_->get(command), &QAction::triggered, this, slot);
    };
    on(Command::New, [this] { document_->newText(); });
    on(Command::Open, [this] { document_->open(); });
    on(Command::SaveAs, [this] { document_->saveAs(); });
    on(Command::Exit, &MainWindow::close);
    on(Command::Undo, [this] { memo_->undo(); });
    on(Command::Cut, [this] { memo_->cut(); });
    on(Command::Copy, [this] { memo_->copy(); });
    on(Command::Paste, [this] { memo_->paste(); });
    on(Command::Clear, &MainWindow::deleteSelection);
    on(Command::SelectAll, [this] { memo_->selectAll(); });
    on(Command::Font, [this] { look_->chooseFont(); });
    connect(actions_->get(Command::Highlight), &QAction::toggled, this,
            &MainWindow::setHighlighting);
    on(Command::Colour, [this] { look_->chooseColour(); });
    on(Command::Browser, [this] { ChooseBrowser(this, *settings_); });
    on(Command::Contents, [this] { OpenHelpFile(this); });
    on(Command::About, &MainWindow::aboutRequested);
}

void MainWindow::applyCreationSettings() {
    const WritingSettings writing = ReadWritingSettings(*settings_);
    sideBySide_->setDivider(writing.sideDivider);
    sideBySide_->setSize(writing.sideSize);
    highlighter_ = new TagHighlighter(memo_->document(), writing.highlighting);
    highlighter_->setLinesInView([memo = memo_] { return memo->linesInView(); });
    connect(memo_, &QPlainTextEdit::updateRequest, highlighter_,
            &TagHighlighter::colourLinesInView);
    actions_->get(Command::Highlight)->setChecked(writing.highlighting);
    tools_->apply(writing);
    markupCheck_->setEnabled(writing.markupCheck);

    const CreationSettings s = ReadCreationSettings(*settings_);
    // The size is fixed; only the place is taken from the file, kept where
    // the title bar can be reached on the screens there are now.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    // The client area's place, as it is kept: with or without a window
    // manager's frame the window comes back where it was.
    setGeometry(
        QRect(onscreen::ReachablePosition(QPoint(s.left, s.top), frameGeometry().size(), screens),
              size()));
    look_->apply(s, highlighter_);
    // From the place just taken, which switching back returns to.
    actions_->get(Command::SideBySide)->setChecked(writing.sideBySide);
}

void MainWindow::setHighlighting(bool on) {
    highlighter_->setEnabled(on);
}

// Each step runs even when one before it failed: a missing smiley panel must
// not cost the user the text of the last session.
void MainWindow::restoreLastSession() {
    smileyPanel_->load();  // reports a missing file

    SetHint(tagBars_->button(TagButton::Link), LinkButtonHint());
    SetHint(tagBars_->button(TagButton::Email), EmailButtonHint());

    setAcceptDrops(true);

    // Before the text comes in: switching afterwards lays the whole text out
    // again (a second or more for a very long line).
    tagBars_->wordWrapButton()->setChecked(ReadWordWrap(*settings_));
    applyWordWrap();

    document_->restore();
    document_->showCopyNote(statusBar());
}

void MainWindow::keepSettings() {
    ExitSettings s;
    // Sent to the tray, the application is minimised but the window itself
    // counts as normal.
    const bool inTray = trayIcon_ != nullptr && trayIcon_->visible();
    s.windowState = inTray ? 0 : windowstate::SettingFromState(windowState());
    s.stateNormal = s.windowState == 0;
    s.top = geometry().top();
    s.left = geometry().left();
    look_->fillExitSettings(s);
    s.wordWrap = tagBars_->wordWrapButton()->isChecked();
    s.spellChecking = spelling_->wanted();
    s.writing.highlighting = highlighter_->enabled();
    tools_->fillExitSettings(s);
    s.writing.markupCheck = markupCheck_->enabled();
    s.writing.sideBySide = sideBySide_->isOn();
    s.writing.sideDivider = sideBySide_->divider();
    s.writing.sideSize = sideBySide_->size();
    KeepExitSettings(*settings_, s);
}

void MainWindow::applyWordWrap() {
    memo_->setWordWrap(tagBars_->wordWrapButton()->isChecked());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window stays open with its text until the text is safe, and a
    // Replace all still running is done first.
    if (!document_->saveAtExit()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    emit settingsChanged();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        emit settingsChanged();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    setWindowState(windowstate::ApplySetting(windowState(), ReadWindowState(*settings_)));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            // The pointer on the window's bare surface: from now on the editor
            // shows its selection also without the focus.
            if (watched == centralWidget())
                memo_->setHideSelection(false);
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (actions_->runShortcut(watched, event))
                return true;
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::wrapSelection(const QString& opening, const QString& closing) {
    WrapSelection(memo_, opening, closing);
    // The insertion may come from the palette or the smileys window.
    activateWindow();
    memo_->setFocus();
}

void MainWindow::deleteSelection() {
    QTextCursor cursor = memo_->textCursor();
    cursor.removeSelectedText();
    memo_->setTextCursor(cursor);
}

bool MainWindow::sideBySide() const {
    return sideBySide_->isOn();
}

std::pair<QRect, QRect> MainWindow::frameAndText() const {
    return {frameGeometry(), QRect(memo_->mapToGlobal(QPoint()), memo_->size())};
}

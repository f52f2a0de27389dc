// The main window's construction, layout, start-up and exit. The commands
// behind the controls are in MainWindowCommands.cpp.
#include "mainwindow/MainWindow.h"

#include "document/DocumentSession.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/TagCommands.h"
#include "platform/FileError.h"
#include "platform/OnScreen.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/UserFiles.h"
#include "platform/WindowStateSetting.h"
#include "spell/SpellChecking.h"
#include "tray/TrayIcon.h"
#include "widgets/ClickableLabel.h"
#include "widgets/ErrorBox.h"
#include "widgets/HtmlViewer.h"
#include "widgets/MemoEdit.h"
#include "widgets/TagHighlighter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The client area: the fixed outer size 802 x 606 less the frame and title.
constexpr int kClientWidth = 794;
constexpr int kClientHeight = 572;
constexpr int kStatusBarHeight = 19;
constexpr int kButtonSize = 25;
QWidget* MakeBar(const QString& name, QWidget* parent, const QRect& place) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setGeometry(place);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return bar;
}

void AddGap(QWidget* bar, int width) {
    static_cast<QHBoxLayout*>(bar->layout())->addSpacing(width);
}

void AddToBar(QWidget* bar, QWidget* control) {
    static_cast<QHBoxLayout*>(bar->layout())->addWidget(control);
}

void EndBar(QWidget* bar) {
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);
}

QToolButton* MakeButton(const QString& name, const QString& icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(16, 16));
    button->setIcon(QIcon(":/icons/" + icon));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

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

    fontDialogFont_ = QFont("Tahoma");
    fontDialogFont_.setPointSize(10);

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
    buildMenus();
    auto* menuBand = MakeBar("MenulBar", coolBar2, QRect(2, 2, kClientWidth - 4, 27));
    AddToBar(menuBand, mainMenu_);
    EndBar(menuBand);
    buildSpeedBar(coolBar2);

    buildTagBars(central);
    buildSmileyPanel(central);

    memo_ = new MemoEdit(central);
    memo_->setObjectName("Memo");
    memo_->setGeometry(240, 125, 548, 385);
    QFont memoFont("Tahoma");
    memoFont.setPointSize(10);
    memo_->setFont(memoFont);
    memo_->setWordWrap(true);
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        spelling_->addMenuItems(editorMenu_, at);
        editorMenu_->popup(memo_->viewport()->mapToGlobal(at));
    });
    SpellChecking::Places spellingPlaces;
    spellingPlaces.personalWords =
        QFileInfo(settings_->fileName()).dir().filePath("UserDictionary.txt");
    spelling_ = new SpellChecking(memo_, spellingPlaces, ReadSpellChecking(*settings_), this);
    spelling_->bindToggle(actions_.value("N_spelling"));
    connect(memo_, &MemoEdit::mouseMoved, this, [this] { memo_->setFocus(); });
    memo_->viewport()->installEventFilter(this);
    // The selection stays in sight while the font box, the size box or the
    // palette has the focus: that is the text they will wrap.
    memo_->setHideSelection(false);
    connect(memo_->document(), &QTextDocument::contentsChange, this, [this] {
        // Colouring lines anew (switched, or come into view) changes formats only.
        if (highlighter_ == nullptr || !highlighter_->repainting())
            emit editorTextChanged();
    });

    auto* allSmiles = new ClickableLabel(u"Показать все смайлы"_qs, central);
    allSmiles->setObjectName("AllSmailesLabel");
    allSmiles->move(52, 516);
    SetHint(allSmiles, u"Показать все смайлы форума"_qs);
    connect(allSmiles, &ClickableLabel::clicked, this, &MainWindow::allSmileysRequested);

    auto* bbHelp = new ClickableLabel(u"BB коды форума"_qs, central);
    bbHelp->setObjectName("BBcodeHelpLabel");
    bbHelp->move(68, 532);
    SetHint(bbHelp, u"Информация по BB-кодам форума"_qs);
    connect(bbHelp, &ClickableLabel::clicked, this, &MainWindow::bbcodeHelpRequested);

    previewButton_ = new QPushButton(u"   Просмотр   "_qs, central);
    previewButton_->setObjectName("PreviewBtn");
    previewButton_->setGeometry(468, 520, 75, 25);
    SetHint(previewButton_, u"Просмотреть результаты"_qs);
    connect(previewButton_, &QPushButton::clicked, this, &MainWindow::previewRequested);
    ShowShortcutInHint(previewButton_, actions_.value("N_preview")->shortcut());

    auto* status = new QStatusBar(this);
    status->setObjectName("StatusBar");
    status->setFixedHeight(kStatusBarHeight);
    status->setSizeGripEnabled(false);
    setStatusBar(status);

    buildTray();

    // Main-menu keys work whichever control of this window has the focus:
    // the controls with key bindings of their own ask this window first.
    for (QWidget* control : std::initializer_list<QWidget*>{
             memo_, fontBox_, fontBox_->lineEdit(), sizeBox_, sizeBox_->lineEdit(), smileyPanel_})
        control->installEventFilter(this);
    document_ = new DocumentSession(memo_, this, this);
    connect(document_, &DocumentSession::titleChanged, this, &QWidget::setWindowTitle);
    connect(document_, &DocumentSession::statusMessage, status,
            [status](const QString& message) { status->showMessage(message); });

    applyCreationSettings();
    restoreLastSession();
    // From now on every change of the text is due for its recovery copy, so
    // that a crash or a kill loses at most a moment of typing.
    connect(this, &MainWindow::editorTextChanged, document_, &DocumentSession::textEdited);
}

MainWindow::~MainWindow() {
    // The editor and its colouring outlive this body (children go in
    // ~QWidget), and the editor losing the focus then still asks for the
    // lines in view: the hook must not reach this window any more.
    highlighter_->setLinesInView({});
    disconnect(memo_, nullptr, highlighter_, nullptr);
    setAcceptDrops(false);
    writeSettings();
    settings_.reset();
    // The tray component goes with the controls: it takes its icon away and
    // shows the application again.
    delete trayIcon_;
    trayIcon_ = nullptr;
}

QAction* MainWindow::makeAction(const QString& name, const QString& caption, const QString& hint,
                                const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    SetHint(action, hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    actions_.insert(name, action);
    addAction(action);
    return action;
}

void MainWindow::buildActions() {
    const auto on = [this](QAction* action, auto slot) {
        connect(action, &QAction::triggered, this, slot);
    };
    on(makeAction("N_new", u"Создать"_qs, u"Создать новый файл|Создать новый файл"_qs,
                  QKeySequence(Qt::CTRL | Qt::Key_N)),
       [this] { document_->newText(); });
    on(makeAction("N_open", u"Открыть"_qs, u"Открыть существующий файл"_qs,
                  QKeySequence(Qt::CTRL | Qt::Key_O)),
       [this] { document_->open(); });
    on(makeAction("N_saveas", u"Сохранить..."_qs,
                  u"Сохранение файла под текущим или новым именем"_qs,
                  QKeySequence(Qt::CTRL | Qt::Key_S)),
       [this] { document_->saveAs(); });
    on(makeAction("N_exit", u"Выход"_qs, u"Выход из приложения"_qs, {}), &MainWindow::close);
    on(makeAction("N_undo", u"Отмена"_qs, u"Отмена последней операции"_qs,
                  QKeySequence(Qt::CTRL | Qt::Key_Z)),
       [this] { memo_->undo(); });
    on(makeAction("N_cut", u"Вырезать"_qs, u"Удаление выделенных объектов в буфер обмена"_qs,
                  QKeySequence(Qt::CTRL | Qt::Key_X)),
       [this] { memo_->cut(); });
    on(makeAction("N_copy", u"Копировать"_qs, u"Копирование выделенных объектов в буфер обмена"_qs,
                  QKeySequence(Qt::CTRL | Qt::Key_C)),
       [this] { memo_->copy(); });
    on(makeAction("N_paste", u"Вставить"_qs, u"Вставка объектов из буфера обмена"_qs,
                  QKeySequence(Qt::CTRL | Qt::Key_V)),
       [this] { memo_->paste(); });
    on(makeAction("N_clear", u"Удалить выбранное"_qs, u"Удаление выделенного текста"_qs,
                  QKeySequence(Qt::SHIFT | Qt::Key_Delete)),
       &MainWindow::deleteSelection);
    on(makeAction("N_selectall", u"Выделить всё"_qs, u"Выделение всех объектов в окне"_qs,
                  QKeySequence(Qt::CTRL | Qt::Key_A)),
       [this] { memo_->selectAll(); });
    on(makeAction("Font", u"Шрифт"_qs, u"Выбрать шрифт редактора"_qs, {}),
       &MainWindow::chooseEditorFont);
    QAction* highlight = makeAction("N_highlight", u"Подсветка кода"_qs,
                                    u"Выделять цветом теги, которые станут оформлением"_qs, {});
    highlight->setCheckable(true);
    highlight->setChecked(true);
    connect(highlight, &QAction::toggled, this, &MainWindow::setHighlighting);
    on(makeAction("N_preview", u"Просмотр"_qs, u"Просмотреть результаты"_qs,
                  QKeySequence(Qt::Key_F5)),
       &MainWindow::previewRequested);
    on(makeAction("Color", u"Цвет"_qs, u"Выбрать цвет окна редактора"_qs, {}),
       &MainWindow::chooseEditorColour);
    on(makeAction("Browser", u"Браузер"_qs, u"Выбор браузера для запуска"_qs, {}),
       &MainWindow::chooseBrowser);
    makeAction("N_spelling", u"Проверка орфографии"_qs, u"Подчёркивать слова с ошибками"_qs, {});
    on(makeAction("N_content", u"Содержание"_qs, u"Вызов справки по использованию программы"_qs,
                  QKeySequence(Qt::Key_F1)),
       &MainWindow::showHelp);
    on(makeAction("N_about", u"О программе"_qs, u"Вызов диалога с информацией о программе"_qs, {}),
       &MainWindow::aboutRequested);

    // The context menu's twins run the same handlers; their keys are shown
    // but the main menu's own keys do the work, so none is bound twice.
    const struct {
        const char* name;
        const char* twin;
    } twins[] = {{"P_undo", "N_undo"},   {"P_cut", "N_cut"},     {"P_copy", "N_copy"},
                 {"P_paste", "N_paste"}, {"P_clear", "N_clear"}, {"P_selectall", "N_selectall"}};
    for (const auto& [name, twinName] : twins) {
        QAction* twin = actions_.value(twinName);
        auto* action = new QAction(twin->text(), this);
        action->setObjectName(name);
        action->setShortcut(twin->shortcut());
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        if (QString(name) == "P_clear")
            SetHint(action, u"Удаление выделенного текста"_qs);
        connect(action, &QAction::triggered, twin, &QAction::trigger);
        actions_.insert(name, action);
    }
}

void MainWindow::buildMenus() {
    mainMenu_ = new QMenuBar(this);
    mainMenu_->setObjectName("MainMenu1");
    mainMenu_->setNativeMenuBar(false);
    QFont menuFont("Tahoma");
    menuFont.setPointSize(8);
    mainMenu_->setFont(menuFont);

    auto addMenu = [this](const QString& name, const QString& caption,
                          std::initializer_list<const char*> items) {
        QMenu* menu = mainMenu_->addMenu(caption);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        menu->setToolTipsVisible(true);
        for (const char* item : items) {
            if (QString(item) == "-")
                menu->addSeparator();
            else
                menu->addAction(actions_.value(item));
        }
    };
    // "&" gives each menu its Alt letter.
    addMenu("N_file", u"&Файл"_qs, {"N_new", "N_open", "-", "N_saveas", "-", "N_exit"});
    addMenu("N_edit", u"&Правка"_qs,
            {"N_undo", "-", "N_cut", "N_copy", "N_paste", "-", "N_clear", "-", "N_selectall"});
    addMenu("optio", u"&Опции"_qs, {"Font", "Color", "Browser", "N_spelling", "N_highlight"});
    addMenu("N_help", u"&Справка"_qs, {"N_content", "N_about"});

    editorMenu_ = new QMenu(this);
    editorMenu_->setObjectName("PopupMenu1");
    for (const char* item :
         {"P_undo", "-", "P_cut", "P_copy", "P_paste", "-", "P_clear", "-", "P_selectall"}) {
        if (QString(item) == "-")
            editorMenu_->addSeparator();
        else
            editorMenu_->addAction(actions_.value(item));
    }
}

void MainWindow::buildSpeedBar(QWidget* coolBar) {
    QWidget* bar = MakeBar("SpeedBtnBar", coolBar, QRect(2, 31, kClientWidth - 4, kButtonSize + 2));
    auto actionButton = [&](const QString& name, const QString& action, const QString& icon) {
        QToolButton* button = MakeButton(name, icon, bar);
        QAction* bound = actions_.value(action);
        bound->setIcon(QIcon(":/icons/" + icon));
        button->setDefaultAction(bound);
        AddToBar(bar, button);
    };
    actionButton("ToolButton27", "N_open", "open.png");
    actionButton("ToolButton28", "N_saveas", "save.png");
    AddGap(bar, 8);
    actionButton("ToolButton30", "N_cut", "cut.png");
    actionButton("ToolButton31", "N_copy", "copy.png");
    actionButton("ToolButton32", "N_paste", "paste.png");
    AddGap(bar, 8);
    QToolButton* browser = MakeButton("ToolButton36", "browser.png", bar);
    SetHint(browser, u"Запустить браузер"_qs);
    actions_.value("Browser")->setIcon(QIcon(":/icons/browser.png"));
    connect(browser, &QToolButton::clicked, this, &MainWindow::startBrowser);
    AddToBar(bar, browser);
    EndBar(bar);
    actionButton("ToolButton38", "N_exit", "exit.png");
}

QToolButton* MainWindow::addTagButton(QWidget* bar, TagButton which) {
    const TagCommand& command = FindTagCommand(which);
    QToolButton* button = MakeButton(command.objectName, command.icon, bar);
    SetHint(button, command.hint);
    connect(button, &QToolButton::clicked, this,
            [this, &command] { wrapSelection(command.opening, command.closing); });
    if (!command.shortcut.isEmpty()) {
        // The key does what the button does; no menu shows it, the hint does.
        QAction* key =
            makeAction(command.objectName + "Key", command.hint, command.hint, command.shortcut);
        connect(key, &QAction::triggered, button, &QToolButton::click);
        ShowShortcutInHint(button, command.shortcut);
    }
    tagButtons_.insert(which, button);
    AddToBar(bar, button);
    return button;
}

void MainWindow::buildTagBars(QWidget* central) {
    auto* coolBar1 = new QFrame(central);
    coolBar1->setObjectName("CoolBar1");
    coolBar1->setGeometry(241, 61, 549, 61);
    coolBar1->setFrameShape(QFrame::StyledPanel);

    QWidget* upper = MakeBar("ToolBar1", coolBar1, QRect(8, 4, 532, kButtonSize));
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
        box->setCurrentIndex(-1);
        box->setEditText(placeholder);
        box->setMaxVisibleItems(21);
        SetHint(box, hint);
    }
    connect(fontBox_, &QComboBox::activated, this, &MainWindow::insertFontTag);
    connect(sizeBox_, &QComboBox::activated, this, &MainWindow::insertSizeTag);
    AddToBar(upper, fontBox_);
    AddGap(upper, 8);
    AddToBar(upper, sizeBox_);
    for (TagButton which :
         {TagButton::Indent, TagButton::NumberedList, TagButton::BulletedList, TagButton::ListItem})
        addTagButton(upper, which);
    AddGap(upper, 175);
    wordWrapButton_ = MakeButton("SpeedButton1", "wordwrap.png", upper);
    wordWrapButton_->setCheckable(true);
    SetHint(wordWrapButton_, u"Перенос по словам"_qs);
    connect(wordWrapButton_, &QToolButton::clicked, this, &MainWindow::applyWordWrap);
    AddToBar(upper, wordWrapButton_);
    EndBar(upper);

    QWidget* lower = MakeBar("ToolBar2", coolBar1, QRect(8, 32, 532, kButtonSize));
    for (TagButton which :
         {TagButton::Bold, TagButton::Italic, TagButton::Underline, TagButton::Strike})
        addTagButton(lower, which);
    AddGap(lower, 8);
    QToolButton* colour = MakeButton("ToolButton12", "fontcolor.png", lower);
    SetHint(colour, u"Цвет шрифта"_qs);
    connect(colour, &QToolButton::clicked, this, &MainWindow::paletteRequested);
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

void MainWindow::buildSmileyPanel(QWidget* central) {
    auto* label = new ClickableLabel(u"Смайлы"_qs, central);
    label->setObjectName("SmailLabel");
    label->move(92, 68);
    SetHint(label, u"Основные смайлы"_qs);
    connect(label, &ClickableLabel::clicked, this, &MainWindow::loadSmileyPanel);

    smileyPanel_ = new HtmlViewer(central);
    smileyPanel_->setObjectName("SmailViewer");
    smileyPanel_->setGeometry(2, 85, 233, 425);
    // The viewer's own defaults are the panel's: a thin border, white,
    // "Times New Roman" and "Courier New", text that can be selected.
    connect(smileyPanel_, &HtmlViewer::hotSpotClick, this, &MainWindow::insertSmiley);
    connect(smileyPanel_, &HtmlViewer::imageOver, this, [this] { showSmileyCode(); });
}

void MainWindow::buildTray() {
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName("PopupMenu2");
    auto* restore = trayMenu_->addAction(u"Восстановить"_qs);
    restore->setObjectName("N9");
    connect(restore, &QAction::triggered, this, &MainWindow::restoreFromTray);
    auto* about = trayMenu_->addAction(u"О программе"_qs);
    about->setObjectName("N11");
    connect(about, &QAction::triggered, this, &MainWindow::aboutRequested);
    auto* exit = trayMenu_->addAction(u"Выход"_qs);
    exit->setObjectName("N10");
    connect(exit, &QAction::triggered, this, &MainWindow::close);

    trayIcon_ = CreateProgramTrayIcon(this, trayMenu_);
}

void MainWindow::applyCreationSettings() {
    const WritingSettings writing = ReadWritingSettings(*settings_);
    livePreview_ = writing.livePreview;
    highlighter_ = new TagHighlighter(memo_->document(), writing.highlighting);
    highlighter_->setLinesInView([this] {
        // The editor scrolls by blocks: its scroll bar counts them.
        const int first = memo_->verticalScrollBar()->value();
        const int lines = memo_->viewport()->height() / std::max(1, memo_->fontMetrics().height());
        return std::pair{first, first + lines};
    });
    connect(memo_, &QPlainTextEdit::updateRequest, highlighter_,
            &TagHighlighter::colourLinesInView);
    actions_.value("N_highlight")->setChecked(writing.highlighting);

    CreationSettings defaults;
    defaults.left = 200;
    defaults.top = 112;
    const CreationSettings s = ReadCreationSettings(*settings_, defaults);
    // The size is fixed; only the place is taken from the file, kept where
    // the title bar can be reached on the screens there are now.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    move(onscreen::ReachablePosition(QPoint(s.left, s.top), frameGeometry().size(), screens));
    charSet_ = s.charSet;
    fontColor_ = s.fontColor;
    editorColor_ = s.editorColor;
    QFont font = memo_->font();
    if (s.fontSize > 0)
        font.setPointSize(s.fontSize);
    memo_->setFont(font);
    applyEditorColors();
}

void MainWindow::applyEditorColors() {
    const QPalette system = QApplication::palette();
    QPalette p = memo_->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, ColorFromNumber(fontColor_, system));
        p.setColor(group, QPalette::Base, ColorFromNumber(editorColor_, system));
    }
    memo_->setPalette(p);
    memo_->setHideSelection(
        memo_->hideSelection());  // the selection colours follow the new palette
    if (highlighter_ != nullptr)
        highlighter_->setBackground(p.color(QPalette::Active, QPalette::Base));
}

void MainWindow::setHighlighting(bool on) {
    highlighter_->setEnabled(on);
}

// Each step runs even when one before it failed: a missing smiley panel must
// not cost the user the text of the last session.
void MainWindow::restoreLastSession() {
    loadSmileyPanel();  // loads the smiley panel, reporting a missing file

    SetHint(tagButtons_.value(TagButton::Link), LinkButtonHint());
    SetHint(tagButtons_.value(TagButton::Email), EmailButtonHint());

    setAcceptDrops(true);

    document_->restore();
    if (document_->copyNumber() > 1) {
        // Another copy of the program keeps the usual file; say where this
        // one's text goes.
        const QString file = document_->autosaveFile();
        auto* note = new QLabel(u"Программа уже запущена: текст этого окна сохраняется в %1"_qs.arg(
                                    QFileInfo(file).fileName()),
                                statusBar());
        note->setObjectName("SessionNote");
        note->setToolTip(QDir::toNativeSeparators(file));
        statusBar()->addPermanentWidget(note);
    }

    wordWrapButton_->setChecked(ReadWordWrap(*settings_));
    applyWordWrap();
}

void MainWindow::writeSettings() {
    ExitSettings s;
    // Sent to the tray, the application is minimised but the window itself
    // counts as normal.
    const bool inTray = trayIcon_ != nullptr && trayIcon_->visible();
    s.windowState = inTray ? 0 : windowstate::SettingFromState(windowState());
    s.stateNormal = s.windowState == 0;
    s.top = pos().y();
    s.left = pos().x();
    s.charSet = charSet_;
    s.fontColor = fontColor_;
    s.fontSize = memo_->font().pointSize();
    s.fontStyle = FontStyleBits(memo_->font());
    s.editorColor = editorColor_;
    s.wordWrap = wordWrapButton_->isChecked();
    s.spellChecking = spelling_->wanted();
    s.writing.livePreview = livePreview_;
    s.writing.highlighting = highlighter_->enabled();
    try {
        WriteExitSettings(*settings_, s);
    } catch (const FileError& error) {
        // The rest of the writes would fail alike; the program still ends.
        ShowErrorBox(nullptr, error);
    }
}

void MainWindow::applyWordWrap() {
    memo_->setWordWrap(wordWrapButton_->isChecked());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window stays open with its text until the text is safe.
    if (!document_->saveAutosave()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    setWindowState(windowstate::ApplySetting(windowState(), ReadWindowState(*settings_)));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            document_->loadDroppedFile(url.toLocalFile());
            return;  // the first file only
        }
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            // The pointer on the window's bare surface: from now on the editor
            // shows its selection also without the focus.
            if (watched == centralWidget())
                memo_->setHideSelection(false);
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // A file dropped on the editor is a file dropped on the window.
            if (watched == memo_->viewport() && acceptDrops()) {
                auto* drop = static_cast<QDropEvent*>(event);
                if (drop->mimeData()->hasUrls()) {
                    drop->acceptProposedAction();
                    if (event->type() == QEvent::Drop)
                        dropEvent(drop);
                    return true;
                }
            }
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (runMenuShortcut(watched, event))
                return true;
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::runMenuShortcut(QObject* watched, QEvent* event) {
    // The main menu's keys run its commands whichever control of this window
    // has the focus: the editor's and the boxes' own bindings for the same
    // keys (Shift+Del cuts in a text field) give way to them.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this)
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (QAction* action : actions()) {
        if (action->shortcut().isEmpty() || action->shortcut() != pressed)
            continue;
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            action->trigger();
        return true;
    }
    return false;
}

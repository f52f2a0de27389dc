/*
 * Turns a click, a key or a menu command into a question to the page's script and the answer into
 * a caret or selection in the editor. Questions go through ask, which is asynchronous, so clicked,
 * goToText and findInText return before anything moves. The answer is parsed by ReadPlace, its
 * line is mapped to a text block by blockOf and its column by the textplace functions. The results
 * meet in select, which announces the move, sets the cursor and hands over the focus. Without an
 * editor, or with no preview lines on view, nothing is asked.
 */
#include "preview/PreviewToText.h"

#include "preview/PreviewWebPage.h"
#include "preview/TextPlace.h"
#include "widgets/MemoEdit.h"

#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

// A place as the page answered it, each part checked.
struct Place {
    int line = 0;
    QStringList runs;
    int at = 0;
};

// A missing or non-numeric part fails its conversion, so an answer that is null or of another
// shape gives nullopt and the callers leave the caret alone.
std::optional<Place> ReadPlace(const QVariant& answer) {
    const QVariantMap map = answer.toMap();
    bool lineOk = false;
    bool atOk = false;
    Place place;
    place.line = map.value(QStringLiteral("line")).toInt(&lineOk);
    place.at = map.value(QStringLiteral("at")).toInt(&atOk);
    const QVariant runs = map.value(QStringLiteral("runs"));
    if (!lineOk || !atOk || place.line < 0 || place.at < 0 ||
        runs.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    place.runs = runs.toStringList();
    return place;
}

// Where column of block lies in the document, within the block.
int PositionIn(const QTextBlock& block, int column) {
    // A block's length counts its separator, so length - 1 is the end of its text. For a block
    // "abc" at position 10, column 9 is clamped to 3 and gives 13, not a place in the next block.
    return block.position() + std::clamp(column, 0, block.length() - 1);
}

}  // namespace

PreviewToText::PreviewToText(QWebEnginePage* page, std::function<int()> pageLines, QObject* parent)
    : QObject(parent), page_(page), pageLines_(std::move(pageLines)) {}

QString PreviewToText::toolTip() {
    return u"Щелчок — курсор в это место текста (на ссылке — Ctrl+щелчок).\n"
           u"Enter — к строке вверху. «Найти в тексте» в меню — выделенное или слово."_qs;
}

void PreviewToText::ask(const QString& method, QStringList arguments,
                        const std::function<void(const QVariant&)>& answer) {
    // The arguments are joined as script source, unquoted, so callers pass only numbers and true
    // or false.
    arguments << QString::number(pageLines_());
    QPointer<PreviewToText> self = this;
    page_->runJavaScript(PageLinesCall(method + u'(' + arguments.join(u", ") + u')'),
                         QWebEngineScript::ApplicationWorld, [self, answer](const QVariant& value) {
                             // The answer comes later: by then this object may be gone or a
                             // dropped document on view. This check also lets the callers' lambdas
                             // capture a bare this.
                             if (self != nullptr && self->active())
                                 answer(value);
                         });
}

void PreviewToText::askPlace(const QString& question, QPointF at,
                             const std::function<void(const QVariant&)>& answer) {
    // The view's pixels are divided by the zoom to get the page's own: at zoom 1.5, x = 300 is
    // asked as 200.
    const double zoom = page_->zoomFactor() > 0 ? page_->zoomFactor() : 1.0;
    ask(question, {QString::number(at.x() / zoom), QString::number(at.y() / zoom)}, answer);
}

void PreviewToText::clicked(QPointF at, Qt::KeyboardModifiers modifiers) {
    if (!active())
        return;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    askPlace(QStringLiteral("place"), at, [this, ctrl](const QVariant& place) {
        // A plain click on a link is the link's.
        if (place.toMap().value(QStringLiteral("link")).toBool() && !ctrl)
            return;
        placeCaret(place);
    });
}

void PreviewToText::goToText(Qt::KeyboardModifiers modifiers) {
    if (!active())
        return;
    const bool follow = !modifiers.testFlag(Qt::ControlModifier);
    ask(QStringLiteral("keyPlace"), {follow ? QStringLiteral("true") : QStringLiteral("false")},
        [this](const QVariant& place) { placeCaret(place); });
}

QTextBlock PreviewToText::blockOf(int line) const {
    // A page still behind the typing may hold lines the text no longer has.
    return editor_->document()->findBlockByNumber(std::min(line, editor_->blockCount() - 1));
}

void PreviewToText::placeCaret(const QVariant& answer) {
    const std::optional<Place> place = ReadPlace(answer);
    if (!place)
        return;
    const QTextBlock block = blockOf(place->line);
    const int at = PositionIn(block, textplace::CaretColumn(block.text(), place->runs, place->at));
    // The block's own number is passed on, since the answered line may have been past the end.
    select(at, at, block.blockNumber());
}

void PreviewToText::findInText(QPointF at) {
    if (!active())
        return;
    ask(QStringLiteral("selection"), {}, [this, at](const QVariant& selection) {
        const QVariantMap answer = selection.toMap();
        if (!answer.isEmpty()) {
            selectMade(answer.value(QStringLiteral("from")), answer.value(QStringLiteral("to")),
                       answer.value(QStringLiteral("text")).toString());
            return;
        }
        // Nothing selected: the word under the pointer, as the page shows it.
        askPlace(QStringLiteral("place"), at, [this](const QVariant& answer) {
            const std::optional<Place> place = ReadPlace(answer);
            if (!place)
                return;
            const QString shown = place->runs.join(QString());
            // The word's bounds count characters of the joined runs, as the place's "at" does, so
            // they can replace it in two copies of the same answer and go through selectMade like
            // a real selection.
            const auto [start, end] = textplace::WordAt(shown, place->at);
            QVariantMap from = answer.toMap();
            QVariantMap to = from;
            from.insert(QStringLiteral("at"), start);
            to.insert(QStringLiteral("at"), end);
            selectMade(from, to, shown.mid(start, end - start));
        });
    });
}

void PreviewToText::selectMade(const QVariant& fromPlace, const QVariant& toPlace,
                               const QString& selected) {
    const std::optional<Place> from = ReadPlace(fromPlace);
    const std::optional<Place> to = ReadPlace(toPlace);
    if (!from || !to || to->line < from->line)
        return;
    const QTextBlock first = blockOf(from->line);
    const QTextBlock last = blockOf(to->line);
    // Where the ends were made in the text: the rule of TextPlace.h.
    int start = PositionIn(first, textplace::CaretColumn(first.text(), from->runs, from->at));
    int end = PositionIn(last, textplace::EndColumn(last.text(), to->runs, to->at));
    // The selected text itself where the lines it came from hold it: of its
    // occurrences there, the one nearest to where its start was made.
    QString lines;
    // One newline per block matches the one position a block separator takes, so an index in lines
    // plus the first block's position is a document position.
    for (QTextBlock b = first; b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next())
        lines += b.text() + QLatin1Char('\n');
    int nearest = -1;
    // An empty selection skips the search and keeps the mapped ends. Stepping by one also finds
    // overlapping occurrences.
    for (qsizetype at = selected.isEmpty() ? -1 : lines.indexOf(selected); at >= 0;
         at = lines.indexOf(selected, at + 1)) {
        const int here = first.position() + int(at);
        // With start at 58 and occurrences at 43 and 60, 60 wins; on a tie the earlier one stays.
        if (nearest < 0 || std::abs(here - start) < std::abs(nearest - start))
            nearest = here;
    }
    if (nearest >= 0) {
        start = nearest;
        // The newline added after the last line can be part of a match, but lies outside that
        // block, hence the limit.
        end = std::min(nearest + int(selected.size()), last.position() + last.length() - 1);
    }
    // The two ends are mapped separately and may cross; then only a caret at start is left.
    select(start, std::max(start, end), last.blockNumber());
}

void PreviewToText::select(int anchor, int position, int line) {
    // Emitted before the cursor moves, so that the pane already knows the line when the editor
    // reports its new caret.
    emit caretPlacing(line);
    QTextCursor cursor(editor_->document());
    cursor.setPosition(anchor);
    // With anchor and position equal this leaves a plain caret; otherwise the caret ends at
    // position, which is the end brought into view.
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
    giveFocus(line);
}

void PreviewToText::giveFocus(int line) {
    editor_->ensureCursorVisible();
    // The editor may be in another window than the preview, and focus takes effect only in the
    // active one.
    editor_->window()->activateWindow();
    editor_->setFocus(Qt::OtherFocusReason);
    emit caretPlaced(line);
}

// The enabled states are those at the time the menu is built; findInText and goToText check
// active() again when chosen.
QMenu* PreviewToText::makeMenu(QWidget* parent, QPointF at) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PreviewMenu"));
    QAction* find = menu->addAction(u"&Найти в тексте"_qs, this, [this, at] { findInText(at); });
    find->setObjectName(QStringLiteral("FindInText"));
    find->setEnabled(active());
    QAction* go =
        menu->addAction(u"&Перейти к тексту\tEnter"_qs, this, [this] { goToText(Qt::NoModifier); });
    go->setObjectName(QStringLiteral("GoToText"));
    go->setEnabled(active());
    menu->addSeparator();
    // Copying depends on the page's selection alone, so it also works for a dropped document.
    QAction* copy = menu->addAction(u"&Копировать\tCtrl+C"_qs, page_,
                                    [page = page_] { page->triggerAction(QWebEnginePage::Copy); });
    copy->setObjectName(QStringLiteral("CopyFromPreview"));
    copy->setEnabled(page_->hasSelection());
    return menu;
}

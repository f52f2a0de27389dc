#include "completion/TagContext.h"

#include "widgets/MarkupInText.h"

#include <algorithm>

namespace {

QString FromTable(std::string_view bytes) {
    QString s;
    for (char c : bytes)
        s += static_cast<unsigned char>(c) == 0xA0 ? QChar(u'\u00A0') : QChar(char16_t(uchar(c)));
    return s;
}

QString NameOf(QStringView tag) {
    qsizetype start = tag.indexOf(u'[') + 1;
    if (start < tag.size() && tag[start] == u'/')
        ++start;
    qsizetype end = start;
    while (end < tag.size() && tag[end] != u'=' && tag[end] != u']')
        ++end;
    return tag.sliced(start, end - start).toString().toLower();
}

struct OpenTag {
    QString opening;  // as it stands in the text, up to its value
    QString name;
};

// The tags open at the end of `before`, outermost first.
std::vector<OpenTag> OpenTags(QStringView before) {
    std::vector<OpenTag> open;
    qsizetype start = 0;
    while (start <= before.size()) {
        qsizetype end = before.indexOf(u'\n', start);
        if (end < 0)
            end = before.size();
        const QStringView line = before.sliced(start, end - start);
        for (const auto& span : FindMarkupInText(line)) {
            const QStringView text = line.sliced(qsizetype(span.start), qsizetype(span.length));
            using tagforge::markup::Kind;
            if (span.kind == Kind::OpeningTag && text != u"]") {
                // A tag with a value ("[list=1]", "[color=red]") is in three spans.
                QStringView whole = text;
                if (text.endsWith(u'=')) {
                    const qsizetype close = line.indexOf(u']', qsizetype(span.start));
                    if (close > 0)
                        whole =
                            line.sliced(qsizetype(span.start), close + 1 - qsizetype(span.start));
                }
                open.push_back({whole.toString(), NameOf(text)});
            } else if (span.kind == Kind::ClosingTag) {
                const QString name = NameOf(text);
                for (auto it = open.rbegin(); it != open.rend(); ++it)
                    if (it->name == name) {
                        open.erase(std::next(it).base());
                        break;
                    }
            }
        }
        start = end + 1;
    }
    return open;
}

const TagChoice* ChoiceForOpening(const QString& opening) {
    for (const TagChoice& choice : TagChoices())
        if (choice.takesValue ? opening.startsWith(choice.opening) : opening == choice.opening)
            return &choice;
    return nullptr;
}

}  // namespace

const std::vector<TagChoice>& TagChoices() {
    static const std::vector<TagChoice> choices = [] {
        std::vector<TagChoice> all;
        for (const auto& tag : tagforge::markup::KnownTags())
            all.push_back({FromTable(tag.opening), FromTable(tag.closing), tag.takesValue});
        return all;
    }();
    return choices;
}

std::vector<TagChoice> TagChoicesFor(QStringView typed) {
    std::vector<TagChoice> found;
    for (const TagChoice& choice : TagChoices())
        if (choice.opening.startsWith(typed, Qt::CaseInsensitive))
            found.push_back(choice);
    // The 21 fonts and 7 sizes (the boxes' lists) after the tags a writer
    // types most; otherwise in the table's order.
    std::stable_partition(found.begin(), found.end(), [](const TagChoice& c) {
        return !c.opening.startsWith(u"[font=") && !c.opening.startsWith(u"[size=");
    });
    return found;
}

TagInsertion InsertionFor(const TagChoice& choice, const QString& selected) {
    TagInsertion result;
    if (choice.takesValue) {
        // The caret goes where the value is written.
        result.text = choice.opening + "]" + selected + choice.closing;
        result.caret = choice.opening.size();
        return result;
    }
    if (NameOf(choice.opening) == u"list") {
        // A list comes with its first item, as the list buttons write it.
        result.text = choice.opening + "\n[*]" + selected + "\n" + choice.closing;
        result.caret = choice.opening.size() + 4 + selected.size();
        return result;
    }
    result.text = choice.opening + selected + choice.closing;
    result.caret = choice.opening.size() + selected.size();
    return result;
}

std::optional<QString> InnermostOpenClosing(QStringView before) {
    const std::vector<OpenTag> open = OpenTags(before);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (const TagChoice* choice = ChoiceForOpening(it->opening);
            choice != nullptr && !choice->closing.isEmpty())
            return choice->closing;
    return std::nullopt;
}

bool CompletionAllowed(QStringView before) {
    // Inside a code block, a link or a picture's address, "[" is text.
    for (const OpenTag& tag : OpenTags(before))
        if (tag.name == u"code" || tag.name == u"codebox" || tag.name == u"url" ||
            tag.name == u"img" || tag.name == u"email")
            return false;
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    const QStringView line = before.sliced(lineStart);
    // Inside a tag's value: an opening bracket not yet closed on this line.
    if (line.lastIndexOf(u'[') > line.lastIndexOf(u']'))
        return false;
    // Right after an address written out.
    qsizetype wordStart = line.size();
    while (wordStart > 0 && !line[wordStart - 1].isSpace())
        --wordStart;
    const QStringView word = line.sliced(wordStart);
    return !(word.startsWith(u"http://", Qt::CaseInsensitive) ||
             word.startsWith(u"https://", Qt::CaseInsensitive) ||
             word.startsWith(u"www.", Qt::CaseInsensitive) ||
             word.startsWith(u"ftp://", Qt::CaseInsensitive));
}

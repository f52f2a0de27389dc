/*
 * Looks a colour value up in a fixed table of Russian names and joins the name to the value, so
 * that similar shades can be told apart by ear and the exact tag value is still heard. The table
 * is built on the first call and shared by later ones.
 */
#include "palette/ColourNames.h"

#include <QHash>

QString SpokenColourName(const QString& value) {
    static const QHash<QString, QString> names = {
        {"black", u"чёрный"_qs},
        {"dimgray", u"тускло-серый"_qs},
        {"gray", u"серый"_qs},
        {"silver", u"серебристый"_qs},
        {"white", u"белый"_qs},
        {"maroon", u"бордовый"_qs},
        {"darkred", u"тёмно-красный"_qs},
        {"red", u"красный"_qs},
        {"crimson", u"малиновый"_qs},
        {"deeppink", u"ярко-розовый"_qs},
        {"pink", u"розовый"_qs},
        {"brown", u"коричневый"_qs},
        {"chocolate", u"шоколадный"_qs},
        {"orangered", u"оранжево-красный"_qs},
        {"orange", u"оранжевый"_qs},
        {"gold", u"золотой"_qs},
        {"yellow", u"жёлтый"_qs},
        {"olive", u"оливковый"_qs},
        {"darkgreen", u"тёмно-зелёный"_qs},
        {"green", u"зелёный"_qs},
        {"seagreen", u"цвет морской волны"_qs},
        {"lime", u"лаймовый"_qs},
        {"teal", u"сине-зелёный"_qs},
        {"cyan", u"голубой"_qs},
        {"skyblue", u"небесно-голубой"_qs},
        {"royalblue", u"королевский синий"_qs},
        {"blue", u"синий"_qs},
        {"darkblue", u"тёмно-синий"_qs},
        {"navy", u"морской синий"_qs},
        {"indigo", u"индиго"_qs},
        {"purple", u"пурпурный"_qs},
        {"violet", u"фиолетовый"_qs},
    };
    // Only the lookup ignores case: "DarkRed" gives "тёмно-красный (DarkRed)", with the caller's
    // spelling kept, while "#ff0000" has no entry and comes back unchanged.
    const auto it = names.constFind(value.toLower());
    return it == names.constEnd() ? value : *it + QStringLiteral(" (") + value + u')';
}

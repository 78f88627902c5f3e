// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShellWords.h"

#include <utility>

namespace {

bool escapableInDoubleQuotes(QChar c) {
    return c == u'"' || c == u'\\' || c == u'$' || c == u'`';
}

}  // namespace

std::optional<QStringList> splitShellWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord) words << std::exchange(word, {});
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0) return std::nullopt;
            word += line.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'"') {
            for (++i;; ++i) {
                if (i >= line.size()) return std::nullopt;
                if (line[i] == u'"') break;
                if (line[i] == u'\\' && i + 1 < line.size() && escapableInDoubleQuotes(line[i + 1])) ++i;
                word += line[i];
            }
        } else if (c == u'\\') {
            if (i + 1 < line.size()) word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord) words << word;
    return words;
}

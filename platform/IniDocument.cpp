// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniDocument.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// Below the space: what a line cannot hold as it is (a NUL would make the
// whole file unreadable). A tab reads back as it is.
bool needsHexEscape(QChar c) {
    return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\r')
            out += u"\\r";
        else if (needsHexEscape(c))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// 0 to 15 for the digits the writer uses, else -1.
int hexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    return -1;
}

// The character of a \xHH escape at text[i]; nothing when there is none
// there, or it names no character that is written so.
std::optional<QChar> hexEscapeAt(const QString& text, qsizetype i) {
    if (i + 4 > text.size() || text[i] != u'\\' || text[i + 1] != u'x') return std::nullopt;
    const int high = hexDigit(text[i + 2]), low = hexDigit(text[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    const QChar c(char16_t(high * 16 + low));
    if (!needsHexEscape(c)) return std::nullopt;
    return c;
}

// A backslash before anything but n, r, a backslash or a \xHH of a control
// character stays as typed.
QString unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const auto hex = hexEscapeAt(text, i)) {
            out += *hex;
            i += 3;
            continue;
        }
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (text[i] != u'\\' || (next != u'n' && next != u'r' && next != u'\\')) {
            out += text[i];
            continue;
        }
        out += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : QChar(u'\\');
        ++i;
    }
    return out;
}

// A comment holds one line of text.
QString commentLine(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20) c = u' ';
    return text;
}

bool holdsControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

}  // namespace

QString IniDocument::value(const QString& subkey, const QString& key) const {
    const Section* s = findSection(subkey);
    if (!s) return {};
    for (const auto& [k, v] : s->entries)
        if (k == key) return v;
    return {};
}

bool IniDocument::setValue(const QString& subkey, const QString& key, const QString& value) {
    Section& s = section(subkey);
    for (auto& [k, v] : s.entries) {
        if (k != key) continue;
        if (v == value) return false;
        v = value;
        return true;
    }
    s.entries.emplace_back(key, value);
    return true;
}

bool IniDocument::isEmpty() const {
    for (const Section& s : sections_)
        if (!s.entries.empty()) return false;
    return true;
}

IniDocument IniDocument::parse(const QString& text, const std::function<void(int line)>& onJunkLine) {
    IniDocument doc;
    QString current;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            current = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) {
            onJunkLine(int(i + 1));
            continue;
        }
        doc.setValue(current, line.left(eq), unescaped(line.mid(eq + 1)));
    }
    return doc;
}

QString IniDocument::toText(const std::vector<QString>& header) const {
    QString out;
    for (const QString& comment : header) out += QStringLiteral("# ") + commentLine(comment) + u'\n';
    for (const Section& s : sections_) {
        if (!s.name.isEmpty()) out += QStringLiteral("\n[") + s.name + QStringLiteral("]\n");
        for (const auto& [k, v] : s.entries) out += k + u'=' + escaped(v) + u'\n';
    }
    return out;
}

bool IniDocument::isValidKey(const QString& key) {
    const QString trimmed = key.trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith(u'#') && !trimmed.startsWith(u'[') && !key.contains(u'=') &&
           !holdsControl(key);
}

bool IniDocument::isValidSubkey(const QString& subkey) {
    return subkey == subkey.trimmed() && !subkey.contains(u']') && !holdsControl(subkey);
}

IniDocument::Section& IniDocument::section(const QString& name) {
    auto it = std::find_if(sections_.begin(), sections_.end(), [&name](const Section& s) { return s.name == name; });
    if (it != sections_.end()) return *it;
    sections_.push_back(Section{name, {}});
    return sections_.back();
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    auto it = std::find_if(sections_.begin(), sections_.end(), [&name](const Section& s) { return s.name == name; });
    return it == sections_.end() ? nullptr : &*it;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// The text of a settings file: `key=value` lines, the root keys first, then
// one `[Subkey]` section each. Keys keep the order in which they first came;
// a value is kept exactly (leading blanks too), with newline, carriage return
// and backslash escaped as \n, \r and \\, and any other control character
// below the space but the tab as \xHH, so that whatever value is written the
// file reads back. Comment ('#') and blank lines carry nothing; a line
// without '=' is reported and skipped.
class IniDocument {
public:
    // No key in any section.
    bool isEmpty() const;
    // The stored text, or empty text for a key never set.
    QString value(const QString& subkey, const QString& key) const;
    // False when the key already holds exactly this value.
    bool setValue(const QString& subkey, const QString& key, const QString& value);

    // Reads text; each line that makes no sense is passed to onJunkLine (1-based).
    static IniDocument parse(const QString& text, const std::function<void(int line)>& onJunkLine);
    // The whole file, starting with the given comment lines (without '#').
    QString toText(const std::vector<QString>& header) const;

    // A key or subkey that could not be written back and read again unchanged.
    static bool isValidKey(const QString& key);
    static bool isValidSubkey(const QString& subkey);

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    Section& section(const QString& name);
    const Section* findSection(const QString& name) const;

    std::vector<Section> sections_{Section{}};  // the first is the root
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniProfile.h"

#include "platform/KeptCopies.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cstdio>
#include <utility>

IniProfile::IniProfile(QString filePath) : fixedPath_(std::move(filePath)) {}

QString IniProfile::defaultFilePath(const QString& driverId) {
    QString name = driverId;
    name.replace(u'/', u'_');
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/varno-dravo/") +
           name + QStringLiteral(".ini");
}

QString IniProfile::filePath(const QString& driverId) const {
    return fixedPath_.isEmpty() ? defaultFilePath(driverId) : fixedPath_;
}

void IniProfile::setDeviceType(const QString& deviceType) {
    deviceType_ = deviceType;
}

// The description goes into the header comment with the file's next write.
void IniProfile::registerDriver(const QString& driverId, const QString& description) {
    file(driverId).description = description;
}

QString IniProfile::readValue(const QString& driverId, const QString& key, const QString& subkey) {
    return file(driverId).document.value(subkey, key);
}

void IniProfile::writeValue(const QString& driverId, const QString& key, const QString& value, const QString& subkey) {
    const QString path = filePath(driverId);
    if (!IniDocument::isValidKey(key) || !IniDocument::isValidSubkey(subkey))
        throw ProfileError(
            QStringLiteral("Cannot store the key \"%1\" in subkey \"%2\" in %3").arg(key, subkey, path).toStdString());
    File& stored = file(driverId);
    if (!stored.document.setValue(subkey, key, value)) return;
    saveOrReport(path, stored);
}

void IniProfile::saveNow(const QString& driverId) {
    File& stored = file(driverId);
    save(filePath(driverId), stored);
    stored.failureReported = false;
}

void IniProfile::reread(const QString& driverId) {
    files_.erase(filePath(driverId));
}

QString IniProfile::keepCopy(const QString& driverId) {
    saveNow(driverId);
    return KeptCopies::keep(filePath(driverId));
}

void IniProfile::saveOrReport(const QString& path, File& stored) {
    try {
        save(path, stored);
        stored.failureReported = false;
    } catch (const ProfileError& e) {
        if (std::exchange(stored.failureReported, true)) return;
        const QString reason = QString::fromStdString(e.what());
        if (onWriteFailure) return onWriteFailure(reason);
        std::fprintf(stderr, "varno-dravo: %s\n", qPrintable(reason));
        std::fflush(stderr);
    }
}

IniProfile::File& IniProfile::file(const QString& driverId) {
    const QString path = filePath(driverId);
    auto it = files_.find(path);
    if (it == files_.end()) it = files_.emplace(path, File{load(path), driverId, {}}).first;
    return it->second;
}

bool IniProfile::holdsValues(const QString& driverId) {
    return !file(driverId).document.isEmpty();
}

QString IniProfile::keepCopyAs(const QString& driverId, const QString& suffix) {
    const QString path = filePath(driverId);
    if (!QFile::exists(path)) saveNow(driverId);
    QString kept = path + suffix;
    for (int n = 2; QFile::exists(kept); ++n) kept = path + suffix + u'-' + QString::number(n);
    if (!QFile::copy(path, kept))
        throw ProfileError(
            QStringLiteral("Cannot keep a copy of the settings file %1 as %2").arg(path, kept).toStdString());
    return kept;
}

namespace {

// Why a file is no settings file at all; empty when it is one.
QString unreadableBecause(const QByteArray& bytes, QString& text) {
    if (bytes.trimmed().isEmpty()) return QStringLiteral("it is empty");
    if (bytes.contains('\0')) return QStringLiteral("it holds NUL bytes");
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8.decode(bytes);
    if (utf8.hasError()) return QStringLiteral("it is not UTF-8 text");
    int junk = 0;
    const IniDocument doc = IniDocument::parse(text, [&junk](int) { ++junk; });
    if (junk > 0 && doc.isEmpty()) return QStringLiteral("it holds no key=value line");
    return {};
}

// Keeps a damaged file beside the new one rather than writing over it.
void setAside(const QString& path, const QString& why) {
    const QString kept = path + QStringLiteral(".bad-") + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    if (!QFile::rename(path, kept))
        throw ProfileError(QStringLiteral("The settings file %1 cannot be read (%2) and cannot be moved aside")
                               .arg(path, why)
                               .toStdString());
    std::fprintf(stderr,
                 "varno-dravo: the settings file %s cannot be read as key=value text (%s); it is kept "
                 "as %s, and the settings start anew\n",
                 qPrintable(path), qPrintable(why), qPrintable(kept));
    std::fflush(stderr);
}

}  // namespace

IniDocument IniProfile::load(const QString& path) {
    QFile f(path);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly))
        throw ProfileError(
            QStringLiteral("Cannot read the settings file %1: %2").arg(path, f.errorString()).toStdString());
    const QByteArray bytes = f.readAll();
    f.close();
    QString text;
    if (const QString why = unreadableBecause(bytes, text); !why.isEmpty()) {
        setAside(path, why);
        return {};
    }
    return IniDocument::parse(text, [&path](int line) {
        std::fprintf(stderr, "%s:%d: ignored, not a key=value line\n", qPrintable(path), line);
        std::fflush(stderr);
    });
}

void IniProfile::save(const QString& path, const File& file) const {
    const auto fail = [&path](const QString& reason) {
        return ProfileError(QStringLiteral("Cannot write the settings file %1: %2").arg(path, reason).toStdString());
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) throw fail(QStringLiteral("cannot create the folder ") + folder);

    QString title = QStringLiteral("Settings of the %1driver %2")
                        .arg(deviceType_.isEmpty() ? QString() : deviceType_ + u' ', file.driverId);
    if (!file.description.isEmpty()) title += QStringLiteral(" (") + file.description + u')';
    const std::vector<QString> header{
        title, QStringLiteral("One key=value per line. Edit only while the driver is not running.")};

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) throw fail(out.errorString());
    const QByteArray text = file.document.toText(header).toUtf8();
    if (out.write(text) != text.size() || !out.commit()) throw fail(out.errorString());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/IndiHarness.h"

#include <libindi/lilxml.h>

namespace {

SentElement convert(XMLEle* element) {
    SentElement sent;
    sent.tag = QString::fromUtf8(tagXMLEle(element));
    for (XMLAtt* a = nextXMLAtt(element, 1); a; a = nextXMLAtt(element, 0))
        sent.attributes.insert(QString::fromUtf8(nameXMLAtt(a)), QString::fromUtf8(valuXMLAtt(a)));
    for (XMLEle* m = nextXMLEle(element, 1); m; m = nextXMLEle(element, 0))
        sent.members.insert(QString::fromUtf8(findXMLAttValu(m, "name")), QString::fromUtf8(pcdataXMLEle(m)).trimmed());
    return sent;
}

}  // namespace

IndiHarness::IndiHarness(bool absolute, sim::Options options) : d(options) {
    d.profile.preset("RegVer", "6.0.0");
    d.profile.preset("Absolute", absolute ? "True" : "False");
    d.profile.preset("Position", "0");
    d.start(false);
    device = std::make_unique<indi::FocuserDevice>(d.ctx, [this](const QByteArray& bytes) {
        output_ += bytes;
        sentAtMs_.push_back(d.runtime.nowMs());
    });
    // As INDI mode routes message boxes.
    d.runtime.onMessage = [this](const QString& text, MessageKind kind) {
        if (device) device->message(text, kind);
    };
    d.runtime.clearMessages();
    output_.clear();
    sentAtMs_.clear();
}

IndiHarness::~IndiHarness() {
    d.runtime.onMessage = nullptr;
}

void IndiHarness::send(const QString& xml) {
    device->receive(xml.toUtf8());
}

void IndiHarness::newSwitch(const QString& property, const QString& element) {
    send(QString("<newSwitchVector device='VARNO DRAVO' name='%1'><oneSwitch name='%2'>On</oneSwitch>"
                 "</newSwitchVector>")
             .arg(property, element));
}

void IndiHarness::newNumber(const QString& property, const QString& element, const QString& value) {
    send(QString("<newNumberVector device='VARNO DRAVO' name='%1'><oneNumber name='%2'>%3</oneNumber>"
                 "</newNumberVector>")
             .arg(property, element, value));
}

void IndiHarness::connect() {
    getProperties();
    newSwitch(indi::property::kConnection, indi::property::kConnect);
    run(2000);
    take();
}

void IndiHarness::untilStill(qint64 limitMs) {
    const qint64 end = d.runtime.nowMs() + limitMs;
    do {
        run(100);
    } while ((d.s.g_bMovePending || d.s.g_bmoving || d.controller.moving()) && d.runtime.nowMs() < end);
    run(2 * indi::FocuserDevice::kPublishIntervalMs);
}

// Every byte goes through lilxml, so anything it cannot read fails the test.
std::vector<SentElement> IndiHarness::take() {
    std::vector<SentElement> sent;
    LilXML* parser = newLilXML();
    char error[1024] = {};
    for (const char c : std::exchange(output_, {})) {
        XMLEle* element = readXMLEle(parser, c, error);
        EXPECT_EQ(error[0], '\0') << error;
        if (!element) continue;
        sent.push_back(convert(element));
        sent.back().atMs = sentAtMs_.at(sent.size() - 1);
        delXMLEle(element);
    }
    delLilXML(parser);
    EXPECT_EQ(sent.size(), sentAtMs_.size()) << "one element per send";
    sentAtMs_.clear();
    return sent;
}

std::vector<SentElement> IndiHarness::about(const std::vector<SentElement>& sent, const QString& property) {
    std::vector<SentElement> picked;
    for (const SentElement& e : sent)
        if (e.name() == property) picked.push_back(e);
    return picked;
}

QStringList IndiHarness::states(const std::vector<SentElement>& sent) {
    QStringList result;
    for (const SentElement& e : sent) result << e.state();
    result.removeDuplicates();
    return result;
}

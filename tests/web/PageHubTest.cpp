// SPDX-License-Identifier: GPL-3.0-or-later
// The page's protocol on virtual time: the forms out as their models are,
// every change as it happens, a person's input in as the desktop's model
// calls, through the gate.

#include "PageFixture.h"

#include "setup/SetupDialog.h"
#include "setup/SetupForm.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace {

using PageProtocol = PageFixture;

TEST_F(PageProtocol, APageIsSentEveryDrawnControlOfTheShownFormsAsItsModelIs) {
    FakePage page(*hub);
    const auto forms = page.of("forms");
    ASSERT_EQ(forms.size(), 1u);
    const QJsonArray shown = forms[0]["forms"].toArray();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]["name"], "frmHandBoxT");
    int drawn = 0;
    for (const ui::Control* c : hb().controls()) drawn += c->kind() != ui::Kind::Timer;
    EXPECT_EQ(shown[0]["controls"].toArray().size(), drawn);

    const QJsonObject out = page.lastState("cmdOut");
    EXPECT_EQ(out["kind"], "button");
    EXPECT_EQ(out["caption"], hb().cmdOut.caption());
    EXPECT_EQ(out["enabled"], hb().cmdOut.enabled());
    const ui::Place& p = hb().cmdOut.place();
    EXPECT_EQ(out["place"].toArray(), (QJsonArray{p.left, p.top, p.width, p.height}));
    EXPECT_EQ(page.lastState("ManStepSize")["text"], "10");
    EXPECT_EQ(page.lastState("ManualConnect")["value"], ui::CheckBox::Checked);
}

// A window of its own, with a control of every kind: nothing of it is
// known to the page's code.
class AnyForm : public ui::Form {
public:
    AnyForm() : ui::Form("frmAny", "Any", {0, 0, 3000, 2000}) { setVisible(true); }
    ui::Label label{*this, "lbl", {10, 20, 300, 200}, "a <b>"};
    ui::Button button{*this, "btn", {0, 0, 100, 100}, "Go"};
    ui::CheckBox check{*this, "chk", {0, 0, 100, 100}, "Tick"};
    ui::OptionButton option{*this, "opt", "g", {0, 0, 100, 100}, "One"};
    ui::TextBox text{*this, "txt", {0, 0, 100, 100}};
    ui::Slider slider{*this, "sld", {0, 0, 100, 100}, 1, 9};
    ui::ComboBox combo{*this, "cbo", {0, 0, 100, 100}, {"x", "y"}};
    ui::Timer timer{*this, "tmr", 100};
};

TEST_F(PageProtocol, AControlOfAnyKindOnAnyFormIsDrawnAndTakesInputWithoutPageCode) {
    AnyForm form;
    hub->follow(form);
    FakePage page(*hub);
    const QJsonArray controls = page.of("forms")[0]["forms"].toArray()[1].toObject()["controls"].toArray();
    QStringList kinds;
    for (const QJsonValue& c : controls) kinds << c["kind"].toString();
    EXPECT_EQ(kinds, (QStringList{"label", "button", "check", "option", "text", "slider", "combo"}));

    int clicks = 0;
    form.button.onClick = [&] { ++clicks; };
    struct Case {
        QJsonObject message;
        std::function<bool()> done;
    };
    const std::vector<Case> cases{
        {{{"type", "click"}, {"control", "btn"}}, [&] { return clicks == 1; }},
        {{{"type", "toggle"}, {"control", "chk"}}, [&] { return form.check.checked(); }},
        {{{"type", "select"}, {"control", "opt"}}, [&] { return form.option.value(); }},
        {{{"type", "text"}, {"control", "txt"}, {"value", "typed"}}, [&] { return form.text.text() == "typed"; }},
        {{{"type", "value"}, {"control", "sld"}, {"value", 7}}, [&] { return form.slider.value() == 7; }},
        {{{"type", "index"}, {"control", "cbo"}, {"value", 1}}, [&] { return form.combo.listIndex() == 1; }},
    };
    for (const Case& c : cases) {
        QJsonObject message = c.message;
        message["form"] = "frmAny";
        page.send(message);
        EXPECT_TRUE(c.done()) << message["type"].toString().toStdString();
    }
    EXPECT_TRUE(page.of("refused").empty());
    // Each change went out to the page too.
    EXPECT_EQ(page.lastState("sld")["value"], 7);
    EXPECT_EQ(page.lastState("txt")["text"], "typed");
}

TEST_F(PageProtocol, EveryPageFollowsAChangeOfTheModelAsItHappens) {
    FakePage first(*hub), second(*hub);
    d.controller.setPosition(1234);
    d.run(1500);
    for (FakePage* page : {&first, &second}) EXPECT_EQ(page->lastState("PositionTF")["caption"], "1234");
    hb().cmdOut.setEnabled(false);
    for (FakePage* page : {&first, &second}) EXPECT_EQ(page->lastState("cmdOut")["enabled"], false);
}

TEST_F(PageProtocol, InputBecomesTheDesktopsModelCalls) {
    FakePage page(*hub), other(*hub);
    page.input("text", "ManStepSize", "25");
    EXPECT_EQ(d.s.g_lManMaxStep, 25);
    EXPECT_EQ(other.lastState("ManStepSize")["text"], "25") << "the other page follows";
    page.input("press", "cmdOut");
    page.input("release", "cmdOut");
    d.run(500);
    page.input("press", "cmdOut");
    d.run(300);
    page.input("release", "cmdOut");
    d.run(500);
    EXPECT_EQ(moves(), QStringList{":F10025#"}) << "a quick click moves nothing; a press held moves once";
}

// A NUL typed on the page once reached the settings file raw: a text the
// settings refuse is a notice on every page, the box keeps the stored text
// and nothing is written.
TEST_F(PageProtocol, ADescriptionTheSettingsRefuseIsANoticeAndNothingIsStored) {
    hb().DescriptionPosition1.setEnabled(true);  // as with a Dravo2
    FakePage page(*hub), other(*hub);
    page.input("text", "DescriptionPosition1", "Moon");
    d.profile.clearWrites();
    page.input("text", "DescriptionPosition1", QString("Moon") + QChar(u'\0'));
    for (FakePage* p : {&page, &other}) {
        ASSERT_EQ(p->of("notice").size(), 1u);
        EXPECT_EQ(p->of("notice")[0]["text"],
                  "VARNO DRAVO error: The text for DescriptionPosition1 is not stored: it holds a control character "
                  "(U+0000 at character 5)");
        EXPECT_EQ(p->lastState("DescriptionPosition1")["text"], "Moon");
    }
    EXPECT_TRUE(d.profile.writes().isEmpty()) << qPrintable(d.profile.writes().join('\n'));
}

TEST_F(PageProtocol, InputThatADesktopPersonCouldNotGiveIsRefusedWithItsReason) {
    FakePage page(*hub);
    hb().cmdIn.setEnabled(false);
    hb().ManStepSize.setReadOnly(true);
    struct Case {
        QByteArray message;
        const char* reason;
    };
    const std::vector<Case> cases{
        {R"({"type":"press","form":"frmHandBoxT","control":"cmdIn"})", "cmdIn cannot be used now"},
        {R"({"type":"press","form":"frmHandBoxT","control":"ManualConnect"})", "no control ManualConnect"},
        {R"({"type":"click","form":"frmHandBoxT","control":"nothing"})", "no control nothing"},
        {R"({"type":"click","form":"frmNone","control":"cmdOut"})", "no window frmNone"},
        {R"({"type":"text","form":"frmHandBoxT","control":"ManStepSize","value":"9"})", "read-only"},
        {R"({"type":"value","form":"frmHandBoxT","control":"SliderSpeed","value":1e9})", "takes a whole number"},
        {R"({"type":"text","form":"frmHandBoxT","control":"ManStepSize","value":5})", "takes text"},
        {R"({"type":"fly"})", "unknown message type"},
        {R"([1,2])", "not a JSON object"},
        {R"({"type":)", "not a JSON object"},
    };
    for (const Case& c : cases) {
        page.received.clear();
        hub->receive(page.id, c.message);
        ASSERT_EQ(page.of("refused").size(), 1u) << c.message.toStdString();
        EXPECT_TRUE(page.of("refused")[0]["text"].toString().contains(c.reason))
            << c.message.toStdString() << ": " << page.of("refused")[0]["text"].toString().toStdString();
    }
    d.run(500);
    EXPECT_TRUE(moves().isEmpty());
    EXPECT_EQ(d.s.g_lManMaxStep, 10);
}

TEST_F(PageProtocol, AMessageBoxBecomesANoticeOnEveryPageAndNothingWaitsForIt) {
    FakePage first(*hub), second(*hub);
    d.ctx.message("Manual stepsize must be >0", MessageKind::Warning);
    for (FakePage* page : {&first, &second}) {
        ASSERT_EQ(page->of("notice").size(), 1u);
        EXPECT_EQ(page->of("notice")[0]["text"], "Manual stepsize must be >0");
        EXPECT_EQ(page->of("notice")[0]["kind"], "warning");
    }
}

TEST_F(PageProtocol, WhileTheControllerIsBusyInputWaitsItsTurnAndTheRefreshIsAnswered) {
    FakePage page(*hub);
    bool typingHeld = false, refreshedInside = false;
    d.atWait([&] { return d.gate.busy(); },
             [&] {
                 page.received.clear();
                 page.send({{"type", "refresh"}});
                 refreshedInside = page.of("forms").size() == 1;
                 page.input("text", "ManStepSize", "33");
                 typingHeld = d.s.g_lManMaxStep == 10;
             });
    d.run(1500);
    EXPECT_TRUE(refreshedInside);
    EXPECT_TRUE(typingHeld);
    EXPECT_EQ(d.s.g_lManMaxStep, 33) << "the held typing ran after the wait";
}

TEST_F(PageProtocol, AFormShownLaterReachesThePagesAndOneClosedLeavesThem) {
    d.windows.closeTrafficWindow();
    FakePage page(*hub);
    page.input("click", "cmdTraffic");
    ASSERT_NE(d.windows.trafficWindow(), nullptr);
    ASSERT_FALSE(page.of("form").empty());
    EXPECT_EQ(page.of("form").back()["form"].toObject()["name"], "frmShowT");
    page.send({{"type", "close"}, {"form", "frmShowT"}});
    d.run(100);
    EXPECT_EQ(d.windows.trafficWindow(), nullptr);
    EXPECT_EQ(page.of("gone").back()["form"], "frmShowT");
}

// Headless, the pages are the only view: the setup dialog a page opened is
// cancelled when the last page goes, and nothing of it is applied.
TEST_F(PageProtocol, ADialogLeftOpenByTheLastPageIsCancelled) {
    hub->setPagesAreTheOnlyView(true);
    hub->follow(d.windows.setupDialog().form());
    auto page = std::make_unique<FakePage>(*hub);
    bool cancelledByTheHub = false;
    d.runtime.onModal = [&](ui::Form& dialog) {
        d.windows.setupDialog().form().MaxIncTF.setText("500");
        hub->close(page->id);
        cancelledByTheHub = !dialog.visible();
    };
    page->input("click", "cmdSetup");
    EXPECT_TRUE(cancelledByTheHub);
    EXPECT_FALSE(d.windows.setupDialog().Result());
    EXPECT_NE(d.s.g_lMaxInc, 500);
}

// With no desktop, the dialog a page opened is cancelled too when the page
// went while it was still being filled: it is shown to nobody.
TEST_F(PageProtocol, ADialogShownAfterItsPageHasGoneIsCancelled) {
    hub->setPagesAreTheOnlyView(true);
    hub->follow(d.windows.setupDialog().form());
    auto page = std::make_unique<FakePage>(*hub);
    d.atWait([&] { return d.gate.busy(); }, [&] { hub->close(page->id); });
    bool shownToNobody = true;
    d.runtime.onModal = [&](ui::Form& dialog) { shownToNobody = dialog.visible(); };
    page->input("click", "cmdSetup");
    d.run(2000);
    EXPECT_FALSE(shownToNobody) << "the dialog waited for a page that had gone";
    EXPECT_FALSE(d.windows.setupDialog().Result());
}

// With no desktop, a page's close of the hand box asks that page, naming
// what ends; no other page may answer, and only the page's yes ends the
// driver.
TEST_F(PageProtocol, APagesCloseOfTheHandBoxIsItsQuestionAndOnlyItsYesEndsTheDriver) {
    hub->setPagesAreTheOnlyView(true);
    FakePage asking(*hub), other(*hub);
    struct Case {
        int linked;
        bool moving;
        const char* text;
    };
    const std::vector<Case> cases{
        {0, false, "Closing the hand box ends the driver. Close anyway?"},
        {1, false, "Closing the hand box ends the driver and the link of 1 client. Close anyway?"},
        {2, true, "Closing the hand box ends the driver, the links of 2 clients and the move under way. Close anyway?"},
    };
    QJsonObject question;
    for (const Case& c : cases) {
        d.ctx.linkedClients = c.linked;
        if (c.moving) asking.input("press", "ContOut");
        asking.received.clear();
        asking.send({{"type", "close"}, {"form", "frmHandBoxT"}});
        ASSERT_EQ(asking.of("question").size(), 1u) << c.text;
        question = asking.of("question").front();
        EXPECT_EQ(question["text"], c.text);
        EXPECT_TRUE(other.of("question").empty()) << "another page was asked";
        if (c.moving) asking.input("release", "ContOut");
        asking.send({{"type", "answer"}, {"id", question["id"]}, {"yes", false}});
    }
    d.run(1000);
    EXPECT_FALSE(hb().unloadedAlready()) << "a no, or no answer, ended the driver";

    asking.received.clear();
    asking.send({{"type", "close"}, {"form", "frmHandBoxT"}});
    question = asking.of("question").front();
    other.send({{"type", "answer"}, {"id", question["id"]}, {"yes", true}});
    EXPECT_FALSE(other.of("refused").empty());
    asking.send({{"type", "answer"}, {"id", question["id"]}, {"yes", false}});
    asking.send({{"type", "answer"}, {"id", question["id"]}, {"yes", true}});
    d.run(100);
    EXPECT_FALSE(hb().unloadedAlready()) << "an answered question was answered again";

    asking.received.clear();
    asking.send({{"type", "close"}, {"form", "frmHandBoxT"}});
    asking.send({{"type", "answer"}, {"id", asking.of("question").front()["id"]}, {"yes", true}});
    d.run(100);
    EXPECT_TRUE(hb().unloadedAlready());
}

// On the desktop the person at the desk is asked, as when they close the window there.
TEST_F(PageProtocol, OnTheDesktopAPagesCloseOfTheHandBoxAsksTheDesk) {
    FakePage page(*hub);
    d.ctx.linkedClients = 1;
    d.runtime.confirmAnswers = {false};
    page.send({{"type", "close"}, {"form", "frmHandBoxT"}});
    d.run(100);
    EXPECT_TRUE(page.of("question").empty());
    EXPECT_TRUE(d.runtime.messages().contains(
        "1 client is linked to the focuser. Closing the hand box ends the driver and the link. Close anyway?"));
    EXPECT_FALSE(hb().unloadedAlready());
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleForm.h"

#include "gui/Appearance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using guitest::pxRect;
using guitest::SampleForm;
using guitest::widgetOf;

struct ControlView : testing::Test {
    ControlView() { form.setVisible(true); }
    SampleForm form;
    gui::FormView view{form};
};

TEST_F(ControlView, EachControlHasItsWidgetAtItsTwipPlace) {
    struct Case {
        const ui::Control& control;
        const char* widgetClass;
        QString text;  // caption shown, where the widget has one
    };
    const Case cases[] = {
        {form.lbl, "QLabel", "Name:"},    {form.cmd, "QPushButton", "Go"},  {form.chk, "QCheckBox", "Switch on"},
        {form.optA, "QRadioButton", "A"}, {form.optB, "QRadioButton", "B"}, {form.txt, "QLineEdit", ""},
        {form.sld, "QSlider", ""},        {form.cbo, "QComboBox", ""},      {form.pic, "QLabel", ""},
    };
    for (const Case& c : cases) {
        const QWidget* widget = view.widgetFor(c.control);
        ASSERT_NE(widget, nullptr) << qPrintable(c.control.name());
        EXPECT_TRUE(widget->inherits(c.widgetClass)) << qPrintable(c.control.name());
        EXPECT_EQ(widget->geometry(), pxRect(c.control.place())) << qPrintable(c.control.name());
        EXPECT_EQ(widget->toolTip(), c.control.toolTip()) << qPrintable(c.control.name());
        EXPECT_TRUE(widget->isVisible()) << qPrintable(c.control.name());
        if (!c.text.isEmpty()) {
            EXPECT_EQ(widget->property("text").toString(), c.text) << qPrintable(c.control.name());
        }
    }
    EXPECT_EQ(widgetOf<QComboBox>(view, form.cbo)->count(), 3);
    EXPECT_EQ(view.widgetFor(form.tmr), nullptr);
    EXPECT_EQ(view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 10);
}

TEST_F(ControlView, ModelChangesShowInTheWidgetWithoutRunningHandlersAgain) {
    int boxClicks = 0, textChanges = 0, sliderChanges = 0, optionClicks = 0, comboClicks = 0;
    form.chk.onClick = [&] { ++boxClicks; };
    form.txt.onChange = [&] { ++textChanges; };
    form.sld.onChange = [&] { ++sliderChanges; };
    form.optB.onClick = [&] { ++optionClicks; };
    form.cbo.onClick = [&] { ++comboClicks; };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {"caption", [&] { form.cmd.setCaption("Stop"); },
         [&] { return widgetOf<QPushButton>(view, form.cmd)->text() == "Stop"; }},
        {"label caption", [&] { form.lbl.setCaption("1234"); },
         [&] { return widgetOf<QLabel>(view, form.lbl)->text() == "1234"; }},
        {"enabled", [&] { form.cmd.setEnabled(false); }, [&] { return !view.widgetFor(form.cmd)->isEnabled(); }},
        {"visible", [&] { form.lbl.setVisible(false); }, [&] { return view.widgetFor(form.lbl)->isHidden(); }},
        {"check value", [&] { form.chk.setValue(ui::CheckBox::Checked); },
         [&] { return widgetOf<QCheckBox>(view, form.chk)->checkState() == Qt::Checked; }},
        {"greyed value", [&] { form.chk.setValueQuietly(ui::CheckBox::Grayed); },
         [&] { return widgetOf<QCheckBox>(view, form.chk)->checkState() == Qt::PartiallyChecked; }},
        {"option", [&] { form.optB.select(); },
         [&] {
             return widgetOf<QRadioButton>(view, form.optB)->isChecked() &&
                    !widgetOf<QRadioButton>(view, form.optA)->isChecked();
         }},
        {"text", [&] { form.txt.setText("250"); },
         [&] { return widgetOf<QLineEdit>(view, form.txt)->text() == "250"; }},
        {"slider", [&] { form.sld.setValue(120); }, [&] { return widgetOf<QSlider>(view, form.sld)->value() == 120; }},
        {"slider range", [&] { form.sld.setMax(999); },
         [&] { return widgetOf<QSlider>(view, form.sld)->maximum() == 999; }},
        {"list index", [&] { form.cbo.setListIndex(2); },
         [&] { return widgetOf<QComboBox>(view, form.cbo)->currentIndex() == 2; }},
        {"back colour", [&] { form.cmd.setBackColor(0x123456); },
         [&] { return view.widgetFor(form.cmd)->palette().color(QPalette::Button) == QColor(0x123456); }},
        {"text colour", [&] { form.lbl.setForeColor(ui::kRed); },
         [&] { return view.widgetFor(form.lbl)->palette().color(QPalette::WindowText) == Qt::red; }},
        {"font",
         [&] {
             form.lbl.setFont({"Courier", 9.75, true});
         },
         [&] {
             const QFont font = view.widgetFor(form.lbl)->font();
             return font.families().contains("Courier") && font.bold() && font.pointSizeF() == 9.75;
         }},
        {"alignment", [&] { form.txt.setAlignment(ui::Align::Right); },
         [&] { return widgetOf<QLineEdit>(view, form.txt)->alignment().testFlag(Qt::AlignRight); }},
        {"read-only", [&] { form.txt.setReadOnly(true); },
         [&] { return widgetOf<QLineEdit>(view, form.txt)->isReadOnly(); }},
        {"place",
         [&] {
             form.cmd.setPlace({3000, 3000, 600, 300});
         },
         [&] {
             return view.widgetFor(form.cmd)->geometry() == guitest::pxRect({3000, 3000, 600, 300});
         }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(c.shown()) << c.what;
    }
    EXPECT_EQ(boxClicks, 1);
    EXPECT_EQ(textChanges, 1);
    EXPECT_EQ(sliderChanges, 1);
    EXPECT_EQ(optionClicks, 1);
    EXPECT_EQ(comboClicks, 1);
}

TEST_F(ControlView, ClickOnACheckBoxTogglesTheModelAndShowsWhatTheHandlerLeft) {
    int clicks = 0;
    form.chk.onClick = [&] { ++clicks; };
    QTest::mouseClick(view.widgetFor(form.chk), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form.chk.checked());
    EXPECT_TRUE(widgetOf<QCheckBox>(view, form.chk)->isChecked());

    // A handler that refuses the tick sets the box back, without running again.
    form.chk.onClick = [&] {
        ++clicks;
        form.chk.setValueQuietly(ui::CheckBox::Checked);
    };
    widgetOf<QCheckBox>(view, form.chk)->click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(form.chk.value(), ui::CheckBox::Checked);
    EXPECT_EQ(widgetOf<QCheckBox>(view, form.chk)->checkState(), Qt::Checked);
}

TEST_F(ControlView, ClickOnAGreyedCheckBoxChecksIt) {
    form.chk.setValueQuietly(ui::CheckBox::Grayed);
    widgetOf<QCheckBox>(view, form.chk)->click();
    EXPECT_EQ(form.chk.value(), ui::CheckBox::Checked);
    EXPECT_EQ(widgetOf<QCheckBox>(view, form.chk)->checkState(), Qt::Checked);
}

TEST_F(ControlView, ClickOnAnOptionSelectsItInItsGroupOnly) {
    form.optFast.select();
    QStringList clicked;
    form.optA.onClick = [&] { clicked << "A"; };
    form.optB.onClick = [&] { clicked << "B"; };
    QTest::mouseClick(view.widgetFor(form.optA), Qt::LeftButton);
    QTest::mouseClick(view.widgetFor(form.optB), Qt::LeftButton);
    QTest::mouseClick(view.widgetFor(form.optB), Qt::LeftButton);
    EXPECT_EQ(clicked, (QStringList{"A", "B"}));
    EXPECT_FALSE(form.optA.value());
    EXPECT_TRUE(form.optB.value());
    EXPECT_FALSE(widgetOf<QRadioButton>(view, form.optA)->isChecked());
    EXPECT_TRUE(widgetOf<QRadioButton>(view, form.optB)->isChecked());
    EXPECT_TRUE(form.optFast.value());
    EXPECT_TRUE(widgetOf<QRadioButton>(view, form.optFast)->isChecked());
}

TEST_F(ControlView, PressAndReleaseOfAButtonReachTheModelInOrder) {
    QStringList seen;
    form.cmd.onPress = [&] { seen << "press"; };
    form.cmd.onRelease = [&] { seen << "release"; };
    form.cmd.onClick = [&] { seen << "click"; };
    QWidget* button = view.widgetFor(form.cmd);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(seen, (QStringList{"press"}));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(seen, (QStringList{"press", "release", "click"}));
}

TEST_F(ControlView, TypingRunsTheChangeHandlingPerKeystroke) {
    QStringList seen;
    form.txt.onChange = [&] {
        seen << form.txt.text();
        if (form.txt.text() == "0") form.txt.setText("10");  // a refused entry is set back
    };
    auto* edit = widgetOf<QLineEdit>(view, form.txt);
    QTest::keyClicks(edit, "25");
    EXPECT_EQ(seen, (QStringList{"2", "25"}));
    EXPECT_EQ(form.txt.text(), "25");

    edit->clear();
    seen.clear();
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(seen, (QStringList{"0", "10"}));
    EXPECT_EQ(edit->text(), "10");
}

TEST_F(ControlView, MultiLineTextBoxShowsTheDriversLineBreaksAndTheNewestText) {
    int changes = 0;
    form.txt.onChange = [&] { ++changes; };
    form.txt.setMultiLine(true);
    form.txt.setReadOnly(true);
    auto* edit = widgetOf<QPlainTextEdit>(view, form.txt);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), pxRect(form.txt.place()));
    EXPECT_TRUE(edit->isReadOnly());
    form.txt.setText("Halt (done)\r\nMove: 100\r");
    EXPECT_EQ(edit->toPlainText(), "Halt (done)\nMove: 100\n");
    EXPECT_TRUE(edit->textCursor().atEnd());
    EXPECT_EQ(form.txt.text(), "Halt (done)\r\nMove: 100\r");
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlView, PersonMovingTheSliderSetsTheModel) {
    QList<int> seen;
    form.sld.onChange = [&] { seen << form.sld.value(); };
    auto* slider = widgetOf<QSlider>(view, form.sld);
    QTest::keyClick(slider, Qt::Key_Right);
    slider->setSliderDown(true);
    slider->setSliderPosition(40);
    slider->setSliderDown(false);
    EXPECT_EQ(seen, (QList<int>{2, 40}));
    EXPECT_EQ(form.sld.value(), 40);
}

TEST_F(ControlView, PersonChoosingFromTheListSetsTheIndex) {
    int clicks = 0;
    form.cbo.onClick = [&] { ++clicks; };
    QWidget* list = view.widgetFor(form.cbo);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(form.cbo.listIndex(), 1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlView, ClickOnALabelOrAPictureIsTheControlsClick) {
    QStringList clicked;
    form.lbl.onClick = [&] { clicked << "label"; };
    form.pic.onClick = [&] { clicked << "picture"; };
    QTest::mouseClick(view.widgetFor(form.lbl), Qt::LeftButton);
    QTest::mouseClick(view.widgetFor(form.pic), Qt::LeftButton);
    EXPECT_EQ(clicked, (QStringList{"label", "picture"}));
}

TEST(PictureView, ShowsItsImageStretchedAndNothingWhenTheImageIsMissing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("logo.png");
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(file));
    SampleForm form;
    ui::Picture shown(form, "imgShown", {0, 0, 1500, 300}, file);
    gui::FormView view(form);
    const auto* label = widgetOf<QLabel>(view, shown);
    EXPECT_FALSE(label->pixmap().isNull());
    EXPECT_TRUE(label->hasScaledContents());
    EXPECT_TRUE(widgetOf<QLabel>(view, form.pic)->pixmap().isNull());
}

TEST(LabelView, TransparentLabelShowsTheFormAndLiesUnderOtherControls) {
    SampleForm form;
    // A frame drawn across the button, made after it.
    ui::Label frame(form, "fraGroup", {0, 0, 3000, 1000}, "Group");
    ui::Label opaque(form, "lblOpaque", {4000, 3000, 600, 300}, "0");
    opaque.setTransparent(false);
    opaque.setBackColor(0x404040);
    gui::FormView view(form);
    EXPECT_FALSE(view.widgetFor(frame)->autoFillBackground());
    EXPECT_TRUE(view.widgetFor(opaque)->autoFillBackground());
    EXPECT_EQ(view.widgetFor(opaque)->palette().color(QPalette::Window), QColor(0x404040));
    const QPoint buttonCentre = view.widgetFor(form.cmd)->geometry().center();
    EXPECT_EQ(view.childAt(buttonCentre), view.widgetFor(form.cmd));
}

TEST(LabelView, CourierIsDrawnInASturdyFixedPitch) {
    const QFontInfo drawn(gui::fontFor({"Courier", 9.75}, QFont()));
    EXPECT_TRUE(drawn.fixedPitch());
    EXPECT_TRUE(drawn.family() == "DejaVu Sans Mono" || drawn.family() == "Liberation Mono")
        << drawn.family().toStdString();
    EXPECT_NEAR(drawn.pointSizeF(), 9.75, 0.5);
}

TEST(ControlViewLifetime, ControlHandlerThatDestroysTheFormEndsQuietly) {
    auto* form = new SampleForm;
    form->setVisible(true);
    gui::FormView view(*form);
    form->chk.onClick = [form] { delete form; };
    QTest::mouseClick(view.widgetFor(form->chk), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.form(), nullptr);
    EXPECT_TRUE(view.findChildren<QCheckBox*>().isEmpty());
}

}  // namespace

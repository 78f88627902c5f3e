// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Controls.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

namespace {

struct Window : ui::Form {
    Window() : Form("frmTest", "Test", {0, 0, 1000, 1000}) {}
    ui::CheckBox box{*this, "chk", {0, 0, 10, 10}, "Box"};
    ui::TextBox text{*this, "txt", {0, 0, 10, 10}};
    ui::OptionButton a{*this, "optA", "type", {0, 0, 10, 10}, "A"};
    ui::OptionButton b{*this, "optB", "type", {0, 0, 10, 10}, "B"};
    ui::Slider slider{*this, "sld", {0, 0, 10, 10}, 1, 250};
};

TEST(Controls, CheckBoxRunsClickHandlingOnlyWhenTheValueChanges) {
    Window w;
    int clicks = 0;
    w.box.onClick = [&] { ++clicks; };
    w.box.setValue(ui::CheckBox::Checked);
    w.box.setValue(ui::CheckBox::Checked);
    w.box.setValueQuietly(ui::CheckBox::Unchecked);
    w.box.toggle();
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(w.box.checked());
}

TEST(Controls, TextBoxRunsChangeHandlingOnEveryChange) {
    Window w;
    QStringList seen;
    w.text.onChange = [&] { seen << w.text.text(); };
    for (const char* t : {"a", "ab", "ab", "abc"}) w.text.setText(t);
    EXPECT_EQ(seen, (QStringList{"a", "ab", "abc"}));
}

TEST(Controls, SelectingAnOptionClearsTheOthersOfItsGroup) {
    Window w;
    w.a.select();
    w.b.select();
    EXPECT_FALSE(w.a.value());
    EXPECT_TRUE(w.b.value());
}

TEST(Controls, SliderKeepsItsValueWithinRange) {
    Window w;
    w.slider.setValue(400);
    EXPECT_EQ(w.slider.value(), 250);
    w.slider.setValue(-3);
    EXPECT_EQ(w.slider.value(), 1);
}

TEST(Controls, FormFindsControlsByName) {
    Window w;
    EXPECT_EQ(w.control("txt"), &w.text);
    EXPECT_EQ(w.control("nothing"), nullptr);
    EXPECT_EQ(w.controls().size(), 5u);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Toolkit-free models of the controls that the driver's windows are made of.
// A control holds what the driver reads and writes; a view (gui/) draws it
// and feeds a person's actions back through the same calls code makes.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ui {

class Form;

// Left, top, width and height in twips (1/1440 inch).
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class Kind { Label, Button, CheckBox, Option, TextBox, Slider, ComboBox, Picture, Timer };
enum class Align { Left, Right, Center };

struct Font {
    QString name;
    double points = 0;  // 0: the view's default
    bool bold = false;
};

// Colours as 0xRRGGBB.
inline constexpr quint32 kBlack = 0x000000;
inline constexpr quint32 kWhite = 0xFFFFFF;
inline constexpr quint32 kYellow = 0xFFFF00;
inline constexpr quint32 kRed = 0xFF0000;

class Control : public QObject {
    Q_OBJECT
public:
    Control(Form& owner, Kind kind, QString name, Place place, QString caption = {}, QString toolTip = {});

    Form& owner() const { return owner_; }
    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }

    const Place& place() const { return place_; }
    void setPlace(const Place& place);
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    const QString& toolTip() const { return toolTip_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 color);
    quint32 foreColor() const { return foreColor_; }
    void setForeColor(quint32 color);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Align alignment() const { return alignment_; }
    void setAlignment(Align alignment);
    bool transparent() const { return transparent_; }
    void setTransparent(bool transparent);
    // A thin frame drawn around the control.
    bool bordered() const { return bordered_; }
    void setBordered(bool bordered);

    // A click: of a person, or made by code.
    void click();
    std::function<void()> onClick;

signals:
    void changed();

private:
    Form& owner_;
    Kind kind_;
    QString name_;
    Place place_;
    QString caption_;
    QString toolTip_;
    bool enabled_ = true;
    bool visible_ = true;
    quint32 backColor_ = kBlack;
    quint32 foreColor_ = kWhite;
    Font font_;
    Align alignment_ = Align::Left;
    bool transparent_ = false;
    bool bordered_ = false;
};

class Label : public Control {
    Q_OBJECT
public:
    Label(Form& owner, QString name, Place place, QString caption = {}, QString toolTip = {});
};

class Picture : public Control {
    Q_OBJECT
public:
    // image: a Qt resource path of the picture shown, stretched to the place.
    Picture(Form& owner, QString name, Place place, QString image, QString toolTip = {});
    const QString& image() const { return image_; }

private:
    QString image_;
};

class Button : public Control {
    Q_OBJECT
public:
    Button(Form& owner, QString name, Place place, QString caption, QString toolTip = {});
    // Mouse button down and up on the button.
    void press();
    void release();
    std::function<void()> onPress;
    std::function<void()> onRelease;
};

class CheckBox : public Control {
    Q_OBJECT
public:
    enum Value { Unchecked = 0, Checked = 1, Grayed = 2 };
    CheckBox(Form& owner, QString name, Place place, QString caption, QString toolTip = {});
    int value() const { return value_; }
    bool checked() const { return value_ == Checked; }
    // Runs the click handling when the value really changes, as a click would.
    void setValue(int value);
    void setChecked(bool checked) { setValue(checked ? Checked : Unchecked); }
    // Sets the value without running the click handling.
    void setValueQuietly(int value);
    // What a person's click does: checked becomes unchecked, anything else checked.
    void toggle();

private:
    int value_ = Unchecked;
};

class OptionButton : public Control {
    Q_OBJECT
public:
    // Options with the same group are exclusive.
    OptionButton(Form& owner, QString name, QString group, Place place, QString caption, QString toolTip = {});
    bool value() const { return value_; }
    // Selecting an option clears the others of its group and runs its click handling.
    void select();
    const QString& group() const { return group_; }

private:
    friend class Form;
    void clear();
    QString group_;
    bool value_ = false;
};

class TextBox : public Control {
    Q_OBJECT
public:
    TextBox(Form& owner, QString name, Place place, QString toolTip = {});
    const QString& text() const { return text_; }
    // Runs the change handling when the text really changes, by typing or by code.
    void setText(const QString& text);
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool multiLine);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    std::function<void()> onChange;

private:
    QString text_;
    bool multiLine_ = false;
    bool readOnly_ = false;
};

class Slider : public Control {
    Q_OBJECT
public:
    Slider(Form& owner, QString name, Place place, int min, int max, QString toolTip = {});
    int value() const { return value_; }
    // Kept within min ... max; runs the change handling when the value really changes.
    void setValue(int value);
    int min() const { return min_; }
    int max() const { return max_; }
    void setMax(int max);
    std::function<void()> onChange;

private:
    int value_ = 0;
    int min_;
    int max_;
};

class ComboBox : public Control {
    Q_OBJECT
public:
    ComboBox(Form& owner, QString name, Place place, QStringList items, QString toolTip = {});
    const QStringList& items() const { return items_; }
    // New entries, with none selected.
    void setItems(QStringList items);
    // 0-based index of the selected entry, -1 for none.
    int listIndex() const { return listIndex_; }
    // Runs the click handling when the selection really changes.
    void setListIndex(int index);

private:
    QStringList items_;
    int listIndex_ = -1;
};

// A timer control: while enabled, the runtime that drives it calls onTimer
// every interval milliseconds. Switching it on or off tells no view: the
// runtime looks at its state when it is due.
class Timer : public Control {
    Q_OBJECT
public:
    Timer(Form& owner, QString name, int intervalMs);
    int interval() const { return interval_; }
    void setInterval(int ms);
    std::function<void()> onTimer;
    void fire();

private:
    int interval_;
};

}  // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace ui {

enum class WindowState { Normal, Minimized };

// A part of a window whose controls belong together (a panel), in twips
// within the window. A view too narrow for the whole window may show its
// areas one after another; the window itself knows nothing of that.
struct Area {
    QString name;
    Place place;
};

// A window: its own properties and the controls it is made of, in the
// order they were created. Windows derive from it and hold their controls
// as members, so a control's name in code is its name on the form.
class Form : public QObject {
    Q_OBJECT
public:
    Form(QString name, QString caption, Place place);

    const QString& name() const { return name_; }
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    // Place in twips: left and top on the screen, width and height of the window.
    const Place& place() const { return place_; }
    void setPlace(const Place& place);
    void move(int leftTwips, int topTwips);
    void resize(int widthTwips, int heightTwips);
    quint32 backColor() const { return backColor_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    WindowState windowState() const { return windowState_; }
    void setWindowState(WindowState state);
    bool topMost() const { return topMost_; }
    void setTopMost(bool topMost);
    // A person may drag the window's edges (the code may resize it always).
    bool sizable() const { return sizable_; }
    void setSizable(bool sizable);
    bool inTaskbar() const { return inTaskbar_; }
    void setInTaskbar(bool inTaskbar);

    const std::vector<Control*>& controls() const { return controls_; }
    Control* control(const QString& name) const;
    // None: the whole window is one area.
    const std::vector<Area>& areas() const { return areas_; }
    void addArea(Area area) { areas_.push_back(std::move(area)); }

    // A person closed the window (the close box).
    void requestClose();
    std::function<void()> onCloseRequest;
    // For a window whose close ends more than the window: the question a
    // person closing it from afar (a page, with no desktop) is asked,
    // naming what ends. Only their yes runs onCloseConfirmed.
    std::function<QString()> closeQuestion;
    std::function<void()> onCloseConfirmed;
    // The button the Escape key clicks, as a dialog's Cancel; none by default.
    void setCancelButton(Button* button) { cancelButton_ = button; }
    // A person pressed Escape: false when the form has no enabled cancel button.
    bool pressEscape();
    // What the Escape key does on the desktop when no cancel button takes
    // it (the hand box: the person's Stop); a page never sends it.
    std::function<void()> onEscapeKey;

signals:
    void changed();

private:
    friend class Control;
    friend class OptionButton;
    void add(Control* control);
    void clearGroup(const OptionButton& keep);

    QString name_;
    QString caption_;
    Place place_;
    quint32 backColor_ = kBlack;
    bool visible_ = false;
    WindowState windowState_ = WindowState::Normal;
    bool topMost_ = false;
    bool sizable_ = true;
    bool inTaskbar_ = true;
    Button* cancelButton_ = nullptr;
    std::vector<Control*> controls_;
    std::vector<Area> areas_;
};

}  // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

namespace ui {
class Form;
}

// What only a display has: the application object that draws, the forms'
// windows, message boxes, the screen and the browser. The program has one
// only when it runs with a display, from the windowed library it loads
// then; headless it has none and never loads the library, nor the
// toolkit's graphical libraries behind it.
class WindowSystem {
public:
    enum class Box { Message, Warning, Question };

    virtual ~WindowSystem() = default;

    // The toolkit's platform in use ("xcb", "wayland", "offscreen").
    virtual QString platformName() const = 0;
    // True when the display the environment names could not be opened and
    // the toolkit runs on its offscreen platform instead: the program then
    // runs headless.
    virtual bool failed() const = 0;

    // The form's window follows the form's visibility from now on.
    virtual void show(ui::Form& form) = 0;
    // The form's window blocks input to every other window while modal.
    virtual void setModal(ui::Form& form, bool modal) = 0;
    // Raises the form's window, and the modal window above it if there is
    // one, with the input; false when the form has no window.
    virtual bool raise(ui::Form& form) = 0;

    // Runs a modal box above every window, with the keyboard focus; true
    // when it was answered OK (a question's default is Cancel).
    virtual bool runBox(Box kind, const QString& title, const QString& text) = 0;
    // Ends every open box as if OK was pressed.
    virtual void endBoxes() = 0;

    // The primary screen's logical dots per inch; 0 without a screen.
    virtual double logicalDpi() const = 0;
    // The primary screen's available area in pixels; empty without a screen.
    virtual QRect availableArea() const = 0;
    // Opens a web address in the user's browser; false when nothing could.
    virtual bool openUrl(const QString& url) = 0;
};

// The windowed library's entry, resolved by name: makes the application
// object on the display (or on the offscreen platform when the display
// cannot be opened) and the WindowSystem that owns it. Never throws; null when
// nothing could be made.
using MakeWindowSystemFunction = WindowSystem* (*)(int* argc, char** argv);
inline constexpr char kMakeWindowSystemSymbol[] = "dravoMakeWindowSystem";
// The version the library was built as, resolved by name: a library of
// another version is not loaded.
inline constexpr char kWindowSystemVersionSymbol[] = "dravoWindowSystemVersion";

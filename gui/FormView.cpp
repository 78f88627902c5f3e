// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/FormView.h"

#include "gui/Appearance.h"
#include "gui/ButtonBindings.h"
#include "gui/DisplayBindings.h"
#include "gui/InputBindings.h"
#include "gui/Twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleFactory>

#include <ranges>

namespace gui {

namespace {

// The font the twip layouts were drawn for: 8.25 points, and about four
// fifths of the width of a desktop sans serif of that size.
constexpr double kDesignedPoints = 8.25;  // points
constexpr int kDesignedStretch = 80;      // percent of the normal width

// Sets a flag for a scope: while the view applies the model its own moves
// are not a person's, and while it writes a place back it does not apply one.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = was_; }

private:
    bool& flag_;
    bool was_;
};

}  // namespace

FormView::FormView(ui::Form& form) : form_(&form) {
    setObjectName(form.name());
    // Fusion paints controls in the palette's colours on every desktop,
    // and the palette starts from its own light defaults, not the desktop's.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        fusion->setParent(this);
        setStyle(fusion);
        setPalette(fusion->standardPalette());
    }
    QFont designed = QApplication::font();
    designed.setPointSizeF(kDesignedPoints);
    designed.setStretch(kDesignedStretch);
    setFont(designed);
    setAutoFillBackground(true);
    bindControls();
    connect(&form, &ui::Form::changed, this, &FormView::applyForm);
    connect(&form, &QObject::destroyed, this, &FormView::formDestroyed);
    applyForm();
}

FormView::~FormView() = default;

QWidget* FormView::widgetFor(const ui::Control& control) const {
    const QPointer<ControlBinding> binding = bindings_.value(&control);
    return binding ? binding->widget() : nullptr;
}

void FormView::setApplicationModal(bool modal) {
    const Qt::WindowModality modality = modal ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() == modality) return;
    // Modality takes effect when a window is shown.
    const bool shown = isVisible();
    if (shown) hide();
    setWindowModality(modality);
    if (shown) applyForm();
}

void FormView::bindControls() {
    const std::vector<ui::Control*>& controls = form_->controls();
    for (ui::Control* control : controls) {
        ControlBinding* binding = bind(*control);
        if (!binding) continue;
        bindings_.insert(control, binding);
        connect(control, &QObject::destroyed, this, [this, control] { bindings_.remove(control); });
    }
    // Labels and pictures lie under the other controls, as the designed
    // windows' lightweight ones do, so a label drawn across controls (a
    // group frame) never takes their clicks; among themselves they keep
    // their order (a label over a logo).
    for (ui::Control* control : std::views::reverse(controls))
        if (control->kind() == ui::Kind::Label || control->kind() == ui::Kind::Picture)
            if (QWidget* widget = widgetFor(*control)) widget->lower();
}

ControlBinding* FormView::bind(ui::Control& control) {
    switch (control.kind()) {
    case ui::Kind::Label: return new LabelBinding(static_cast<ui::Label&>(control), *this);
    case ui::Kind::Picture: return new PictureBinding(static_cast<ui::Picture&>(control), *this);
    case ui::Kind::Button: return new ButtonBinding(static_cast<ui::Button&>(control), *this);
    case ui::Kind::CheckBox: return new CheckBoxBinding(static_cast<ui::CheckBox&>(control), *this);
    case ui::Kind::Option: {
        auto& option = static_cast<ui::OptionButton&>(control);
        return new OptionBinding(option, *this, optionGroup(option.group()));
    }
    case ui::Kind::TextBox: return new TextBoxBinding(static_cast<ui::TextBox&>(control), *this);
    case ui::Kind::Slider: return new SliderBinding(static_cast<ui::Slider&>(control), *this);
    case ui::Kind::ComboBox: return new ComboBoxBinding(static_cast<ui::ComboBox&>(control), *this);
    case ui::Kind::Timer: break;
    }
    return nullptr;
}

QButtonGroup& FormView::optionGroup(const QString& name) {
    QButtonGroup*& group = optionGroups_[name];
    if (!group) group = new QButtonGroup(this);
    return *group;
}

void FormView::applyForm() {
    if (!form_) return;
    const FlagScope guard(applying_);
    if (windowTitle() != form_->caption()) setWindowTitle(form_->caption());
    QPalette background = palette();
    background.setColor(QPalette::Window, colorOf(form_->backColor()));
    setPaletteIfChanged(*this, background);
    // Changing a window's flags hides it; applyShown() shows it again.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != form_->topMost())
        setWindowFlag(Qt::WindowStaysOnTopHint, form_->topMost());
    // A tool window is the one kind the window system leaves out of its taskbar.
    if (windowFlags().testFlag(Qt::Tool) == form_->inTaskbar()) setWindowFlag(Qt::Tool, !form_->inTaskbar());
    if (!writingPlace_) applyPlace();
    applyShown();
}

void FormView::applyPlace() {
    const QRect target = placeToRect(form_->place(), logicalDpi(*this));
    // Only a real change moves the window: a new form at 0, 0 leaves its
    // first place to the window system, and that place is written back.
    if (pos() != target.topLeft()) move(target.topLeft());
    if (target.isEmpty()) return;
    if (!form_->sizable()) {
        // Held at the model's size: the edges cannot be dragged.
        if (minimumSize() != target.size() || maximumSize() != target.size()) setFixedSize(target.size());
    } else if (minimumSize() != QSize(0, 0) || maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (size() != target.size()) resize(target.size());
}

void FormView::applyShown() {
    if (!form_->visible()) {
        if (isVisible()) hide();
        return;
    }
    if (form_->windowState() == ui::WindowState::Minimized) {
        if (!isVisible() || !isMinimized()) showMinimized();
    } else if (!isVisible() || isMinimized()) {
        showNormal();
    }
}

// Compared in pixels, so a model place that rounds to the window's own
// pixels is left as it is: no write-back of the view's own moves, and no
// drift from rounding. The model may answer with a place of its own (a
// window that holds its width); that is applied once both parts are in.
void FormView::placeChangedByPerson() {
    if (applying_ || writingPlace_ || !form_ || !isVisible() || isMinimized()) return;
    const double dpi = logicalDpi(*this);
    const QRect window(pos(), size());
    {
        const FlagScope guard(writingPlace_);
        if (window.topLeft() != placeToRect(form_->place(), dpi).topLeft())
            form_->move(pixelsToTwips(window.x(), dpi), pixelsToTwips(window.y(), dpi));
        if (form_ && window.size() != placeToRect(form_->place(), dpi).size())
            form_->resize(pixelsToTwips(window.width(), dpi), pixelsToTwips(window.height(), dpi));
    }
    applyForm();
}

void FormView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeChangedByPerson();
}

void FormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChangedByPerson();
}

void FormView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || applying_ || !form_ || !form_->visible()) return;
    form_->setWindowState(isMinimized() ? ui::WindowState::Minimized : ui::WindowState::Normal);
}

// The model decides what closing means; the window stays until it says.
void FormView::closeEvent(QCloseEvent* event) {
    if (!form_) {
        event->accept();
        return;
    }
    event->ignore();
    if (form_->onCloseRequest)
        form_->requestClose();
    else
        form_->setVisible(false);
}

// Escape is the form's Cancel, or its own Escape work, wherever the focus
// is in the window.
void FormView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && form_) {
        if (form_->pressEscape()) return;
        if (form_->onEscapeKey) return form_->onEscapeKey();
    }
    QWidget::keyPressEvent(event);
}

void FormView::formDestroyed() {
    for (const QPointer<ControlBinding>& binding : std::as_const(bindings_))
        if (binding) binding->release();
    bindings_.clear();
    hide();
}

}  // namespace gui
